// The polynomial dialog of a diagram's curves.
#include "plotwin/PolynomDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>

#include "diagram/Curve.h"
#include "diagram/DiagChange.h"
#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramOwner.h"
#include "diagram/PageMapping.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagNotices.h"
#include "ui/Check16.h"
#include "ui/ColorEdit.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/grid/DblGrid.h"

namespace {

// Lets a user edit the polynomial of a diagram's curve. LoadCurve copies it from the curve into
// work_ and fills the controls; the grid edits the copy's coefficients in place, while ranges and
// order reach the copy through TakeRangesAndOrder and OrderChanged. Compute fits on a second copy
// and takes it over only on success, and StoreCurve writes everything back to the curve after an
// undo copy. shown_ ties these steps together: it is the curve the controls belong to, and without
// it the editing steps do nothing. Two sample dialogs, one flat and one 3D, are registered at the
// end.
DialogDescr PolynomDescr()
{
    DialogDescr d;
    d.resourceId = PolynomDialog::kResource;
    d.helpTopic = PolynomDialog::kHelpTopic;
    return d;
}

// Just below the largest finite double (about 1.7977e308), so the range fields accept practically
// every finite value.
constexpr double kRangeLimit = 1.797693e308;
constexpr int kCoefficientDigits = 13;
constexpr uint16_t kPolynomNotifyEveryChange = 3;
constexpr int kPolynomGridWidth = 240, kPolynomGridHeight = 200, kRangeWidth = 110;

QLabel* PolynomMakeLabel(HDialog* dialog, int id, const char* text)
{
    auto* l = new QLabel(ToQ(text), dialog);
    l->setTextFormat(Qt::PlainText);
    dialog->AddCtrl(l, id);
    return l;
}

void SetLabel(HDialog* dialog, int id, const char* text)
{
    if (auto* l = FindCtrlAs<QLabel>(dialog, id))
        l->setText(ToQ(text));
}

}  // namespace

