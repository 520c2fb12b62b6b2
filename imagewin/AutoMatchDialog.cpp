// The alignment settings dialog (see AutoMatchDialog.h).
#include "imagewin/AutoMatchDialog.h"

#include <QPushButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"

namespace {

// Builds the settings dialog shown before images are aligned and adapts it to the caller's mode
// bits. The text table captions the controls, the form groups them into three sections, and
// AutoInputDialog works on the options and input items handed to the constructor. Set-up runs in a
// fixed order: form, default button and scale caption, base class, then the changes for the mode.
// A catalogue entry at the end opens the dialog on sample values.
const AutoText kTexts[] = {
    {"Bilder automatisch ausrichten:", 0},
    {"&Ok", 19339},
    {"&Jetzt Master mit den gewählten Einstellungen analysieren", 19340},
    {"Aus&wahlkriterien bearbeiten", 19341},
    {"Abbrechen", IDCANCEL},
    {"Nur den aktuellen &Ausschnitt des Masters einbeziehen", 19312},
    {".. und abwählen, wenn nicht", 19313},
    {"S&chon markierte Bilder ignorieren", 19314},
    {"Ho&tpixel mit Medianfilter entfernen, Radius:", 19315},
    {"Master nicht erneut anal&ysieren", 19316},
    {"Sternposition mit &Peak-Fits bestimmen  -  Feldradius:", 19317},
    {"Nur Bilder ausrichten aus dem Bloc&k von / bis:", 19318},
    {"&Bereits ausgerichtete Bilder ignorieren", 19319},
    {"&Rot", 19320},
    {"&Grün", 19321},
    {"Bla&u", 19322},
    {"&Nichtlineare Anpassung 3. Ordnung an den Master (mit/ohne anisotrop)", 19323},
    {"Auch den Master &entzerren nach der Verzeichnungskorrekturvorlage", 19324},
    {".. als &lineare Transformation mit anschließender Verzeichnungskorrektur", 19325},
    {"&1x (exakt)", 19329},
    {"&frei, isotrop", 19330},
    {"e&inrasten", 19331},
    {".., anisotrop", 19332},
    {nullptr, 0},
};

} // namespace

AutoMatchState::AutoMatchState()
{
    // The buttons 19339, 19340 and 19341 have consecutive ids, in the order of the closing answers
    // 1, 2 and 3.
    options.firstAnswer = AutoMatchDialog::kFirstButton;
    options.checkId = AutoMatchDialog::kFirstCheck;
    options.radioId = AutoMatchDialog::kRadioGroup;
    // 0x3FFF has fourteen bits set, as many as there are boxes from 19312 to 19325, so a new box
    // needs a wider mask.
    options.checkMask = 0x3FFF;
    options.checkEnable = 0xFFFF;
    options.radioCount = 4;
    // Four bits for the four scale buttons 19329 to 19332; this has to agree with radioCount.
    options.radioEnable = 0xF;
}


// The options and items stay the caller's and have to live as long as the dialog; mode is only
// kept for SetupWindow.
AutoMatchDialog::AutoMatchDialog(QWidget* parent, AutoOptions& options, InputItem* items, int mode)
    : AutoInputDialog(parent, DialogDescr{7669, kResource}, options, items, kTexts), mode_(mode)
{
}

namespace {

// Detection, matching and the choice of frames, each edit beside its box or
// a label of its own.
const DialogForm& AutoMatchForm()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const DialogForm form{
        {
            {"Sternerkennung",
             {
                 {0, {19310}, "Erkennungs&schwelle (Sigma):"},
                 {0, {19305}, "Mindestzahl erkannter &Sterne:"},
                 {0, {19308}, "Höchstzahl der Sterne (die &hellsten):"},
                 {19315, {19309}},
                 {19317, {19304}},
                 {19320, {19321, 19322}},
                 {19316, {}},
             }},
            {"Anpassung an den Master",
             {
                 {0, {19311}, "Zulässige Positionsabweichung (Pi&xel):"},
                 {19323, {}},
                 {19324, {}},
                 {19325, {}},
                 {AutoMatchDialog::kRadioGroup, {}},
             }},
            {"Bildauswahl",
             {
                 {19312, {}},
                 {0, {19303}, "Grenzwert der &Match-Bewertung:"},
                 {19313, {}},
                 {19314, {}},
                 {19319, {}},
                 {19318, {19306, 19307}},
             }},
        },
        {19339, 19340, 19341, IDCANCEL},
    };
    return form;
}

} // namespace

void AutoMatchDialog::SetupWindow()
{
    Arrange(AutoMatchForm());
    // Return starts the alignment, as Return presses Ok in the other dialogs.
    if (auto* ok = qobject_cast<QPushButton*>(Item(kFirstButton)))
        ok->setDefault(true);
    // The group 19328 has no entry in kTexts, so its caption is set here.
    if (QWidget* scale = Item(kRadioGroup))
        SetCtrlText(scale, "Skalierung");
    AutoInputDialog::SetupWindow();
    // The mode is applied after the base set-up, so these calls have the last word on title,
    // visibility and enabling.
    const bool templateMode = (mode_ & MATCH_MODE_TEMPLATE) != 0;
    if (templateMode)
        setWindowTitle("Bilder ausrichten mit Verzeichnungskorrekturvorlage");
    // Boxes 19323 and 19324 exclude each other: mode 4 or 12 hides the first and shows the second,
    // mode 0 the reverse.
    ShowCtrl(19323, !templateMode);
    ShowCtrl(19324, templateMode);
    EnableCtrl(19325, !templateMode);
    // Either bit is enough: modes 1, 2 and 3 disable the criteria button, while mode 4 gives 4 & 3
    // = 0 and leaves it alone.
    if (mode_ & (MATCH_MODE_MANUAL | MATCH_MODE_STARS))
        EnableCtrl(19341, false);
}

namespace {

// The dialog as the alignment shows it, on the program's defaults.
[[maybe_unused]] const bool kListedAutoMatch = ListDialog("auto_match_19300", [](QWidget* parent) {
    // A copy of fresh defaults, so trying the listed dialog does not touch the options the program
    // remembers.
    AutoOptions o = AutoMatchState().options;
    int32_t ints[7] = {10, 200, 1, 5, 5, 1, 5};
    const int intIds[7] = {19305, 19308, 19306, 19307, 19304, 19309, 19311};
    double threshold = 5, limit = 100;
    InputItem items[10];
    // The items point at the local values above, which therefore have to outlive the dialog.
    for (int k = 0; k < 7; ++k)
        items[k].SetInt(InputItem::Int, intIds[k], &ints[k], 1, 1000000);
    items[7].SetDouble(19310, &threshold, 0, 9999);
    items[8].SetDouble(19303, &limit, -1000, 1000);
    AutoMatchDialog dialog(parent, o, items, 0);
    dialog.Execute();
});

} // namespace
