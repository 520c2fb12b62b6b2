// The curve dialog: showing a curve on the six pages, the enabling rules of
// each page, validating a page before it is left, storing everything into
// the curve (and the diagram's lights, spline density and palette), the
// section buttons and the contour and extra-data dialogs it opens.
#include "plotwin/CurveDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/CurveDialogRules.h"
#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramOwner.h"
#include "diagram/LabelFormat.h"
#include "diagram/PageMapping.h"
#include "platform/Controls.h"
#include "platform/HelpPort.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "plotwin/ContourDialog.h"
#include "plotwin/DiagLists.h"
#include "plotwin/DiagNotices.h"
#include "plotwin/ExtraDataDialog.h"
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/ColorEdit.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogCatalog.h"
#include "ui/HEdit.h"
#include "ui/HTabControl.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/StrComboBox.h"

namespace {

// Loads one curve into six tab pages and stores it back when another curve is chosen or the dialog
// is closed. Choosing a curve leads through CurveSelected to LoadControls and LoadCurve; leaving a
// page requires ValidatePage, and leaving a curve requires CanClose, which stores through
// StoreControls and StoreCurve and then sends the notices. The methods share curve_ and d_:
// without a diagram the one curve given to the constructor is edited and the diagram's own
// settings are skipped. While code changes the list itself, loading_ keeps ListChanged from
// reacting.
DialogDescr CurveDialogDescr()
{
    DialogDescr d;
    d.resourceId = CurveDialog::kResource;
    d.helpTopic = CurveDialog::kHelpTopic;
    return d;
}

// Without a diagram the pages 0 and 4 show only their first controls.
constexpr int kReducedLinePage = 26;
constexpr int kReducedLightPage = 2;
// The pages the Alt keys of the tab titles choose, in the titles' order.
constexpr int kKeyPages[] = {0, 1, 2, 3, 5};
constexpr size_t kNameLength = 100;

// Code 16 falls under the default and shows the line page; SetupWindow opens the contour dialog on
// top of it.
int PageOfCode(int pageCode)
{
    switch (pageCode) {
    case 1:
    case 2: return CurveDialog::PG_Symbol;
    case 32: return CurveDialog::PG_Colors;
    default: return CurveDialog::PG_Line;
    }
}

// Pattern and density use their sign as a switch, so the edits show the size alone: -1111 gives
// 1111. Zero has no sign to carry and is replaced by whenZero. The argument is an int, so the size
// of -32768 can be formed and is then capped at 32767.
int16_t Magnitude(int v, int16_t whenZero)
{
    if (v == 0)
        return whenZero;
    return static_cast<int16_t>(std::min(std::abs(v), 32767));
}

// A double edit's value when the user changed it, else the field's.
template <class T>
T Changed(DblEdit* e, T field)
{
    // An untouched edit must not write back, since the digits it shows need not be the field's
    // full value.
    return e->isModified() ? static_cast<T>(e->M().Value) : field;
}

}  // namespace

// With a diagram the curve argument is ignored, because the list decides which curve is shown;
// curve_ then stays null until CurveSelected runs.
CurveDialog::CurveDialog(QWidget* parent, Curve* curve, const std::string& caption, Diagram* d, int pageCode)
    : DiagDialogBase(parent, CurveDialogDescr(), d, nullptr, DC_CurveStyles), curve_(d ? nullptr : curve), pageCode_(pageCode),
      caption_(caption.substr(0, 103))
{
    setWindowTitle(ToQ(caption));
    if (DiagramOwner* window = d ? OpeningWindow(this) : nullptr)
        palette_ = window->OwnerPage().Settings().Palette();
    Build();
}

KurvenDialog::KurvenDialog(QWidget* parent, Diagram* d, int curve, int pageCode, const std::string& caption)
    : CurveDialog(parent, nullptr, caption, d, pageCode)
{
    // The list is filled only in SetupWindow, so the index is kept until then. A negative one
    // selects the first curve.
    startIndex_ = std::max(curve, 0);
}

int CurveDialog::DiagType() const
{
    // A curve without a diagram follows the rules of a 2D diagram.
    return d_ ? d_->Type() : DT_2D;
}

int CurveDialog::Kind() const
{
    return CurveKind(curve_, DiagType());
}

int CurveDialog::ShownPage() const
{
    return tab_->ShownPage();
}

