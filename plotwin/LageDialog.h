// "Größe und Layout" (1450): position, size, type and frame of a diagram,
// and the fit of its box into the plot area or the printable area.
#pragma once

#include "plotwin/DiagDialogBase.h"

class BitCheck;
class ColorPickControl;
class DblEdit;
class RadioGroup;
class S16Edit;
class V16Check;

class LageDialog : public DiagDialogBase {
public:
    static constexpr int kResource = 1450;
    static constexpr int kHelpTopic = 4450;
    enum : int {
        kHeight = 1451,
        kWidth = 1452,
        kY = 1453,
        kX = 1454,
        kAngle = 1455,
        kLength = 1456,
        kFrameMargin = 1457,
        kFrame = 1458,
        kShadow = 1459,
        kBackground = 1460,
        kDataArea = 1462,
        kFitPrintable = 1464,
        kFitPlot = 1465,
        kAspect = 1467,
        kAngleLabel = 1468,
        kLengthLabel = 1469,
        kFrameParts = 1470,
        kLayout = 1475,
    };

    LageDialog(QWidget* parent, Diagram* d, DiagList* list, const std::string& caption);

    void SetupWindow() override;
    void LoadControls() override;
    bool StoreControls() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    // Mode 0 the plot area, 1 the printable area; shows the result only.
    void Fit(int mode);

private:
    void ShowLayout(int choice);

    double x_ = 0, y_ = 0, width_ = 0, height_ = 0, angle_ = 0, length_ = 0;
    int16_t frameMargin_ = 0, shadow_ = 0, frame_ = 0, parts_ = 0, layout_ = 0, aspect_ = 0;
    uint32_t background_ = 0, dataArea_ = 0;
    DblEdit* xEdit_ = nullptr;
    DblEdit* yEdit_ = nullptr;
    DblEdit* widthEdit_ = nullptr;
    DblEdit* heightEdit_ = nullptr;
    DblEdit* angleEdit_ = nullptr;
    DblEdit* lengthEdit_ = nullptr;
    S16Edit* marginEdit_ = nullptr;
    S16Edit* shadowEdit_ = nullptr;
    V16Check* frameCheck_ = nullptr;
    ColorPickControl* backgroundPick_ = nullptr;
    ColorPickControl* dataAreaPick_ = nullptr;
    BitCheck* partsCheck_ = nullptr;
    RadioGroup* layoutGroup_ = nullptr;
};
