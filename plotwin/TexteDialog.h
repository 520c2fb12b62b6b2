// "Freie Texte" (2440): the three free texts of a curve with their positions,
// whether they stand relative to the curve and continue the text before,
// and the text colour all curves of the diagram share.
#pragma once

#include "plotwin/DiagCurveDialog.h"

class ColorPickControl;
class Curve;
class DblEdit;
class TxtEdit;
class V16Check;

class TexteDialog : public DiagCurveDialog {
public:
    static constexpr int kResource = 2440;
    static constexpr int kHelpTopic = 4420;
    enum : int {
        kTextColor = 2441,
        kInCurveColor = 2443,
        kCurves = 2444,
        kY = 2453,          // + n for text n (0 .. 2)
        kRelative = 2456,   // + n
        kChained = 2459,    // + n - 1 for the texts 2 and 3
        kText = 2462,       // + n
        kX = 2980,          // + n
    };

    // focusText: the text whose edit gets the focus first (0 .. 2).
    TexteDialog(QWidget* parent, Diagram* d, int curve, int focusText, const std::string& caption);

    void LoadControls() override;
    bool StoreControls() override;
    void HandleCommand(int id, int code, QObject* sender) override;

private:
    void LoadCurve() override;
    bool StoreCurve() override;

    int startCurve_;
    int focus_;
    double x_[3] = {}, y_[3] = {};
    int16_t inCurveColor_ = 0;
    uint32_t textColor_ = 0;
    DblEdit* xEdit_[3] = {};
    DblEdit* yEdit_[3] = {};
    TxtEdit* textEdit_[3] = {};
    ColorPickControl* colorPick_ = nullptr;
    V16Check* inCurveCheck_ = nullptr;
};