void CurveDialog::SetupWindow()
{
    DiagSettingsDialog::SetupWindow();
    // When the signal arrives the tab bar has already moved, while ShownPage still names the page
    // whose controls are visible. That old page is validated, and if it fails the tab is set back
    // with signals blocked, as the handler would otherwise run again.
    QObject::connect(tab_, &QTabBar::currentChanged, this, [this](int page) {
        const int shown = ShownPage();
        if (page == shown || shown < 0)
            return;
        if (!ValidatePage()) {
            QSignalBlocker block(tab_);
            tab_->setCurrentIndex(shown);
            return;
        }
        ShowPageOf(page);
    });
    // The list has just the caption as its one disabled row here, because there are no other
    // curves to choose.
    if (!d_) {
        list_->addItem(ToQ(caption_));
        list_->setCurrentRow(0);
        list_->setEnabled(false);
        ShowCtrl(kKeyLegend, false);
    }
    // A start page within range takes precedence; otherwise the page code decides, for instance 32
    // for the colour page.
    ShowPageOf(startPage_ >= 0 && startPage_ < PG_Count ? startPage_ : PageOfCode(pageCode_));
    if (d_) {
        // Filling the list changes its selection, which ListChanged would take for a choice by the
        // user. CurveSelected is called afterwards instead.
        loading_ = true;
        list_->SetDiagram(d_, startIndex_);
        loading_ = false;
        SetAltDigitLabel(kKeyLegend);
        CurveSelected();
    } else {
        LoadControls();
    }
    // Posted, because the command opens a modal dialog and SetupWindow should have finished before
    // that.
    if (pageCode_ == 16)
        PostCommand(this, kContours);
}

// Shows a page without checking the one being left; the tab handler, GoToPage and SelectObject do
// that first. UpdatePage comes last because it goes by ShownPage, which must already name the new
// page.
void CurveDialog::ShowPageOf(int page)
{
    {
        QSignalBlocker block(tab_);
        tab_->setCurrentIndex(page);
    }
    int n = -1;
    if (!d_ && page == PG_Line)
        n = kReducedLinePage;
    if (!d_ && page == PG_Lights)
        n = kReducedLightPage;
    tab_->ShowPage(n);
    for (int i = 0; i < PG_Count; ++i)
        pages_[i]->setVisible(i == page);
    UpdatePage();
}

void CurveDialog::GoToPage(int page)
{
    if (page == ShownPage() || !ValidatePage())
        return;
    ShowPageOf(page);
}

// Refills the list from the diagram and loads the chosen curve. A negative index keeps the present
// selection, or takes the first curve when there is none. The curve shown so far is not stored
// here, which is why SelectObject calls CanClose before it.
void CurveDialog::SelectCurve(int index)
{
    if (!d_)
        return;
    loading_ = true;
    list_->SetDiagram(d_, index >= 0 ? index : std::max(list_->GetSelKey(), 0));
    loading_ = false;
    SetAltDigitLabel(kKeyLegend);
    CurveSelected();
}

// Follows an object picked outside the list: the part chooses the page, the index the curve. A
// page with a wrong value stays in front, and a curve that cannot be stored prevents the change to
// another one.
void CurveDialog::SelectObject(int index, int part)
{
    const int page = PageOfCode(part);
    if (page != ShownPage() && ValidatePage())
        ShowPageOf(page);
    if (index >= 0 && index != list_->GetSelKey() && curve_ && !CanClose())
        return;
    SelectCurve(index);
}

void CurveDialog::CurveSelected()
{
    curve_ = list_->GetSelectedCurve();
    LoadControls();
    if (QListWidgetItem* row = list_->currentItem())
        setWindowTitle(ToQ(caption_ + " - " + FromQ(row->text()).substr(0, kNameLength)));
}

// The list has already moved on while curve_ still names the old curve, so CanClose stores that
// one before CurveSelected takes the new one. Selecting the same curve again does nothing.
void CurveDialog::ListChanged()
{
    if (loading_ || !d_)
        return;
    Curve* chosen = list_->GetSelectedCurve();
    if (chosen == curve_)
        return;
    if (curve_ && !CanClose()) {
        // Back to the curve whose value is wrong; the edit told why.
        loading_ = true;
        // The template curve is listed behind the ordinary ones and has their count as its key:
        // with three curves these have the keys 0 to 2 and the template has 3.
        const int back = curve_ == d_->TemplateCurve() ? d_->CurveCount() : d_->IndexOfCurve(curve_);
        list_->SelectKey(back);
        loading_ = false;
        return;
    }
    CurveSelected();
}

void CurveDialog::LoadControls()
{
    if (!curve_)
        return;
    LoadCurve(*curve_);
    UpdatePage();
}

