// The print preview on the screen: a twelve-page test printout paged through
// by the commands and keys, the first layout of a wide window, the page
// windows drawing their pages, and the frame without printer.
#include "plotwin/PreviewFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>
#include <set>
#include <vector>

#include "platform/WinDefs.h"
#include "shell/AppPrinter.h"
#include "support/ArtefactShot.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Pages with their number in large digits; it records the pages drawn.
class NumberedPrintout : public Printout {
public:
    explicit NumberedPrintout(int pages) : pages_(pages) {}
    int PageCount() const override { return pages_; }
    void PrintPage(QPainter& painter, int page, const QRect& area) override
    {
        // A set, because a page may be painted several times and only which pages were drawn
        // matters, not how often.
        drawn.insert(page);
        QFont font("Liberation Sans");
        // The digits are sized by the area they are drawn into, so the number fills the same share
        // of a page in a small page window as in a large one.
        font.setPixelSize(area.height() / 4);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, QString::number(page));
    }
    std::set<int> drawn;

private:
    int pages_;
};

// The page numbers in the order of the page windows, so a comparison checks the sequence as well
// as the selection.
std::vector<int> ShownPages(const PreviewFrame& f)
{
    std::vector<int> out;
    for (const PreviewPage* p : f.PageWindows())
        out.push_back(p->PageNumber());
    return out;
}

struct PreviewFrameTest : testing::Test {
    // The frame is resized and shown before SetupWindow, because the first layout depends on the
    // size of the window. The events are processed before and after it, so the geometry is settled
    // when a test reads it.
    std::unique_ptr<PreviewFrame> Open(int pages, QSize size)
    {
        printout = std::make_unique<NumberedPrintout>(pages);
        // The frame draws from this printout whenever it paints, so the printout must outlive it.
        // The fixture owns the printout and the test holds the frame as a local, which is
        // destroyed first. A second call to Open would replace the printout, so the earlier frame
        // must be gone by then.
        auto f = std::make_unique<PreviewFrame>(nullptr, &printer, *printout, nullptr, "Vorschau", true);
        f->resize(size);
        f->show();
        QApplication::processEvents();
        EXPECT_TRUE(f->SetupWindow());
        QApplication::processEvents();
        return f;
    }
    AppPrinter printer;
    std::unique_ptr<NumberedPrintout> printout;
};

}  // namespace

TEST_F(PreviewFrameTest, OnePageLeavesOnlyTheOnePageCommandEnabled)
{
    auto f = Open(1, {500, 500});
    for (int id : {CM_PREVPAGE, CM_NEXTPAGE, CM_FIRSTPAGE, CM_LASTPAGE, CM_PREVIEWTENPAGES})
        EXPECT_FALSE(f->Action(id)->isEnabled()) << id;
    for (int id = CM_PREVIEWONEPAGE + 1; id <= CM_PREVIEWNINEPAGES; ++id)
        EXPECT_FALSE(f->Action(id)->isEnabled()) << id;
    EXPECT_TRUE(f->Action(CM_PREVIEWONEPAGE)->isEnabled());
    EXPECT_TRUE(f->Action(CM_PREVIEWONEPAGE)->isChecked());
    // Its command does nothing either.
    f->HandleCommand(CM_PREVIEWONEPAGE + 1, 0, nullptr);
    EXPECT_EQ(f->PageWindows().size(), 1u);
    EXPECT_EQ(f->PageDisplayText(), "Seite 1");
}

TEST_F(PreviewFrameTest, WideWindowStartsWithTwoPagesAndItsButtonPressed)
{
    // With more than three times as much width as height, two upright pages fit side by side, and
    // the frame chooses that layout without a command.
    auto f = Open(2, {1000, 300});
    EXPECT_EQ(ShownPages(*f), (std::vector<int>{1, 2}));
    EXPECT_TRUE(f->Action(CM_PREVIEWONEPAGE + 1)->isChecked());
    EXPECT_FALSE(f->Action(CM_PREVIEWONEPAGE)->isChecked());
    EXPECT_EQ(f->PageDisplayText(), "Seite 1 - 2");
    // The page windows lie side by side in the client.
    const QRect a = f->PageWindows()[0]->geometry(), b = f->PageWindows()[1]->geometry();
    EXPECT_EQ(a.top(), b.top());
    // QRect::right() is the last column inside the rectangle, so windows that just touch still
    // pass and a shared column fails.
    EXPECT_LT(a.right(), b.left());
}

TEST_F(PreviewFrameTest, PagingThroughTwelvePages)
{
    auto f = Open(12, {700, 500});
    f->HandleCommand(CM_PREVIEWONEPAGE + 1, 0, nullptr);
    // Next moves on by the two pages shown, from 1 - 2 to 3 - 4.
    f->HandleCommand(CM_NEXTPAGE, 0, nullptr);
    EXPECT_EQ(f->PageDisplayText(), "Seite 3 - 4");
    f->HandleCommand(CM_PREVIEWONEPAGE, 0, nullptr);
    // Changing the number of pages keeps the first page shown, here page 3, and does not go back
    // to the start.
    EXPECT_EQ(f->PageDisplayText(), "Seite 3");
    EXPECT_TRUE(f->Action(CM_PREVIEWONEPAGE)->isChecked());
    // Ten pages, then End: pages 3 to 12.
    f->HandleCommand(CM_PREVIEWTENPAGES, 0, nullptr);
    f->HandleCommand(CM_LASTPAGE, 0, nullptr);
    // End fills the window instead of showing page 12 alone: the first page becomes 12 - 10 + 1 =
    // 3.
    EXPECT_EQ(ShownPages(*f), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(f->PageDisplayText(), "Seite 3 - 12");
    EXPECT_FALSE(f->Action(CM_LASTPAGE)->isEnabled());
    // Home by its key goes back to the first page.
    f->activateWindow();
    QTest::keyClick(f.get(), Qt::Key_Home);
    QApplication::processEvents();
    EXPECT_EQ(f->PageDisplayText(), "Seite 1 - 10");
    // Every page window draws its page.
    printout->drawn.clear();
    (void)f->grab();
    // The record was cleared after going back to the start, so pages 11 and 12 painted before do
    // not count. The grab paints the child windows too.
    EXPECT_EQ(printout->drawn, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    SaveArtefactShot(f.get(), "PreviewFrame_ten_pages");
}

TEST_F(PreviewFrameTest, WithoutPrinterDataTheFrameSaysSoAndCloses)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    NumberedPrintout out(3);
    PreviewFrame f(nullptr, nullptr, out, nullptr, "Vorschau", false);
    // Without a printer Execute has to return by itself, since no driver is set up here that could
    // close a waiting frame.
    f.Execute();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Cannot retrieve Printer Data!");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Preview:");
    EXPECT_EQ(prompts.Boxes()[0].owner, nullptr);
    // Only the error icon's bit is compared, so the test does not settle the other style bits.
    EXPECT_EQ(prompts.Boxes()[0].style & MB_ICONERROR, unsigned(MB_ICONERROR));
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.PageWindows().empty());
}

}  // namespace ORV_UNITY_ID
