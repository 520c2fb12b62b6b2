// The master option dialogs (see MasterDialogs.h): one AutoInputDialog per
// kind whose "&Ok" runs that kind's checks, with the RAW boxes they share.
#include "imagewin/MasterDialogs.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <functional>

#include "base/TileGrid.h"
#include "imagedoc/RawOptionPresets.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/BitCheck.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/MessageBoxes.h"

namespace {

// Three modal option dialogs, for master flat, master dark and hot-pixel image, share one pattern
// here. A Run function first sets and enables its boxes from the context, then binds the edits to
// the caller's state and shows the dialog with a check lambda. Accepting runs that lambda on the
// live boxes; when it passes, it writes the raw boxes into ctx.decode. After the dialog the Run
// function turns the stored option word into build options and an outcome. State and context come
// in by reference, so entries survive from one call to the next. Bit n of an option word belongs
// to the box with id checkId + n.
constexpr double kMasterDialogsTop8 = 255.9961;  // 65535 in 8-bit units, as the edits show it

// An AutoInputDialog whose "&Ok" also runs the kind's checks; a check may
// end the command (cancelled) instead of returning to the dialog.
class MasterOptionDialog : public AutoInputDialog {
public:
    using Check = std::function<bool(MasterOptionDialog&)>;
    // The check lambdas capture locals of the Run function by reference, and items points to a
    // local array, so the dialog must not outlive that function; it is a local there too.
    MasterOptionDialog(QWidget* parent, const DialogDescr& d, AutoOptions& o, InputItem* items,
                       const AutoText* texts, Check check)
        : AutoInputDialog(parent, d, o, items, texts), check_(std::move(check))
    {
    }

