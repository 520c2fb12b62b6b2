// The post-processing dialogs (see PostProcessingDialogs.h), each listed in
// the dialog catalogue with sample values.
#include "imagewin/PostProcessingDialogs.h"

#include <algorithm>

#include "image/ImageDataFormat.h"
#include "platform/WinDefs.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"

namespace {

// Runs the parameter dialogs of three post-processing steps: fading the borders, weighting pixels,
// and decoding a Bayer image at reduced size. Each function copies the caller's settings into
// locals, clamps them to the range the dialog accepts, and writes them back only after the user
// has confirmed. A cancelled dialog therefore leaves the caller's struct as it was. The table at
// the end registers the same functions under catalogue names, with sample settings in place of a
// real image.
constexpr const char* kNewWindowOption = "Ergebnis in einem &neuen Fenster anzeigen";

} // namespace

bool AskFadeBorders(QWidget* parent, FadeBorderSettings& s, int32_t maxWidth, bool section, bool weightsBox)
{
    // The inner max keeps the bounds ordered, which std::clamp requires: a maxWidth of -3 gives
    // the range 0..0. The dialog item below uses the same limit.
    int32_t width = std::clamp(s.width, 0, std::max(maxWidth, 0));
    int32_t outside = s.outside, fringe = s.fringePercent, random = s.randomFringe;
    int32_t raw = s.rawData, weights = s.fadeWeights, newWindow = s.newWindow;
    double brightness = std::clamp(s.brightness, 0.01, 255.9961);
    InputItem items[9];
    items[0].SetInt(InputItem::Int, 0, &width, 0, std::max(maxWidth, 0));
    // A second argument of -1 instead of 0 disables the box. Its value still passes through the
    // local, so the setting is kept.
    items[1].SetInt(InputItem::Int, section ? 0 : -1, &outside, 0, 1);
    items[2].SetInt(InputItem::Int, 0, &fringe, 0, 100);
    items[3].SetInt(InputItem::Int, 0, &random, 0, 1);
    items[4].SetDouble(0, &brightness, 0.01, 255.9961);
    items[5].SetInt(InputItem::Int, 0, &raw, 0, 1);
    items[6].SetInt(InputItem::Int, weightsBox ? 0 : -1, &weights, 0, 1);
    items[7].SetInt(InputItem::Int, 0, &newWindow, 0, 1);
    const AutoText texts[] = {
        {"Rand&breite (Pixel):", 0},
        {"&Außerhalb des angezeigten Ausschnitts abblenden,\n bis ganz außen mit Breite 0", 1},
        {"&Fransentiefe in Prozent der Randbreite:", 0},
        {"&Zufallsverteilung", 1},
        {"&Helligkeit, über der Pixel unverändert bleiben:\n (0.01...255)", 0},
        {"&Rohdaten bearbeiten, Einstellungen und Außenbereich beibehalten", 1},
        {"&Gewichtung statt Intensität abblenden", 1},
        {"Ergebnis in einem &neuen Fenster anzeigen", 1},
        {"Randabblendung", 0},
        {nullptr, 0},
    };
    {
        // Items and texts are matched by position, so a new field needs its entry at the same
        // index in both arrays. The confirmation is read from AutoNEditOk, not from Execute.
        AutoNEditDialog dialog(parent, DialogDescr{kFadeBordersHelp, 0}, items, texts);
        dialog.Execute();
    }
    if (!AutoNEditOk())
        return false;
    s.width = width;
    s.outside = outside != 0;
    s.fringePercent = fringe;
    s.randomFringe = random != 0;
    s.brightness = brightness;
    s.rawData = raw != 0;
    s.fadeWeights = weights != 0;
    s.newWindow = newWindow != 0;
    return true;
}

