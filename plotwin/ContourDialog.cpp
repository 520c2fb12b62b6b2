// The contour dialog of a curve.
#include "plotwin/ContourDialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <string>

#include "diagram/Curve.h"
#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"
#include "diagram/LabelFormat.h"
#include "diagram/LabelFormatPresets.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "platform/HelpPort.h"
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/StrComboBox.h"
#include "ui/grid/DblGrid.h"

namespace {

// Edits one block of contour parameters and two contour settings of its diagram, holding plain
// pointers to both. SetupWindow loads the block into the controls, HandleCommand keeps dependent
// controls in step with the radio groups and the count, and CanClose checks the entries and then
// writes them back, also for CM_APPLY. The levels take a path of their own: levels_ takes them
// from the block, the grid edits its table in place, SetLevelMode converts it, and CanClose stores
// it. RunContourDialog makes sure that the block exists before the dialog gets its pointer.
DialogDescr ContourDescr()
{
    DialogDescr d;
    d.resourceId = ContourDialog::kResource;
    d.helpTopic = ContourDialog::kHelpTopic;
    return d;
}

// The notify options of the count: every step and every validated entry.
constexpr uint16_t kNotifyEveryChange = 3;
constexpr int kLevelDigits = 12;
constexpr int kGridWidth = 200, kGridHeight = 160, kPlaneWidth = 80;

// Labels the buttons from 0 upwards in the order given, so the list must not hold more texts than
// the group has buttons.
void SetButtonTexts(RadioGroup* g, std::initializer_list<const char*> texts)
{
    int i = 0;
    for (const char* t : texts)
        g->Button(i++)->setText(ToQ(t));
}

}  // namespace

