// The notices of a diagram dialog reach the window that opened it, through
// the dialogs between them, and no other: the diagram holds no window, so
// the window that keeps it hears nothing unless it opened the dialog.
#include "plotwin/DiagNotices.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <vector>

#include "diagram/Diagram.h"
#include "plotwin/PlotWidget.h"
#include "plotwin/ZuordnDialog.h"
#include "support/PlotDialogFixtures.h"

namespace ORV_UNITY_ID {

namespace {

class HeardPlot : public PlotWidget {
public:
    HeardPlot() : PlotWidget(nullptr, "Plot 1") {}
    void DiagramChanged(DiagChange* change) override
    {
        heard.push_back(change ? change->word : 0);
        PlotWidget::DiagramChanged(change);
    }
    std::vector<uint32_t> heard;
};

enum Opener { kNone, kWindow, kNestedDialog };

}  // namespace

TEST(DiagNotices, TheOpeningWindowHearsTheDialogAndTheKeeperDoesNot)
{
    const struct {
        const char* what;
        Opener opener;
    } cases[] = {
        {"opened by the window", kWindow},
        {"opened by a dialog of the window", kNestedDialog},
        {"no window among the parents", kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeardPlot opener, keeper;
        Diagram* d = plot_dialogs::SampleDiagram();
        keeper.AddDiagram(d, true, "D", -1);
        keeper.SetModified(false);
        keeper.heard.clear();
        QDialog outer(&opener);
        QWidget* parent = c.opener == kWindow ? static_cast<QWidget*>(&opener)
                          : c.opener == kNestedDialog ? static_cast<QWidget*>(&outer)
                                                      : nullptr;
        ZuordnDialog dialog(parent, d, 0, "Kurvenzuordnung");
        EXPECT_EQ(OpeningWindow(&dialog), c.opener == kNone ? nullptr : static_cast<DiagramOwner*>(&opener));
        ASSERT_TRUE(dialog.CanClose());
        const std::vector<uint32_t> expected =
            c.opener == kNone ? std::vector<uint32_t>{} : std::vector<uint32_t>{DC_CurveGroups};
        EXPECT_EQ(opener.heard, expected);
        EXPECT_EQ(opener.Modified(), c.opener != kNone);
        // A change without a notice of its own: a new layout and the
        // modified marks, again only for the opener.
        opener.SetModified(false);
        d->ClearLayoutDirty();
        NoticeModified(&dialog, *d);
        EXPECT_TRUE(d->LayoutDirty());
        EXPECT_EQ(opener.Modified(), c.opener != kNone);
        EXPECT_TRUE(keeper.heard.empty());
        EXPECT_FALSE(keeper.Modified());
    }
}

}  // namespace ORV_UNITY_ID
