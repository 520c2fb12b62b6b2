// "Kurvendarstellung" (3000): how a curve is drawn, on six pages (line and
// surface, symbols and bars, data labels, colour coding, lights, sections).
// CurveDialog edits one curve, with or without the diagram it belongs to;
// KurvenDialog walks through the curves of a diagram (and its curve
// template) in the list 2901. What the pages show is stored into the curve
// on OK, "&Übernehmen" and before the list shows another curve.
#pragma once

#include <cstdint>
#include <string>

#include "data/ColorPalette.h"
#include "data/CurveLayout.h"
#include "plotwin/DiagDialogBase.h"

class BitCheck;
class Check16;
class ColorEdit;
class ColorPickControl;
class CrvXList;
class Curve;
class DblEdit;
class HTabControl;
class HEdit;
class RadioGroup;
class S16Edit;
class S32ChkEdit;
class U16Edit;
class V16Check;
class VComboBox;

class CurveDialog : public DiagDialogBase {
public:
    static constexpr int kResource = 3000;
    static constexpr int kHelpTopic = 4408;
    static constexpr int kFormatHelpTopic = 4550;
    enum : int {
        kList = 2901, kKeyLegend = 1136, kTab = 3001, kColor = 2930, kPalette = 2931, kWidth = 2912,
        // page 0
        kPatterned = 2941, kLineGroup = 2779, kNoLine = 2780, kLineTo = 2781, kSlope = 2914, kPattern = 2908,
        kDensity = 2907, kColorA = 2814, kColorB = 2816, kMeshColor = 2772, kTransparent = 2756,
        kConnection = 2960, kDegree = 2964, kContours = 2762, kEdgeOff = 2777, kSplineDensity = 2909,
        // page 1
        kSymbolsDrawn = 2910, kSymbolSize = 2906, kShape = 3109, kCharShape = 3121, kFilled = 3101,
        kCharSymbol = 3102, kBars = 2902, kBarWidth = 2903, kBarBase = 2904, kBarDepth = 2755, kFillColor = 2932,
        // page 2
        kLabelInterval = 2925, kLabelsShown = 2926, kLabelSize = 2920, kLabelAsCurve = 2919, kFormat = 2917,
        kFormatHelp = 2916, kGetData = 2918, kAlignGroup = 2934, kBelow = 2938, kLabelAngle = 2928,
        kAngleRelative = 2929,
        // page 3
        kUseLines = 2785, kSource = 2789, kSourceValue = 2790, kSourceExtra = 2797, kExtraData = 2798,
        kEndColor = 2846, kStartColor = 2848, kSaturation = 2818, kHueTurns = 2819, kRefShown = 2827,
        kRefFields = 2825, kRefX = 2820, kRefY = 2821, kRefZ = 2849, kRefWidth = 2822, kRefLength = 2824,
        // page 4
        kShading = 2811, kAzimuth = 2835, kElevation = 2830, kLightColor = 2840, kLighting = 2810,
        // page 5
        kSectionPos = 2955, kSectionGroup = 2950, kSectionButton = 2956, kSectionNote = 2957, kSectionHint = 2958,
    };
    // The pages in tab order.
    enum Page : int { PG_Line, PG_Symbol, PG_Labels, PG_Colors, PG_Lights, PG_Sections, PG_Count };

    // curve: the curve to edit without a diagram (d null); with a diagram the
    // list chooses it. pageCode: 1 and 2 the symbol page, 32 the colour
    // coding, 16 the line page with the contour dialog at once.
    CurveDialog(QWidget* parent, Curve* curve, const std::string& caption, Diagram* d, int pageCode);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void LoadControls() override;
    bool StoreControls() override;
    void Refresh(int arg) override { SelectCurve(arg); }
    void SelectObject(int index, int part) override;

    // Opens on that page (0 .. 5) whatever the page code says.
    void SetStartPage(int page) { startPage_ = page; }
    // Chooses the curve of that list row (-1 keeps it), renews the key legend
    // and shows the curve.
    void SelectCurve(int index);
    Curve* CurrentCurve() const { return curve_; }
    int ShownPage() const;
    // The rules of the shown page for the current curve.
    void UpdatePage();
    bool ValidatePage();

protected:
    // The list's curve becomes the current one and is shown, the caption
    // naming it.
    void CurveSelected();

    int startIndex_ = 0;
    int startPage_ = -1;
    bool loading_ = false;

private:
    void Build();
    QWidget* BuildLinePage();
    QWidget* BuildSymbolPage();
    QWidget* BuildLabelPage();
    QWidget* BuildColorPage();
    QWidget* BuildLightPage();
    QWidget* BuildSectionPage();
    void ShowPageOf(int page);
    void GoToPage(int page);
    void ListChanged();
    int Kind() const;
    int DiagType() const;
    void UpdateLinePage();
    void UpdateColorPage();
    void UpdateSymbolPage();
    void SectionRangeFollows();
    bool ValidateSymbol();
    bool ValidateFormat();
    bool ApplySections();
    void SectionButton();
    void OpenExtraData(bool forColors);
    void LoadCurve(Curve& c);
    void StoreCurve(Curve& c);