PolynomDialog::PolynomDialog(QWidget* parent, Diagram* d, int curve, const std::string& caption)
    : DiagCurveDialog(parent, PolynomDescr(), d, DC_Polynomial, kCurves), startCurve_(curve)
{
    setWindowTitle(ToQ(caption));
    // The palette is copied before colorEdit_ receives a pointer to it. Without a diagram no
    // window is asked and palette_ keeps its default state.
    if (DiagramOwner* window = d ? OpeningWindow(this) : nullptr)
        palette_ = window->OwnerPage().Settings().Palette();

    modeGroup_ = new RadioGroup(this, kMode, 8, true);
    modeGroup_->setTitle(ToQ("Polynomdarstellung"));
    const char* modeTexts[8] = {"&aus",          "als zusätzliche Kur&ve", "M&inimalwert",       "Maximal&wert",
                                "Unterer &Grenzwert", "Oberer Grenzwert",  "&Differenz (Basis)", "anstelle der Kurve"};
    for (int i = 0; i < 8; ++i)
        modeGroup_->Button(i)->setText(ToQ(modeTexts[i]));
    modeGroup_->ArrangeInColumns(2);
    AddCtrl(modeGroup_, kMode);

    orderEdit_ = new S16Edit(this, kOrder, &order_, 0, 10);
    // The OR keeps the flags the edit already has. OrderChanged depends on the EN_VALUECHANGED
    // notices of this field.
    orderEdit_->SetEditFlags(orderEdit_->EditFlags() | kPolynomNotifyEveryChange);
    AddCtrl(orderEdit_, kOrder);
    AddButton(kCompute, "&Berechnen");
    grid_ = new DblGrid(this, kCoefficients, work_.coeffs, 1, 0, true, nullptr, "a%0d");
    grid_->SetDigits(kCoefficientDigits);
    grid_->setMinimumSize(kPolynomGridWidth, kPolynomGridHeight);
    AddCtrl(grid_, kCoefficients);

    double* vars[4] = {&fitFrom_, &fitTo_, &showFrom_, &showTo_};
    // Relies on the ids kFitFrom to kShowTo being consecutive (2615 to 2618) and in the order of
    // vars. Indexes 0 and 1 are the fit range (rangeB), 2 and 3 the display range (rangeA).
    for (int i = 0; i < 4; ++i) {
        rangeEdit_[i] = new DblEdit(this, kFitFrom + i, vars[i], -kRangeLimit, kRangeLimit);
        rangeEdit_[i]->SetDigits(8);
        rangeEdit_[i]->setMinimumWidth(kRangeWidth);
        AddCtrl(rangeEdit_[i], kFitFrom + i);
    }
    AddButton(kFitProposal, "<- Vorschlag");
    AddButton(kShowProposal, "<- Vorschlag");
    PolynomMakeLabel(this, kRangeTitle, "Anzeige- und Fitbereich des Polynoms");
    PolynomMakeLabel(this, kFitRowLabel, "A&npassung:");
    PolynomMakeLabel(this, kShowRowLabel, "An&zeige:");
    PolynomMakeLabel(this, kExchangedY, "Y");

    colorEdit_ = new ColChkEdit(this, kColor, &palette_, kHelpTopic);
    AddCtrl(colorEdit_, kColor);
    // The colour edit brings its own check box, so the box is only given its text and registered
    // under kColorAsCurve (kColor + 2) here.
    if (ColorCheck* box = colorEdit_->CheckBox()) {
        box->setText(ToQ("Farbe wie K&urve"));
        AddCtrl(box, kColorAsCurve);
    }
    if (auto* palette = FindCtrlAs<QAbstractButton>(this, kColor + 1))
        palette->setText(ToQ("<< Palette"));
    styleCheck_ = new Check16(this, kCurveStyle, "S&til wie Kurve");
    AddCtrl(styleCheck_, kCurveStyle);
    patternedCheck_ = new Check16(this, kPatterned, "&Linien gemustert");
    AddCtrl(patternedCheck_, kPatterned);
    PolynomMakeLabel(this, kPatternLabel, "Muster-&Code");
    // The field holds only the magnitude. The sign of the stored pattern carries the state of the
    // check box, which is why 0 is outside the range.
    patternEdit_ = new S16Edit(this, kPattern, &pattern_, 1, 32767);
    AddCtrl(patternEdit_, kPattern);
    densityEdit_ = new S16Edit(this, kDensity, &density_, 1, 32767);
    AddCtrl(densityEdit_, kDensity);
    PolynomMakeLabel(this, kDensityLabel, "&Musterdichte");
    pointDensityEdit_ = new U16Edit(this, kPointDensity, &pointDensity_, 2, 10000);
    AddCtrl(pointDensityEdit_, kPointDensity);
    AddStandardButtons();

    DialogForm form = StartForm();
    form.groups.push_back({nullptr, {FormRow{0, {kCurves}, "Kurven:"}, FormRow{kMode, {}}}});
    form.groups.push_back({nullptr,
                           {FormRow{0, {kOrder, kCompute}, "O&rdnung:"}, FormRow{0, {kCoefficients}, "Koeffizienten"},
                            FormRow{kRangeTitle, {kExchangedY}},
                            FormRow{kFitRowLabel, {kFitFrom, kFitTo, kFitProposal}},
                            FormRow{kShowRowLabel, {kShowFrom, kShowTo, kShowProposal}}}});
    form.groups.push_back({"Stil",
                           {FormRow{0, {kColor, kColor + 1}, "&Farbe:"}, FormRow{kColorAsCurve, {}}, FormRow{kCurveStyle, {}},
                            FormRow{kPatterned, {}}, FormRow{kPatternLabel, {kPattern}}, FormRow{kDensityLabel, {kDensity}},
                            FormRow{0, {kPointDensity}, "&Punktdichte (Alle Polynome)"}}});
    ArrangeForm(this, form);
}

