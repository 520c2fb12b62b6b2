// The fit window's range dialog: the data section of the fit's X and Y
// arrays, modeless. Its window shows the window's stored limits when they
// are set; a range taken drops the model curves and rebuilds the
// simulation grid.
#pragma once

#include "ui/AusschnittDialog.h"

class FitFrame;

class FitSubDialog : public AusschnittDialog {
public:
    static constexpr int kResourceId = 8220;

    explicit FitSubDialog(FitFrame* frame);

    void SetupWindow() override;
    bool CanClose() override;

private:
    FitFrame* frame_;
};