// Fills the controls of all the pages at once, not just the visible one. Many values are clamped
// to what their edit accepts, so that a stored value outside the range does not block the
// validation later.
void CurveDialog::LoadCurve(Curve& c)
{
    const int kind = Kind();
    const bool surface = (kind & CK_Surface) != 0;
    colorEdit_->SetVarValue(c.style.colorNumber);
    widthEdit_->SetVarValue(std::max<int16_t>(c.line.penWidth, 1));
    patternEdit_->SetVarValue(Magnitude(c.line.pattern, 1111));
    densityEdit_->SetVarValue(Magnitude(c.line.density, 30));
    // The sign is the switch: 1111 is shown as 1111 with the box ticked, -1111 as 1111 with the
    // box clear.
    patternedCheck_->SetCheck(c.line.pattern > 0);
    // The slope is stored in hundredths of a degree: 4500 is shown as 45.
    slopeEdit_->SetVarValue(std::clamp(c.style.maxSlope / 100.0, 0.0, 90.0));
    transparentCheck_->SetCheck(c.style.surfaceLines == 0);
    // The group serves two purposes: for a surface it chooses the mesh, otherwise it tells whether
    // the line is drawn, which is the sign of the density. The text of button 1 is changed below
    // to match.
    if (surface)
        lineGroup_->SetValue(std::clamp<int>(c.style.surfaceMesh, 0, 3), false);
    else
        lineGroup_->SetValue(c.line.density > 0 ? 1 : 0, false);
    lineGroup_->Button(1)->setText(
        ToQ(surface ? "&Querlinien ( ==== )" : "Kurvenlinie &zeichnen bis Steigungen (in Grad):"));
    colorA_ = c.colors.colorA;
    colorB_ = c.colors.colorB;
    meshColor_ = c.colors.meshColor;
    for (int i = 0; i < 3; ++i)
        surfaceColors_[i]->Bind(i == 0 ? &colorA_ : i == 1 ? &colorB_ : &meshColor_);
    // From 2 up the stored connection is the degree itself: 5 selects the third button with degree
    // 5, while 1 selects the second and leaves 2 in the degree edit.
    degreeEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(c.line.connection, 2, 20)));
    connectionGroup_->SetValue(std::clamp<int>(c.line.connection, 0, 2), false);

    symbolSizeEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(c.style.symbolSize, 1, 10000)));
    const SymbolControls sym = ShowSymbol(c.style.symbol);
    symbolsCheck_->SetCheck(sym.drawn);
    shapeGroup_->SetValue(sym.choice, false);
    filledCheck_->SetCheck(sym.filled);
    charEdit_->SetText(sym.text.c_str());
    // A code beyond what the edit's four characters show stays as it is
    // until the user types another.
    symbolTooLong_ = sym.text.size() > 4;
    barsOn_ = c.bars.on;
    barsCheck_->Bind(&barsOn_);
    barWidthEdit_->SetVarValue(c.bars.width);
    barBaseEdit_->SetVarValue(c.bars.base);
    barDepthEdit_->SetVarValue(static_cast<uint16_t>(std::min<int>(c.bars.depth, 10000)));
    fillColor_ = c.colors.fillColor;
    fillPick_->Bind(&fillColor_);

    // The label block is created on loading so that the page has values to show. The curve keeps
    // it even if nothing is stored afterwards.
    if (!c.GetDataLabelParams())
        c.SetDataLabelParams(GetDefaultDataLabelParams());
    const DataLabelParams& p = *c.GetDataLabelParams();
    // The sign of the interval is shown as a box, and 0 has no sign, so it appears as -1.
    intervalEdit_->SetVarValue(p.interval == 0 ? -1 : p.interval);
    FollowSignBox(intervalEdit_);
    labelSizeEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(p.size, 1, 10000)));
    asCurve_ = p.colorAsCurve;
    asCurveCheck_->Bind(&asCurve_);
    std::snprintf(format_, sizeof format_, "%s", p.format.c_str());
    formatBox_->setEditText(ToQ(format_));
    // The low two bits are the choice of this group. The whole word goes into alignBits_ for the
    // vertical_ control, and StoreCurve joins the two parts again.
    alignGroup_->SetValue(p.alignment & 3, false);
    alignBits_ = static_cast<int16_t>(p.alignment);
    vertical_->Bind(&alignBits_);
    const AngleShown a = ShowLabelAngle(std::clamp<int>(p.angle, -360, 360));
    angleEdit_->SetVarValue(static_cast<int16_t>(a.angle));
    relativeCheck_->SetCheck(a.relative);

    const ColorSourceShown src = ShowColorSource(c.colors.colorSource);
    slotOffset_ = static_cast<int16_t>(src.slotOffset);
    sourceGroup_->SetValue(src.choice, false);
    sourceGroup_->Button(0)->setText(ToQ(surface ? "Z-Mittel&wert" : "Y-&Wert"));
    scaleUse_ = static_cast<int16_t>(PlainScaleUse(c.colors.scaleUse));
    useChecks_->Bind(&scaleUse_);
    endColor_ = c.colors.endColor;
    startColor_ = c.colors.startColor;
    endPick_->Bind(&endColor_);
    startPick_->Bind(&startColor_);
    saturationEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(c.colors.saturation, 0, 100)));
    hueEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(c.colors.hueTurns, -10000, 10000)));
    c.GetColorRef(ref_);
    // Three flag bits have boxes; the other bits stay in ref_ and are kept when storing.
    refFlags_ = static_cast<int16_t>(ref_.flags & 7);
    refChecks_->Bind(&refFlags_);
    const double pos[3] = {ref_.x, ref_.y, ref_.z};
    for (int i = 0; i < 3; ++i)
        refPosEdit_[i]->SetVarValue(pos[i]);
    refFieldsEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(ref_.fields, 1, 1000)));
    refWidthEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(ref_.width, 0, 10000)));
    refLengthEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(ref_.length, 0, 10000)));
    shadingEdit_->SetVarValue(static_cast<int16_t>(std::clamp<int>(c.colors.shading, 0, 100)));

    const bool data3D = (kind & CK_3D) != 0;
    sectionGroup_->setTitle(ToQ(data3D ? "Schnittposition" : c.form.exchanged ? "Y-Position" : "X-Position"));
    const int choice = SectionChoice(c.section.mode, data3D);
    sectionGroup_->SetValue(choice, false);
    // The range depends on the section choice, so it is set before the value goes into the edit.
    SectionRangeFollows();
    // With choice 2 the edit shows the number kept in the mode field, otherwise the position.
    sectionEdit_->SetVarValue(choice == 2 ? static_cast<double>(c.section.mode) : c.section.position);

    // These values belong to the diagram, so they are the same whichever curve is selected.
    if (d_) {
        for (int i = 0; i < 3; ++i) {
            const DiagLight& l = d_->s.lights[i];
            azimuthEdit_[i]->SetVarValue(l.azimuth);
            elevationEdit_[i]->SetVarValue(l.elevation);
            lightColor_[i] = l.color;
            lightPick_[i]->Bind(&lightColor_[i]);
        }
        lighting_ = d_->s.lightingMode != 0 ? 1 : 0;
        lightingCheck_->Bind(&lighting_);
        edgeBits_ = d_->s.mapOptions;
        edgeCheck_->Bind(&edgeBits_);
        splineDensityEdit_->SetVarValue(std::max<uint16_t>(d_->s.splineDensity, 2));
    }
}