// Gives 3 for every diagram type but DT_2D, and 2 for DT_2D or no diagram. Loading and storing
// both pass this value, so the polynomial is read and written for the same view.
int PolynomDialog::ViewDims() const
{
    return d_ && d_->Type() != DT_2D ? 3 : 2;
}

void PolynomDialog::LoadControls()
{
    if (!d_)
        return;
    pointDensityEdit_->SetVarValue(d_->s.polyDensity);
    FillChooser(startCurve_);
}

void PolynomDialog::SelectCurve(int index)
{
    if (!d_)
        return;
    // A negative index keeps the current curve, looked up anew because its position may have
    // changed: a curve moved from 1 to 2 is loaded from 2. If it is gone, the negative result
    // becomes 0 and the first curve is chosen.
    if (index < 0)
        index = shown_ ? d_->IndexOfCurve(shown_) : curves_->GetSelKey();
    startCurve_ = std::max(index, 0);
    LoadControls();
}

void PolynomDialog::LoadCurve()
{
    Curve* c = ChosenCurve();
    // Set before the null test, so with no curve chosen the other methods see a null shown_ and
    // stop.
    shown_ = c;
    if (!c)
        return;
    c->GetPolynomial(work_, ViewDims());
    const bool flat = work_.kind == 2;
    const bool exchanged = c->form.exchanged != 0;
    SetLabel(this, kRangeTitle, flat ? "Anzeige- und Fitbereich des Polynoms" : "Fitbereich des 3D-Polynoms");
    SetLabel(this, kFitRowLabel, flat ? "A&npassung:" : exchanged ? "&Y:" : "&X:");
    SetLabel(this, kShowRowLabel, flat ? "An&zeige:" : exchanged ? "&X:" : "&Y:");
    ShowCtrl(kExchangedY, flat && exchanged);
    // One pair of check boxes serves two cases. For a line they mean style and pattern; for a 3D
    // curve with grid values they mean transparent and above the curve, and the pattern code and
    // density fields are hidden.
    const bool line = d_->Type() == DT_2D || flat || !c->HasGridZ();
    styleCheck_->setText(ToQ(line ? "S&til wie Kurve" : "&transparent"));
    patternedCheck_->setText(ToQ(line ? "&Linien gemustert" : "üb&er der Kurve"));
    for (int id : {kPatternLabel, kPattern, kDensity, kDensityLabel})
        ShowCtrl(id, line);
    EnableCtrl(kPointDensity, line);
    // An order the kind cannot use is replaced in the copy by order 2 with zero coefficients and
    // ranges taken from the curve. The curve itself stays as it is until StoreCurve.
    if (!CurvePolynomial::OrderUsable(work_.order, work_.kind)) {
        work_.order = 2;
        std::fill(std::begin(work_.coeffs), std::end(work_.coeffs), 0.0);
        CurvePolynomial::SetRangeFromCurve(*c, work_, 3);
    }
    rangeEdit_[0]->SetVarValue(work_.rangeB[0]);
    rangeEdit_[1]->SetVarValue(work_.rangeB[1]);
    rangeEdit_[2]->SetVarValue(work_.rangeA[0]);
    rangeEdit_[3]->SetVarValue(work_.rangeA[1]);
    // The highest order depends on the kind, so the limit of 10 from the constructor is replaced
    // before the value is set.
    orderEdit_->SetRange(0, static_cast<int16_t>(CurvePolynomial::MaxOrder(work_.kind)));
    orderEdit_->SetVarValue(work_.order);
    colorEdit_->SetVarValue(c->poly.color);
    patternedCheck_->SetCheck(c->poly.pattern > 0);
    // The sign goes to the check box and the magnitude to the field: -1111 shows 1111 with the box
    // off. A stored 0 shows as 1, and -32768 is clamped to 32767, since 32768 does not fit an
    // int16_t.
    patternEdit_->SetVarValue(static_cast<int16_t>(std::clamp(std::abs(static_cast<int>(c->poly.pattern)), 1, 32767)));
    // The sign works the other way round here: a density of 0 or less checks the box, so -20 shows
    // a checked box and 20 in the field.
    styleCheck_->SetCheck(c->poly.density <= 0);
    densityEdit_->SetVarValue(static_cast<int16_t>(std::clamp(std::abs(static_cast<int>(c->poly.density)), 1, 32767)));
    EnableCtrl(kCurveStyle, !(d_->Type() == DT_2D && c->line.density <= 0));
    modeGroup_->SetValue(c->poly.mode, false);
    ShowMode();
    ShowCoefficients();
}

