// The stacking options dialog (see StackOptionsDialog.h): boxes and edits in
// a grid, each edit beside the box or text it belongs to; "&Ok" and
// "Abw. an&zeigen" store the values and close with their answer.
#include "imagewin/StackOptionsDialog.h"

#include <QPushButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/HDialog.h"
#include "ui/InputResources.h"

namespace {

// Texts beside edits that have no box of their own.
enum : int { kStackTextBackground = 19160, kTextDifference, kStackTextIntensity, kTextGain };

// Describes the stacking options dialog in tables and runs it. RunStackOptionsDialog registers the
// buttons, loads the boxes and the scale from the record, binds the edits to the fields of values
// and lists the texts; StackOptionsDialog then arranges the controls in groups and closes with an
// answer. Boxes and scale go back to the record only when the answer is not 0. The tables are
// joined by control ids alone, so a changed id must be changed in the items, the texts and the
// form together.
constexpr double kStackOptionsTop8 = 255.9961;  // 65535 in 8-bit units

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

// Adds the layout and two closing buttons to the automatic dialog. Both buttons close with IDOK
// and differ in their answer, 1 or 2.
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
        // The layout comes before the base set-up. The deviations button is set after it, so that
        // the base set-up cannot change its state again.
        Arrange();
        AutoInputDialog::SetupWindow();
        EnableCtrl(IDC_STACK_DEVIATIONS, offerDeviations_);
    }

    void HandleCommand(int id, int code, QObject* sender) override
    {
        // A command without a sender did not come from one of these buttons and is left to the
        // base class, like the other ids.
        if ((id == IDC_STACK_OK || id == IDC_STACK_DEVIATIONS) && sender)
            CloseWithAnswer(id == IDC_STACK_OK ? 1 : 2, IDOK);
        else
            AutoInputDialog::HandleCommand(id, code, sender);
    }

private:
    // The boxes in their groups, each edit beside its box or text; the scale
    // group and the buttons follow.
    void Arrange()
    {
        // C + n is the box for bit n of the record's checked word: C + 11 is 19123, the image
        // block box, with the edits 19106 and 19107 beside it.
        constexpr int C = IDC_STACK_CHECK_FIRST;
        static const DialogForm form{
            {
                {"Bildauswahl",
                 {{C + 0, {}}, {C + 1, {19101}}, {kStackTextBackground, {}}, {kTextDifference, {19102}},
                  {kStackTextIntensity, {19103}}, {C + 2, {}}, {C + 12, {}}}},
                {"Summenbild",
                 {{C + 3, {}}, {C + 4, {}}, {C + 5, {}}, {C + 6, {19104}}, {C + 7, {}}, {C + 15, {}}, {C + 8, {}},
                  {C + 9, {}}, {C + 10, {}}}},
                {"Block, Clipping und Pegel",
                 {{C + 11, {19106, 19107}}, {C + 13, {19110}}, {C + 14, {19108, 19109}}, {kTextGain, {19105}}}},
                {"Ablauf", {{C + 16, {}}, {C + 17, {}}, {C + 18, {}}}},
                {nullptr, {{IDC_STACK_SCALE_GROUP, {}}}},
            },
            {IDC_STACK_OK, IDC_STACK_DEVIATIONS, IDCANCEL, CM_HELPBUTTON},
        };
        AutoDialog::Arrange(form);
    }

    bool offerDeviations_;
};

} // namespace


int RunStackOptionsDialog(QWidget* parent, StackOptionsRecord& record, StackDialogValues& values,
                          bool offerDeviations)
{
    RegisterDialogResource(IDD_STACKOPTIONS, BuildStackOptionsResource);
    AutoOptions o;
    o.checkId = IDC_STACK_CHECK_FIRST;
    // Nineteen set bits, 0 to 18, for the boxes 19112 to 19130.
    o.checkMask = 0x7FFFF;
    o.bits = static_cast<int>(record.checked);
    o.checkEnable = static_cast<int>(record.enable);
    o.radioId = IDC_STACK_SCALE_GROUP;
    // Eight scale buttons, 19135 to 19142; the mask 0xFF below enables every one of them.
    o.radioCount = 8;
    o.radioValue = record.scale;
    o.radioEnable = 0xFF;

    // Bits 6 and 11 of enable belong to the boxes 19118 and 19123, whose edits depend on them.
    const bool negative = (record.enable & 0x40) != 0;
    const bool block = (record.enable & 0x800) != 0;
    // The dialog receives a pointer without a count, so the eleventh entry stays in its default
    // state after the ten edits.
    InputItem items[11];
    items[0].SetDouble(19101, &values.selectLimit, 0, 1e30);
    items[1].SetDouble(19102, &values.darkDifference, 0, kStackOptionsTop8, 6);
    items[2].SetDouble(19103, &values.darkIntensity, 0, kStackOptionsTop8, 6);
    // When its box is not enabled, the edit's id is passed as a negative number, here -19104; the
    // block limits below do the same.
    items[3].SetDouble(negative ? 19104 : -19104, &values.zeroOffset, 0, kStackOptionsTop8, 6);
    // The range runs from 1/65536 to 65536, so a factor of 0 is outside it.
    items[4].SetDouble(19105, &values.normalGain, 1.0 / 65536, 65536);
    items[5].SetInt(InputItem::S32, block ? 19106 : -19106, &values.rangeFirst, 1, 999999);
    items[6].SetInt(InputItem::S32, block ? 19107 : -19107, &values.rangeLast, 1, 999999);
    // The lower limit is a negative percentage and the upper one goes from -99 to 300. In
    // comparisons -0.0 equals 0.
    items[7].SetDouble(19108, &values.clipLow, -100, -0.0);
    items[8].SetDouble(19109, &values.clipHigh, -99, 300);
    items[9].SetDouble(19110, &values.kappa, 0, 100);

    // Each text names its control by id, and an & stands before the shortcut letter. The null
    // entry ends the list, which is passed without a count.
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
        {"Bilder mit zu großer Abweichung für den Hintergrund verwenden, wenn", kStackTextBackground},
        {"Abweichung un&ter", kTextDifference},
        {"für Farbwerte &dunkler als", kStackTextIntensity},
        {"&Pegelkorrekturfaktor bei Reduktion auf 16 Bit", kTextGain},
        {nullptr, 0},
    };
    // The dialog works on o, items and texts through references and pointers, so these must live
    // until Execute has returned.
    StackOptionsDialog dlg(parent, o, items, texts, offerDeviations);
    dlg.Execute();
    // The answer is stored after a cancel too, while checked and scale then keep their earlier
    // values.
    record.result = o.result;
    if (o.result != 0) {
        record.checked = static_cast<uint32_t>(o.bits);
        record.scale = o.radioValue;
    }
    return o.result;
}

namespace {

// The constant is there for its initialiser, which enters the dialog in the catalog at program
// start. The listed dialog runs on default values that are dropped when it closes.
[[maybe_unused]] const bool kListedStackOptions = ListDialog("stack_options_19100", [](QWidget* parent) {
    StackOptionsRecord record;
    StackDialogValues values;
    RunStackOptionsDialog(parent, record, values, true);
});

} // namespace
