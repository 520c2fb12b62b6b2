// The printout of an editor's text: the page is the paper less the editor's
// margins, and the pages are cut where the text no longer fits one.
#pragma once

#include <QPrinter>
#include <memory>
#include <vector>

#include "script/EditPageSetup.h"
#include "shell/AppPrinter.h"

class QTextDocument;

class EditPrintout : public Printout {
public:
    // setup may be null (the whole paper).
    EditPrintout(QPrinter& printer, const QTextDocument& text, const EditPageSetup* setup);
    ~EditPrintout() override;

    int PageCount() const override;
    void PrintPage(QPainter& painter, int page, const QRect& area) override;
    // The page rectangle in twips and the character index where each page ends.
    const TwipsRect& PageRect() const { return rect_; }
    const std::vector<int32_t>& PageEnds() const { return ends_; }

private:
    struct Line {
        int32_t start;
        double top;
        double bottom;
    };
    void Paginate();
    double TopOf(int32_t character) const;

    QPrinter& printer_;
    std::unique_ptr<QTextDocument> doc_;
    const EditPageSetup* setup_;
    TwipsRect rect_;
    std::vector<Line> lines_;
    std::vector<int32_t> ends_;
    int32_t length_ = 0;
};