// Pattern, density and style can be set only in modes 0 (off) and 1 (additional curve). In a 2D
// diagram the style box also stays disabled while the curve's own line density is 0 or less.
void PolynomDialog::ShowMode()
{
    const int mode = modeGroup_->GetValue();
    const bool own = mode == 0 || mode == 1;
    for (int id : {kPatternLabel, kPattern, kDensity, kPatterned, kCurveStyle})
        EnableCtrl(id, own && (id != kCurveStyle || !shown_ || d_->Type() != DT_2D || shown_->line.density > 0));
}

// Needed after each change of order or kind, because the number of grid rows follows
// CoefficientCount.
void PolynomDialog::ShowCoefficients()
{
    grid_->SetTable(work_.coeffs, 1, work_.CoefficientCount(), true, nullptr, "a%0d");
}

void PolynomDialog::OrderChanged()
{
    if (!shown_ || !orderEdit_->Validate(true))
        return;
    // Called while the grid still has its old size, before the new order changes the coefficient
    // count.
    grid_->CanClose();
    const int before = work_.CoefficientCount();
    work_.order = orderEdit_->M().Value;
    const int after = work_.CoefficientCount();
    // Coefficients that come into use start at zero instead of showing leftover values. If the
    // count grows from 3 to 5, indexes 3 and 4 are cleared; a smaller order clears nothing.
    for (int i = before; i < after && i < CurvePolynomial::kCoefficients; ++i)
        work_.coeffs[i] = 0;
    if (modeGroup_->GetValue() == 0)
        modeGroup_->SetValue(1, true);
    ShowCoefficients();
}

// Calculates on a scratch copy and only fills the two fields, 1 for the fit range and any other
// value for the display range. work_ takes the proposal when TakeRangesAndOrder next reads the
// fields.
void PolynomDialog::Propose(int what)
{
    if (!shown_)
        return;
    CurvePolynomial r = work_;
    CurvePolynomial::SetRangeFromCurve(*shown_, r, what);
    if (what == 1) {
        rangeEdit_[0]->Display(r.rangeB[0]);
        rangeEdit_[1]->Display(r.rangeB[1]);
    } else {
        rangeEdit_[2]->Display(r.rangeA[0]);
        rangeEdit_[3]->Display(r.rangeA[1]);
    }
    const int first = what == 1 ? 0 : 2;
    rangeEdit_[first]->setModified(true);
    rangeEdit_[first + 1]->setModified(true);
}

bool PolynomDialog::TakeRangesAndOrder()
{
    // All five fields are validated before the first assignment, so a refused entry leaves the
    // copy untouched.
    for (DblEdit* e : rangeEdit_)
        if (!e->Validate(false))
            return false;
    if (!orderEdit_->Validate(false))
        return false;
    work_.rangeB[0] = rangeEdit_[0]->M().Value;
    work_.rangeB[1] = rangeEdit_[1]->M().Value;
    work_.rangeA[0] = rangeEdit_[2]->M().Value;
    work_.rangeA[1] = rangeEdit_[3]->M().Value;
    work_.order = orderEdit_->M().Value;
    return true;
}

