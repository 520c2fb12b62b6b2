// The editor's printout (see EditPrintout.h).
#include "script/win/EditPrintout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

// Works on a clone of the document, so the printer layout leaves the editor's text alone and later
// edits do not reach the printout. Pagination happens at once, so the page count is ready after
// construction.
EditPrintout::EditPrintout(QPrinter& printer, const QTextDocument& text, const EditPageSetup* setup)
    : printer_(printer), doc_(text.clone()), setup_(setup)
{
    Paginate();
}

EditPrintout::~EditPrintout() = default;

void EditPrintout::Paginate()
{
    const int dpiX = printer_.logicalDpiX() > 0 ? printer_.logicalDpiX() : printer_.resolution();
    const int dpiY = printer_.logicalDpiY() > 0 ? printer_.logicalDpiY() : printer_.resolution();
    const QRect paper = printer_.pageLayout().fullRectPixels(printer_.resolution());
    rect_ = EditPageRect(paper.width(), paper.height(), dpiX, dpiY, setup_);
    // The rectangle is in 1/1440 inch and becomes device pixels here: 9000 units at 600 dpi give
    // 3750.
    const double width = double(rect_.right - rect_.left) * dpiX / 1440.0;
    const double height = double(rect_.bottom - rect_.top) * dpiY / 1440.0;
    // Must come before the lines are measured, so that fonts are laid out with the printer's
    // metrics rather than the screen's.
    doc_->documentLayout()->setPaintDevice(&printer_);
    doc_->setDocumentMargin(0);
    doc_->setTextWidth(std::max(1.0, width));
    // Qt counts the final paragraph separator too: "Hello" has a count of 6 and a length of 5.
    length_ = std::max(0, doc_->characterCount() - 1);
    lines_.clear();
    for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        // Line positions are relative to their block, so the block's corner is added to get
        // positions within the document.
        const QPointF at = doc_->documentLayout()->blockBoundingRect(block).topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            lines_.push_back({int32_t(block.position() + line.textStart()), at.y() + line.y(),
                              at.y() + line.y() + line.height()});
        }
    }
    // Given a page's first character, the callback returns where the next page starts. With a
    // height of 100 and line bottoms at 40, 80 and 120, the third line opens the next page. The
    // search begins after the first line, so a line taller than the page still gets one and
    // pagination moves on.
    ends_ = EditPaginate(length_, [this, height](int32_t start) {
        size_t first = 0;
        while (first < lines_.size() && lines_[first].start < start)
            ++first;
        if (first >= lines_.size())
            return length_;
        const double top = lines_[first].top;
        for (size_t k = first + 1; k < lines_.size(); ++k)
            if (lines_[k].bottom - top > height)
                return lines_[k].start;
        return length_;
    });
}

// Finds the first line starting at or after the character; beyond the last line start it gives the
// document's height.
double EditPrintout::TopOf(int32_t character) const
{
    for (const Line& line : lines_)
        if (line.start >= character)
            return line.top;
    return doc_->size().height();
}

int EditPrintout::PageCount() const
{
    return static_cast<int>(ends_.size());
}

void EditPrintout::PrintPage(QPainter& painter, int page, const QRect&)
{
    if (page < 1 || page > PageCount())
        return;
    // Pages count from 1 and ends_ from 0: page 3 runs from ends_[1] to ends_[2].
    const int32_t start = page == 1 ? 0 : ends_[size_t(page - 2)];
    const int32_t end = ends_[size_t(page - 1)];
    const double top = TopOf(start);
    const double bottom = end >= length_ ? doc_->size().height() : TopOf(end);
    const int dpiX = printer_.logicalDpiX() > 0 ? printer_.logicalDpiX() : printer_.resolution();
    const int dpiY = printer_.logicalDpiY() > 0 ? printer_.logicalDpiY() : printer_.resolution();
    // The painter starts at the printable area; the page rectangle counts
    // from the paper's corner.
    const QPoint offset = printer_.pageLayout().paintRectPixels(printer_.resolution()).topLeft();
    // With a left edge of 1440 units at 600 dpi and a printable area starting at 100 pixels, the x
    // origin is 500.
    const QPointF origin(rect_.left * dpiX / 1440.0 - offset.x(), rect_.top * dpiY / 1440.0 - offset.y());
    painter.save();
    painter.translate(origin);
    const QRectF clip(0, 0, doc_->textWidth(), bottom - top);
    // Set before the second translate, so the clip stays at the page's origin while the document
    // slides up beneath it. It cuts off lines of the next page.
    painter.setClipRect(clip);
    painter.translate(0, -top);
    doc_->drawContents(&painter, QRectF(0, top, doc_->textWidth(), bottom - top));
    painter.restore();
}
