// The convert options dialog (see ConvertDialog.h): boxes and edits in a
// grid, each edit beside the box or text it belongs to.
#include "imagewin/ConvertDialog.h"

#include <QAbstractButton>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/HDialog.h"
#include "ui/InputResources.h"
#include "ui/DialogCatalog.h"

namespace {

// Texts beside edits that have no box of their own.
enum : int { kTextQuality = 19240, kTextBackground, kTextIntensity, kTextOffset };

// Shows the convert options and brings the answer back into the caller's record. RunConvertDialog
// registers the buttons, describes boxes and scale group in an AutoOptions, binds the edits to
// values and runs ConvertOptionsDialog, which lays out the controls and hides the boxes that do
// not apply. Control ids hold the parts together: the same numbers appear in the items, the texts
// and the grid rows.
constexpr double kTop8 = 255.9961;  // 65535 in 8-bit units
// Bits 0 to 12, thirteen boxes with the ids 19212 to 19224; the loop in SetupWindow runs over the
// same thirteen.
constexpr uint32_t kAllBoxes = 0x1FFF;

void BuildConvertOptionsResource(HDialog* d, int)
{
    for (auto [id, text] : {std::pair<int, const char*>{IDC_CONVERT_OK, "&Ok"},
                            {IDCANCEL, "Abbrechen"},
                            {CM_HELPBUTTON, "&Hilfe"}})
        d->AddButton(id, text);
    // IDOK gets a button without text that is never shown. The visible Ok has its own id,
    // IDC_CONVERT_OK, which HandleCommand turns into the answer 1.
    d->AddButton(IDOK, "")->setVisible(false);
}

class ConvertOptionsDialog : public AutoInputDialog {
public:
    ConvertOptionsDialog(QWidget* parent, AutoOptions& options, InputItem* items, const AutoText* texts)
        : AutoInputDialog(parent, DialogDescr{7665, IDD_CONVERTOPTIONS}, options, items, texts)
    {
    }

    // Hiding a box leaves the control and its bit in place. Bits for which FindCtrl returns
    // nothing are passed over, so ConvertOptVisible need not match the boxes that exist.
    void SetupWindow() override
    {
        Arrange();
        AutoInputDialog::SetupWindow();
        // The boxes of options that do not apply to a conversion.
        for (int bit = 0; bit < 13; ++bit)
            if (!(ConvertOptVisible & (1u << bit)))
                if (QWidget* box = FindCtrl(this, IDC_CONVERT_CHECK_FIRST + bit))
                    box->setVisible(false);
    }

    void HandleCommand(int id, int code, QObject* sender) override
    {
        // Without a sender the id goes to the base class like any other, so only a real control
        // closes the dialog with answer 1.
        if (id == IDC_CONVERT_OK && sender)
            CloseWithAnswer(1, IDOK);
        else
            AutoInputDialog::HandleCommand(id, code, sender);
    }

private:
    // Each row starts with a box or text id, followed by up to two edits; 0 leaves a place empty.
    // The block row has both: box 19212 + 11 = 19223 with the edits 19206 and 19207 for its first
    // and last image.
    void Arrange()
    {
        ArrangeInGrid(
            {
                {kTextQuality, 19205, 0},
                {IDC_CONVERT_CHECK_FIRST + 0, 0, 0},
                {IDC_CONVERT_CHECK_FIRST + 1, 19201, 0},
                {kTextBackground, 19202, 0},
                {kTextIntensity, 19203, 0},
                {IDC_CONVERT_CHECK_FIRST + 2, 0, 0},
                {IDC_CONVERT_CHECK_FIRST + 12, 0, 0},
                {IDC_CONVERT_CHECK_FIRST + 7, 0, 0},
                {IDC_CONVERT_CHECK_FIRST + 8, 0, 0},
                {IDC_CONVERT_CHECK_FIRST + 11, 19206, 19207},
                {kTextOffset, 19204, 0},
            },
            {IDC_CONVERT_OK, IDCANCEL, CM_HELPBUTTON});
    }
};

} // namespace