// ---- enabling

void FollowSignBox(S32ChkEdit* edit)
{
    // The box is the value's sign and enables the edit; the box itself stays
    // open to the user.
    edCheck* box = edit->SignBox();
    edit->setEnabled(box->isChecked());
    box->setEnabled(true);
}

// Asks Page0Enabling what this kind of curve allows and applies the answer to the page. It runs
// again when the line group, the connection or the transparency changes, since the results depend
// on these choices.
void CurveDialog::UpdateLinePage()
{
    if (!curve_)
        return;
    const int kind = Kind();
    const CurvePage0Enabling e =
        Page0Enabling(kind, d_ != nullptr, DiagType(), curve_->HasGridZ(), lineGroup_->GetValue());
    uint32_t mask = 0;
    // Bit i stands for button i: if choices 0 and 2 are allowed, the mask is 1 + 4 = 5.
    for (int i = 0; i < 4; ++i)
        mask |= e.meshChoice[i] ? 1u << i : 0u;
    lineGroup_->EnableButtons(1, mask);
    if (d_) {
        EnableCtrl(kEdgeOff, e.edgeInterpolation);
        EnableCtrl(kSplineDensity, e.splineDensity);
        EnableCtrl(3013, e.splineDensity);
    }
    EnableCtrl(kTransparent, e.transparency);
    EnableCtrl(kContours, e.contourButton && d_);
    for (int id : {int(kColorA), int(kColorB), int(kMeshColor), 2813, 2812, 3022, 3030})
        EnableCtrl(id, e.surfaceColors);
    for (int id : {int(kPatterned), int(kPattern), int(kDensity), 3010, 3011})
        EnableCtrl(id, e.pattern);
    connectionGroup_->SetGroupEnabled(e.connection);
    // The degree is open only while the connection itself is enabled and its third choice is
    // selected.
    const bool bSplines = e.connection && connectionGroup_->GetValue() == 2;
    EnableCtrl(kDegree, bSplines);
    EnableCtrl(3012, bSplines);
    ShowCtrl(kSlope, e.slopeShown);
    EnableCtrl(kSlope, e.slopeShown && lineGroup_->GetValue() == 1);
}

void CurveDialog::UpdateSymbolPage()
{
    const int choice = shapeGroup_->GetValue();
    // The shapes 0 to 6 can be filled, and only the last choice takes a character code. Without a
    // choice both controls are disabled.
    EnableCtrl(kFilled, choice >= 0 && choice <= 6);
    EnableCtrl(kCharSymbol, choice == kSymbolChoices - 1);
}

