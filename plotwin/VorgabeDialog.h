// "Plot-Layout" (1420): the paper size, paper colour and number symbols of
// a diagram window's page.
#pragma once

#include <cstdint>

#include "ui/HDialog.h"

// Declares the page layout dialog, which holds its diagram window by reference. LoadControls
// copies the page's settings into members that the controls are bound to, and CanClose writes the
// results back; restoring the initial state is simply another load.
class ColorPickControl;
class DblEdit;
class DiagWindow;
class RadioGroup;

class VorgabeDialog : public HDialog {
public:
    static constexpr int kResource = 1420;
    static constexpr int kHelpTopic = 4505;
    enum : int {
        kColor = 1421,
        kResolution1 = 1423,
        kResolution2 = 1424,
        kWidth = 1425,
        kHeight = 1426,
        kSize = 1429,   // buttons 1430 A4 portrait, 1431 A4 landscape, 1432 free
        kAbsolute = 1433,
        kDecimal = 1434,    // 1435 point, 1436 comma
        kMultiply = 1437,   // 1438 cross, 1439 dot
    };

    VorgabeDialog(QWidget* parent, DiagWindow& window);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void RestoreInitial() override { LoadControls(); }
    void LoadControls();

private:
    void ShowSizeChoice(int choice, bool chosen);

    // Not owned; the window must outlive the dialog.
    DiagWindow& window_;
    // The controls are given the addresses of these members, so the values must live as long as
    // the controls use them.
    double width_ = 0, height_ = 0;
    uint32_t color_ = 0;
    int16_t size_ = 0, decimal_ = 0, multiply_ = 0;
    DblEdit* widthEdit_ = nullptr;
    DblEdit* heightEdit_ = nullptr;
    ColorPickControl* colorPick_ = nullptr;
    RadioGroup* sizes_ = nullptr;
    RadioGroup* decimals_ = nullptr;
    RadioGroup* multiplies_ = nullptr;
};
