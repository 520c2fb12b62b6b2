// The Bayer-artefact dialog (see ArtefaktDialog.h).
#include "imagewin/ArtefaktDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/dHSlider.h"

namespace {

using D = ArtefaktDialog;

// A slider's id plus one is its value label, so both ids lead to the same topic; the pair of zeros
// closes the table.
const HelpMap kArtefaktHelp[] = {{D::kRedBox, 6492},         {D::kGreenBox, 6492},       {D::kBlueBox, 6492},
                                 {D::kRedSlider, 6493},      {D::kRedSlider + 1, 6493},  {D::kGreenSlider, 6493},
                                 {D::kGreenSlider + 1, 6493}, {D::kBlueSlider, 6493},    {D::kBlueSlider + 1, 6493},
                                 {D::kSectionBox, 6494},     {D::kNewWindowBox, 6495},   {D::kNeutral, 6491},
                                 {0, 0}};

DialogDescr Descr()
{
    DialogDescr d;
    d.helpTopic = D::kHelpTopic;
    d.resourceId = D::kResource;
    d.helpMap = kArtefaktHelp;
    return d;
}

// The check boxes and their flag bits.
const struct {
    // Row order matters: the constructor pairs rows 0 to 2 with the red, green and blue sliders
    // and exponents, and places rows 3 and 4 below the grid.
    int id;
    uint16_t bit;
    const char* text;
} kBoxes[] = {
    {D::kRedBox, kArtefaktShowRed, "&Rot"},
    {D::kGreenBox, kArtefaktShowGreen, "&Grün"},
    {D::kBlueBox, kArtefaktShowBlue, "&Blau"},
    {D::kNewWindowBox, kArtefaktNewWindow, "&Ergebnis in einem neuen Fenster anzeigen"},
    {D::kSectionBox, kArtefaktSectionOnly, "Nur den aktuellen &Ausschnitt weiterverwenden"},
};

// Gives null when the id is not a check box. Callers use the result unchecked, so they may pass
// only ids from kBoxes, and only after the constructor has built the controls.
QCheckBox* Box(const HDialog* d, int id)
{
    return qobject_cast<QCheckBox*>(d->Item(id));
}

} // namespace

ArtefaktDialog::ArtefaktDialog(QWidget* parent, const std::string& caption, ArtefaktParams& params, bool section,
                               Preview preview)
    : HDialog(parent, Descr()), params_(params), section_(section), preview_(std::move(preview))
{
    setWindowTitle(ToQ(caption));
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel(ToQ("Feinabgleich der Korrektur von Bayer-Artefakten"), this));
    auto* grid = new QGridLayout;
    const int sliderIds[3] = {kRedSlider, kGreenSlider, kBlueSlider};
    for (int k = 0; k < 3; ++k) {
        QWidget* box = AddCtrl(new QCheckBox(ToQ(kBoxes[k].text), this), kBoxes[k].id);
        grid->addWidget(box, k, 0);
        // Exponent (position / 400)², the value "%0.3g" in the text beside.
        sliders_[k] = new dHSlider(this, sliderIds[k], &params_.exponent[k], 400, 0, SLF_SQUARE | SLF_TEXT);
        LabelField(box, sliders_[k]);
        sliders_[k]->setMinimumWidth(240);
        grid->addWidget(sliders_[k], k, 1);
        auto* value = new QLabel(this);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("0.000")));
        grid->addWidget(AddCtrl(value, sliderIds[k] + 1), k, 2);
    }
    grid->setColumnStretch(1, 1);
    main->addLayout(grid);
    for (int i = 3; i < 5; ++i)
        main->addWidget(AddCtrl(new QCheckBox(ToQ(kBoxes[i].text), this), kBoxes[i].id));
    main->addLayout(
        AddButtonRow({{IDOK, "&Ok"}, {IDCANCEL, "Abbrechen"}, {kNeutral, "&Neutral"}, {CM_HELPBUTTON, "Hilfe"}}));
}

void ArtefaktDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // Setting the ranges and boxes can raise change notifications; while this flag is set, the
    // handlers neither store half-initialised controls nor schedule a preview.
    settingUp_ = true;
    for (dHSlider* s : sliders_) {
        s->setRange(0, kArtefaktSliderMax);
        s->setTickInterval(kSliderTick);
    }
    // A disabled box still shows its flag, so StoreBoxes writes the same bit back unchanged.
    EnableCtrl(kSectionBox, section_);
    ShowSettings();
    settingUp_ = false;
    // Called directly rather than scheduled, so the first preview has run before setup returns.
    RunPreview();
}

void ArtefaktDialog::ShowSettings()
{
    // SetupWindow calls this with the flag already set; restoring the old value instead of
    // clearing it keeps the outer guard in force.
    const bool was = settingUp_;
    settingUp_ = true;
    for (const auto& b : kBoxes)
        Box(this, b.id)->setChecked((params_.flags & b.bit) != 0);
    for (dHSlider* s : sliders_)
        s->Refresh();
    settingUp_ = was;
}

// Only the bits listed in kBoxes change; other bits in flags survive. For a bit of 0x0004 the mask
// is 0xFFFB, the cast cutting the complement back to 16 bits.
void ArtefaktDialog::StoreBoxes()
{
    for (const auto& b : kBoxes) {
        if (Box(this, b.id)->isChecked())
            params_.flags |= b.bit;
        else
            params_.flags &= uint16_t(~b.bit);
    }
}

// Merges bursts of changes: the first one queues a zero timer, and later ones return early until
// the event loop runs it, so ten quick slider moves can cost a single preview.
void ArtefaktDialog::SchedulePreview()
{
    if (previewPending_)
        return;
    previewPending_ = true;
    QPointer<ArtefaktDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        // The pending flag is tested again because OK, Cancel or a direct RunPreview may have
        // cleared it since the timer was queued.
        if (self && self->previewPending_)
            self->RunPreview();
    });
}

void ArtefaktDialog::RunPreview()
{
    // Cleared before the callback, so a change arriving while it runs can schedule another
    // preview.
    previewPending_ = false;
    ++previews_;
    if (preview_)
        preview_(&params_);
}

// Box and neutral commands end here; OK, Cancel and unknown ids go on to the base class.
void ArtefaktDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kRedBox:
    case kGreenBox:
    case kBlueBox:
        if (settingUp_)
            return;
        StoreBoxes();
        SchedulePreview();
        return;
    // These two options are stored without a new preview.
    case kNewWindowBox:
    case kSectionBox:
        if (!settingUp_)
            StoreBoxes();
        return;
    case kNeutral:
        // An exponent of 1.0 corresponds to slider position 400, since (400 / 400)² = 1.
        for (double& e : params_.exponent)
            e = 1.0;
        ShowSettings();
        SchedulePreview();
        return;
    case IDOK:
        // The boxes must be stored before the base class handles OK.
        StoreBoxes();
        break;
    case kEscape:
        // Rewriting the id lets Esc drop a pending preview and close exactly as the cancel button
        // does.
        id = IDCANCEL;
        break;
    default:
        break;
    }
    // A preview still pending has nothing left to show.
    if (id == IDOK || id == IDCANCEL)
        previewPending_ = false;
    HDialog::HandleCommand(id, code, sender);
}

intptr_t ArtefaktDialog::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == WM_HSCROLL) {
        auto* slider = dynamic_cast<dHSlider*>(MessagePayload<QObject>(lParam));
        // The cast gives null for other senders, and a preview follows only if UpdateValue reports
        // true; the message counts as handled either way.
        if (!settingUp_ && slider && slider->UpdateValue())
            SchedulePreview();
        return 1000;
    }
    return HDialog::HandleMessage(msg, wParam, lParam);
}

bool ArtefaktDialog::PreProcessKey(QKeyEvent& event)
{
    // The dialog's accelerator table: Esc is its cancel command.
    if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) {
        HandleCommand(kEscape, 0, nullptr);
        return true;
    }
    return HDialog::PreProcessKey(event);
}

namespace {

// The initialiser registers this sample at program start. Its null callback makes RunPreview only
// count, and the section box is disabled.
[[maybe_unused]] const bool kListedArtefakt = ListDialog("bayer_artefacts", [](QWidget* p) {
    ArtefaktParams params;
    ArtefaktDialog dialog(p, "Bilddarstellung bearbeiten", params, false, nullptr);
    dialog.Execute();
});

} // namespace