int RunConvertDialog(QWidget* parent, ConvertOptionsRecord& record, ConvertDialogValues& values)
{
    // Must come before the dialog is constructed, since its DialogDescr refers to the resource by
    // this id.
    RegisterDialogResource(IDD_CONVERTOPTIONS, BuildConvertOptionsResource);
    AutoOptions o;
    o.checkId = IDC_CONVERT_CHECK_FIRST;
    o.checkMask = kAllBoxes;
    o.bits = static_cast<int>(record.checked);
    o.checkEnable = static_cast<int>(record.enable);
    // The eight buttons follow the group's id, 19228 to 19235, and radioEnable has one bit for
    // each of them.
    o.radioId = IDC_CONVERT_SCALE_GROUP;
    o.radioCount = 8;
    o.radioValue = record.scale;
    o.radioEnable = 0xFF;

    InputItem items[8];
    // The edits are bound to the fields of values themselves, without local copies, so values has
    // to live until the dialog is done.
    items[0].SetInt(InputItem::S32, 19205, &values.jpegQuality, 1, 100);
    items[1].SetDouble(19201, &values.selectLimit, 0, 1e30);
    items[2].SetDouble(19202, &values.darkDifference, 0, kTop8, 6);
    items[3].SetDouble(19203, &values.darkIntensity, 0, kTop8, 6);
    // The sign of the id carries the enabled state: with zeroOffsetEnabled false the item gets
    // -19204, while the grid row still names the control 19204.
    items[4].SetDouble(values.zeroOffsetEnabled ? 19204 : -19204, &values.zeroOffset, 0, kTop8, 6);
    // One flag, blockEnabled, governs both ends of the block, so the two edits are switched
    // together.
    items[5].SetInt(InputItem::S32, values.blockEnabled ? 19206 : -19206, &values.rangeFirst, 1, 999999);
    items[6].SetInt(InputItem::S32, values.blockEnabled ? 19207 : -19207, &values.rangeLast, 1, 999999);

    // Here the texts find their control by id, not by position as in the AutoNEditDialog lists.
    // Edits without a box use the kText ids. The scale texts follow the button ids, so 3x comes
    // last and not between 2x and 4x.
    const AutoText texts[] = {
        {"Bilder konvertieren", 0},
        {"Nur den aktuellen &Ausschnitt verwenden", 19212},
        {"&Nur Bilder verwenden mit einer Abweichung bis zu:", 19213},
        {"Auch nicht &markierte Bilder berücksichtigen", 19214},
        {"&Interpolation\n  begrenzen", 19219},
        {"Als Ba&yer-Bild speichern (ohne Dekodierung)", 19220},
        {"Nur den Bilder-&Block verwenden von / bis:", 19223},
        {".. einschließlich nicht ausge&richteter Bilder", 19224},
        {"Skalierungsfaktor", IDC_CONVERT_SCALE_GROUP},
        {"&1x", 19228},
        {"2x", 19229},
        {"4x", 19230},
        {"8x", 19231},
        {"1/&2", 19232},
        {"1/&3", 19233},
        {"1/&4", 19234},
        {"3x", 19235},
        {"&Qualität in %       (nur für Export als JPEG)", kTextQuality},
        {"Vorschau auf ausgeschlossene Bilder für den Hintergrund, wenn\n Abweichung &unter", kTextBackground},
        {"für Farbwerte &dunkler als", kTextIntensity},
        {"Offset addieren um negative &Zwischensummen auszugleichen:", kTextOffset},
        {nullptr, 0},
    };
    ConvertOptionsDialog dlg(parent, o, items, texts);
    dlg.Execute();
    // The result is recorded even after Cancel, but the boxes and the scale only with a nonzero
    // answer, so a cancelled dialog keeps the earlier choice.
    record.result = o.result;
    if (o.result != 0) {
        record.checked = static_cast<uint32_t>(o.bits);
        record.scale = o.radioValue;
    }
    return o.result;
}

namespace {

[[maybe_unused]] const bool kListedConvert = ListDialog("convert_options", [](QWidget* p) {
    ConvertOptionsRecord record;
    ConvertDialogValues values;
    RunConvertDialog(p, record, values);
});

} // namespace
