// "Achsenlayout" (1600): the axes of one diagram, one axis at a time on the
// pages "Skalierung", "Beschriftung" and "Position und Stil", with the
// settings all axes share. The scale of the shown axis is guarded by a
// snapshot that "Abbrechen" and "&Wiederherstellen" put back.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/AxisDialogRules.h"
#include "plotwin/DiagSettingsDialog.h"

// Shows and edits one axis of a diagram at a time, on three pages of controls inside one window.
// The shown values live in plain members, and the page builders give the typed edit fields, check
// boxes and colour buttons the addresses of those members, which ties a member's type to its
// control. Controls are reached through a member pointer or through their numeric id, and groups
// of boxes count their ids up from a first one. The control pointers stay null until Build has
// run, so code that touches a control has to come after it.
class Axis;
class AxisLinkBox;
class AxisList;
class BitCheck;
class ColorPickControl;
class DblEdit;
class Diagram;
class HTabControl;
class QCheckBox;
class QComboBox;
class QWidget;
class RadioGroup;
class S16Edit;
class TxtEdit;
class U16Edit;
class V16Check;
class VComboBox;

class AchsenDialog : public DiagSettingsDialog {
public:
    static constexpr int kResource = 1600;
    static constexpr int kHelpTopic = 4490;
    // kLineFlags and kSideFlags are the first ids of groups: the builders add 0 to 3 and 0 to 5,
    // so 1627 to 1630 and 1771 to 1776 are taken although only the first of each has a name. The
    // page lists in the builder source repeat these numbers as literals, so a changed id must be
    // changed there too.
    enum : int {
        kLower = 1614, kUpper = 1618, kFactor = 1608, kOffset = 1609, kStep = 1617, kStart = 1616, kEnd = 1615,
        kUnlabelled = 1607, kIntermediate = 1606, kSubdivision = 1620, kReversed = 1604, kDataScaled = 1625,
        kLabelIntermediate = 1626, kLineFlags = 1627, kLink = 1622, kTypes = 1640, kWithExtra = 1623,
        kLimitsAndStep = 1619, kLimits = 1601, kExactLimits = 1610, kDivision = 1602,
        kAxisList = 1613, kDelete = 1637, kNewAxes = 1638, kAssign = 1639, kTab = 1799,
        kFreeFormat = 1749, kFormat = 1750, kFormatHelp = 1751, kSideFlags = 1771, kMinDigits = 1743,
        kMinDigitsLabel = 1665, kRounding = 1768, kOuterTick = 1752, kTickLabel = 1744, kLabelText = 1745,
        kLeadingZeros = 1757, kTickLength = 1746, kInterTick = 1769, kText = 1767, kTextCentred = 1765,
        kHead1 = 1781, kHead2 = 1782, kPos1 = 1747, kPos2 = 1748, kGrid1 = 1777, kDotted1 = 1778, kGrid2 = 1779,
        kDotted2 = 1780, kArrow = 1753, kArrowFilled = 1754, kLineWidth = 1741, kGridWidth = 1770,
        kAxisColor = 1758, kGridColor = 1760, kLabelColor = 1761, kCaptionColor = 1762, kHead3 = 1783,
        kHead4 = 1784, kKeyLegend = 1136, kLowerUnit = 1690, kUpperUnit = 1691,
    };

    // index: the axis to start at (negative: the first); page 0 "Skalierung",
    // 1 "Beschriftung", 2 "Position und Stil".
    AchsenDialog(QWidget* parent, Diagram* d, int index, int page, const std::string& caption);

    void SetupWindow() override;
    bool CanClose() override;
    void Destroy(int code) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    // "&Wiederherstellen".
    void RestoreInitial() override;
    // The printable window: key >= 0 shows that axis, -2 refreshes.
    void Refresh(int key) override { Reload(key); }
    void SelectObject(int index, int part) override;

    void Reload(int key);
    void LoadAxis(bool select);
    bool StoreAxis();
    void StoreBasics();
    void LoadAllAxes();
    void TakeSnapshot();
    void RestoreSnapshot(bool keepType);
    bool ValidatePage();
    bool ValidateLimits();
    void UpdateEnabling();
    void UpdateTypeControls();
    void AutoLimits(bool round);
    void AutoDivision();
    // After a change of type: the shown limits converted between values and
    // decades (a logarithmic axis takes its limits in decades).
    void ConvertShownLimits(bool wasLog);
    void DeleteAxis();

    int CurrentIndex() const { return index_; }
    // Null until an axis has been set, so callers must check the result.
    Axis* CurrentAxis() const { return axis_; }
    int VisiblePage() const;
    int LimitDigits() const { return digits_; }

private:
    void Build();
    QWidget* BuildScalePage();
    QWidget* BuildLabelPage();
    QWidget* BuildPositionPage();
    void ShowVisiblePage();
    void RefillAxisList(int key);
    void OpenNested(bool newAxes);
    bool ValidateFactor();
    bool ValidateFormat();
    bool Is2D() const;

