// The size and layout dialog of a diagram.
#include "plotwin/LageDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "diagram/Diagram.h"
#include "diagram/DiagramOwner.h"
#include "diagram/LayoutRules.h"
#include "diagram/PageMapping.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/ArrangeDialog.h"
#include "plotwin/DiagNotices.h"
#include "shell/AppPrinter.h"
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"

namespace {

DialogDescr LageDescr()
{
    DialogDescr d;
    d.resourceId = LageDialog::kResource;
    d.helpTopic = LageDialog::kHelpTopic;
    return d;
}

// 39 is 32 + 4 + 2 + 1, so four bits are set, one for each of the four check boxes whose ids start
// at kFrameParts.
constexpr uint32_t kFramePartsMask = 39;
// Enough digits that a fitted box is shown to 1e-12.
constexpr int kGeometryDigits = 12;

QLabel* MakeLabel(HDialog* dialog, int id, const char* text)
{
    auto* l = new QLabel(ToQ(text), dialog);
    // Plain text keeps Qt from guessing whether a label holds markup.
    l->setTextFormat(Qt::PlainText);
    dialog->AddCtrl(l, id);
    return l;
}

}  // namespace

// Each control is bound to a member of the dialog, not to the diagram. LoadControls fills them
// from the diagram's settings, and StoreControls writes them back after checking.
LageDialog::LageDialog(QWidget* parent, Diagram* d, DiagList* list, const std::string& caption)
    : DiagDialogBase(parent, LageDescr(), d, list, DC_Layout)
{
    setWindowTitle(ToQ(caption));
    MakeChooser();
    xEdit_ = new DblEdit(this, kX, &x_);
    yEdit_ = new DblEdit(this, kY, &y_);
    // The width may be 0, which StoreControls turns into the smallest width; the height has no
    // such reading and must be at least 1e-6.
    widthEdit_ = new DblEdit(this, kWidth, &width_, 0, 1e12);
    heightEdit_ = new DblEdit(this, kHeight, &height_, 1e-6, 1e12);
    angleEdit_ = new DblEdit(this, kAngle, &angle_);
    lengthEdit_ = new DblEdit(this, kLength, &length_);
    for (DblEdit* e : {xEdit_, yEdit_, widthEdit_, heightEdit_, angleEdit_, lengthEdit_}) {
        e->SetDigits(kGeometryDigits);
        AddCtrl(e, CtrlId(e));
    }
    MakeLabel(this, kAngleLabel, "Raumachse:   &Winkel");
    MakeLabel(this, kLengthLabel, "&Länge");
    frameCheck_ = new V16Check(this, kFrame, &frame_);
    frameCheck_->setText(ToQ("&Rahmen zeichnen"));
    AddCtrl(frameCheck_, kFrame);
    marginEdit_ = new S16Edit(this, kFrameMargin, &frameMargin_, 0, 10000);
    shadowEdit_ = new S16Edit(this, kShadow, &shadow_, 0, 10000);
    AddCtrl(marginEdit_, kFrameMargin);
    AddCtrl(shadowEdit_, kShadow);
    backgroundPick_ = new ColorPickControl(this, kBackground, 0, 2, &background_);
    dataAreaPick_ = new ColorPickControl(this, kDataArea, 0, 2, &dataArea_);
    backgroundPick_->setText(ToQ(" Hintergrundfarbe "));
    dataAreaPick_->setText(ToQ(" Farbe des Datenbereichs "));
    AddCtrl(backgroundPick_, kBackground);
    AddCtrl(dataAreaPick_, kDataArea);
    partsCheck_ = new BitCheck(this, kFrameParts, kFramePartsMask, &parts_);
    const char* partTexts[4] = {"Kont&ur-Projektionen", "Lege&nde", "Farbreferen&zen", "Freie &Texte"};
    for (int i = 0; i < 4; ++i)
        if (auto* b = FindCtrlAs<QAbstractButton>(this, kFrameParts + i))
            b->setText(ToQ(partTexts[i]));
    // The button index is the diagram type less 2; StoreControls and Fit add the 2 again.
    layoutGroup_ = new RadioGroup(this, kLayout, 3, true, &layout_);
    layoutGroup_->setTitle(ToQ("Layout"));
    const char* layoutTexts[3] = {"2&D", "3D", "&Konturplot"};
    for (int i = 0; i < 3; ++i)
        layoutGroup_->Button(i)->setText(ToQ(layoutTexts[i]));
    AddCtrl(layoutGroup_, kLayout);
    auto* aspect = new V16Check(this, kAspect, &aspect_);
    aspect->setText(ToQ("Seiten&verhält-"));
    AddCtrl(aspect, kAspect);
    AddButton(kFitPlot, "&Plotbereich ausfüllen");
    AddButton(kFitPrintable, "Bedruckbaren Bereich &ausfüllen");
    AddStandardButtons();

    // The form refers to the controls by id, so it is put together after all of them exist.
    DialogForm form = StartForm();
    form.groups.push_back({"Größe und Lage",
                           {FormRow{0, {kX}, "&X-Position"}, FormRow{0, {kY}, "&Y-Position"},
                            FormRow{0, {kWidth}, "&Breite"}, FormRow{0, {kHeight}, "&Höhe"},
                            FormRow{kAngleLabel, {kAngle}}, FormRow{kLengthLabel, {kLength}},
                            FormRow{kAspect, {}}, FormRow{kFitPlot, {kFitPrintable}}}});
    form.groups.push_back({"Rahmen",
                           {FormRow{kFrame, {}}, FormRow{0, {kFrameMargin}, "Rah&menabstand (in %)"},
                            FormRow{0, {kShadow}, "&Schattenbreite   (in %)"},
                            FormRow{kBackground, {}}, FormRow{kDataArea, {}}}});
    form.groups.push_back({"Mit einrahmen:",
                           {FormRow{kFrameParts, {}}, FormRow{kFrameParts + 1, {}}, FormRow{kFrameParts + 2, {}},
                            FormRow{kFrameParts + 3, {}}}});
    form.groups.push_back({nullptr, {FormRow{kLayout, {}}}});
    ArrangeForm(this, form);
}

