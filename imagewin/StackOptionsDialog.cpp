// The stacking options dialog (see StackOptionsDialog.h): boxes and edits in
// a grid, each edit beside the box or text it belongs to; "&Ok" and
// "Abw. an&zeigen" store the values and close with their answer.
#include "imagewin/StackOptionsDialog.h"

#include <QPushButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/HDialog.h"
#include "ui/InputResources.h"

namespace {

// Texts beside edits that have no box of their own.
enum : int { kTextBackground = 19160, kTextDifference, kTextIntensity, kTextGain };

constexpr double kTop8 = 255.9961;  // 65535 in 8-bit units

// The buttons; a hidden IDOK keeps the automatic dialog from adding its own.
void BuildStackOptionsResource(HDialog* d, int)
{
    for (auto [id, text] : {std::pair<int, const char*>{IDC_STACK_OK, "&Ok"},
                            {IDC_STACK_DEVIATIONS, "Abw. an&zeigen"},
                            {IDCANCEL, "Abbrechen"},
                            {CM_HELPBUTTON, "&Hilfe"}})
        d->AddButton(id, text);
    d->AddButton(IDOK, "")->setVisible(false);
}

class StackOptionsDialog : public AutoInputDialog {
public:
    StackOptionsDialog(QWidget* parent, AutoOptions& options, InputItem* items, const AutoText* texts,
                       bool offerDeviations)
        : AutoInputDialog(parent, DialogDescr{7653, IDD_STACKOPTIONS}, options, items, texts),
          offerDeviations_(offerDeviations)
    {
    }

    void SetupWindow() override
    {
        Arrange();
        AutoInputDialog::SetupWindow();
        EnableCtrl(IDC_STACK_DEVIATIONS, offerDeviations_);
    }

    void HandleCommand(int id, int code, QObject* sender) override
    {
        if ((id == IDC_STACK_OK || id == IDC_STACK_DEVIATIONS) && sender)
            CloseWithAnswer(id == IDC_STACK_OK ? 1 : 2, IDOK);
        else
            AutoInputDialog::HandleCommand(id, code, sender);
    }

private:
    // Rows of a box or text with up to two edits; the radio group and the
    // buttons follow.
    void Arrange()
    {
        ArrangeInGrid(
            {
                {IDC_STACK_CHECK_FIRST + 0, 0, 0},      {IDC_STACK_CHECK_FIRST + 1, 19101, 0},
                {kTextBackground, 0, 0},                {kTextDifference, 19102, 0},
                {kTextIntensity, 19103, 0},             {IDC_STACK_CHECK_FIRST + 2, 0, 0},
                {IDC_STACK_CHECK_FIRST + 12, 0, 0},     {IDC_STACK_CHECK_FIRST + 3, 0, 0},
                {IDC_STACK_CHECK_FIRST + 4, 0, 0},      {IDC_STACK_CHECK_FIRST + 5, 0, 0},
                {IDC_STACK_CHECK_FIRST + 6, 19104, 0},  {IDC_STACK_CHECK_FIRST + 7, 0, 0},
                {IDC_STACK_CHECK_FIRST + 15, 0, 0},     {IDC_STACK_CHECK_FIRST + 8, 0, 0},
                {IDC_STACK_CHECK_FIRST + 9, 0, 0},      {IDC_STACK_CHECK_FIRST + 10, 0, 0},
                {IDC_STACK_CHECK_FIRST + 11, 19106, 19107}, {IDC_STACK_CHECK_FIRST + 13, 19110, 0},
                {IDC_STACK_CHECK_FIRST + 14, 19108, 19109}, {kTextGain, 19105, 0},
                {IDC_STACK_CHECK_FIRST + 16, 0, 0},     {IDC_STACK_CHECK_FIRST + 17, 0, 0},
                {IDC_STACK_CHECK_FIRST + 18, 0, 0},
            },
            {IDC_STACK_OK, IDC_STACK_DEVIATIONS, IDCANCEL, CM_HELPBUTTON});
    }

    bool offerDeviations_;
};

} // namespace

StackOptionsRecord& StackDialogRecord()
{
    static StackOptionsRecord record;
    return record;
}

