// "Fit plotten" (9700): the plot chooser with the curves a fit plot takes,
// "&Fit in den Plot aufnehmen", "D&atenkurve" and "Differen&zkurve", bound to
// the curve bits of the fit plot options. Boxes outside the enabled mask
// stay disabled.
#pragma once

#include <cstdint>

#include "ui/SelectionDialogs.h"

class BitCheck;
struct FitPlotOptions;

class FitPSelDialog : public PlotSelDialog {
public:
    enum : int {
        kResource = 9700,
        kSimulation = 9701,
        kData = 9702,
        kDifference = 9703,
        kHelpTopic = 8235,
    };

    FitPSelDialog(QWidget* parent, FitPlotOptions& options);

    void SetupWindow() override;
    // The chosen plot and diagram, then the checked curves (other bits kept).
    bool CanClose() override;

private:
    FitPlotOptions& options_;
    int32_t target_[2];
    int32_t curves_;
    BitCheck* checks_;
};
