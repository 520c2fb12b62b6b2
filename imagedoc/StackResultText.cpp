/*
 * Composes the German text that describes a finished stack, and resets the list's master entry so
 * that it can serve as an unmoved reference. AppendStackText only appends, so whatever the caller
 * put into text stays in front. Most facts come from the job (list, options, accumulator, reader),
 * while the mix values, the view format and the closing description come from the document. To
 * name single frames it moves the job's frame cursor, so the cursor's position is not preserved
 * across the call.
 */
#include "imagedoc/StackResultText.h"

#include "imagedoc/ImageDocument.h"

#include "base/DayNumber.h"
#include "base/NumberFormat.h"
#include "imagedoc/StackJob.h"
#include "stack/StackOptions.h"

#include <cstdio>

namespace {

// Cuts after the last slash or backslash, whichever comes later: "a/b\c.fit" gives "c.fit", and a
// path ending in a separator gives an empty string.
std::string StackFilePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Output beyond 255 characters is cut. File names are therefore joined with += instead of passing
// through here. The values travel as C varargs, so each must match its format specifier.
template <class... T>
std::string StackText(const char* format, T... values)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

} // namespace

void ResetMasterEntry(ImageDocument& doc)
{
    ImageList& own = doc.List();
    // With a local image the reference is the default entry (see StackReferenceEntry), so the
    // master entry is left alone.
    if (!doc.LocalImage().IsEmpty() || !own.HasMaster())
        return;
    // This is a copy; the changes reach the list only through PutEntry below.
    ImageListEntry master = own.GetEntry(own.Master_Index);
    master.Mismatch = 0;
    master.Select = static_cast<uint16_t>((master.Select | ImageListEntry::kMarked) & ~0x4u);
    master.ResetAlignment();
    own.PutEntry(own.Master_Index, master);
}

void AppendStackText(const ImageDocument& doc, std::string& text, StackJob& job)
{
    const ImageList& list = *job.list;
    const uint32_t options = job.Options();
    const int32_t added = static_cast<int32_t>(job.accumulator.frameCount);

    // 1. The master's file, or the first frame the stack takes.
    if (!(options & StackOptMasterTemplate) && list.HasMaster()) {
        text += StackFilePart(list.Name(list.Master_Index));
    } else {
        // The passes have moved the cursor, so the search for the first frame has to restart from
        // the beginning.
        job.Rewind();
        if (job.NextFrame(false))
            text += StackFilePart(list.Name(job.index));
    }
    // 2. The mix with the master, or the one frame added.
    if (options & StackOptCombineMaster) {
        // The limits are stored times 256: 512 is shown as 2.
        const ImageList* own = &doc.List();
        text += StackText(" : Mix(%.3g..%.3g, %.3g)", own->MixLimitLow / 256.0, own->MixLimitHigh / 256.0,
                       own->MixWeight);
    }
    if (added == 1) {
        job.Rewind();
        if (job.NextFrame(true))
            text += " : " + StackFilePart(list.Name(job.index));
    }
    // 3. The count, background-only frames apart.
    if (added > 1) {
        // The frame count includes background-only frames: 12 added with 2 of them background
        // gives "Stack(10+2)".
        text += StackText(" : Stack(%d", added - job.backgroundCount);
        if (job.backgroundCount != 0)
            text += StackText("+%d", job.backgroundCount);
        text += ")";
        if (list.RangeLast != 0)
            text += StackText(" aus [%d-%d]", list.RangeFirst, list.RangeLast);
    }
    // 4. Scale and interpolation.
    const double s = job.accumulator.scale;
    if (s < 1.0) {
        // A scale of 0.5 is written as "x1/2". The notes on drizzle and interpolation belong to
        // the other branch, so a reduced result does not carry them.
        text += StackText(", x1/%.1g", 1.0 / s);
    } else {
        if (s > 1.0) {
            text += StackText(", x%g", s);
            if ((options & StackOptLimitInterpolation) && !(options & StackOptNoInterpolation))
                text += " (begrenzte Interpolation)";
        }
        if ((doc.View().ownParams.format & 0x10) && (options & StackOptBayerDrizzle))
            text += ", Bayer-Drizzle";
        if (options & StackOptNoInterpolation)
            text += " (keine Interpolation)";
    }
    // 5. The time of the stack.
    char stamp[64];
    // The time is that of this call, so building the text twice can give two different stamps.
    FormatNumber(stamp, sizeof stamp, "[\r\ndd/MM/yyyy hh:mm:ss", NowNumber(), 0, false, 0.0);
    text += stamp;
    // 6. Gain and zero of the frames' decoding.
    if (job.reader.raw.whiteScale != 1.0 || job.reader.raw.blackOffset != 0.0)
        text += StackText("\r\nRAW & FITS Gain = %.4g", job.reader.raw.whiteScale) +
                StackText(", Zero = %g", job.reader.raw.blackOffset);
    // 7., 8. The job's own description, the level correction.
    text += job.description;
    if (list.NormalGain != 1.0f)
        text += StackText("\r\nPegelkorrektur nach Summation: x%g", static_cast<double>(list.NormalGain));
    // 9. The selection.
    if (options & (StackOptSelectLimit | StackOptUnmarked)) {
        text += "\r\nAuswahl: ";
        if (options & StackOptSelectLimit) {
            text += StackText("Limit = %.3g", static_cast<double>(list.SelectLimit));
            if (options & StackOptUnmarked)
                text += (options & StackOptUnaligned) ? " (aus allen)" : " (aus allen ausgerichteten)";
            // Both limits must be set for this part. The brightness is shown about one 1/256 step
            // below the stored value: 257 prints as 1.
            if (list.Dark_Difference_Limit != 0 && list.Dark_Intensity_Limit != 0)
                text += StackText(", bei Abweichung < %.3g für Hintergrund bis ", list.Dark_Difference_Limit / 256.0) +
                        StackText("Helligkeit %.3g", list.Dark_Intensity_Limit / 256.0 - 0.003907);
        } else {
            // Reached only with StackOptUnmarked set, because the outer condition needs one of the
            // two options and the limit is off here.
            text += "Alle";
            if (!(options & StackOptUnaligned))
                text += " ausgerichtete";
        }
    }
    // 10. The window's own description.
    text += "\r\n";
    // Together with the line break just added, this leaves an empty line before the window's own
    // description.
    if (!doc.CurrentDescription().empty())
        text += "\r\n" + doc.CurrentDescription();
}