void PolynomDialog::Compute()
{
    if (!shown_ || !grid_->CanClose() || !TakeRangesAndOrder())
        return;
    // A failed fit changes nothing but the ranges and the order.
    CurvePolynomial fitted = work_;
    if (const char* error = shown_->ComputePolynomial(fitted)) {
        ErrorBox(this, error);
        // The order may have been taken over just before the failed fit, so the grid is rebuilt
        // here too.
        ShowCoefficients();
        return;
    }
    work_ = fitted;
    ShowCoefficients();
    // A successful fit while the display is off switches to the additional curve, as a change of
    // order does.
    if (modeGroup_->GetValue() == 0)
        modeGroup_->SetValue(1, true);
}

bool PolynomDialog::StoreCurve()
{
    Curve* c = shown_;
    // Nothing to store counts as success: no curve, no diagram, or a curve that no longer belongs
    // to the diagram.
    if (!c || !d_ || d_->IndexOfCurve(c) < 0)
        return true;
    if (!grid_->CanClose() || !TakeRangesAndOrder())
        return false;
    // Every field is checked before SaveUndoCopy, so refused input neither creates an undo step
    // nor touches the curve.
    if (!colorEdit_->Validate(false) || !patternEdit_->Validate(false) || !densityEdit_->Validate(false) ||
        !pointDensityEdit_->Validate(false))
        return false;
    d_->SaveUndoCopy();
    const int mode = modeGroup_->GetValue();
    // A negative group value leaves the curve's mode as it was.
    if (mode >= 0)
        c->poly.mode = static_cast<int16_t>(mode);
    c->poly.color = colorEdit_->M().Value;
    const int16_t pattern = patternEdit_->M().Value, density = densityEdit_->M().Value;
    // Reverses the split made in LoadCurve: 1111 with the box off is stored as -1111, and density
    // 20 with the style box checked as -20.
    c->poly.pattern = static_cast<int16_t>(patternedCheck_->GetCheck() ? pattern : -pattern);
    c->poly.density = static_cast<int16_t>(styleCheck_->GetCheck() ? -density : density);
    // This value belongs to the diagram, so storing one curve sets the point density for all its
    // polynomials.
    d_->s.polyDensity = pointDensityEdit_->M().Value;
    NoticeModified(this, *d_);
    if (!c->SetPolynomial(work_, ViewDims())) {
        ErrorBox(this, kPolynomialDimensionMismatch);
        return false;
    }
    return true;
}

bool PolynomDialog::StoreControls()
{
    return StoreCurve();
}

// Only the order field looks at the notification code. Ids not listed go on to the base class.
void PolynomDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kMode: ShowMode(); return;
    case kOrder:
        if (code == EN_VALUECHANGED)
            OrderChanged();
        return;
    case kCompute: Compute(); return;
    case kFitProposal: Propose(1); return;
    case kShowProposal: Propose(2); return;
    default: break;
    }
    DiagCurveDialog::HandleCommand(id, code, sender);
}

namespace {

// The diagram is declared before the dialog and so outlives it, since the dialog works on it by
// pointer.
void RunPolynomSample(QWidget* parent, bool surface)
{
    Diagram d(surface ? DT_3D : DT_2D);
    auto* c = new Curve(d.Type());
    c->poly.order = 2;
    c->poly.mode = 1;
    c->poly.coeffs[0] = 1.5;
    c->poly.coeffs[1] = -0.25;
    c->poly.rangeA[1] = c->poly.rangeB[1] = 10;
    if (surface)
        c->form.dimension = 3;
    d.AppendCurve(c);
    PolynomDialog dialog(parent, &d, 0, "Polynom - Plot 1");
    dialog.Execute();
}

// These constants exist only so that ListDialog runs during static initialization; nothing reads
// them. The samples are built when the lambdas are called.
[[maybe_unused]] const bool kListedFlat = ListDialog("curve_polynomial_2610_yx", [](QWidget* p) { RunPolynomSample(p, false); });
[[maybe_unused]] const bool kListedSurface =
    ListDialog("curve_polynomial_2610_zxy", [](QWidget* p) { RunPolynomSample(p, true); });

}  // namespace