    Curve* curve_;
    int pageCode_;
    std::string caption_;
    int16_t slotOffset_ = 0;
    bool symbolTooLong_ = false;
    ColorPalette palette_;
    CurveColorRef ref_;
    // values the edits show
    int16_t color_ = 1, width_ = 100, pattern_ = 1111, density_ = 30, degree_ = 2, symbolSize_ = 100;
    int16_t labelSize_ = 100, angle_ = 0, saturation_ = 70, hueTurns_ = 0, shading_ = 0;
    int16_t refFields_ = 128, refWidth_ = 100, refLength_ = 100, alignBits_ = 0, scaleUse_ = 0, refFlags_ = 0;
    int16_t edgeBits_ = 0, barsOn_ = 0, asCurve_ = 0, lighting_ = 0;
    int16_t azimuth_[3] = {}, elevation_[3] = {};
    uint16_t splineDensity_ = 297, barDepth_ = 100;
    int32_t interval_ = -1;
    double slope_ = 90, barWidth_ = 0.01, barBase_ = 0, refPos_[3] = {}, section_ = 0;
    uint32_t colorA_ = 0, colorB_ = 0, meshColor_ = 0, fillColor_ = 0, endColor_ = 0, startColor_ = 0;
    uint32_t lightColor_[3] = {};
    char format_[DataLabelParams::kFormatSize] = {};
    // controls
    CrvXList* list_ = nullptr;
    HTabControl* tab_ = nullptr;
    QWidget* pages_[PG_Count] = {};
    ColorEdit* colorEdit_ = nullptr;
    S16Edit* widthEdit_ = nullptr;
    Check16* patternedCheck_ = nullptr;
    RadioGroup* lineGroup_ = nullptr;
    DblEdit* slopeEdit_ = nullptr;
    S16Edit* patternEdit_ = nullptr;
    S16Edit* densityEdit_ = nullptr;
    ColorPickControl* surfaceColors_[3] = {};
    Check16* transparentCheck_ = nullptr;
    RadioGroup* connectionGroup_ = nullptr;
    S16Edit* degreeEdit_ = nullptr;
    BitCheck* edgeCheck_ = nullptr;
    U16Edit* splineDensityEdit_ = nullptr;
    Check16* symbolsCheck_ = nullptr;
    S16Edit* symbolSizeEdit_ = nullptr;
    RadioGroup* shapeGroup_ = nullptr;
    Check16* filledCheck_ = nullptr;
    HEdit* charEdit_ = nullptr;
    V16Check* barsCheck_ = nullptr;
    DblEdit* barWidthEdit_ = nullptr;
    DblEdit* barBaseEdit_ = nullptr;
    U16Edit* barDepthEdit_ = nullptr;
    ColorPickControl* fillPick_ = nullptr;
    S32ChkEdit* intervalEdit_ = nullptr;
    S16Edit* labelSizeEdit_ = nullptr;
    V16Check* asCurveCheck_ = nullptr;
    VComboBox* formatBox_ = nullptr;
    RadioGroup* alignGroup_ = nullptr;
    BitCheck* vertical_ = nullptr;
    S16Edit* angleEdit_ = nullptr;
    Check16* relativeCheck_ = nullptr;
    BitCheck* useChecks_ = nullptr;
    RadioGroup* sourceGroup_ = nullptr;
    ColorPickControl* endPick_ = nullptr;
    ColorPickControl* startPick_ = nullptr;
    S16Edit* saturationEdit_ = nullptr;
    S16Edit* hueEdit_ = nullptr;
    BitCheck* refChecks_ = nullptr;
    S16Edit* refFieldsEdit_ = nullptr;
    DblEdit* refPosEdit_[3] = {};
    S16Edit* refWidthEdit_ = nullptr;
    S16Edit* refLengthEdit_ = nullptr;
    S16Edit* shadingEdit_ = nullptr;
    S16Edit* azimuthEdit_[3] = {};
    S16Edit* elevationEdit_[3] = {};
    ColorPickControl* lightPick_[3] = {};
    V16Check* lightingCheck_ = nullptr;
    RadioGroup* sectionGroup_ = nullptr;
    DblEdit* sectionEdit_ = nullptr;
};

// The curve list of a diagram, with the row "Kurvenvorlage" when the
// diagram has a curve template.
class KurvenDialog : public CurveDialog {
public:
    KurvenDialog(QWidget* parent, Diagram* d, int curve, int pageCode, const std::string& caption);
};

// A check-box edit whose box enables it: the edit follows its box.
void FollowSignBox(S32ChkEdit* edit);
