// The alignment text line of an image-list entry.
#include "stack/AlignEntryText.h"

#include <cmath>
#include <cstdio>

#include "stack/ImageListEntry.h"

namespace {

// printf into a string; the text is cut after `keep` bytes when longer.
void Append(std::string& text, size_t keep, const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string part(buffer);
    if (part.size() > keep)
        part.resize(keep);
    text += part;
}

} // namespace

void FormatAlignEntry(const ImageListEntry& e, const std::string& fileName, std::string& text,
                      uint32_t flags)
{
    text.reserve(text.size() + 100);
    if (flags & AlignTextIndex) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%d:\t", static_cast<int>(flags >> 8) + 1);
        text += buffer;
    }
    // The shifts as the user reads them: from the master to the frame, in
    // pixels (times -1/256 in float). Adding +0 makes a zero shift print as 0,
    // never as -0.
    const float toPixels = -1.0f / 256.0f;
    Append(text, (flags & AlignTextIndex) ? 7 : 6, "% .4g", static_cast<double>(e.X * toPixels) + 0.0);
    Append(text, 7, "\t% .4g", static_cast<double>(e.Y * toPixels) + 0.0);
    text += "\t";
    if (e.Angle == 0.0f)
        text += " 0°   \t";
    else
        Append(text, 64, "% .4f°\t", e.Angle / 0.017453292519943295);
    if (std::fabs(e.Scaling - 1.0) > 1e-5)
        Append(text, 64, "%0.4fx\t", e.Scaling);
    else if (!(flags & AlignTextNoUnitScale))
        text += "1.0x   \t";
    switch (e.Trans.order) {
    case 1:
        if (e.Trans.nr > 2)
            text += " + ";
        break;
    case 3:
        text += " ++";
        break;
    case 4:
        text += " ++*";
        break;
    default:
        text += "    ";
        break;
    }
    Append(text, 64, " %.3g\t", e.Mismatch / 256.0);
    if (e.Frameindex != 0) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "[%u] ", e.Frameindex);
        text += buffer;
    }
    if (flags & AlignTextNoName)
        return;
    if (flags & AlignTextFullPath) {
        text += fileName;
        return;
    }
    const size_t slash = fileName.find_last_of("/\\");
    text += slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}
