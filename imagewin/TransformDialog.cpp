// Dialog 19000 (see TransformDialog.h): edits beside their texts in a grid,
// the seven boxes as one flag word and the decoding choice as a group.
#include "imagewin/TransformDialog.h"

#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/HDialog.h"
#include "ui/InputResources.h"
#include "ui/RadioGroup.h"

namespace {

// The texts beside the edits: 19040 + the edit's offset.
constexpr int Label(int edit)
{
    // The scale edit 19001, for example, has its text at 19041. The texts take 19041 to 19048,
    // clear of the boxes and radio buttons that end at 19022.
    return edit + 40;
}

void BuildTransformResource(HDialog* d, int)
{
    d->AddButton(IDOK, "OK");
    d->AddButton(IDCANCEL, "Abbrechen");
    d->AddButton(CM_HELPBUTTON, "&Hilfe");
}

class TransformDialog : public AutoInputDialog {
public:
    TransformDialog(QWidget* parent, AutoOptions& options, InputItem* items, const AutoText* texts, bool mosaic)
        : AutoInputDialog(parent, DialogDescr{kTransformHelp, IDD_TRANSFORM}, options, items, texts), mosaic_(mosaic)
    {
    }

    void SetupWindow() override
    {
        // A row names a text and its edit, or one or two boxes side by side; 0 leaves a place
        // empty. The radio group is not part of the grid.
        ArrangeInGrid(
            {
                {Label(IDC_TRANSFORM_SCALE), IDC_TRANSFORM_SCALE, 0},
                {IDC_TRANSFORM_CHECK_FIRST + 5, 0, 0},
                {Label(IDC_TRANSFORM_ANGLE), IDC_TRANSFORM_ANGLE, 0},
                {IDC_TRANSFORM_CHECK_FIRST + 3, IDC_TRANSFORM_CHECK_FIRST + 4, 0},
                {IDC_TRANSFORM_CHECK_FIRST + 1, IDC_TRANSFORM_CHECK_FIRST + 6, 0},
                {Label(IDC_TRANSFORM_MEDIAN), IDC_TRANSFORM_MEDIAN, 0},
                {Label(IDC_TRANSFORM_MEDIANCOUNT), IDC_TRANSFORM_MEDIANCOUNT, 0},
                {Label(IDC_TRANSFORM_MEAN), IDC_TRANSFORM_MEAN, 0},
                {IDC_TRANSFORM_NOTE, 0, 0},
                {Label(IDC_TRANSFORM_DIRECTION), IDC_TRANSFORM_DIRECTION, 0},
                {Label(IDC_TRANSFORM_RED), IDC_TRANSFORM_RED, 0},
                {Label(IDC_TRANSFORM_BLUE), IDC_TRANSFORM_BLUE, 0},
                {IDC_TRANSFORM_CHECK_FIRST + 2, 0, 0},
                {IDC_TRANSFORM_CHECK_FIRST + 0, 0, 0},
            },
            {IDOK, IDCANCEL, CM_HELPBUTTON});
        AutoInputDialog::SetupWindow();
        // Done after the base set-up and guarded, as radios_ can be null. For an image that is no
        // mosaic the whole group is disabled here, although radioEnable allows all five buttons.
        if (radios_ && !mosaic_)
            radios_->SetGroupEnabled(false);
    }

private:
    bool mosaic_;
};

} // namespace

