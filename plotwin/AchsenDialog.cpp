// The axis dialog: loading and storing the shown axis, the scale snapshot,
// the enabling by link and type, the automatic limits and step, deleting an
// axis and the nested axis management and curve assignment.
#include "plotwin/AchsenDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "diagram/AxisScale.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagDialogBase.h"
#include "plotwin/DiagLists.h"
#include "plotwin/DiagNotices.h"
#include "plotwin/NewAxisDialog.h"
#include "plotwin/ZuordnDialog.h"
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogMessages.h"
#include "ui/HTabControl.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/StrComboBox.h"
#include "ui/TxtEdit.h"

namespace {

DialogDescr Descr()
{
    DialogDescr d;
    d.resourceId = AchsenDialog::kResource;
    d.helpTopic = AchsenDialog::kHelpTopic;
    return d;
}

// The smallest normalized float. ValidateFactor treats a factor closer to zero than this as zero.
constexpr double kFloatMin = 1.1754943508222875e-38;
// The controls of the first page that a link to another axis's scale locks.
constexpr int kScaleLocked[] = {1614, 1618, 1602, 1619, 1601, 1610, 1623, 1617, 1616, 1615, 1606, 1604, 1620, 1626, 1625};
// The controls of the pages shown in a 2D diagram.
constexpr int kShown2D[3] = {-1, 26, 24};

// Text that is too long is cut to size - 1 characters and still terminated. The text goes in as an
// argument, not as the format, so percent signs in a label format are copied as they are.
void CopyText(char* out, size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

}  // namespace

// The diagram must not be null, since it is dereferenced to find the starting axis. The dialog
// keeps the plain pointer, so the diagram has to outlive it.
AchsenDialog::AchsenDialog(QWidget* parent, Diagram* d, int index, int page, const std::string& caption)
    : DiagSettingsDialog(parent, Descr()), d_(d), index_(StartAxisIndex(*d, index)), startPage_(page)
{
    setWindowTitle(ToQ(caption));
    Build();
}

bool AchsenDialog::Is2D() const
{
    return d_->Type() == DT_2D;
}

// The page last put on display, which can differ from the tab's current index while a change is
// being decided. Validation and enabling work on this page.
int AchsenDialog::VisiblePage() const
{
    return tab_->ShownPage();
}

// Makes the tab's current index the displayed page. Code that turns the tab with its signals
// blocked has to call this afterwards, or the old page stays in view. The index must be 0 to 2, as
// it selects from kShown2D.
void AchsenDialog::ShowVisiblePage()
{
    const int page = tab_->currentIndex();
    tab_->ShowPage(Is2D() ? kShown2D[page] : -1);
    for (int i = 0; i < 3; ++i)
        pages_[i]->setVisible(i == page);
}

void AchsenDialog::SetupWindow()
{
    DiagSettingsDialog::SetupWindow();
    // The tab has already moved when this runs, so the page being left is taken from VisiblePage.
    // A negative value means no page is displayed yet and there is nothing to validate.
    QObject::connect(tab_, &QTabBar::currentChanged, this, [this](int page) {
        const int shown = VisiblePage();
        if (page == shown || shown < 0)
            return;
        // Leaving a page with an invalid entry is refused.
        if (!ValidatePage()) {
            // Without the blocker, turning the tab back would call this handler again.
            QSignalBlocker block(tab_);
            tab_->setCurrentIndex(shown);
            return;
        }
        ShowVisiblePage();
        UpdateEnabling();
    });
    if (auto* extra = FindCtrlAs<QAbstractButton>(this, kWithExtra))
        extra->setChecked(true);
    {
        QSignalBlocker block(tab_);
        tab_->setCurrentIndex(startPage_ >= 0 && startPage_ < 3 ? startPage_ : 0);
    }
    Reload(index_);
    const int focus[3] = {kLower, kText, kPos1};
    PostMessageTo(this, UM_SETDLGFOCUS, static_cast<uintptr_t>(focus[tab_->currentIndex()]), 0);
    // Set last: until then HandleCommand ignores selection changes in the axis list, so filling
    // the dialog cannot trigger a store.
    shown_ = true;
}

// Signals are blocked so that the refill does not look like the user choosing another axis. If the
// wanted key leaves no row selected, the last row is taken; an empty list stays without selection.
void AchsenDialog::RefillAxisList(int key)
{
    QSignalBlocker block(axes_);
    axes_->Refill(StartAxisIndex(*d_, key));
    if (axes_->GetSelKey() < 0 && axes_->count() > 0)
        axes_->setCurrentRow(axes_->count() - 1);
}

// Loads everything from the diagram again; a negative key keeps the current axis. The list is
// refilled before LoadAxis, which takes its axis from the list's selection. Entries not stored
// beforehand are replaced.
void AchsenDialog::Reload(int key)
{
    LoadAllAxes();
    RefillAxisList(key >= 0 ? key : index_);
    LoadAxis(true);
    ShowVisiblePage();
    UpdateEnabling();
    ShowCtrl(kKeyLegend, axes_->count() > 1);
}

// Part 1 turns to the label page, provided the displayed page is valid. The current axis is stored
// only when another one is asked for; the page turn becomes visible through ShowVisiblePage in
// Reload.
void AchsenDialog::SelectObject(int index, int part)
{
    if (part == 1 && tab_->currentIndex() != 1 && ValidatePage()) {
        QSignalBlocker block(tab_);
        tab_->setCurrentIndex(1);
    }
    if (index >= 0 && index != index_ && !StoreAxis())
        return;
    Reload(index);
}

// Loads the settings shared by all axes of the diagram. The colour buttons are bound to members of
// the dialog, so the diagram keeps its colours until CanClose copies them back. The tick length is
// shown as a percentage capped at 65535 to fit its 16-bit variable.
void AchsenDialog::LoadAllAxes()
{
    const DiagSettings& s = d_->s;
    tickLengthEdit_->SetValue(static_cast<uint16_t>(std::min(TickLengthPercent(s.tickLength), 65535)));
    tickLengthEdit_->SetVar(&tickPercent_);
    tickPercent_ = static_cast<uint16_t>(std::min(TickLengthPercent(s.tickLength), 65535));
    tickLengthEdit_->Refresh();
    interTickEdit_->SetVarValue(s.intermediateTickLength);
    axisColor_ = s.axisColor, gridColor_ = s.gridColor, labelColor_ = s.labelColor, captionColor_ = s.captionColor;
    uint32_t* vars[4] = {&axisColor_, &gridColor_, &labelColor_, &captionColor_};
    for (int i = 0; i < 4; ++i)
        colors_[i]->Bind(vars[i]);
    arrowFilledCheck_->SetCheck(s.arrowFilled);
    arrowEdit_->SetVarValue(s.arrowSize);
    lineWidthEdit_->SetVarValue(s.axisLineWidth);
    gridWidthEdit_->SetVarValue(s.gridLineWidth);
    leadingZerosCheck_->SetCheck(s.leadingZeros);
    textCentredCheck_->SetCheck(s.axisTextCentred);
}

void AchsenDialog::TakeSnapshot()
{
    if (axis_)
        snapshot_.Take(*axis_);
}

// Puts the scale back to the last snapshot, then synchronizes the linked axes so that they do not
// keep values from a trial calculation. With keepType the type chosen in the dialog survives.
void AchsenDialog::RestoreSnapshot(bool keepType)
{
    if (!axis_)
        return;
    snapshot_.RestoreTo(*axis_, keepType);
    d_->SyncLinkedAxes();
}

// With select the axis chosen in the list becomes current, gets a new snapshot and fills all
// pages. Without it only the scale fields, line flags, type and link are shown again, leaving
// entries for labels and positions alone.
void AchsenDialog::LoadAxis(bool select)
{
    if (select) {
        index_ = axes_->GetSelKey();
        axis_ = index_ >= 0 ? d_->GetAxisSlot(index_) : nullptr;
        if (axis_) {
            // Links are synchronized before the snapshot, so that the snapshot holds the scale the
            // axis really uses.
            d_->SyncLinkedAxes();
            TakeSnapshot();
            QSignalBlocker block(link_);
            link_->SetOwnAxis(axis_);
        }
    }
    if (!axis_) {
        UpdateEnabling();
        return;
    }
    Axis& a = *axis_;
    // The number of digits follows the size of the limits and is set before the values are written
    // to the edits.
    const int digits = AxisEditDigits(a.scale.lower, a.scale.upper, digits_);
    if (digits != digits_) {
        digits_ = digits;
        for (DblEdit* e : {upperEdit_, lowerEdit_, factorEdit_, offsetEdit_})
            e->SetDigits(digits_);
    }
    upperEdit_->SetVarValue(a.scale.upper);
    lowerEdit_->SetVarValue(a.scale.lower);
    stepEdit_->SetVarValue(a.scale.step);
    startEdit_->SetVarValue(a.scale.startDistance);
    endEdit_->SetVarValue(a.scale.endDistance);
    intermediateEdit_->SetVarValue(a.scale.intermediate);
    unlabelledEdit_->SetVarValue(a.scale.unlabelled);
    factorEdit_->SetVarValue(a.scale.factor);
    offsetEdit_->SetVarValue(a.scale.offset);
    subdivision_->setCurrentIndex(SubdivisionChoiceOf(a.scale.logSubdivision));
    reversedCheck_->SetCheck(a.scale.reversed);
    dataScaledCheck_->SetCheck(a.scale.dataScaled);
    a.SetType(a.type, a.scale.dataScaled);
    labelInterCheck_->SetCheck(a.scale.labelIntermediate);
    lineFlags_ = static_cast<int16_t>(a.lineFlags);
    lineFlagChecks_->Bind(&lineFlags_);
    // Types count from 1 and the radio buttons from 0, so type 1 presses button 0. Reading the
    // group adds the 1 again.
    type_ = static_cast<int16_t>(a.type - 1);
    types_->SetValue(type_, false);
    {
        QSignalBlocker block(link_);
        // A link is stored as the other axis's key plus 1, with 0 for none: link 4 selects key 3.
        // An axis without a usable link selects itself, which stands for its own scale.
        if (a.link != 0 && d_->ResolveAxisLink(index_, false, true))
            link_->SelectKey(a.link - 1);
        else
            link_->SelectKey(index_);
    }
    if (select) {
        double length = 0;
        bool dotted = false;
        pos1Edit_->SetVarValue(a.sides[0].position);
        GridShown(a.sides[0].grid, length, dotted);
        grid1Edit_->SetVarValue(length);
        dotted1_->setChecked(dotted);
        sideFlags_ = static_cast<int16_t>(a.labelStyle.sideFlags);
        sideChecks_->Bind(&sideFlags_);
        if (!Is2D()) {
            pos2Edit_->SetVarValue(a.sides[1].position);
            GridShown(a.sides[1].grid, length, dotted);
            grid2Edit_->SetVarValue(length);
            dotted2_->setChecked(dotted);
            for (const int id : {kHead1, kHead3})
                FindCtrlAs<QLabel>(this, id)->setText(ToQ(SideColumnHead(index_, 0)));
            for (const int id : {kHead2, kHead4})
                FindCtrlAs<QLabel>(this, id)->setText(ToQ(SideColumnHead(index_, 1)));
        }
        outerTickEdit_->SetVarValue(a.labelStyle.outerTick);
        labelTextEdit_->SetVarValue(a.labelStyle.labelTextDistance);
        tickLabelEdit_->SetVarValue(a.labelStyle.tickLabelDistance);
        minDigitsEdit_->SetVarValue(a.labelStyle.minDigits);
        roundingEdit_->SetVarValue(a.labelStyle.roundingError);
        CopyText(text_, sizeof text_, a.text);
        textEdit_->Refresh();
        CopyText(format_, sizeof format_, a.labelStyle.labelFormat);
        formatBox_->setEditText(ToQ(format_));
        freeFormatCheck_->SetCheck(a.labelStyle.freeFormatOn);
    }
    UpdateEnabling();
    EnableCtrl(kDelete, AxisDeletable(*d_, index_));
    EnableCtrl(kAssign, d_->Groups().Count() >= 2);
    EnableCtrl(kNewAxes, true);
}

// Writes the entries that the automatic calculations read from the axis. AutoLimits and
// AutoDivision undo this with RestoreSnapshot; StoreAxis keeps it.
void AchsenDialog::StoreBasics()
{
    if (!axis_)
        return;
    StoreChanged(intermediateEdit_, axis_->scale.intermediate);
    StoreChanged(factorEdit_, axis_->scale.factor);
    StoreChanged(offsetEdit_, axis_->scale.offset);
    if (const int row = subdivision_->currentIndex(); row >= 0)
        axis_->scale.logSubdivision = static_cast<int16_t>(SubdivisionChoiceAt(row).code);
    axis_->scale.dataScaled = static_cast<int16_t>(dataScaledCheck_->GetCheck());
}

// Returns true without an axis, so that callers can go on, and false when the displayed page is
// invalid. Only that page is checked, because the other pages were checked on leaving them. The
// undo copy is made after validation and before the first change.
bool AchsenDialog::StoreAxis()
{
    if (!axis_)
        return true;
    if (!ValidatePage())
        return false;
    d_->SaveUndoCopy();
    Axis& a = *axis_;
    StoreBasics();
    StoreChanged(upperEdit_, a.scale.upper);
    StoreChanged(lowerEdit_, a.scale.lower);
    StoreChanged(stepEdit_, a.scale.step);
    StoreChanged(startEdit_, a.scale.startDistance);
    StoreChanged(endEdit_, a.scale.endDistance);
    StoreChanged(unlabelledEdit_, a.scale.unlabelled);
    d_->SetAxisLink(index_, link_->GetSelKey());
    a.scale.reversed = static_cast<int16_t>(reversedCheck_->GetCheck());
    a.scale.labelIntermediate = static_cast<int16_t>(labelInterCheck_->GetCheck());
    lineFlagChecks_->TransferOut();
    a.lineFlags = static_cast<uint16_t>(lineFlags_);
    // From here on a restore, including the one on Cancel, leads back to the scale just stored.
    TakeSnapshot();
    formatBox_->TransferOut();
    a.labelStyle.labelFormat = format_;
    a.labelStyle.freeFormatOn = static_cast<int16_t>(freeFormatCheck_->GetCheck());
    StoreChanged(outerTickEdit_, a.labelStyle.outerTick);
    StoreChanged(labelTextEdit_, a.labelStyle.labelTextDistance);
    StoreChanged(tickLabelEdit_, a.labelStyle.tickLabelDistance);
    StoreChanged(minDigitsEdit_, a.labelStyle.minDigits);
    StoreChanged(roundingEdit_, a.labelStyle.roundingError);
    StoreChanged(pos1Edit_, a.sides[0].position);
    // The typed length, or the stored one; the dotted box gives the sign.
    const auto grid = [](DblEdit* edit, double& typed, double stored, bool dotted) {
        // The stored sign is dropped and set anew from the box: a stored -0.03 that was not edited
        // goes to GridStored as 0.03 with the box's state, so the line style can change without
        // retyping the length.
        double length = std::fabs(stored);
        if (edit->isModified()) {
            edit->Store();
            length = typed;
        }
        return GridStored(length, dotted);
    };
    a.sides[0].grid = grid(grid1Edit_, grid1_, a.sides[0].grid, dotted1_->isChecked());
    sideChecks_->TransferOut();
    a.labelStyle.sideFlags = static_cast<uint16_t>(sideFlags_);
    if (!Is2D()) {
        StoreChanged(pos2Edit_, a.sides[1].position);
        a.sides[1].grid = grid(grid2Edit_, grid2_, a.sides[1].grid, dotted2_->isChecked());
    }
    textEdit_->TransferOut();
    a.text = text_;
    d_->MarkLayoutDirty();
    NoticeModified(this, *d_);
    return true;
}

// A factor of zero, or one too small for a normalized float, is refused: 1e-40 fails, -0.5 passes.
bool AchsenDialog::ValidateFactor()
{
    if (!factorEdit_->Validate(false))
        return false;
    const double f = factorEdit_->M().Value;
    if (f > -kFloatMin && f < kFloatMin) {
        factorEdit_->ReportError(3, "-1.175494351e-38 .. 1.175494351e-38");
        return false;
    }
    return true;
}

bool AchsenDialog::ValidateLimits()
{
    if (!upperEdit_->Validate(false) || !lowerEdit_->Validate(false) || !intermediateEdit_->Validate(false) ||
        !ValidateFactor() || !offsetEdit_->Validate(false))
        return false;
    // Written as a negated comparison so that equal limits and values that cannot be compared are
    // refused as well: 5 and 5 fails.
    if (!(upperEdit_->M().Value > lowerEdit_->M().Value)) {
        upperEdit_->ReportError(-1, kUpperNotAboveLower);
        return false;
    }
    return true;
}

// The format text is fetched into format_ before the check, which takes place whether or not the
// free format is switched on. Without an axis there is nothing to check it against, and it passes.
bool AchsenDialog::ValidateFormat()
{
    formatBox_->TransferOut();
    std::string error;
    if (axis_ && !axis_->CheckLabelFormat(format_, error)) {
        formatBox_->ShowInputError(error.c_str(), "Eingabefehler");
        return false;
    }
    return true;
}

// Checks the displayed page and stops at the first bad entry. Without an axis it returns false,
// which keeps the tab and the page hotkeys on the current page; StoreAxis handles that case before
// calling it.
bool AchsenDialog::ValidatePage()
{
    if (!axis_)
        return false;
    switch (VisiblePage()) {
    case 0:
        return intermediateEdit_->Validate(false) && ValidateFactor() && offsetEdit_->Validate(false) &&
               ValidateLimits() && stepEdit_->Validate(false) && startEdit_->Validate(false) &&
               endEdit_->Validate(false) && unlabelledEdit_->Validate(false);
    case 1:
        return outerTickEdit_->Validate(false) && labelTextEdit_->Validate(false) && tickLabelEdit_->Validate(false) &&
               minDigitsEdit_->Validate(false) && roundingEdit_->Validate(false) &&
               tickLengthEdit_->Validate(false) && interTickEdit_->Validate(false) && ValidateFormat();
    case 2:
        return pos1Edit_->Validate(false) && grid1Edit_->Validate(false) &&
               (Is2D() || (pos2Edit_->Validate(false) && grid2Edit_->Validate(false))) &&
               arrowEdit_->Validate(false) && lineWidthEdit_->Validate(false) && gridWidthEdit_->Validate(false);
    default: return true;
    }
}

// Enables the controls of the displayed page only, so it has to run after each page turn. A
// negative page, before anything is displayed, is treated like the scale page.
void AchsenDialog::UpdateEnabling()
{
    const int page = VisiblePage();
    if (page == 0 || page < 0) {
        const AxisScaleEnabling e = axis_ ? ScaleEnabling(*d_, index_) : AxisScaleEnabling{};
        for (int id : kScaleLocked)
            EnableCtrl(id, e.scale && axis_);
        for (int i = 1; i < 4; ++i)
            EnableCtrl(kTypes + 1 + i, e.typeButton[i] && axis_);
        EnableCtrl(kTypes + 1, axis_ != nullptr);
        UpdateTypeControls();
    }
    if (page == 1) {
        EnableCtrl(kFormat, axis_ && freeFormatCheck_->isChecked());
        // Multiplying by 0x15 (binary 010101) repeats the value in three pairs of bits: 1 gives
        // 0x15, 2 gives 0x2A and 3 gives 0x3F.
        if (axis_ && d_->Type() == DT_Contour)
            sideChecks_->EnableBits(axis_->SideAllowed(-1) * 0x15u);
    }
    if (page == 2 && axis_ && d_->Type() == DT_Contour) {
        for (int side = 0; side < 2; ++side) {
            const bool on = axis_->SideAllowed(side) != 0;
            EnableCtrl(side == 0 ? kPos1 : kPos2, on);
            EnableCtrl(side == 0 ? kGrid1 : kGrid2, on);
        }
        sideChecks_->EnableBits(axis_->SideAllowed(-1) * 0x15u);
    }
    FindCtrlAs<QLabel>(this, kMinDigitsLabel)->setText(ToQ(MinDigitsLabel(types_->GetValue() + 1)));
}

// Called after the locked controls are set, so that the type has the last word on subdivision and
// intermediate values. They need both a suitable type and a scale that is not locked by a link.
// Showing and hiding is limited to the scale page, so controls do not appear on other pages.
void AchsenDialog::UpdateTypeControls()
{
    const bool own = axis_ && link_->GetSelKey() == index_;
    const AxisTypeControls t = TypeControls(types_->GetValue() + 1, own);
    if (VisiblePage() == 0) {
        ShowCtrl(kSubdivision, t.subdivisionShown);
        ShowCtrl(kIntermediate, t.intermediateShown);
        const bool log = types_->GetValue() + 1 > AT_Linear;
        ShowCtrl(kLowerUnit, log);
        ShowCtrl(kUpperUnit, log);
    }
    const AxisScaleEnabling e = axis_ ? ScaleEnabling(*d_, index_) : AxisScaleEnabling{};
    EnableCtrl(kSubdivision, t.subdivisionEnabled && e.scale);
    EnableCtrl(kIntermediate, t.intermediateEnabled && e.scale);
    EnableCtrl(kLabelIntermediate, t.labelIntermediateEnabled && e.scale);
}

// Lets the diagram fit the axis, shows the resulting limits and then restores the axis. The result
// exists only in the edits until StoreAxis takes it. The entries used by the fit are validated
// first, because StoreBasics writes them to the axis.
void AchsenDialog::AutoLimits(bool round)
{
    if (!axis_ || !intermediateEdit_->Validate(false) || !ValidateFactor() || !offsetEdit_->Validate(false))
        return;
    StoreBasics();
    auto* extra = FindCtrlAs<QAbstractButton>(this, kWithExtra);
    const std::string error = d_->FitAxis(index_, round, extra && extra->isChecked());
    if (!error.empty()) {
        ErrorBox(this, error.c_str());
    } else {
        upperEdit_->Display(axis_->scale.upper);
        lowerEdit_->Display(axis_->scale.lower);
        // Display is followed by setting the modified mark by hand, so that the calculated limits
        // count as entries when the axis is stored.
        upperEdit_->setModified(true);
        lowerEdit_->setModified(true);
        if (round && axis_->IsLogType())
            labelInterCheck_->SetCheck(axis_->scale.labelIntermediate);
    }
    RestoreSnapshot(true);
}

void AchsenDialog::ConvertShownLimits(bool wasLog)
{
    // The limits as typed, converted between values and decades; a typed
    // limit that is not a number stays for its own message.
    if (!lowerEdit_->Validate(true) || !upperEdit_->Validate(true))
        return;
    const AxisLimitPair shown{lowerEdit_->M().Value, upperEdit_->M().Value};
    const AxisLimitPair now = LimitsForType(shown, wasLog, axis_->IsLogType());
    if (now.lower == shown.lower && now.upper == shown.upper)
        return;
    lowerEdit_->Display(now.lower);
    upperEdit_->Display(now.upper);
    lowerEdit_->setModified(true);
    upperEdit_->setModified(true);
    // A step chosen for the old kind of scale does not suit the converted limits, so the division
    // is calculated again. Unchanged limits return above and keep their step.
    AutoDivision();
}

// Calculates step and start from the limits in the edits, not from those of the axis, which
// AutoLimits has already restored. The axis is restored here too, even when validation fails, and
// the type is kept.
void AchsenDialog::AutoDivision()
{
    if (axis_ && ValidateLimits()) {
        StoreBasics();
        axis_->scale.upper = upperEdit_->M().Value;
        axis_->scale.lower = lowerEdit_->M().Value;
        axis_->AutoStep();
        stepEdit_->Display(axis_->scale.step);
        startEdit_->Display(axis_->scale.startDistance);
        endEdit_->setText(QStringLiteral("0.0"));
        for (DblEdit* e : {stepEdit_, startEdit_, endEdit_})
            e->setModified(true);
        if (axis_->IsLogType())
            labelInterCheck_->SetCheck(axis_->scale.labelIntermediate);
    }
    RestoreSnapshot(true);
}

void AchsenDialog::DeleteAxis()
{
    // A key is three times the group plus the direction: key 7 is direction 1 of group 2.
    const int g = index_ / 3;
    if (index_ < 0 || !d_->Groups().HasGroup(g))
        return;
    if (MessageBoxPadded(this, AxisDeleteQuestion(index_).c_str(), FromQ(windowTitle()).c_str(),
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    d_->SaveUndoCopy();
    // Cleared before the axis is deleted, so that no later step works on a dangling pointer.
    // Reload fetches the axis that is selected afterwards.
    axis_ = nullptr;
    d_->Groups().GetGroup(g)->DeleteAxis(index_ % 3);
    d_->RelinkAxes(index_, -1);
    DiagChange change{DC_AxesCreated};
    NoticeChange(this, change);
    Reload(index_);
}

// The nested dialogs work on the same diagram, so the entries are stored first; an invalid page
// stops the opening. Reload afterwards looks the axis up again, as it may have been deleted
// meanwhile.
void AchsenDialog::OpenNested(bool newAxes)
{
    if (!StoreAxis())
        return;
    if (newAxes) {
        NewAxisDialog dialog(this, d_, "Achsenverwaltung");
        dialog.Execute();
    } else {
        ZuordnDialog dialog(this, d_, index_ / 3, "Kurvenzuordnung");
        dialog.Execute();
    }
    // The axis list keeps its key; a deleted axis gives way to the next.
    Reload(index_);
}

// Stores the current axis first and refuses to close if that fails, before any shared setting is
// changed. The notice goes out last, when the diagram holds all new values.
bool AchsenDialog::CanClose()
{
    if (!StoreAxis())
        return false;
    DiagSettings& s = d_->s;
    // The edit shows a whole percentage, so converting it back without an edit could alter the
    // stored length by rounding.
    if (tickLengthEdit_->isModified()) {
        tickLengthEdit_->Store();
        s.tickLength = TickLengthFromPercent(tickPercent_);
    }
    StoreChanged(interTickEdit_, s.intermediateTickLength);
    uint32_t* fields[4] = {&s.axisColor, &s.gridColor, &s.labelColor, &s.captionColor};
    const uint32_t* shown[4] = {&axisColor_, &gridColor_, &labelColor_, &captionColor_};
    for (int i = 0; i < 4; ++i) {
        colors_[i]->Store();
        *fields[i] = *shown[i];
    }
    s.arrowFilled = static_cast<int16_t>(arrowFilledCheck_->GetCheck());
    StoreChanged(arrowEdit_, s.arrowSize);
    StoreChanged(lineWidthEdit_, s.axisLineWidth);
    StoreChanged(gridWidthEdit_, s.gridLineWidth);
    s.leadingZeros = static_cast<int16_t>(leadingZerosCheck_->GetCheck());
    s.axisTextCentred = static_cast<int16_t>(textCentredCheck_->GetCheck());
    DiagChange change{DC_AxisSettings | DC_UserLimits};
    NoticeChange(this, change);
    return true;
}

void AchsenDialog::RestoreInitial()
{
    RestoreSnapshot(false);
    LoadAllAxes();
    LoadAxis(false);
}

// Trial changes such as a new type are written to the axis at once, so Cancel has to take them
// back.
void AchsenDialog::Destroy(int code)
{
    if (code == IDCANCEL)
        RestoreSnapshot(false);
    DiagSettingsDialog::Destroy(code);
}

void AchsenDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kAxisList: {
        if (!shown_ || axes_->GetSelKey() == index_)
            return;
        // index_ still names the old axis here, so the entries go to the right one. If they are
        // invalid, the list is set back to that axis without raising another selection change.
        if (!StoreAxis()) {
            QSignalBlocker block(axes_);
            axes_->SelectKey(index_);
            return;
        }
        LoadAxis(true);
        return;
    }
    case kLink:
        if (axis_) {
            const int key = link_->GetSelKey();
            d_->SetAxisLink(index_, key);
            if (const Axis* from = d_->GetAxisSlot(key); from && from != axis_)
                axis_->CopyScale(*from);
            // The copied scale is first loaded into the edits and then taken off the axis again.
            // StoreAxis sets the link and the scale for good.
            LoadAxis(false);
            RestoreSnapshot(false);
        }
        return;
    case kTypes:
        if (axis_) {
            // Read before SetType, because the limits are converted from the old kind of scale to
            // the new one.
            const bool wasLog = axis_->IsLogType();
            axis_->SetType(types_->GetValue() + 1, 0);
            ConvertShownLimits(wasLog);
            UpdateTypeControls();
            FindCtrlAs<QLabel>(this, kMinDigitsLabel)->setText(ToQ(MinDigitsLabel(types_->GetValue() + 1)));
        }
        return;
    case kFreeFormat: {
        const bool on = axis_ && freeFormatCheck_->isChecked();
        EnableCtrl(kFormat, on);
        if (on)
            formatBox_->setFocus();
        return;
    }
    case kFormatHelp: ShowHelpTopic(this, 4550); return;
    case kLimits: AutoLimits(true); return;
    case kExactLimits: AutoLimits(false); return;
    case kDivision: AutoDivision(); return;
    case kLimitsAndStep:
        // The order matters: the division uses the limits that AutoLimits has just put into the
        // edits.
        AutoLimits(true);
        AutoDivision();
        return;
    case kDelete: DeleteAxis(); return;
    case kNewAxes: OpenNested(true); return;
    case kAssign: OpenNested(false); return;
    default: break;
    }
    if (id >= CM_FIRST_HOTKEY && id < CM_FIRST_HOTKEY + 3) {
        const int page = id - CM_FIRST_HOTKEY;
        if (page != VisiblePage() && ValidatePage()) {
            {
                // The page has been validated above; blocking the signals avoids a second
                // validation by the tab's handler, so the page is displayed here.
                QSignalBlocker block(tab_);
                tab_->setCurrentIndex(page);
            }
            ShowVisiblePage();
            UpdateEnabling();
        }
        return;
    }
    DiagSettingsDialog::HandleCommand(id, code, sender);
    // The base class has handled the digit key first; the result is then treated like a click in
    // the list, which does nothing if the selection is unchanged.
    if (id >= CM_ALTDIGIT_FIRST && id <= CM_ALTPLUS)
        HandleCommand(kAxisList, LBN_SELCHANGE, axes_);
}

namespace {

// Shows the dialog on a local diagram with two axes in 2D and three otherwise, all in group 0. The
// diagram is declared before the dialog and so outlives it.
void RunSample(QWidget* parent, int type, int page)
{
    Diagram d(type);
    for (int dir = 0; dir < (type == DT_2D ? 2 : 3); ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        d.AddAxis(s);
    }
    AchsenDialog dialog(parent, &d, 0, page, "Achsenlayout - Plot 1");
    dialog.Execute();
}

// The array exists for its initializers, which register the six samples when the program starts;
// its values are not read.
[[maybe_unused]] const bool kListed[6] = {
    ListDialog("axis_1600_scale_2d", [](QWidget* p) { RunSample(p, DT_2D, 0); }),
    ListDialog("axis_1600_labels_2d", [](QWidget* p) { RunSample(p, DT_2D, 1); }),
    ListDialog("axis_1600_position_2d", [](QWidget* p) { RunSample(p, DT_2D, 2); }),
    ListDialog("axis_1600_scale_3d", [](QWidget* p) { RunSample(p, DT_3D, 0); }),
    ListDialog("axis_1600_labels_3d", [](QWidget* p) { RunSample(p, DT_3D, 1); }),
    ListDialog("axis_1600_position_3d", [](QWidget* p) { RunSample(p, DT_3D, 2); }),
};

}  // namespace