void CurveDialog::UpdateColorPage()
{
    if (!curve_)
        return;
    // The rules of this page read controls of the line and symbol pages as well, so the result is
    // out of date once those change.
    const CurvePage3Enabling e =
        Page3Enabling(Kind(), DiagType(), lineGroup_->GetValue(), sourceGroup_->GetValue(),
                      symbolsCheck_->GetCheck() != 0, barsCheck_->isChecked());
    EnableCtrl(kRefY, e.yPosition);
    EnableCtrl(3037, e.yPosition);
    sourceGroup_->EnableButtons(1, e.sourceMask);
    for (int i = 0; i < 4; ++i)
        useChecks_->EnableBit(i, e.useBox[i]);
}

// Updates the visible page alone. That is enough because ShowPageOf calls it on a change of page,
// and so picks up what was changed on the others in the meantime.
void CurveDialog::UpdatePage()
{
    switch (ShownPage()) {
    case PG_Line: UpdateLinePage(); break;
    case PG_Symbol: UpdateSymbolPage(); break;
    case PG_Labels: FollowSignBox(intervalEdit_); break;
    case PG_Colors: UpdateColorPage(); break;
    case PG_Lights:
        if (curve_)
            EnableCtrl(kShading, ShadingEnabled(lineGroup_->GetValue(), transparentCheck_->GetCheck() != 0,
                                                useChecks_->IsBitChecked(1)));
        break;
    case PG_Sections: {
        const CurvePage5Enabling e = Page5Enabling(Kind(), d_ != nullptr);
        ShowCtrl(kSectionNote, !e.sections);
        ShowCtrl(kSectionHint, e.sections);
        EnableCtrl(kSectionPos, e.sections);
        sectionGroup_->SetGroupEnabled(e.sections);
        // Refines the switching of the whole group just before: the choices 2 and 3 stay open only
        // if sections can be given by index.
        if (e.sections) {
            sectionGroup_->EnableRange(2, e.byIndex);
            sectionGroup_->EnableRange(3, e.byIndex);
        }
        if (auto* b = FindCtrlAs<QAbstractButton>(this, kSectionButton))
            b->setText(ToQ(e.buttonText));
        EnableCtrl(kSectionButton, e.button);
        break;
    }
    default: break;
    }
}

// Must follow a change of the section choice, since the limits come from that choice and the
// curve's number of sections. Without a curve that number counts as 0.
void CurveDialog::SectionRangeFollows()
{
    double lo = 0, hi = 0;
    SectionRange(sectionGroup_->GetValue(), curve_ ? curve_->SectionNumber() : 0, lo, hi);
    sectionEdit_->SetRange(lo, hi);
}

// ---- validation

bool CurveDialog::ValidateSymbol()
{
    if (!symbolSizeEdit_->Validate(false) || !barWidthEdit_->Validate(false) || !barBaseEdit_->Validate(false) ||
        !barDepthEdit_->Validate(false))
        return false;
    // A code too long for the edit is accepted as long as the user has not typed. Otherwise such a
    // curve could not be left without changing its symbol.
    const bool keptAsItWas = symbolTooLong_ && !charEdit_->isModified();
    if (shapeGroup_->GetValue() == kSymbolChoices - 1 && !keptAsItWas && CharSymbolCode(charEdit_->WindowText()) < 0) {
        charEdit_->ReportError(-1, kSymbolCodeError);
        return false;
    }
    return true;
}

bool CurveDialog::ValidateFormat()
{
    formatBox_->TransferOut();
    int32_t flags = 0;
    std::string message;
    // Curves of dimension 2 have no Z value, so z and Z are not among the letters passed to the
    // parser.
    const bool flat = curve_ && curve_->form.dimension == 2;
    if (LabelFormat::Parse(flags, message, format_, flat ? "-xXyY" : "-xXyYzZ") < 0) {
        formatBox_->ShowInputError(message.c_str());
        return false;
    }
    return true;
}

// Checks only the visible page, because the others were checked when they were left. A new way of
// changing pages must therefore call this first, as GoToPage does.
bool CurveDialog::ValidatePage()
{
    if (!curve_)
        return true;
    switch (ShownPage()) {
    case PG_Line:
        if (d_ && !splineDensityEdit_->Validate(false))
            return false;
        // The slope edit has no meaning for a surface, so its content is not checked there.
        return patternEdit_->Validate(false) && densityEdit_->Validate(false) &&
               ((Kind() & CK_Surface) || slopeEdit_->Validate(false)) && degreeEdit_->Validate(false);
    case PG_Symbol: return ValidateSymbol();
    case PG_Labels:
        if (!curve_->GetDataLabelParams())
            return true;
        return intervalEdit_->Validate(false) && angleEdit_->Validate(false) && labelSizeEdit_->Validate(false) &&
               ValidateFormat();
    case PG_Colors:
        for (DblEdit* e : refPosEdit_)
            if (!e->Validate(false))
                return false;
        return hueEdit_->Validate(false) && saturationEdit_->Validate(false) && refFieldsEdit_->Validate(false) &&
               refWidthEdit_->Validate(false) && refLengthEdit_->Validate(false);
    case PG_Lights:
        if (d_)
            for (int i = 0; i < 3; ++i)
                if (!azimuthEdit_[i]->Validate(false) || !elevationEdit_[i]->Validate(false))
                    return false;
        return shadingEdit_->Validate(false);
    case PG_Sections: return !(Kind() & CK_Sections) || sectionEdit_->Validate(false);
    default: return true;
    }
}

