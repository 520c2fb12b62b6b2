// Descriptions and parameter texts of built masters (see MasterText.h).
#include "calib/MasterText.h"

#include "calib/MasterBuild.h"
#include "calib/MasterFrame.h"

#include <algorithm>
#include <cstdio>

namespace {

// The format must hold exactly one conversion for a double. Longer results are cut to 63
// characters, so names are appended separately and never pass through here.
std::string Format(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string FormatInt(const char* format, int v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The name a fresh master takes from its source.
std::string SourceName(const MasterSource& source, bool firstLine)
{
    if (!source.currentImage)
        return PathFileName(source.firstPath);
    if (!firstLine)
        return source.windowDescription;
    // Without a line break the search gives npos and substr returns the whole description.
    return source.windowDescription.substr(0, source.windowDescription.find_first_of("\r\n"));
}

} // namespace

std::string PathFileName(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void DescribeMaster(MasterFrame& master, const MasterSource& source, double w, int32_t count,
                    const std::string& params)
{
    std::string text;
    // Weight exactly 0 means that nothing of the old master remains, so its text is replaced;
    // otherwise the old text is read before it is overwritten below.
    if (w == 0.0)
        text = SourceName(source, false);
    else
        text = master.description.substr(0, master.description.find('('));
    if (count > 1)
        text += FormatInt(", Stack(%d)", count);
    text += params;
    master.description = text;
    master.path = source.currentImage ? std::string() : source.firstPath;
}

void DescribeHotPixelMaster(MasterFrame& master, const MasterSource& source, const HotPixelBuildOptions& o,
                            int32_t count)
{
    // Threshold 5, median, radius 2 and three frames from a.fit give "HotPixel: Schwelle=5,
    // Median, R=2, a.fit S(3)".
    std::string hot = Format("HotPixel: Schwelle=%g, ", o.threshold);
    const bool median = o.options & 0x04, mean = o.options & 0x08;
    if (median || mean) {
        hot += median ? (mean ? "Median+Mean" : "Median") : "Mean";
        hot += FormatInt(", R=%d, ", int(o.radius));
    }
    hot += SourceName(source, true);
    if (count > 1)
        hot += FormatInt(" S(%d)", count);
    // Bit 0x02 adds the hot pixels to the existing dark: its description is extended and its path
    // stays. Without it the hot-pixel text comes first and replaces the path too.
    if (o.options & 0x02) {
        master.description += (o.options & 0x10) ? " x " : " - ";
        master.description += hot;
        return;
    }
    if (o.options & 0x10)
        hot += " - " + master.description;
    master.description = hot;
    master.path = source.currentImage ? std::string() : source.firstPath;
}

void AppendRawText(std::string& params, uint32_t rawFlags, double whiteScale, double blackOffset)
{
    // s is what must precede the next entry. While it still equals start, no parenthesis has been
    // opened and none may be closed. Flags 0 with gain 1.5 give " RAW
    // (auto-black&saturation&white, gain=1.5)".
    const std::string start = " (auto-";
    std::string s = start;
    params += " RAW";
    // Only the value 0x20 of the two bits leaves "black" out; the other three combinations write
    // it.
    if ((rawFlags & 0x60) != 0x20) {
        params += s + "black";
        s = "&";
    }
    if (!(rawFlags & 0x10)) {
        params += s + "saturation";
        s = "&";
    }
    if (!(rawFlags & 0x04)) {
        params += s + "white";
        s = ", ";
    }
    // Ends the "&" list, so that the settings follow after a comma.
    if (s != start)
        s = ", ";
    if (whiteScale != 1.0) {
        params += s + Format("gain=%.3g", whiteScale);
        s = ", ";
    }
    if (blackOffset != 0.0) {
        params += s + Format("zero=%.3g", blackOffset);
        s = ", ";
    }
    if (s != start)
        params += ")";
}

void SetMasterRawMark(MasterFrame& master, bool raw)
{
    master.flags &= ~MasterFrame::kFileBacked;
    if (raw)
        master.flags |= MasterFrame::kRawMark;
    else
        master.flags &= ~MasterFrame::kRawMark;
}

std::string ProposeMasterSaveName(const std::string& current, int32_t weight)
{
    const size_t slash = current.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? "" : current.substr(0, slash + 1);
    std::string stem = slash == std::string::npos ? current : current.substr(slash + 1);
    // Searched after the folder is split off, so a dot in a folder name cuts nothing.
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    size_t end = stem.size();
    while (end > 0 && stem[end - 1] >= '0' && stem[end - 1] <= '9')
        --end;
    // "1234.fit" with weight 3 becomes "1_S3". The minimum keeps the erase in range for an empty
    // stem.
    if (end == 0) {
        stem.erase(std::min<size_t>(stem.size(), 1));
    } else if (end < stem.size()) {
        // "dark_S12.fit" with weight 20 becomes "dark_S20", so repeated saving does not pile up
        // suffixes; "flat-07" is reduced to "flat" first. Without trailing digits the stem stays
        // whole.
        if (end >= 2 && stem.compare(end - 2, 2, "_S") == 0)
            end -= 2;
        else if (stem[end - 1] == '-' || stem[end - 1] == '_')
            --end;
        stem.erase(end);
    }
    return dir + stem + "_S" + std::to_string(weight);
}