    Diagram* d_;
    // Starts at -1, which the constructor's rule reads as the first axis. Build passes it to the
    // axis list.
    int index_ = -1;
    int startPage_;
    Axis* axis_ = nullptr;
    AxisScaleSnapshot snapshot_;
    int digits_ = 8;
    bool shown_ = false;
    // shown values
    double lower_ = 0, upper_ = 1, factor_ = 1, offset_ = 0, step_ = 0, start_ = 0, end_ = 0;
    // These must stay 16 bits wide, because their addresses go to 16-bit edits, check boxes and
    // groups. lineFlags_ serves four boxes at once.
    int16_t unlabelled_ = 0, intermediate_ = 0, reversed_ = 0, dataScaled_ = 0, labelInter_ = 0, lineFlags_ = 0,
            type_ = 0;
    // sideFlags_ serves six boxes that are spread over two pages. minDigits_ starts at 4, inside
    // the 2 to 12 its edit field accepts.
    int16_t freeFormat_ = 0, sideFlags_ = 0, minDigits_ = 4, rounding_ = 0;
    double outerTick_ = 0, tickLabel_ = 0, labelText_ = 0;
    // The controls receive these arrays with sizeof, so a new length here reaches them by itself.
    // That holds only while both remain arrays and do not become pointers.
    char text_[256] = {}, format_[80] = {};
    double pos1_ = 0, pos2_ = 0, grid1_ = 0, grid2_ = 0;
    // Percentages. Apart from arrow_, their edit fields accept nothing below 1.
    uint16_t tickPercent_ = 100, interTick_ = 70, arrow_ = 0, lineWidth_ = 100, gridWidth_ = 50;
    int16_t arrowFilled_ = 0, leadingZeros_ = 0, textCentred_ = 0;
    uint32_t axisColor_ = 0, gridColor_ = 0, labelColor_ = 0, captionColor_ = 0;
    // controls
    DblEdit* lowerEdit_ = nullptr;
    DblEdit* upperEdit_ = nullptr;
    DblEdit* factorEdit_ = nullptr;
    DblEdit* offsetEdit_ = nullptr;
    DblEdit* stepEdit_ = nullptr;
    DblEdit* startEdit_ = nullptr;
    DblEdit* endEdit_ = nullptr;
    S16Edit* unlabelledEdit_ = nullptr;
    S16Edit* intermediateEdit_ = nullptr;
    // Bound to no member variable, unlike the typed edits: its selection has to be set and read
    // through the control.
    QComboBox* subdivision_ = nullptr;
    V16Check* reversedCheck_ = nullptr;
    V16Check* dataScaledCheck_ = nullptr;
    V16Check* labelInterCheck_ = nullptr;
    BitCheck* lineFlagChecks_ = nullptr;
    AxisLinkBox* link_ = nullptr;
    RadioGroup* types_ = nullptr;
    AxisList* axes_ = nullptr;
    HTabControl* tab_ = nullptr;
    V16Check* freeFormatCheck_ = nullptr;
    VComboBox* formatBox_ = nullptr;
    // Built with the label page, but two of its six boxes are placed on the position page.
    BitCheck* sideChecks_ = nullptr;
    S16Edit* minDigitsEdit_ = nullptr;
    S16Edit* roundingEdit_ = nullptr;
    DblEdit* outerTickEdit_ = nullptr;
    DblEdit* tickLabelEdit_ = nullptr;
    DblEdit* labelTextEdit_ = nullptr;
    V16Check* leadingZerosCheck_ = nullptr;
    U16Edit* tickLengthEdit_ = nullptr;
    U16Edit* interTickEdit_ = nullptr;
    TxtEdit* textEdit_ = nullptr;
    V16Check* textCentredCheck_ = nullptr;
    DblEdit* pos1Edit_ = nullptr;
    DblEdit* pos2Edit_ = nullptr;
    DblEdit* grid1Edit_ = nullptr;
    DblEdit* grid2Edit_ = nullptr;
    // Plain check boxes without a bound variable; their state has to be moved by hand.
    QCheckBox* dotted1_ = nullptr;
    QCheckBox* dotted2_ = nullptr;
    U16Edit* arrowEdit_ = nullptr;
    V16Check* arrowFilledCheck_ = nullptr;
    U16Edit* lineWidthEdit_ = nullptr;
    U16Edit* gridWidthEdit_ = nullptr;
    // In the order axis, grid, label, caption colour.
    ColorPickControl* colors_[4] = {};
    // Same order as the page argument of the constructor and as the tab captions.
    QWidget* pages_[3] = {};
};