// ---- storing

bool CurveDialog::StoreControls()
{
    // Having no curve counts as success, so that it does not keep the dialog from closing.
    if (!curve_)
        return true;
    // Colour number and pen width are part of no page's check, so they are checked here whichever
    // page is visible.
    if (!ValidatePage() || !colorEdit_->Validate(false) || !widthEdit_->Validate(false))
        return false;
    if (d_)
        d_->SaveUndoCopy();
    StoreCurve(*curve_);
    return true;
}

// Stores the curve as part of the check, so a call has lasting effects. ListChanged and
// SelectObject rely on this to save the old curve before another is shown.
bool CurveDialog::CanClose()
{
    if (!curve_)
        return true;
    if (!StoreControls())
        return false;
    if (d_) {
        NoticeModified(this, *d_);
        NoticeChange(this, DiagChange{changeCode_});
    }
    return true;
}

// The reverse of LoadCurve, covering all the pages. It does not check the edits again, so
// StoreControls validates before calling it.
void CurveDialog::StoreCurve(Curve& c)
{
    const int kind = Kind();
    c.style.colorNumber = colorEdit_->M().Value;
    c.line.penWidth = widthEdit_->M().Value;
    // Zero becomes 1 here, because the sign given below would be lost on a zero.
    const int16_t pattern = Magnitude(patternEdit_->M().Value, 1);
    const int16_t density = Magnitude(densityEdit_->M().Value, 1);
    // The cleared box is stored as the negative sign: 1111 becomes -1111, and the number is there
    // again when the box is ticked later.
    c.line.pattern = patternedCheck_->GetCheck() ? pattern : static_cast<int16_t>(-pattern);
    c.line.density = density;
    if (kind & CK_3D)
        c.style.surfaceLines = transparentCheck_->GetCheck() ? 0 : 1;
    const int line = lineGroup_->GetValue();
    if (kind & CK_Surface) {
        if (line >= 0)
            c.style.surfaceMesh = static_cast<int16_t>(line);
    } else {
        // Written only after a change, so a stored slope that was clamped for display survives. An
        // entry of 45.5 is stored as 4550.
        if (slopeEdit_->isModified())
            c.style.maxSlope = static_cast<int16_t>(std::trunc(slopeEdit_->M().Value * 100));
        // Choice 0 means that no line is drawn and is stored as a negative density: 30 becomes
        // -30. For surfaces the density stays positive.
        if (line == 0)
            c.line.density = static_cast<int16_t>(-density);
    }
    const int connection = connectionGroup_->GetValue();
    if (connection >= 0)
        c.line.connection = static_cast<int16_t>(connection == 2 ? degreeEdit_->M().Value : connection);
    if (d_) {
        d_->s.splineDensity = splineDensityEdit_->M().Value;
        edgeCheck_->TransferOut();
        d_->s.mapOptions = edgeBits_;
    }
    for (ColorPickControl* p : surfaceColors_)
        p->Store();
    c.colors.colorA = colorA_;
    c.colors.colorB = colorB_;
    c.colors.meshColor = meshColor_;

    // A character symbol no edit accepts (a stored code beyond the
    // characters) stays as it was while its page is not shown.
    const int choice = shapeGroup_->GetValue();
    // An unmodified code that is too long for the edit is taken from the curve instead of the
    // truncated text. It is handled as a size without sign, which for a 16-bit value can reach
    // 32768.
    const int code = symbolTooLong_ && choice == kSymbolChoices - 1 && !charEdit_->isModified()
                         ? std::min(std::abs(static_cast<int>(c.style.symbol)), 32768)
                         : SymbolCode(choice, filledCheck_->GetCheck() != 0, charEdit_->WindowText());
    const bool drawn = symbolsCheck_->GetCheck() != 0;
    // A negative code means there is none to store, and the old symbol stays. A drawn symbol is
    // capped at 32767, the largest positive 16-bit number.
    if (code >= 0)
        c.style.symbol = StoredSymbol(drawn ? std::min(code, 32767) : code, drawn);
    c.style.symbolSize = symbolSizeEdit_->M().Value;
    barsCheck_->TransferOut();
    c.bars.on = barsOn_;
    c.bars.width = Changed(barWidthEdit_, c.bars.width);
    c.bars.base = Changed(barBaseEdit_, c.bars.base);
    fillPick_->Store();
    c.colors.fillColor = fillColor_;
    c.bars.depth = barDepthEdit_->M().Value;

    if (DataLabelParams* p = c.GetDataLabelParams()) {
        formatBox_->TransferOut();
        p->format = format_;
        asCurveCheck_->TransferOut();
        p->colorAsCurve = asCurve_;
        p->size = labelSizeEdit_->M().Value;
        p->interval = intervalEdit_->M().Value;
        vertical_->TransferOut();
        const int align = alignGroup_->GetValue();
        // Joins the two parts: bits 6 with choice 1 give (6 & ~3) | 1 = 5. Without a choice the
        // two low bits come from the stored alignment.
        p->alignment = static_cast<uint16_t>((static_cast<uint16_t>(alignBits_) & ~3u) |
                                             static_cast<uint16_t>(align >= 0 ? align : p->alignment & 3));
        p->angle = static_cast<int16_t>(StoreLabelAngle(angleEdit_->M().Value, relativeCheck_->GetCheck() != 0));
    }

    c.colors.colorSource = static_cast<int16_t>(StoreColorSource(std::max(sourceGroup_->GetValue(), 0), slotOffset_));
    useChecks_->TransferOut();
    c.colors.scaleUse = StoredScaleUse(static_cast<uint16_t>(scaleUse_));
    c.colors.hueTurns = hueEdit_->M().Value;
    c.colors.saturation = saturationEdit_->M().Value;
    refChecks_->TransferOut();
    ref_.x = Changed(refPosEdit_[0], ref_.x);
    ref_.y = Changed(refPosEdit_[1], ref_.y);
    ref_.z = Changed(refPosEdit_[2], ref_.z);
    ref_.fields = refFieldsEdit_->M().Value;
    ref_.width = refWidthEdit_->M().Value;
    ref_.length = refLengthEdit_->M().Value;
    // Replaces the three bits that have boxes and keeps the rest: flags 13 with boxes 2 give 8 + 2
    // = 10.
    ref_.flags = static_cast<int32_t>((static_cast<uint32_t>(ref_.flags) & ~7u) | (static_cast<uint32_t>(refFlags_) & 7u));
    c.SetColorRef(ref_);
    endPick_->Store();
    startPick_->Store();
    c.colors.endColor = endColor_;
    c.colors.startColor = startColor_;
    c.colors.shading = shadingEdit_->M().Value;

    if (d_) {
        for (int i = 0; i < 3; ++i) {
            DiagLight& l = d_->s.lights[i];
            l.azimuth = azimuthEdit_[i]->M().Value;
            l.elevation = elevationEdit_[i]->M().Value;
            lightPick_[i]->Store();
            l.color = lightColor_[i];
        }
        lightingCheck_->TransferOut();
        d_->s.lightingMode = lighting_ ? 1 : 0;
    }
    if (kind & CK_Sections)
        ApplySections();
    if (DiagramOwner* window = d_ ? OpeningWindow(this) : nullptr) {
        window->OwnerPage().Settings().SetPalette(&palette_);
        NoticeModified(this, *d_);
    }
}