void LageDialog::SetupWindow()
{
    DiagDialogBase::SetupWindow();
    EnableCtrl(kAspect, false);
    EnableCtrl(kFrameParts + 3, false);
    // Fitting to the printable area makes sense only with a printer.
    EnableCtrl(kFitPrintable, GetAppPrinter() != nullptr);
}

void LageDialog::LoadControls()
{
    if (!d_)
        return;
    const DiagSettings& s = d_->s;
    xEdit_->SetVarValue(s.boxX);
    yEdit_->SetVarValue(s.boxY);
    widthEdit_->SetVarValue(BoxWidthShown(s.boxWidth));
    heightEdit_->SetVarValue(s.boxHeight);
    angleEdit_->SetVarValue(s.spaceAngle);
    lengthEdit_->SetVarValue(s.spaceLength);
    // The whole-number fields are loaded through their bound members and then refreshed, while the
    // decimal fields above take the value directly.
    frameMargin_ = s.frameMargin;
    shadow_ = s.shadowWidth;
    marginEdit_->Refresh();
    shadowEdit_->Refresh();
    frameCheck_->SetCheck(s.frameDrawn);
    background_ = s.backgroundColor;
    dataArea_ = s.dataAreaColor;
    // Bound again after the member has changed, so that the control picks up the new colour.
    backgroundPick_->Bind(&background_);
    dataAreaPick_->Bind(&dataArea_);
    parts_ = s.frameParts;
    partsCheck_->Bind(&parts_);
    // Any type other than 3D or contour is shown as 2D.
    const int choice = s.type == DT_3D ? 1 : s.type == DT_Contour ? 2 : 0;
    layout_ = static_cast<int16_t>(choice);
    layoutGroup_->SetValue(choice, false);
    ShowLayout(choice);
}

// For 2D (0) the space axis fields are hidden. For 3D (1) all are shown and usable. For a contour
// plot (2) they are shown, but angle and height are locked.
void LageDialog::ShowLayout(int choice)
{
    const bool spatial = choice > 0;
    for (int id : {kAngle, kLength, kAngleLabel, kLengthLabel})
        ShowCtrl(id, spatial);
    EnableCtrl(kAngle, choice == 1);
    EnableCtrl(kHeight, choice != 2);
}