bool AskPixelWeight(QWidget* parent, const WeightPrompt& p, int op, PixelWeightSettings& s)
{
    InputDescr descr;
    // The descriptor's flags work in both directions: IDF_OPTION goes in as the initial state of
    // the new-window box and is read back after the dialog.
    descr.Set(p.caption.c_str(), p.prompt.c_str(), kPixelWeightsHelp, kNewWindowOption,
              s.newWindow ? IDF_OPTION : 0);
    bool ok;
    if (p.integer) {
        // Clamping comes before the cast, so the value lies within the prompt's limits when it is
        // converted. The cast drops the fraction: 12.7 starts as 12.
        int32_t v = static_cast<int32_t>(std::clamp(WeightValue(s, op), p.minimum, p.maximum));
        IntInputDialog dlg(descr, &v, static_cast<int32_t>(p.minimum), static_cast<int32_t>(p.maximum), parent);
        ok = dlg.Execute() == IDOK;
        if (ok)
            SetWeightValue(s, op, v);
    } else {
        double v = std::clamp(WeightValue(s, op), p.minimum, p.maximum);
        DblInputDialog dlg(descr, &v, p.minimum, p.maximum, parent);
        ok = dlg.Execute() == IDOK;
        if (ok)
            SetWeightValue(s, op, v);
    }
    if (ok)
        s.newWindow = (descr.flags & IDF_OPTION) != 0;
    return ok;
}

bool AskDebayerReduction(QWidget* parent, DebayerParams& p, int32_t maxFactor)
{
    // The factor is at least 2 even for a smaller maxFactor: with maxFactor 1 the range is 2..2,
    // and a stored factor of 5 with maxFactor 3 starts as 3.
    int32_t factor = std::clamp(p.factor, 2, std::max(maxFactor, 2));
    InputDescr descr;
    descr.Set("Bayer-Bild dekodieren", "Optionaler Verkleinerungsfaktor:", 0, kNewWindowOption,
              p.newWindow ? IDF_OPTION : 0);
    {
        IntInputDialog dlg(descr, &factor, 2, std::max(maxFactor, 2), parent);
        if (dlg.Execute() != IDOK)
            return false;
    }
    // Kept in a local, because the second dialog can still be cancelled and p must then stay
    // unchanged.
    const bool newWindow = (descr.flags & IDF_OPTION) != 0;
    // The upper limit depends on the factor just entered, so this dialog has to come second. A
    // count stored for another factor is cut to the new limit.
    int32_t hot = std::clamp(p.hotPixels, 0, CheckerCount(factor));
    {
        IntInputDialog dlg("Bayer-Bild dekodieren",
                           "Hellste Farbwerte als Hotpixel entfernen? Je einen aus n =\nAbschalten mit n = 0, genau "
                           "einen je Farbe mit n = 1.",
                           &hot, 0, CheckerCount(factor), 0, parent);
        if (dlg.Execute() != IDOK)
            return false;
    }
    p.factor = factor;
    p.hotPixels = hot;
    p.newWindow = newWindow;
    return true;
}

namespace {

// Initialising this constant makes the registrations at program start. The calls are chained with
// &&, so an entry is registered only if the one before it returned true.
[[maybe_unused]] const bool kListedPostProcessingDialogs = ListDialog("fade_borders", [](QWidget* parent) {
    FadeBorderSettings s;
    AskFadeBorders(parent, s, 500, true, false);
}) && ListDialog("pixel_weights_gauss", [](QWidget* parent) {
    WeightPrompt p;
    p.caption = "Pixelgewichtung im aktuellen Ausschnitt";
    p.prompt = "Pixelgewichte skalieren mit einer Gauss-Funktion,\n Skalierungsfaktor an der Rand-Mitte des "
               "Ausschnitts:\n -- Negativ für Skalierung mit (1 - Gauss)";
    p.minimum = -0.999;
    p.maximum = 0.999;
    PixelWeightSettings s;
    s.factor = 0.5;
    AskPixelWeight(parent, p, kWeightGauss, s);
}) && ListDialog("pixel_weights_define", [](QWidget* parent) {
    WeightPrompt p;
    p.caption = "Pixelgewichtung";
    p.prompt = "Pixelgewichte auf einen festen Wert setzen:";
    // Selects the whole-number branch of AskPixelWeight; the sample above takes the floating-point
    // one.
    p.integer = true;
    p.maximum = 65535;
    PixelWeightSettings s;
    AskPixelWeight(parent, p, kWeightDefine, s);
}) && ListDialog("debayer_reduced", [](QWidget* parent) {
    DebayerParams p;
    AskDebayerReduction(parent, p, 3000);
});

} // namespace