// Writes the section choice to the curve in one of three ways: choice 2 stores the number in the
// mode field, choice 3 stores the fixed mode -3, and the others set mode and position together.
// Returns false if there is no curve or no choice.
bool CurveDialog::ApplySections()
{
    if (!curve_)
        return false;
    const int choice = sectionGroup_->GetValue();
    if (choice < 0)
        return false;
    // The position is read from the edit only after a change, to keep its exact value. With choice
    // 2 the edit holds the mode's number instead of the position, so it has to be read in any
    // case.
    const double value = sectionEdit_->isModified() || choice == 2 ? sectionEdit_->M().Value : curve_->section.position;
    if (choice == 2)
        curve_->section.mode = SectionModeFor(2, value);
    else if (choice == 3)
        curve_->section.mode = -3;
    else
        curve_->SetSection(SectionModeFor(choice, value), value);
    return true;
}

// Applies the current section settings, then extends them: in a 2D diagram to all curves, in
// others by distributing the sections. The undo copy is taken before both, so it holds the state
// before the button was pressed.
void CurveDialog::SectionButton()
{
    if (!d_ || !curve_ || !ValidatePage())
        return;
    d_->SaveUndoCopy();
    ApplySections();
    if (DiagType() == DT_2D) {
        ApplySectionsToAll(*d_, *curve_);
    } else if (DistributeSections(*d_)) {
        // The distribution may have moved this curve's section, so the controls are loaded again,
        // in the order choice, range, value.
        sectionGroup_->SetValue(1, false);
        SectionRangeFollows();
        sectionEdit_->SetVarValue(curve_->section.position);
    }
    NoticeModified(this, *d_);
    NoticeChange(this, DiagChange{DC_CurveStyles});
}

