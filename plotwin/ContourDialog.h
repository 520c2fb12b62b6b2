// "Konturlinien und -flächen" (2310): where a curve of a 3D or contour
// diagram shows contours, how they are interpolated, coloured and labelled,
// at which levels, and the two contour settings of its diagram. The levels
// are edited on a copy: a change of level mode or count converts the copy,
// and only OK or "&Übernehmen" write it into the curve's block.
#pragma once

#include <cstdint>

#include "diagram/ContourParams.h"
#include "diagram/CurveDialogRules.h"
#include "ui/HDialog.h"

class BitCheck;
class Check16;
class ColorPickControl;
class Curve;
class DblEdit;
class DblGrid;
class Diagram;
class RadioGroup;
class S16Edit;
class U16Edit;
class V16Check;
class VComboBox;

class ContourDialog : public HDialog {
public:
    static constexpr int kResource = 2310;
    static constexpr int kHelpTopic = 4520;
    static constexpr int kFormatHelpTopic = 4550;
    enum : int {
        kPlane1 = 2311,
        kPlane2 = 2312,
        kDegree = 2313,
        kFormat = 2314,
        kFormatHelp = 2317,
        kLabelColor = 2318,
        kCountLabel = 2319,
        kCount = 2320,
        kAreaDensity = 2323,
        kMaxLines = 2324,
        kOwnColor = 2326,
        kLevels = 2328,
        kColorMode = 2330,
        kLevelMode = 2335,
        kInterpolation = 2340,
        kPlaces = 2345,
        kBoundaryColor = 2360,
        kPosition = 2362,
        kAngleLabel = 2371,
        kAngle = 2372,
        kRelativeAngle = 2373,
        kLabelSize = 2374,
    };

    ContourDialog(QWidget* parent, ContourParams* params, Diagram* d);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;

    // Shows the block's values.
    void LoadControls();
    // Lays out the level grid and the count for mode m (-1: the mode shown).
    void SetLevelMode(int m);
    const ContourLevelEdit& Levels() const { return levels_; }

private:
    void CountChanged();

    ContourParams* p_;
    Diagram* d_;
    ContourLevelEdit levels_;
    int16_t places_ = 0, degree_ = 3, count_ = 2, labelColor_ = 1, labelSize_ = 100, angle_ = 0;
    uint16_t areaDensity_ = 2, maxLines_ = 0;
    uint32_t ownColor_ = 0, boundaryColor_ = 0;
    double plane1_ = 0, plane2_ = 0;
    char format_[ContourParams::kFormatSize] = {};
    BitCheck* placeBoxes_ = nullptr;
    DblEdit* plane1Edit_ = nullptr;
    DblEdit* plane2Edit_ = nullptr;
    RadioGroup* interpolationGroup_ = nullptr;
    S16Edit* degreeEdit_ = nullptr;
    U16Edit* areaDensityEdit_ = nullptr;
    U16Edit* maxLinesEdit_ = nullptr;
    RadioGroup* levelModeGroup_ = nullptr;
    S16Edit* countEdit_ = nullptr;
    DblGrid* grid_ = nullptr;
    RadioGroup* colorModeGroup_ = nullptr;
    ColorPickControl* ownColorPick_ = nullptr;
    ColorPickControl* boundaryPick_ = nullptr;
    V16Check* labelColorCheck_ = nullptr;
    S16Edit* sizeEdit_ = nullptr;
    S16Edit* angleEdit_ = nullptr;
    Check16* relativeCheck_ = nullptr;
    RadioGroup* positionGroup_ = nullptr;
    VComboBox* formatBox_ = nullptr;
};

// The curve dialog's "K&onturlinien und -flächen": the curve gets its contour
// block first when it has none (levels from its Z range), which stays with
// it whatever the dialog's outcome; then the dialog runs modally.
void RunContourDialog(QWidget* parent, Curve& c, Diagram& d, int modeFlags);
