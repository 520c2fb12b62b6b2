// "Polynom" (2610): the polynomial a curve carries, edited on a working copy
// (ranges, order, coefficients) with its fit, and how it is shown (display
// mode, colour, pattern, density; the diagram's point density).
#pragma once

#include "data/ColorPalette.h"
#include "diagram/CurvePolynomial.h"
#include "plotwin/DiagCurveDialog.h"

class ColChkEdit;
class Check16;
class Curve;
class DblEdit;
class DblGrid;
class RadioGroup;
class S16Edit;
class U16Edit;

class PolynomDialog : public DiagCurveDialog {
public:
    static constexpr int kResource = 2610;
    static constexpr int kHelpTopic = 4430;
    enum : int {
        kCurves = 2611,
        kOrder = 2613,
        kFitFrom = 2615,
        kFitTo = 2616,
        kShowFrom = 2617,
        kShowTo = 2618,
        kFitProposal = 2620,
        kShowProposal = 2621,
        kColor = 2623,          // its palette button 2624, its box 2625
        kColorAsCurve = 2625,
        kPointDensity = 2631,
        kCompute = 2632,
        kDensityLabel = 2633,
        kDensity = 2634,
        kCurveStyle = 2635,
        kPatternLabel = 2636,   // "Muster-&Code" beside the pattern code
        kPattern = 2637,
        kPatterned = 2638,
        kCoefficients = 2639,
        kFitRowLabel = 2641,
        kShowRowLabel = 2642,
        kRangeTitle = 2643,
        kExchangedY = 2644,
        kMode = 2645,
    };

    PolynomDialog(QWidget* parent, Diagram* d, int curve, const std::string& caption);

    void LoadControls() override;
    bool StoreControls() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void SelectObject(int index, int part) override { SelectCurve(index); }
    void Refresh(int) override { SelectCurve(-1); }

    // Chooses the curve of that index (negative: keeps the choice), refills
    // the chooser and loads the polynomial.
    void SelectCurve(int index);
    const CurvePolynomial& WorkingCopy() const { return work_; }

private:
    void LoadCurve() override;
    void ShowMode();
    void ShowCoefficients();
    void OrderChanged();
    void Propose(int what);
    void Compute();
    // Validates the four ranges and the order and stores them into the copy.
    bool TakeRangesAndOrder();
    bool StoreCurve() override;
    int ViewDims() const;

    int startCurve_;
    CurvePolynomial work_;
    ColorPalette palette_;
    double fitFrom_ = 0, fitTo_ = 0, showFrom_ = 0, showTo_ = 0;
    int16_t order_ = 0, pattern_ = 1111, density_ = 20;
    uint16_t pointDensity_ = 100;
    RadioGroup* modeGroup_ = nullptr;
    S16Edit* orderEdit_ = nullptr;
    DblEdit* rangeEdit_[4] = {};
    DblGrid* grid_ = nullptr;
    ColChkEdit* colorEdit_ = nullptr;
    Check16* styleCheck_ = nullptr;
    Check16* patternedCheck_ = nullptr;
    S16Edit* patternEdit_ = nullptr;
    S16Edit* densityEdit_ = nullptr;
    U16Edit* pointDensityEdit_ = nullptr;
};

constexpr const char* kPolynomialDimensionMismatch =
    "Die Dimensionalität des Polynoms stimmt nicht mit der der Kurve überein!";