    // The option word as the boxes show it now.
    uint32_t LiveBits() const
    {
        // The bits under checkMask come from the boxes on screen, the rest from the stored word.
        // The checks need this because they run while the dialog is still open.
        const uint32_t mask = static_cast<uint32_t>(options_.checkMask);
        return (static_cast<uint32_t>(options_.bits) & ~mask) | checks_->GetBits();
    }
    // A bit of the row that has no box of its own is kept hidden.
    void HideBox(int bit) { hidden_ = bit; }
    // Just the pointer is kept, so the form must outlive the dialog; the forms in use are
    // namespace-scope constants.
    void SetForm(const DialogForm& form) { form_ = &form; }
    void SetupWindow() override
    {
        if (form_)
            Arrange(*form_);
        AutoInputDialog::SetupWindow();
        // BitBox takes a bit index, not a mask, and is asked for the box only after the base class
        // has set up the window.
        if (hidden_ >= 0)
            checks_->BitBox(hidden_)->setVisible(false);
    }
    void EndCommand()
    {
        // The queued call waits until control is back in the event loop, so the dialog isn't
        // destroyed inside its own CanClose. The caller therefore still has to return false after
        // EndCommand.
        QMetaObject::invokeMethod(this, [this] { Destroy(IDCANCEL); }, Qt::QueuedConnection);
    }
    // A refusal by the base class skips the kind's checks. Those read bound variables such as
    // v.order or v.limit, not the edits, so the base call has to come first.
    bool CanClose() override { return AutoInputDialog::CanClose() && check_(*this); }

private:
    Check check_;
    // Bit index of the box to hide; -1 hides none.
    int hidden_ = -1;
    const DialogForm* form_ = nullptr;
};

// The group of the gain and zero edits, which apply to FITS, TIFF, float
// and camera RAW frames.
constexpr const char* kGainZeroTitle = "FITS, RAW, Float";

// The dialogs' controls with the labels of their edits.
const DialogForm kFlatForm{
    {
        {nullptr,
         {{18903, {18904, 18905}}, {18908, {}}, {18906, {}}, {18907, {}}, {18920, {}}, {18913, {}}}},
        {nullptr,
         {{18909, {}},
          {0, {18891}, "&Filterradius (Pixel)"},
          {0, {18896}, "dabei über Medianwerte mitteln - Anzahl:"},
          {18910, {}},
          {0, {18897}, "Mittel-R&adius (Pixel)"}}},
        {nullptr,
         {{0, {18898}, "Ordnung (0 = aus):"},
          {0, {18899}, "&Kachelbreite"},
          {18916, {}},
          {18911, {18892}},
          {0, {18900}, "oder heller als"},
          {18918, {}},
          {18919, {}}}},
        {nullptr,
         {{0, {18893}, "Ge&wichtung des schon vorhandenen Hellbildes\n    (relativ zum Gewicht 1 jedes weiteren Bildes)"},
          {18914, {}},
          {18915, {}},
          {18917, {}}}},
        {kGainZeroTitle, {{0, {18894}, "Gain"}, {0, {18895}, "Zero  \n(16 Bit)"}}},
    },
    {IDOK, IDCANCEL},
};

// In a row the first number is the check box, 0 if the row has none, and the inner braces hold its
// edits with their label. The boxes 18941 to 18948 are bits 0 to 7 of the dark option word, though
// the groups list them in another order.
const DialogForm kDarkForm{
    {
        {nullptr,
         {{18941, {}},
          {0, {18931}, "&Rot"},
          {0, {18932}, "&Grün"},
          {0, {18933}, "&Blau"},
          {0, {18934}, "- der &Mittelwert aller Farben größer ist als:\n     (nicht bei RAW Dark Erzeugung)"},
          {0, {18936, 18939}, "Zusätzlich in Bayer-Bildern: Grenze (%), fester Pegel:"},
          {18943, {}}}},
        {nullptr,
         {{18942, {}},
          {18944, {}},
          {0, {18935}, "Ge&wichtung des schon vorhandenen Dunkelbildes\n    (relativ zum Gewicht 1 jedes weiteren Bildes)"},
          {18945, {}},
          {18946, {}},
          {18947, {}},
          {18948, {}}}},
        {kGainZeroTitle, {{0, {18937}, "Gain"}, {0, {18938}, "Zero  \n(16 Bit)"}}},
    },
    {IDOK, IDCANCEL},
};

// The boxes 18959 to 18967 are bits 0 to 8 of the hot-pixel option word; moving a row changes the
// layout but not the bit.
const DialogForm kHotPixelForm{
    {
        {nullptr,
         {{0, {18953}, "&Helligkeitsschwelle für die Hotpixel-Einstufung"},
          {0, {18954}, "&Filterradius (Pixel)"},
          {0, {18955}, "&Sättigungsschwelle, ab der Hotpixel nicht mehr um die Umgebung reduziert werden"},
          {18961, {}},
          {18962, {}},
          {18963, {}}}},
        {nullptr,
         {{18959, {}},
          {18960, {}},
          {18964, {}},
          {18965, {}},
          {18966, {}},
          {18967, {}}}},
        {kGainZeroTitle, {{0, {18951}, "Gain"}, {0, {18952}, "Zero  \n(16 Bit)"}}},
    },
    {IDOK, IDCANCEL},
};

int Ask(QWidget* w, const char* text, const char* caption, unsigned buttons)
{
    return MessageBoxPadded(w, text, caption, buttons | MB_ICONQUESTION);
}

void SetBit(AutoOptions& o, uint32_t bit, bool on)
{
    o.bits = static_cast<int>(on ? static_cast<uint32_t>(o.bits) | bit : static_cast<uint32_t>(o.bits) & ~bit);
}
void EnableBit(AutoOptions& o, uint32_t bit, bool on)
{
    o.checkEnable = static_cast<int>(on ? static_cast<uint32_t>(o.checkEnable) | bit
                                        : static_cast<uint32_t>(o.checkEnable) & ~bit);
}

// The raw boxes from the decode settings and the source (see
// RawOptionPresets.h).
void PresetRawOptions(AutoOptions& o, int s, bool masterBox, int lastRawMaster, MasterDialogContext& ctx)
{
    // The shared rule works on an unsigned pair, so the two words are copied in and written back
    // below. The leading :: names the function from RawOptionPresets.h, not this wrapper. s is the
    // bit index of the first raw box: s white balance, s + 1 auto black, s + 2 raw master, s + 3
    // auto saturation.
    RawOptionBoxes boxes{static_cast<uint32_t>(o.bits), static_cast<uint32_t>(o.checkEnable)};
    ::PresetRawOptions(ctx.decode, ctx.sourceFlags, boxes, s, masterBox, lastRawMaster);
    o.bits = static_cast<int>(boxes.checks);
    o.checkEnable = static_cast<int>(boxes.enables);
}

// The decode settings as the boxes leave them.
void WriteRawBoxes(uint32_t bits, int s, MasterDialogContext& ctx)
{
    // Without source flag 0x01 the decode settings stay as they were, whatever the boxes show.
    if (!(ctx.sourceFlags & 0x01))
        return;
    uint16_t f = ctx.decode.rawFlags;
    // The flag has the opposite sense of the box: a ticked white balance box clears 0x04. The auto
    // saturation box does the same with 0x10 below.
    f = (bits & (1u << s)) ? f & ~0x04 : f | 0x04;
    // Auto black is held in the two bits 0x60. Unticked forces them to 0x20; ticked clears them
    // only if they were exactly 0x20, so a 0x40 already set survives. With all boxes ticked 0x54
    // becomes 0x40; with none ticked 0 becomes 0x34.
    if (!(bits & (1u << (s + 1))))
        f = (f & ~0x40) | 0x20;
    else if ((f & 0x60) == 0x20)
        f &= ~0x60;
    f = (bits & (1u << (s + 3))) ? f & ~0x10 : f | 0x10;
    ctx.decode.rawFlags = f;
}

bool RawMasterChoice(uint32_t bits, const AutoOptions& o, int s)
{
    // Bit s + 2 is 0x40 for the dark and 0x80 for the hot pixels. A tick in a disabled box doesn't
    // count.
    uint32_t raw = 1u << (s + 2);
    return (bits & raw) && (static_cast<uint32_t>(o.checkEnable) & raw);
}

void Remember(int& last, bool checked)
{
    // While the choice is undecided (-1), a ticked box leaves it undecided; the first unticked one
    // stores 0, and from then on each choice is stored. Ticked, unticked, ticked gives -1, 0, 1.
    if (!(last < 0 && checked))
        last = checked ? 1 : 0;
}

// Gain and zero: edits of the decode settings, enabled for FITS, RAW and float frames.
void GainItems(InputItem* items, int gainId, MasterDialogContext& ctx)
{
    // A negative id marks the edit as disabled, the same convention as Enabled below. The zero
    // edit must have the id that follows the gain edit, and items needs room for two entries. The
    // lower limit 1e-99 keeps the gain above zero.
    int sign = (ctx.sourceFlags & 0x01) ? 1 : -1;
    items[0].SetDouble(sign * gainId, &ctx.decode.whiteScale, 1e-99, 1e99);
    items[1].SetDouble(sign * (gainId + 1), &ctx.decode.blackOffset, -1e99, 1e99);
}

// Whether the tiles of a polynomial fit to the window's image, fitted to
// each axis, leave an inner part (without the blending margins) longer than
// the order.
bool InnerTilesExceedOrder(const MasterDialogContext& ctx, unsigned tileWidth, unsigned order)
{
    // Both axes must pass, since Fit adapts the tile to each extent separately.
    for (uint32_t extent : {ctx.imageWidth, ctx.imageHeight}) {
        TileAxis ax;
        ax.nominal = tileWidth;
        ax.margin = tileWidth / 8;
        // Integer division sets the margin: a width of 100 gives margin 12 and advance 100 - 36 =
        // 64.
        ax.advance = tileWidth - 3 * (tileWidth / 8);
        ax.Fit(extent);
        // Equality already fails: a fitted tile of 8 with margin 1 has an inner part of 6, which
        // is enough for order 5 but not for order 6.
        if (ax.nominal <= 2 * ax.margin + order)
            return false;
    }
    return true;
}

// Lets a signed integer edit write an unsigned field. The edits bound this way have a lower limit
// of 0, so no negative entry can turn into a huge unsigned value.
int32_t* AsInt(unsigned* v) { return reinterpret_cast<int32_t*>(v); }
int Enabled(bool on, int id) { return on ? id : -id; }

} // namespace