// Checks every field first and writes afterwards, so a bad entry leaves the diagram untouched.
bool LageDialog::StoreControls()
{
    const int type = layoutGroup_->GetValue() + 2;
    std::vector<DblEdit*> order = {xEdit_, widthEdit_, yEdit_, heightEdit_};
    // The angle and length fields are hidden for 2D; a bad value there must not block the dialog.
    if (type != DT_2D) {
        order.push_back(angleEdit_);
        order.push_back(lengthEdit_);
    }
    for (DblEdit* e : order)
        if (!e->Validate(false))
            return false;
    if (!marginEdit_->Validate(false) || !shadowEdit_->Validate(false))
        return false;
    // Taken before the first change, so that undo also covers a change of type.
    d_->SaveUndoCopy();
    // The type changes before the fields are stored, so typed values are applied to the diagram in
    // its new type. The range test keeps out a group without a choice.
    if (type >= DT_2D && type <= DT_Contour && type != d_->Type())
        d_->ChangeType(type);
    DiagSettings& s = d_->s;
    StoreChanged(xEdit_, s.boxX);
    StoreChanged(yEdit_, s.boxY);
    // A width shown as 0 is applied as the smallest width.
    s.boxWidth = BoxWidthStored(widthEdit_->isModified() ? widthEdit_->M().Value : s.boxWidth);
    // Cleared so that a later store does not take the same entry for a new one.
    widthEdit_->setModified(false);
    StoreChanged(heightEdit_, s.boxHeight);
    if (type != DT_2D) {
        // An edited angle goes through the diagram's own setter instead of being written into the
        // settings.
        if (angleEdit_->isModified())
            d_->SetSpaceAxisAngle(angleEdit_->M().Value);
        angleEdit_->setModified(false);
        StoreChanged(lengthEdit_, s.spaceLength);
    }
    StoreChanged(marginEdit_, s.frameMargin);
    StoreChanged(shadowEdit_, s.shadowWidth);
    s.frameDrawn = static_cast<int16_t>(frameCheck_->GetCheck());
    // The colour and part controls first write to the dialog's members, which are then copied into
    // the settings.
    backgroundPick_->Store();
    dataAreaPick_->Store();
    s.backgroundColor = background_;
    s.dataAreaColor = dataArea_;
    partsCheck_->TransferOut();
    s.frameParts = parts_;
    d_->MarkLayoutDirty();
    // Sent last, so that whoever reacts finds the settings complete and the layout marked.
    NoticeModified(this, *d_);
    return true;
}

void LageDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    // Only the fields are adapted here; the diagram keeps its type until StoreControls runs.
    case kLayout: ShowLayout(layoutGroup_->GetValue()); return;
    case kFitPlot: Fit(0); return;
    case kFitPrintable: Fit(1); return;
    default: DiagDialogBase::HandleCommand(id, code, sender);
    }
}

// Computes a box that fills the page and puts it into the fields only; the diagram takes it over
// when StoreControls runs.
void LageDialog::Fit(int mode)
{
    DiagramOwner* window = d_ ? OpeningWindow(this) : nullptr;
    if (!window)
        return;
    const char* title = PageFitTitle(mode);
    const int chosen = layoutGroup_->GetValue() + 2;
    // The fit is computed from the diagram, not from the fields, so a pending type or 3D angle has
    // to be stored first. With a 2D diagram and "3D" chosen, 1 + 2 = 3 differs from the type and
    // the question appears. "No" goes on with the stored values.
    if (chosen != d_->Type() || (d_->Type() == DT_3D && angleEdit_->isModified())) {
        const int answer = MessageBoxPadded(this, kPageFitQuestion, title, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        // Invalid input ends the fit here.
        if (answer == IDYES && !CanClose())
            return;
    }
    const PageMapping& page = window->OwnerPage();
    double paper[4];
    page.GetPaperSize(paper, mode == 1);
    const double maxMargin = PageFitMarginMaximum(paper[0], paper[1], paper[2], paper[3]);
    // Written as a negation so that a maximum that is not a number is rejected as well.
    if (!(maxMargin >= 0)) {
        ErrorBoxCaption(this, kPageTooSmallForMargin, title);
        return;
    }
    // The margin used last is offered, cut to what this page allows: a kept 20 with a maximum of
    // 15 starts at 15. It is kept anew only after OK.
    double margin = std::min(KeptArrangeSettings().margin, maxMargin);
    DblInputDialog ask(title, "Randbereich in mm:", &margin, 0, maxMargin, 0, this);
    if (ask.Execute() != IDOK)
        return;
    KeptArrangeSettings().margin = margin;
    const PageFitResult r =
        ComputePageFit(PageFitInputFor(*d_, d_->Type(), paper[0], paper[1], paper[2], paper[3], margin));
    if (r.lengthChanged)
        lengthEdit_->Display(r.spaceLength);
    if (r.heightChanged)
        heightEdit_->Display(r.height);
    widthEdit_->Display(r.width);
    xEdit_->Display(r.x);
    yEdit_->Display(r.y);
    // Values set by the program do not count as typed, and StoreControls goes by the modified
    // mark; without it the computed box would be lost.
    for (DblEdit* e : {xEdit_, yEdit_, widthEdit_, heightEdit_, lengthEdit_})
        e->setModified(true);
}

namespace {

// The diagram is declared before the dialog that points to it, so it outlives the dialog.
void RunLageSample(QWidget* parent, int type)
{
    Diagram d(type);
    LageDialog dialog(parent, &d, nullptr, "Größe und Layout - Plot 1");
    dialog.Execute();
}

// The lambdas fix the diagram type, because a listed sample receives nothing but the parent.
[[maybe_unused]] const bool kListed2D =
    ListDialog("diagram_layout_1450_2d", [](QWidget* p) { RunLageSample(p, DT_2D); });
[[maybe_unused]] const bool kListed3D =
    ListDialog("diagram_layout_1450_3d", [](QWidget* p) { RunLageSample(p, DT_3D); });

}  // namespace
