// The alignment settings dialog (see AutoMatchDialog.h).
#include "imagewin/AutoMatchDialog.h"

#include "platform/WinDefs.h"

namespace {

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
    options.firstAnswer = AutoMatchDialog::kFirstButton;
    options.checkId = AutoMatchDialog::kFirstCheck;
    options.radioId = AutoMatchDialog::kRadioGroup;
    options.checkMask = 0x3FFF;
    options.checkEnable = 0xFFFF;
    options.radioCount = 4;
    options.radioEnable = 0xF;
}

AutoMatchState& AutoMatchDefaults()
{
    static AutoMatchState state;
    return state;
}

AutoMatchDialog::AutoMatchDialog(QWidget* parent, AutoOptions& options, InputItem* items, int mode)
    : AutoInputDialog(parent, DialogDescr{7669, kResource}, options, items, kTexts), mode_(mode)
{
}

void AutoMatchDialog::SetupWindow()
{
    AutoInputDialog::SetupWindow();
    const bool templateMode = (mode_ & MATCH_MODE_TEMPLATE) != 0;
    if (templateMode)
        setWindowTitle("Bilder ausrichten mit Verzeichnungskorrekturvorlage");
    ShowCtrl(19323, !templateMode);
    ShowCtrl(19324, templateMode);
    EnableCtrl(19325, !templateMode);
    if (mode_ & (MATCH_MODE_MANUAL | MATCH_MODE_STARS))
        EnableCtrl(19341, false);
}