FlatDialogState::FlatDialogState()
{
    options.checkId = 18903;
    options.radioId = 18920;
    // 17 bits, one box id each; bit 0x200 has no box and stays disabled.
    options.checkMask = 0x1FFFF;
    // Starts with red, green, the dark pixel cut, the colour equalising and the proportional
    // limits ticked.
    options.bits = 0x18103;
    options.checkEnable = 0x1FDFF;
    options.radioCount = 4;
    options.radioValue = 2;
    options.radioEnable = 0xF;
}

DarkDialogState::DarkDialogState()
{
    options.checkId = 18941;
    options.checkMask = 0xFF;
    // Only the closing of gaps by interpolation is ticked at first.
    options.bits = 0x08;
    options.checkEnable = 0xFF;
}

HotPixelDialogState::HotPixelDialogState()
{
    options.checkId = 18959;
    options.checkMask = 0x1FF;
    // Starts with the median filter (0x04) and the dark subtraction for the threshold (0x10).
    options.bits = 0x14;
    options.checkEnable = 0x1FF;
}


MasterDialogOutcome RunFlatDialog(QWidget* parent, FlatDialogState& s, MasterDialogContext& ctx)
{
    AutoOptions& o = s.options;
    FlatBuildOptions& v = s.values;
    EnableBit(o, 0x10, ctx.bayer);
    // The Debayer box follows the view on each call, so a tick from the previous run isn't kept.
    // The dark box 0x08 and the pattern choice are reset in the same way.
    SetBit(o, 0x10, ctx.bayer && ctx.debayerShown);
    o.radioEnable = ctx.bayer ? 0xF : 0;
    o.radioValue = static_cast<int16_t>(ctx.patternIndex);
    EnableBit(o, 0x400, ctx.properSelection);
    EnableBit(o, 0x08, ctx.darkToSubtract);
    SetBit(o, 0x08, ctx.darkToSubtract && ctx.darkSubtraction);
    // The flat has no raw master box: bit 11 + 2 = 13 is the radial box 0x2000 here. Hence
    // masterBox is false, and rawMaster stays false in the outcome.
    PresetRawOptions(o, 11, false, -1, ctx);

    // Ten of the eleven entries are filled, 8 and 9 by GainItems, and the last stays
    // default-built. The array is passed without a count, so a further edit needs a larger array.
    InputItem items[11];
    items[0].SetInt(InputItem::Int, 18891, &v.medianRadius, 1, 100);
    items[1].SetInt(InputItem::Int, 18896, &v.medianCount, 0, 5000);
    items[2].SetInt(InputItem::Int, 18897, &v.meanRadius, 1, 200);
    items[3].SetInt(InputItem::Int, 18898, AsInt(&v.order), 0, 16);
    items[4].SetInt(InputItem::Int, 18899, AsInt(&v.tileWidth), 0, 100000);
    items[5].SetDouble(18892, &v.lowCut, 0, kMasterDialogsTop8, 6);
    items[6].SetDouble(18900, &v.highCut, 0, kMasterDialogsTop8, 6);
    items[7].SetDouble(Enabled(ctx.masterExists, 18893), &s.weight, 0, 1e33);
    GainItems(items + 8, 18894, ctx);
    const AutoText texts[] = {{"Master-Flat erzeugen", 0},
                              {"&Ok", IDOK},
                              {"&Rot", 18903},
                              {"&Grün", 18904},
                              {"&Blau", 18905},
                              {"Mit D&unkel- bzw. Hotpixel-Abzug (ggf. Gewichtung), wie eingestellt", 18906},
                              {"&Debayer", 18907},
                              {"&Monochromes Flat erzeugen aus.", 18908},
                              {"M&edian-Filter", 18909},
                              {"M&ittelwert-Filter", 18910},
                              {"Pi&xel entfernen (interpolieren), die dunkler sind als:", 18911},
                              {"&Nur die ausgewählten Bilder der Liste verwenden", 18913},
                              {"Kamera- Weißabgleich", 18914},
                              {"Auto-Black", 18915},
                              {"radia&l-symmetrisch", 18916},
                              {"Auto-Sättigung", 18917},
                              {"Farbintensitäten anglei&chen (farbneutral, falls polychrom)", 18918},
                              {"Limits für dunklere Farbkanäle proportional ab&senken", 18919},
                              {"GB", 18921},
                              {"BG", 18922},
                              {"RG", 18923},
                              {"GR", 18924},
                              {nullptr, 0}};
    // Returning false keeps the dialog open. The tests use the live boxes together with the bound
    // values of v.
    auto check = [&](MasterOptionDialog& d) {
        uint32_t bits = d.LiveBits();
        // A monochrome flat (0x20) is made from the ticked colours, so at least one of the bits 0
        // to 2 must be set.
        if ((bits & 0x20) && !(bits & 7)) {
            ErrorBox(&d, "Mindestens ein Farbkanal muss für monochrome Flats ausgewählt werden!");
            return false;
        }
        if (ctx.bayer && !(bits & 0x10)) {
            if (bits & 0x20) {
                ErrorBox(&d, "Monochrome Flats können nicht als Bayerbilder erzeugt werden!");
                return false;
            }
            // Median (0x40), mean (0x80) and a polynomial don't fit a flat kept as a mosaic. "Ja"
            // goes on without changing these boxes, so v.median and v.mean can still be set
            // together with v.keepMosaic.
            if ((bits & 0xC0) || v.order != 0) {
                int a = Ask(&d,
                            "Bayer-Flat erzeugen und inkompatible Einstellungen ignorieren?\n\n(Flats als Bayerbild "
                            "zu erzeugen ist nur sinnvoll, wenn mit Pixel-Auflösung korrigiert werden soll.\nDas "
                            "Ergebnis ist dann polychrom und wird nicht Median/Mittelwert/Polynom-gefiltert!",
                            "Flat-Berechnung:", MB_YESNOCANCEL);
                if (a == IDCANCEL)
                    d.EndCommand();
                // Covers "Nein", which returns to the dialog, and cancel, where the queued
                // EndCommand closes it afterwards.
                if (a != IDYES)
                    return false;
            }
        }
        if (v.order > 0 && v.tileWidth >= 1 && (bits & 0x2000)) {
            ErrorBox(&d, "Radialsymmetrische Polynome können nicht abschittsweise angepasst werden!");
            return false;
        }
        // The image size in the context belongs to the window's current image, so the tile test is
        // made only when that image is the source.
        if (v.order > 0 && v.tileWidth >= 1 && ctx.currentImage &&
            !InnerTilesExceedOrder(ctx, v.tileWidth, v.order)) {
            // Either answer refuses the entry: OK returns to the dialog for a correction, cancel
            // ends the command.
            if (Ask(&d, "Die innere Kachelgröße muss die Polynomordnung übertreffen!",
                    "Polynom- und Streifenkorrektur", MB_OKCANCEL) == IDCANCEL)
                d.EndCommand();
            return false;
        }
        // Comes last, so a refused attempt leaves the raw flags in ctx.decode unchanged.
        WriteRawBoxes(bits, 11, ctx);
        return true;
    };
    MasterOptionDialog dlg(parent, DialogDescr{7658, 18890}, o, items, texts, check);
    dlg.SetForm(kFlatForm);
    dlg.HideBox(9);
    dlg.Execute();
    MasterDialogOutcome out;
    out.ok = o.result == 1;
    const uint32_t bits = static_cast<uint32_t>(o.bits);
    // A disabled box can still carry its tick in o.bits; the mask removes it for the caller.
    out.effectiveOptions = bits & static_cast<uint32_t>(o.checkEnable);
    // After a cancel these build options keep their earlier values.
    if (out.ok) {
        v.channels = static_cast<int>(bits & 7);
        // Zero means no monochrome flat. Red and green ticked with 0x20 give 0x23, so monoChannels
        // is 3; without 0x20 it is 0 while channels is still 3.
        v.monoChannels = (bits & 0x20) ? static_cast<int>(bits & 7) : 0;
        v.keepMosaic = ctx.bayer && !(bits & 0x10);
        v.patternIndex = o.radioValue;
        v.median = bits & 0x40;
        v.mean = bits & 0x80;
        v.pixelCut = bits & 0x100;
        v.radial = bits & 0x2000;
        v.equalise = bits & 0x8000;
        v.proportional = bits & 0x10000;
    }
    return out;
}