bool AskTransform(QWidget* parent, TransformSettings& s, bool mosaic, bool section)
{
    // The builder has to be known before the dialog is constructed with this resource number.
    RegisterDialogResource(IDD_TRANSFORM, BuildTransformResource);
    // Brings stored values into range before they are shown and before the copy for Cancel is
    // made.
    ClampToLimits(s);
    AutoOptions o;
    o.checkId = IDC_TRANSFORM_CHECK_FIRST;
    o.checkMask = 0x7F;
    o.bits = static_cast<int>(s.flags & 0x7F);
    // Starts from all seven boxes and takes out those that do not apply. With a mosaic and a
    // section only bit 6, box 19016, is removed: 0x7F becomes 0x3F. Without a section, keeping the
    // whole image is disabled as well. The bits themselves are not cleared here.
    o.checkEnable = 0x7F & ~(mosaic ? TransformSettings::kApplyBefore : 0u) &
                    ~(section ? 0u : TransformSettings::kKeepWholeImage);
    o.radioId = IDC_TRANSFORM_DECODING;
    o.radioCount = 5;
    o.radioValue = static_cast<int16_t>(s.decoding);
    // One bit for each of the five decoding buttons, 19018 to 19022.
    o.radioEnable = 0x1F;

    // Eight entries are set and the ninth stays as constructed, as in the other item arrays, which
    // are passed without a count.
    InputItem items[9];
    items[0].SetDouble(IDC_TRANSFORM_SCALE, &s.scale, 0.000001, 100);
    items[1].SetDouble(IDC_TRANSFORM_ANGLE, &s.angle, -360, 360);
    // The integer items write through int32_t pointers, so the three values are edited in local
    // copies and reach s only after a confirmed close. The decimal items are bound to s directly.
    int32_t median = s.medianRadius, count = s.medianCount, mean = s.meanRadius;
    items[2].SetInt(InputItem::S32, IDC_TRANSFORM_MEDIAN, &median, 0, 100);
    items[3].SetInt(InputItem::S32, IDC_TRANSFORM_MEDIANCOUNT, &count, 0, 5000);
    items[4].SetInt(InputItem::S32, IDC_TRANSFORM_MEAN, &mean, 0, 200);
    items[5].SetDouble(IDC_TRANSFORM_DIRECTION, &s.shiftDirection, -360, 360);
    items[6].SetDouble(IDC_TRANSFORM_RED, &s.redShift, -100, 100);
    items[7].SetDouble(IDC_TRANSFORM_BLUE, &s.blueShift, -100, 100);

    const AutoText texts[] = {
        {"Bildtransformationen", 0},
        {"&Größenskalierungsfaktor", Label(IDC_TRANSFORM_SCALE)},
        {"Bei Verkleinerung a&ufsummieren statt mitteln", IDC_TRANSFORM_CHECK_FIRST + 5},
        {"&Drehung (gegen den Uhrzeigersinn, in Grad)", Label(IDC_TRANSFORM_ANGLE)},
        {"&Horizontal spiegeln", IDC_TRANSFORM_CHECK_FIRST + 3},
        {"&Vertikal spiegeln", IDC_TRANSFORM_CHECK_FIRST + 4},
        {"Bayer-Dekodierung", IDC_TRANSFORM_DECODING},
        {"&Keine", IDC_TRANSFORM_DECODING + 1},
        {"&Bilineare Interpolation / Zusammenfassen bei Verkleinerung", IDC_TRANSFORM_DECODING + 2},
        {"&AHD-Interpolation", IDC_TRANSFORM_DECODING + 3},
        {"&PPG-Interpolation", IDC_TRANSFORM_DECODING + 4},
        {"VNG-Interpolation", IDC_TRANSFORM_DECODING + 5},
        {"Vor&schaueinstellungen anwenden", IDC_TRANSFORM_CHECK_FIRST + 1},
        {"... vor der Trans&formation", IDC_TRANSFORM_CHECK_FIRST + 6},
        {"&Median-Filter Radius (Pixel)", Label(IDC_TRANSFORM_MEDIAN)},
        {"Über Medianwerte mitteln -- Anzahl:", Label(IDC_TRANSFORM_MEDIANCOUNT)},
        {"M&ittelwert-Filter Radius (Pixel)", Label(IDC_TRANSFORM_MEAN)},
        {"(Berechnungsdauern steigen quadratisch mit Radius!)", IDC_TRANSFORM_NOTE},
        {"Farbebenen verschieben             &Richtung in Grad:", Label(IDC_TRANSFORM_DIRECTION)},
        {"Verschiebung in Pixeln,  Ro&t:", Label(IDC_TRANSFORM_RED)},
        {"B&lau:", Label(IDC_TRANSFORM_BLUE)},
        {"Das gesamte Bild &erhalten", IDC_TRANSFORM_CHECK_FIRST + 2},
        {"Ergebnis in einem &neuen Fenster anzeigen", IDC_TRANSFORM_CHECK_FIRST + 0},
        {nullptr, 0},
    };
    // Because the decimal edits write into s itself, a copy is needed to undo them. It is made
    // after the clamping, so even after Cancel the caller gets values within the limits.
    const TransformSettings before = s;
    TransformDialog dlg(parent, o, items, texts, mosaic);
    dlg.Execute();
    // A result of 0 is the cancelled dialog; the copy replaces whatever the edits had already
    // stored.
    if (o.result == 0) {
        s = before;
        return false;
    }
    s.medianRadius = median;
    s.medianCount = count;
    s.meanRadius = mean;
    // The flag word is replaced as a whole, so bits above bit 6 that the caller had set do not
    // survive a confirmed dialog.
    s.flags = static_cast<uint32_t>(o.bits) & 0x7F;
    s.decoding = o.radioValue;
    // Clamped once more, so that the combined values returned keep the same limits as those shown
    // at the start.
    ClampToLimits(s);
    return true;
}

namespace {

// The catalog entry opens the dialog as for a mosaic with a section, so the decoding group is
// enabled and the box for applying the view settings beforehand is disabled.
[[maybe_unused]] const bool kListedTransform = ListDialog("transform", [](QWidget* parent) {
    TransformSettings s;
    s.decoding = 1;
    AskTransform(parent, s, true, true);
});

} // namespace