ContourDialog::ContourDialog(QWidget* parent, ContourParams* params, Diagram* d)
    : HDialog(parent, ContourDescr()), p_(params), d_(d)
{
    setWindowTitle(ToQ("Konturlinien und -flächen"));
    // The mask 0x7FFF gives 15 boxes on the low 15 bits of places_: five for each of three places.
    // Bit 15 has no box and is carried along separately when storing.
    placeBoxes_ = new BitCheck(this, kPlaces, 0x7FFF, &places_);
    // The order is that of the bits, five texts to a place: box 7 = 5 * 1 + 2 is the third text of
    // the second place.
    const char* placeTexts[15] = {"im &Raum am Konturniveau", "als Fl&ächen", "bes&chriftet", "über Kurve", "Farbstufen",
                                  "&Projektion auf Z =",      "als Fläche",   "besc&hriftet", "über Kurve", "Farbstufen",
                                  "Projektion auf &Z =",      "als Fläche",   "beschriftet",  "über Kurve", "Farbstufen"};
    for (int k = 0; k < 15; ++k)
        if (auto* b = FindCtrlAs<QAbstractButton>(this, kPlaces + k))
            b->setText(ToQ(placeTexts[k]));
    plane1Edit_ = new DblEdit(this, kPlane1, &plane1_, -100, 100);
    plane2Edit_ = new DblEdit(this, kPlane2, &plane2_, -100, 100);
    AddCtrl(plane1Edit_, kPlane1);
    AddCtrl(plane2Edit_, kPlane2);
    plane1Edit_->setMaximumWidth(kPlaneWidth);
    plane2Edit_->setMaximumWidth(kPlaneWidth);

    interpolationGroup_ = new RadioGroup(this, kInterpolation, 3, true);
    interpolationGroup_->setTitle(ToQ("Interpolation:"));
    SetButtonTexts(interpolationGroup_, {"&linear", "&kubische Splines", "&B-Splines,"});
    AddCtrl(interpolationGroup_, kInterpolation);
    degreeEdit_ = new S16Edit(this, kDegree, &degree_, 2, 20);
    AddCtrl(degreeEdit_, kDegree);
    areaDensityEdit_ = new U16Edit(this, kAreaDensity, &areaDensity_, 2, 65535);
    maxLinesEdit_ = new U16Edit(this, kMaxLines, &maxLines_, 0, 65535);
    AddCtrl(areaDensityEdit_, kAreaDensity);
    AddCtrl(maxLinesEdit_, kMaxLines);

    levelModeGroup_ = new RadioGroup(this, kLevelMode, 4, true);
    levelModeGroup_->setTitle(ToQ("Niveaus:"));
    SetButtonTexts(levelModeGroup_, {"&wie Skalierung (mit Label)", "wie &Skalierung (alle)", "&diskrete Werte",
                                     "diskret, &inkrementell"});
    AddCtrl(levelModeGroup_, kLevelMode);
    countEdit_ = new S16Edit(this, kCount, &count_, 1, 10000);
    // These notifications reach HandleCommand as EN_VALUECHANGED and drive CountChanged, which
    // fits the grid's rows to the count. The flags are added to those the edit already has.
    countEdit_->SetEditFlags(countEdit_->EditFlags() | kNotifyEveryChange);
    AddCtrl(countEdit_, kCount);
    auto* countLabel = new QLabel(ToQ("&Anzahl:"), this);
    AddCtrl(countLabel, kCountLabel);
    // The grid works directly on the table inside levels_, so an entry must be finished before
    // that table is converted. It starts without rows; SetLevelMode sets them once the block is
    // loaded.
    grid_ = new DblGrid(this, kLevels, levels_.levels, 1, 0, true, nullptr, nullptr);
    grid_->SetDigits(kLevelDigits);
    grid_->setMinimumSize(kGridWidth, kGridHeight);
    AddCtrl(grid_, kLevels);

    colorModeGroup_ = new RadioGroup(this, kColorMode, 3, true);
    colorModeGroup_->setTitle(ToQ("Farben:"));
    SetButtonTexts(colorModeGroup_,
                   {"&monochrom (mit Kurvenfarbe)", "Farbkodier&ung (mit Kurvenfarben)", "&eigene Farbe:"});
    AddCtrl(colorModeGroup_, kColorMode);
    ownColorPick_ = new ColorPickControl(this, kOwnColor, 0, 0, &ownColor_);
    ownColorPick_->setText(ToQ(" Eigene Farbe "));
    AddCtrl(ownColorPick_, kOwnColor);
    boundaryPick_ = new ColorPickControl(this, kBoundaryColor, 0, 4, &boundaryColor_);
    boundaryPick_->setText(ToQ("&Grenzlinienfarbe in Flächen:"));
    AddCtrl(boundaryPick_, kBoundaryColor);

    labelColorCheck_ = new V16Check(this, kLabelColor, &labelColor_);
    labelColorCheck_->setText(ToQ("Farbe wie die Kon&tur"));
    AddCtrl(labelColorCheck_, kLabelColor);
    sizeEdit_ = new S16Edit(this, kLabelSize, &labelSize_, 1, 10000);
    AddCtrl(sizeEdit_, kLabelSize);
    angleEdit_ = new S16Edit(this, kAngle, &angle_, -360, 360);
    AddCtrl(angleEdit_, kAngle);
    auto* angleLabel = new QLabel(ToQ("Winkel (Grad)"), this);
    AddCtrl(angleLabel, kAngleLabel);
    relativeCheck_ = new Check16(this, kRelativeAngle, "von der Kontur ausgehen");
    AddCtrl(relativeCheck_, kRelativeAngle);
    positionGroup_ = new RadioGroup(this, kPosition, 8, true);
    positionGroup_->setTitle(ToQ("Position"));
    SetButtonTexts(positionGroup_, {"rechts", "rechts oben", "oben", "links oben", "links", "links unten", "unten",
                                    "rechts unten"});
    AddCtrl(positionGroup_, kPosition);
    formatBox_ = new VComboBox(this, kFormat, kLabelFormatPresetRows, format_, sizeof format_);
    AddCtrl(formatBox_, kFormat);
    AddButton(kFormatHelp, "?");

    AddButton(IDOK, "OK");
    AddButton(CM_APPLY, "&Übernehmen");
    AddButton(IDCANCEL, "Abbrechen");
    AddButton(CM_HELPBUTTON, "&Hilfe");

    DialogForm form;
    std::vector<FormRow> placeRows;
    for (int place = 0; place < 3; ++place) {
        // The first box of a place leads the row and the other four follow it: place 1 starts at
        // 2345 + 5 = 2350 and continues with 2351 to 2354.
        const int first = kPlaces + 5 * place;
        FormRow row{first, {first + 1, first + 2, first + 3, first + 4}};
        // The plane's height goes to the front of the fields, so that it stands right behind the
        // leading box, whose text ends in "Z =".
        if (place == 1)
            row.fields.insert(row.fields.begin(), kPlane1);
        if (place == 2)
            row.fields.insert(row.fields.begin(), kPlane2);
        placeRows.push_back(row);
    }
    form.groups.push_back({"Konturen", placeRows});
    form.groups.push_back({nullptr,
                           {FormRow{kInterpolation, {}}, FormRow{0, {kDegree}, "&Ordnung:"},
                            FormRow{0, {kAreaDensity}, "Fl&ächenfarbdichte:"},
                            FormRow{0, {kMaxLines}, "Ma&ximale Anzahl von Konturen pro Niveau"}}});
    form.groups.push_back({nullptr, {FormRow{kLevelMode, {}}, FormRow{kCountLabel, {kCount}}, FormRow{0, {kLevels}, "Niveauwerte"}}});
    form.groups.push_back({nullptr,
                           {FormRow{kColorMode, {}}, FormRow{kOwnColor, {}}, FormRow{kBoundaryColor, {}}}});
    form.groups.push_back({"Beschriftung",
                           {FormRow{kLabelColor, {}}, FormRow{0, {kLabelSize}, "Gr&öße (%)"},
                            FormRow{kAngleLabel, {kAngle}}, FormRow{kRelativeAngle, {}},
                            FormRow{0, {kFormat, kFormatHelp}, "&Format:"}, FormRow{kPosition, {}}}});
    form.buttons = {IDOK, CM_APPLY, IDCANCEL, CM_HELPBUTTON};
    ArrangeForm(this, form);
}

void ContourDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // The ring of label positions is not part of the visible dialog.
    positionGroup_->SetGroupVisible(false);
    LoadControls();
}

void ContourDialog::LoadControls()
{
    if (!p_)
        return;
    const ContourParams& p = *p_;
    // One number holds both the kind and the degree: 0 is linear, 1 cubic, and from 2 up it is the
    // degree of the B-splines. A stored 5 selects the third button with degree 5; a stored 1
    // selects the second and offers degree 3 in the disabled edit.
    degreeEdit_->SetVarValue(p.interpolation >= 2 ? std::min<int16_t>(p.interpolation, 20) : 3);
    interpolationGroup_->SetValue(std::clamp<int>(p.interpolation, 0, 2), false);
    EnableCtrl(kDegree, interpolationGroup_->GetValue() == 2);
    colorModeGroup_->SetValue(p.colorMode, false);
    EnableCtrl(kOwnColor, p.colorMode == 2);
    // SetLevelMode(-1) below works on levels_, so the copy has to be taken from the block before
    // that call.
    levels_.Take(p);
    countEdit_->SetVarValue(p.levelCount);
    levelModeGroup_->SetValue(p.levelMode, false);
    SetLevelMode(-1);
    labelColor_ = p.labelColorAsContour;
    labelColorCheck_->Bind(&labelColor_);
    // Bit 15 is left out because no box shows it; CanClose takes it from the block again.
    places_ = static_cast<int16_t>(p.placeFlags & 0x7FFF);
    placeBoxes_->Bind(&places_);
    // The stored number combines the angle with the choice of measuring it from the contour. It is
    // split here and joined again by StoreLabelAngle in CanClose.
    const AngleShown a = ShowLabelAngle(p.labelAngle);
    angleEdit_->SetVarValue(static_cast<int16_t>(a.angle));
    relativeCheck_->SetCheck(a.relative);
    sizeEdit_->SetVarValue(p.labelSize);
    plane1Edit_->SetVarValue(p.plane1Height);
    plane2Edit_->SetVarValue(p.plane2Height);
    positionGroup_->SetValue(p.labelPosition, false);
    ownColor_ = p.ownColor;
    boundaryColor_ = p.boundaryColor;
    ownColorPick_->Bind(&ownColor_);
    boundaryPick_->Bind(&boundaryColor_);
    std::snprintf(format_, sizeof format_, "%s", p.labelFormat.c_str());
    formatBox_->setEditText(ToQ(format_));
    if (d_) {
        areaDensityEdit_->SetVarValue(d_->s.contourAreaDensity);
        maxLinesEdit_->SetVarValue(d_->s.maxContourLines);
    }
}

