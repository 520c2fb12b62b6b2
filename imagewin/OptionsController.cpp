// The options of an image window (see OptionsController.h).
#include "imagewin/OptionsController.h"

#include <cstdlib>
#include <string>

#include "image/RawOddCompatibility.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Prompts.h"

namespace {

using Opt = OptionsController;

} // namespace

// The JPEG row has no enabler, while the two switches have one that sets their menu state.
const CommandRow<OptionsController> OptionsController::kRows[] = {
    Command<Opt>(CM_JPEGQUALITY, &Opt::CmJpegQuality),
    Command<Opt>(CM_PIXELINFOSHIFT, &Opt::CmPixelInfoShift, &Opt::CePixelInfoShift),
    Command<Opt>(CM_LIBRAWODD, &Opt::CmLibRawOdd, &Opt::CeLibRawOdd),
};

const CommandTable<OptionsController> OptionsController::kTable{OptionsController::kRows};

void OptionsController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void OptionsController::CmJpegQuality(int, int, QObject*)
{
    // The text lives outside the loop, so a refused entry is offered again for correction.
    // Cancelling leaves the setting as it was.
    std::string text = std::to_string(view_.Settings().jpegQuality);
    for (;;) {
        if (!AppPrompts().InputValue(&view_, "JPEG-Qualität",
                                     "Qualitätsstufe für den Export von Bildern im JPEG-Format in Prozent:", text))
            return;
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number: "85" passes, while "85%" stops at the percent sign and
        // an empty text has no digits, so both are asked again.
        if (end != text.c_str() && *end == '\0' && v >= 0 && v <= 100) {
            // Confirming the old value writes nothing.
            if (v != view_.Settings().jpegQuality) {
                view_.Settings().jpegQuality = static_cast<int32_t>(v);
                view_.SaveSettings(BMPSET_JPGQUALITY);
            }
            return;
        }
        // Out of bounds or no number: asked again.
    }
}

void OptionsController::CmPixelInfoShift(int, int, QObject*)
{
    // Flips bit 0 and keeps the other bits, which the tooltip's test receives as well.
    view_.Settings().pixelInfo ^= 1;
    view_.SaveSettings(BMPSET_PIXELINFO);
}

void OptionsController::CePixelInfoShift(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::PixelShift, ce);
}

void OptionsController::CmLibRawOdd(int, int, QObject*)
{
    BmpViewSettings& settings = view_.Settings();
    // Whatever non-zero value was stored, the switch leaves 0 or 1.
    settings.libRawOdd = settings.libRawOdd ? 0 : 1;
    // Set before the reload below, so that the file is decoded under the new setting.
    SetRawOddCompatibility(settings.libRawOdd);
    ImageDocument& doc = view_.Document();
    // A camera RAW file is decoded again, also one whose raw dark was
    // subtracted (the format kind leaves that bit out).
    if (doc.IsCameraRawFile() && doc.ReloadImage())
        view_.Redraw(true);
    // Saved even when no RAW file is open or the reload fails; the switch then counts for later
    // images.
    view_.SaveSettings(BMPSET_LIBRAWODD);
}

void OptionsController::CeLibRawOdd(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::RawOdd, ce);
}
