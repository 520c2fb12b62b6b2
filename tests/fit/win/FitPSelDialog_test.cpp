// The fit plot choice: the boxes offered by the enabled mask, and the
// choice stored into the options with the curve bits outside the boxes
// kept.
#include "fit/win/FitPSelDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "fit/FitPlots.h"
#include "platform/Controls.h"

namespace ORV_UNITY_ID {

TEST(FitPSelDialog, OffersTheEnabledBoxesAndStoresTheChoiceKeepingOtherBits)
{
    struct Case {
        uint32_t enabled, curves;
        bool offered[3];
        bool checked[3];
    };
    const Case cases[] = {
        {kFitPlotData, kFitPlotData, {false, true, false}, {false, true, false}},
        {0xFFFFFFFFu, kFitPlotSimulation | kFitPlotDifference | 0x40, {true, true, true}, {true, false, true}},
        {0, 3, {false, false, false}, {true, true, false}},
    };
    const int ids[3] = {FitPSelDialog::kSimulation, FitPSelDialog::kData, FitPSelDialog::kDifference};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curves);
        FitPlotOptions options;
        options.plot = 15400;
        options.diagram = 2;
        options.enabled = c.enabled;
        options.curves = c.curves;
        FitPSelDialog d(nullptr, options);
        d.SetupWindow();
        for (int i = 0; i < 3; ++i) {
            auto* box = FindCtrlAs<QAbstractButton>(&d, ids[i]);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isEnabled(), c.offered[i]) << ids[i];
            EXPECT_EQ(box->isChecked(), c.checked[i]) << ids[i];
        }
        // The data box turned on and the simulation off; the plot list
        // without a client offers only a new plot.
        FindCtrlAs<QAbstractButton>(&d, FitPSelDialog::kData)->setChecked(true);
        FindCtrlAs<QAbstractButton>(&d, FitPSelDialog::kSimulation)->setChecked(false);
        ASSERT_TRUE(d.CanClose());
        EXPECT_EQ(options.curves, (c.curves & ~uint32_t(kFitPlotSimulation)) | kFitPlotData);
        EXPECT_EQ(options.plot, 0);
        EXPECT_EQ(options.diagram, 0);
    }
}

}  // namespace ORV_UNITY_ID