// Converts the level copy to mode m and fits the grid, the count's range and the enabling to it.
// The order matters: the grid's open entry, then the typed count, then SetMode, and only then the
// rows, which depend on the converted copy.
void ContourDialog::SetLevelMode(int m)
{
    if (m == -1)
        m = levels_.modeShown;
    else
        grid_->CanClose();
    // The count as typed so far; in mode 2 it is held to the 20 levels.
    if (m == 2 && countEdit_->Validate(true))
        levels_.count = countEdit_->M().Value;
    // The conversion may reduce the count, and the edit then has to follow: 50 typed for computed
    // levels becomes 20 on changing to discrete ones.
    levels_.SetMode(m);
    if (m == 2 && countEdit_->M().Value != levels_.count)
        countEdit_->SetVarValue(static_cast<int16_t>(levels_.count));
    const int rows = levels_.Rows();
    // Discrete levels have a numbered row each, so the table size limits the count. In mode 3 the
    // grid holds just the start and the step, which is why the count may go up to 10000 there.
    if (m == 2) {
        grid_->SetTable(levels_.levels, 1, rows, true, nullptr, "%1d");
        countEdit_->SetRange(1, kContourLevels);
    } else if (m == 3) {
        grid_->SetTable(levels_.levels, 1, rows, true, nullptr, nullptr);
        grid_->SetRowTitleList({kLevelStartTitle, kLevelStepTitle});
        countEdit_->SetRange(1, 10000);
    } else {
        // The remaining modes take their levels from the scale, so the grid has no rows and is
        // disabled below together with the count.
        grid_->SetTable(levels_.levels, 1, 0, true, nullptr, nullptr);
    }
    const bool editable = m == 2 || m == 3;
    EnableCtrl(kLevels, editable);
    EnableCtrl(kCount, editable);
    EnableCtrl(kCountLabel, editable);
}

// Matters only for discrete levels, where the count is the number of rows. In mode 3 the rows are
// start and step whatever the count is, and CanClose picks the count up later.
void ContourDialog::CountChanged()
{
    if (levelModeGroup_->GetValue() != 2)
        return;
    grid_->CanClose();
    levels_.count = countEdit_->M().Value;
    grid_->SetTable(levels_.levels, 1, levels_.Rows(), true, nullptr, "%1d");
}

// Checks the edits and the label format before the first write to the block, so a refused entry
// leaves the block unchanged. HandleCommand calls it for CM_APPLY as well, so it must work
// repeatedly while the dialog stays open.
bool ContourDialog::CanClose()
{
    // With either pointer missing there is nowhere to store to, and closing is allowed without a
    // check.
    if (!p_ || !d_)
        return true;
    const int mode = levelModeGroup_->GetValue();
    const bool counted = mode == 2 || mode == 3;
    if (!degreeEdit_->Validate(false) || !areaDensityEdit_->Validate(false) || !maxLinesEdit_->Validate(false))
        return false;
    // Outside modes 2 and 3 the count is disabled, so its content must not keep the dialog open.
    if (counted && !countEdit_->Validate(false))
        return false;
    if (!grid_->CanClose() || !angleEdit_->Validate(false) || !sizeEdit_->Validate(false) ||
        !plane1Edit_->Validate(false) || !plane2Edit_->Validate(false))
        return false;
    d_->SaveUndoCopy();
    formatBox_->TransferOut();
    int32_t flags = 0;
    std::string message;
    // A negative result means that the format cannot be used; message then holds the text shown at
    // the box. The flags are required by the call but not used here.
    if (LabelFormat::Parse(flags, message, format_, "zZ") < 0) {
        formatBox_->ShowInputError(message.c_str(), "Eingabefehler");
        return false;
    }
    ContourParams& p = *p_;
    p.labelFormat = format_;
    placeBoxes_->TransferOut();
    // Replaces the 15 bits that have boxes and keeps bit 15: a stored 0x8003 with boxes 0x0005
    // gives 0x8005.
    p.placeFlags = static_cast<uint16_t>((p.placeFlags & 0x8000) | (static_cast<uint16_t>(places_) & 0x7FFF));
    labelColorCheck_->TransferOut();
    p.labelColorAsContour = labelColor_;
    // A negative value means that no button is chosen; the stored position then stays.
    if (positionGroup_->GetValue() >= 0)
        p.labelPosition = static_cast<int16_t>(positionGroup_->GetValue());
    // The count goes in first, SetMode then brings the copy into the chosen mode, and StoreInto
    // writes the result. Without a chosen button the mode shown so far is used.
    if (counted)
        levels_.count = countEdit_->M().Value;
    levels_.SetMode(mode >= 0 ? mode : levels_.modeShown);
    levels_.StoreInto(p);
    const int interpolation = interpolationGroup_->GetValue();
    // The reverse of the loading: 0 and 1 are stored as they are, while the third button stores
    // the degree itself, so degree 5 becomes 5. The edit's lower limit of 2 keeps degrees apart
    // from the two other kinds.
    p.interpolation = static_cast<int16_t>(interpolation == 2 ? degreeEdit_->M().Value : std::max(interpolation, 0));
    d_->s.contourAreaDensity = areaDensityEdit_->M().Value;
    d_->s.maxContourLines = maxLinesEdit_->M().Value;
    if (colorModeGroup_->GetValue() >= 0)
        p.colorMode = static_cast<int16_t>(colorModeGroup_->GetValue());
    ownColorPick_->Store();
    boundaryPick_->Store();
    p.ownColor = ownColor_;
    p.boundaryColor = boundaryColor_;
    p.labelSize = sizeEdit_->M().Value;
    p.plane1Height = plane1Edit_->M().Value;
    p.plane2Height = plane2Edit_->M().Value;
    p.labelAngle = static_cast<int16_t>(StoreLabelAngle(angleEdit_->M().Value, relativeCheck_->GetCheck() != 0));
    return true;
}

void ContourDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case CM_APPLY:
        // The dialog stays open after applying. The widget to repaint is the parent of the opening
        // window, which may not exist.
        if (CanClose())
            if (QWidget* behind = parentWidget() ? parentWidget()->parentWidget() : nullptr)
                behind->update();
        return;
    case kFormatHelp: ShowHelpTopic(this, kFormatHelpTopic); return;
    case kCount:
        if (code == EN_VALUECHANGED)
            CountChanged();
        return;
    // A group without a choice gives a negative value, and -1 would mean "the mode shown" to
    // SetLevelMode, so it is raised to 0.
    case kLevelMode: SetLevelMode(std::max(levelModeGroup_->GetValue(), 0)); return;
    case kInterpolation: EnableCtrl(kDegree, interpolationGroup_->GetValue() == 2); return;
    case kColorMode: EnableCtrl(kOwnColor, colorModeGroup_->GetValue() == 2); return;
    default: break;
    }
    HDialog::HandleCommand(id, code, sender);
}

void RunContourDialog(QWidget* parent, Curve& c, Diagram& d, int modeFlags)
{
    // The block belongs to the curve, so the pointer given to the dialog stays good while the
    // modal dialog runs.
    ContourParams& p = EnsureContourParams(c, d);
    ContourDialog dialog(parent, &p, &d);
    // Zero stands for "no flags given" and is replaced by the default ones.
    dialog.ExecuteMode(modeFlags ? modeFlags : kExecuteModeFlags);
}

namespace {

void RunContourSample(QWidget* parent, int levelMode)
{
    Diagram d(DT_3D);
    ContourParams p = GetDefaultContourParams();
    p.levelMode = static_cast<int16_t>(levelMode);
    p.levelCount = 4;
    // Gives the levels 2, 4.5, 7 and 9.5.
    for (int i = 0; i < 4; ++i)
        p.levels[i] = 2 + 2.5 * i;
    ContourDialog dialog(parent, &p, &d);
    dialog.Execute();
}

// The two constants exist for their initialisers, which list the same sample once with discrete
// and once with incremental levels.
[[maybe_unused]] const bool kListedDiscrete =
    ListDialog("contour_2310_discrete", [](QWidget* p) { RunContourSample(p, 2); });
[[maybe_unused]] const bool kListedIncremental =
    ListDialog("contour_2310_incremental", [](QWidget* p) { RunContourSample(p, 3); });

}  // namespace