MasterDialogOutcome RunDarkDialog(QWidget* parent, DarkDialogState& s, MasterDialogContext& ctx)
{
    AutoOptions& o = s.options;
    DarkBuildOptions& v = s.values;
    // For a single image a hot limit in use is raised to 100, the top of its range; 0 is left as
    // it is.
    if (ctx.singleImage && v.hotLimit != 0)
        v.hotLimit = 100;
    EnableBit(o, 0x02, ctx.properSelection);
    EnableBit(o, 0x04, ctx.darkRelatable);
    PresetRawOptions(o, 4, true, s.lastRawMaster, ctx);

    InputItem items[10];
    items[0].SetDouble(18931, &v.limit[0], 0, kMasterDialogsTop8, 6);
    items[1].SetDouble(18932, &v.limit[1], 0, kMasterDialogsTop8, 6);
    items[2].SetDouble(18933, &v.limit[2], 0, kMasterDialogsTop8, 6);
    // The mean limit can be edited only for frames without a mosaic, the hot limit and level only
    // for Bayer frames. Unlike the flat's, the dark's weight may be negative.
    items[3].SetDouble(Enabled(!ctx.bayer, 18934), &v.meanLimit, 0.003907, kMasterDialogsTop8, 6);
    items[4].SetDouble(Enabled(ctx.bayer, 18936), &v.hotLimit, 0, 100, 6);
    items[5].SetDouble(Enabled(ctx.bayer, 18939), &v.hotLevel, 0, 255.99609375, 6);
    items[6].SetDouble(Enabled(ctx.masterExists, 18935), &s.weight, -1e33, 1e33);
    GainItems(items + 7, 18937, ctx);
    const AutoText texts[] = {{"Master-Dark erzeugen", 0},
                              {"&Ok", IDOK},
                              {"&Helle Pixel (Sterne etc.) herausschneiden, wenn:", 18941},
                              {"&Nur die ausgewählten Bilder der Liste verwenden", 18942},
                              {"Grenzwerte auf das &Dunkelbildniveau beziehen", 18943},
                              {"&Lücken durch Interpolation schließen", 18944},
                              {"Kamera- Weißabgleich", 18945},
                              {"Auto-Black", 18946},
                              {"RAW-Dark erzeugen (Korrekturen sollten dazu abgeschaltet sein!)", 18947},
                              {"Auto-Sättigung", 18948},
                              {nullptr, 0}};
    // Declared before the check because the lambda writes overwriteDark and rawMaster into it.
    MasterDialogOutcome out;
    auto check = [&](MasterOptionDialog& d) {
        uint32_t bits = d.LiveBits();
        bool raw = RawMasterChoice(bits, o, 4);
        // The limits refer to the existing dark only if cutting (0x01) and the reference (0x04)
        // are both ticked and the reference box is enabled.
        bool relative = (bits & 0x05) == 0x05 && (o.checkEnable & 0x04);
        // The check can run several times in one dialog, so a "Nein" from an earlier attempt must
        // not carry over.
        out.overwriteDark = false;
        // Size and type of the existing dark matter only if it is merged with a nonzero weight or
        // the limits refer to it. A size mismatch is refused outright, a mere type mismatch is put
        // to the user.
        if (ctx.masterExists && (s.weight != 0 || relative)) {
            if (ctx.darkFitsRawSize != raw) {
                ErrorBox(&d, "Das zu berechnende Dark hat nicht die gleiche Größe wie das vorhandene.\nEs kann "
                             "deshalb nicht in dieses eingerechnet werden!");
                return false;
            }
            if (ctx.imageIsRaw != raw) {
                int a = Ask(&d,
                            "Das zu berechnende Dark und das vorhandene scheinen vom Typ (-/Raw) nicht "
                            "zusammenzupassen!\n\nSollen sie trotzdem aufeinander bezogen bzw. miteinander "
                            "verrechnet werden?\n(Mit 'Nein' wird das vorhandene Dark überschrieben. Zurück mit "
                            "'abbrechen'.)",
                            "Dark-Berechnung:", MB_YESNOCANCEL);
                if (a == IDCANCEL)
                    return false;
                out.overwriteDark = a == IDNO;
            }
        }
        if (bits & 0x01) {
            // A Bayer frame is judged by limit[0] alone, other frames by all three. A limit of
            // 255.99 or more counts as out of reach, so at least one colour limit or the mean
            // limit has to lie below it.
            const int colours = ctx.bayer ? 1 : 3;
            bool anyColour = false;
            for (int c = 0; c < colours; ++c)
                anyColour = anyColour || v.limit[c] < 255.99;
            if (!anyColour && v.meanLimit >= 255.99) {
                ErrorBox(&d, "Weder das Pixel-Limit der Einzelfarben noch des Mittelwerts kann überschritten "
                             "werden!");
                return false;
            }
        }
        WriteRawBoxes(bits, 4, ctx);
        out.rawMaster = raw;
        Remember(s.lastRawMaster, raw);
        return true;
    };
    MasterOptionDialog dlg(parent, DialogDescr{7659, 18930}, o, items, texts, check);
    dlg.SetForm(kDarkForm);
    dlg.Execute();
    out.ok = o.result == 1;
    out.effectiveOptions = static_cast<uint32_t>(o.bits) & static_cast<uint32_t>(o.checkEnable);
    // Done once the dialog has been accepted, so the weight stays as entered while the user is
    // still in the dialog.
    if (out.ok && out.overwriteDark) {
        // The existing dark is replaced: nothing of it is merged or referred to.
        s.weight = 0;
        out.effectiveOptions &= ~0x04u;
    }
    if (out.ok) {
        // Taken from the masked word, so a disabled box counts as off.
        v.cutBright = out.effectiveOptions & 0x01;
        v.fillGaps = out.effectiveOptions & 0x08;
    }
    return out;
}