int RunStackOptionsDialog(QWidget* parent, StackOptionsRecord& record, StackDialogValues& values,
                          bool offerDeviations)
{
    RegisterDialogResource(IDD_STACKOPTIONS, BuildStackOptionsResource);
    AutoOptions o;
    o.checkId = IDC_STACK_CHECK_FIRST;
    o.checkMask = 0x7FFFF;
    o.bits = static_cast<int>(record.checked);
    o.checkEnable = static_cast<int>(record.enable);
    o.radioId = IDC_STACK_SCALE_GROUP;
    o.radioCount = 8;
    o.radioValue = record.scale;
    o.radioEnable = 0xFF;

    const bool negative = (record.enable & 0x40) != 0;
    const bool block = (record.enable & 0x800) != 0;
    InputItem items[11];
    items[0].SetDouble(19101, &values.selectLimit, 0, 1e30);
    items[1].SetDouble(19102, &values.darkDifference, 0, kTop8, 6);
    items[2].SetDouble(19103, &values.darkIntensity, 0, kTop8, 6);
    items[3].SetDouble(negative ? 19104 : -19104, &values.zeroOffset, 0, kTop8, 6);
    items[4].SetDouble(19105, &values.normalGain, 1.0 / 65536, 65536);
    items[5].SetInt(InputItem::S32, block ? 19106 : -19106, &values.rangeFirst, 1, 999999);
    items[6].SetInt(InputItem::S32, block ? 19107 : -19107, &values.rangeLast, 1, 999999);
    items[7].SetDouble(19108, &values.clipLow, -100, -0.0);
    items[8].SetDouble(19109, &values.clipHigh, -99, 300);
    items[9].SetDouble(19110, &values.kappa, 0, 100);

    const AutoText texts[] = {
        {"Bilder überlagern:", 0},
        {"Nur den aktuellen &Ausschnitt berechnen", 19112},
        {"&Nur Bilder verwenden mit einer Abweichung bis zu:", 19113},
        {"Auch nicht &markierte Bilder berücksichtigen", 19114},
        {"&Summenbild umfasst alle Einzelbildbereiche vollständig", 19115},
        {"Master nur als &Vorlage verwenden", 19116},
        {"Master mit (Summen-)Bild &kombinieren", 19117},
        {"Negative Zwischensummen zulassen, Offset addieren:", 19118},
        {"Interpolation\n  be&grenzen", 19119},
        {"Ba&yer-Drizzle", 19120},
        {"Summenbild in hoher Auflösung und/oder mit Gewichten e&xportieren", 19121},
        {"Bilder ge&wichtet nach ihrem Alpha-Kanal überlagern", 19122},
        {"Nur den Bilder-&Block verwenden von / bis:", 19123},
        {".. einschließlich nicht ausge&richteter Bilder", 19124},
        {"Sigma-&Clipping - zulässige Abweichung kappa (nach oben):", 19125},
        {"Abw&eichung vom Mittel begrenzen nach oben/unten in %:", 19126},
        {"Keine Interpo&lation", 19127},
        {"Noch nicht ausgerichtete Bilder automatisch a&usrichten", 19128},
        {"Erstes Zw&ischenergebnis (noch ohne Clipping) ebenfalls anzeigen", 19129},
        {"Vorhandenes Bild als Startwert &für Mittel auswählen", 19130},
        {"Skalierungsfaktor", IDC_STACK_SCALE_GROUP},
        {"&1x", 19135},
        {"2x", 19136},
        {"4x", 19137},
        {"8x", 19138},
        {"1/&2", 19139},
        {"1/&3", 19140},
        {"1/&4", 19141},
        {"3x", 19142},
        {"Bilder mit zu großer Abweichung für den Hintergrund verwenden, wenn", kTextBackground},
        {"Abweichung un&ter", kTextDifference},
        {"für Farbwerte &dunkler als", kTextIntensity},
        {"&Pegelkorrekturfaktor bei Reduktion auf 16 Bit", kTextGain},
        {nullptr, 0},
    };
    StackOptionsDialog dlg(parent, o, items, texts, offerDeviations);
    dlg.Execute();
    record.result = o.result;
    if (o.result != 0) {
        record.checked = static_cast<uint32_t>(o.bits);
        record.scale = o.radioValue;
    }
    return o.result;
}