void CurveDialog::OpenExtraData(bool forColors)
{
    if (!curve_ || !d_)
        return;
    ExtraDataRequest r;
    // Slot numbers are passed in negative form and shifted by one: offset 2 goes in as -3, and
    // offset 0 as -1.
    r.slot = forColors ? -(slotOffset_ + 1) : -1;
    r.curve = d_->IndexOfCurve(curve_);
    r.flags = forColors ? 3 : 0;
    ExtraDataDialog dialog(this, d_, forColors ? "Datenfeld für die Farbkodierung initialisieren und auswählen"
                                                : "Vektor- und Fehler-Datenfelder verwalten",
                           &r);
    const int result = dialog.ExecuteMode(ModeFlags() ? ModeFlags() : kExecuteModeFlags);
    if (forColors && result == IDOK) {
        // The slot is taken over only after OK and limited to 0 to 5. It stays in the dialog until
        // StoreCurve combines it with the chosen colour source.
        slotOffset_ = static_cast<int16_t>(std::clamp(r.slot, 0, 5));
        sourceGroup_->SetValue(7, true);
    }
}

void CurveDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kList:
        if (code == LBN_SELCHANGE)
            ListChanged();
        return;
    case kContours:
        // Contours need a surface in a diagram; for other curves the command is ignored, also when
        // SetupWindow posted it.
        if (curve_ && d_ && (Kind() & CK_Surface))
            RunContourDialog(this, *curve_, *d_, ModeFlags());
        return;
    case kExtraData: OpenExtraData(true); return;
    case kGetData: OpenExtraData(false); return;
    case kFormatHelp: ShowHelpTopic(this, kFormatHelpTopic); return;
    case kTransparent:
    case kConnection:
    case kLineGroup: UpdateLinePage(); return;
    case kSectionButton: SectionButton(); return;
    case kSectionGroup: SectionRangeFollows(); return;
    case kShape:
        // Picking a shape is taken as the wish to see symbols, so the box is ticked along with it.
        symbolsCheck_->setChecked(true);
        UpdateSymbolPage();
        return;
    case kSource: UpdateColorPage(); return;
    default: break;
    }
    // The hot keys go through kKeyPages, which leaves out page 4: the fifth key, offset 4, leads
    // to page 5.
    if (id >= CM_FIRST_HOTKEY && id < CM_FIRST_HOTKEY + static_cast<int>(std::size(kKeyPages))) {
        GoToPage(kKeyPages[id - CM_FIRST_HOTKEY]);
        return;
    }
    // The base class handles the Alt digit commands first. ListChanged then looks at the selection
    // they left and returns at once if the curve is still the same.
    DiagDialogBase::HandleCommand(id, code, sender);
    if (d_ && id >= CM_ALTDIGIT_FIRST && id <= CM_ALTPLUS)
        ListChanged();
}

namespace {

void RunCurveDialogSample(QWidget* parent, bool surface, int page)
{
    Diagram d(surface ? DT_3D : DT_2D);
    // A 2D diagram gets axes for two directions, a surface for three.
    for (int dir = 0; dir < (surface ? 3 : 2); ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        d.AddAxis(s);
    }
    auto* x = new Arry();
    auto* y = new Arry();
    VectorToArry(*x, {0, 1, 2});
    VectorToArry(*y, {1, 3, 2});
    Arry* z = nullptr;
    if (surface) {
        z = new Arry();
        // Nine values as a 3 x 3 matrix, matching the three x and three y values.
        VectorToMatrix(*z, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, 3);
    }
    d.AddCurve(x, y, z, 1, true, true);
    KurvenDialog dialog(parent, &d, 0, 0, "Kurvendarstellung - Plot 1");
    dialog.SetStartPage(page);
    dialog.Execute();
}

// Turns the two parameters into a function that takes only the parent, the form in which the
// samples below are listed.
template <bool Surface, int Page>
void Sample(QWidget* parent)
{
    RunCurveDialogSample(parent, Surface, Page);
}

// Twelve entries: the six pages, once for a 2D curve and once for a surface. The array is there
// for the calls that initialise it.
[[maybe_unused]] const bool kListedCurveDialog[12] = {
    ListDialog("curve_3000_2d_line", Sample<false, 0>),
    ListDialog("curve_3000_2d_symbol", Sample<false, 1>),
    ListDialog("curve_3000_2d_labels", Sample<false, 2>),
    ListDialog("curve_3000_2d_colors", Sample<false, 3>),
    ListDialog("curve_3000_2d_lights", Sample<false, 4>),
    ListDialog("curve_3000_2d_sections", Sample<false, 5>),
    ListDialog("curve_3000_surface_line", Sample<true, 0>),
    ListDialog("curve_3000_surface_symbol", Sample<true, 1>),
    ListDialog("curve_3000_surface_labels", Sample<true, 2>),
    ListDialog("curve_3000_surface_colors", Sample<true, 3>),
    ListDialog("curve_3000_surface_lights", Sample<true, 4>),
    ListDialog("curve_3000_surface_sections", Sample<true, 5>),
};

}  // namespace