MasterDialogOutcome RunHotPixelDialog(QWidget* parent, HotPixelDialogState& s, MasterDialogContext& ctx)
{
    AutoOptions& o = s.options;
    HotPixelBuildOptions& v = s.values;
    EnableBit(o, 0x01, ctx.properSelection);
    // Merging (0x02) needs an existing dark; the subtraction box (0x10) needs a view that
    // subtracts its dark.
    EnableBit(o, 0x02, ctx.masterExists);
    EnableBit(o, 0x10, ctx.darkSubtraction);
    PresetRawOptions(o, 5, true, s.lastRawMaster, ctx);

    InputItem items[6];
    items[0].SetDouble(18953, &v.threshold, 0.00390625, 255, 6);
    items[1].SetInt(InputItem::Int, 18954, reinterpret_cast<int32_t*>(&v.radius), 1, 50);
    items[2].SetDouble(18955, &v.saturation, 0, 256, 6);
    GainItems(items + 3, 18951, ctx);
    const AutoText texts[] = {{"Hotpixel-Bild berechnen", 0},
                              {"&Ok", IDOK},
                              {"&Nur die ausgewählten Bilder der Liste verwenden", 18959},
                              {"&Einrechnen in vorhandenes Dunkelbild (das andernfalls verloren geht)", 18960},
                              {"&Median-Filter", 18961},
                              {"Mi&ttelwert-Filter", 18962},
                              {"&Dunkelbild zur Schwellwertberechnung abziehen", 18963},
                              {"Kamera- Weißabgleich", 18964},
                              {"Auto-Black", 18965},
                              {"RAW-Hotpixelbild erzeugen (ggf. alle Korrekturen abschalten!)", 18966},
                              {"Auto-Sättigung", 18967},
                              {nullptr, 0}};
    MasterDialogOutcome out;
    auto check = [&](MasterOptionDialog& d) {
        uint32_t bits = d.LiveBits();
        uint32_t effective = bits & static_cast<uint32_t>(o.checkEnable);
        bool raw = RawMasterChoice(bits, o, 5);
        // 0x12 joins merging and dark subtraction, the two uses of the existing dark. With both
        // off or disabled, its size and type don't matter.
        if (effective & 0x12) {
            if (ctx.darkFitsRawSize != raw) {
                ErrorBox(&d, "Das zu berechnende Dark hat nicht die gleiche Größe wie das vorhandene.\nEs kann "
                             "deshalb nicht auf dieses bezogen bzw. in dieses eingerechnet werden!");
                return false;
            }
            // "Nein" returns to the dialog here; unlike the dark dialog, it doesn't choose to
            // overwrite.
            if (ctx.imageIsRaw != raw &&
                Ask(&d,
                    "Das zu berechnende Dark und das vorhandene scheinen vom Typ (Raw) nicht zusammenzupassen!\n\n"
                    "Sollen sie trotzdem aufeinander bezogen bzw. miteinander verrechnet werden?",
                    "Hotpixel-Berechnung:", MB_YESNO) != IDYES)
                return false;
        }
        WriteRawBoxes(bits, 5, ctx);
        out.rawMaster = raw;
        Remember(s.lastRawMaster, raw);
        return true;
    };
    MasterOptionDialog dlg(parent, DialogDescr{7666, 18950}, o, items, texts, check);
    dlg.SetForm(kHotPixelForm);
    dlg.Execute();
    out.ok = o.result == 1;
    out.effectiveOptions = static_cast<uint32_t>(o.bits) & static_cast<uint32_t>(o.checkEnable);
    // The hot-pixel build gets the whole masked word, not single fields as the flat and the dark
    // do.
    if (out.ok)
        v.options = out.effectiveOptions;
    return out;
}

namespace {

// Lists the three dialogs with default states and an empty context. The && chain registers each
// further dialog only if the call before it returned true.
[[maybe_unused]] const bool kListedMasterDialogs = ListDialog("master_flat", [](QWidget* p) {
    FlatDialogState s;
    MasterDialogContext ctx;
    RunFlatDialog(p, s, ctx);
}) && ListDialog("master_dark", [](QWidget* p) {
    DarkDialogState s;
    MasterDialogContext ctx;
    RunDarkDialog(p, s, ctx);
}) && ListDialog("master_hot_pixels", [](QWidget* p) {
    HotPixelDialogState s;
    MasterDialogContext ctx;
    RunHotPixelDialog(p, s, ctx);
});

} // namespace
