// The command language's information, data, size and section requests on an
// image document.
#include "imagedoc/ImageScriptRequests.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/ArryDim.h"
#include "calib/ImageCompute.h"
#include "data/UnknownFile.h"
#include "image/BayerPhase.h"
#include "image/ImageFileIter.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"

namespace {

// Answers the command language's requests on an image document: information items, the section
// layout, pixel arrays out and in, a new image of a given size, and changes to sections and
// regions. List entries and sections are numbered from 1 for the caller and from 0 inside, and y
// origins are converted between the caller's count from the top and the stored ranges. The active
// section set by ScriptSetRange decides what ScriptGetData cuts out and which Bayer phase applies.
// ScriptRegionInfo and the copying path of ScriptGetData build their result in a local and swap it
// in at the end, so a failed request leaves the caller's array as it was.
int32_t IntOf(double v)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(v))
        return 0;
    // Clamped before the cast for the same reason: 2.9 gives 2, -2.9 gives -2 and 1e12 gives
    // 2147483647.
    return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

int StoredPattern(const ImageDocument& doc)
{
    return (doc.View().currentParams->format & kFormatPatternMask) >> 5;
}

ScriptInfoAnswer Text(std::string text)
{
    ScriptInfoAnswer a;
    a.isText = true;
    a.text = std::move(text);
    return a;
}

ScriptInfoAnswer Number(double v)
{
    ScriptInfoAnswer a;
    a.number = v;
    return a;
}

// The information text that reading the format of the entry's frame gives
// (empty when the reader gives none); no text when the file cannot be read,
// so the caller's text stays as it was.
ScriptInfoAnswer EntryFileInfo(const ImageDocument& doc, const ImageListEntry& entry, const std::string& name)
{
    ImageFileIter iter(doc.View().currentParams);
    NewStr info;
    iter.infoText = &info;
    if (!iter.ReadInfo(name.c_str(), static_cast<int32_t>(entry.Frameindex), FileKindUnknown))
        return Number(-1);
    return Text(info.Text() ? info.Text() : "");
}

// Items 0 and 40-60 for list entry e. A size not stored yet is read from
// the frame's file once and stored.
ScriptInfoAnswer EntryInfo(ImageDocument& doc, int32_t item, int32_t e)
{
    ImageList& list = doc.List();
    if (e >= list.Count())
        return Number(-1);
    // This is a copy, so a size found below reaches the list through PutEntry alone.
    ImageListEntry entry = list.GetEntry(e);
    // Zero means not stored yet. If the frame cannot be opened, the zero is answered and the next
    // request tries again.
    if ((item == 51 || item == 52) && (entry.Width == 0 || entry.Height == 0)) {
        ImageFileIter iter(doc.View().currentParams);
        if (doc.OpenListEntryFrame(iter, entry, list.Name(e), 1, false)) {
            // The entry's fields hold 16 bits, so 70000 columns are stored as 65535 instead of
            // wrapping to 4464.
            entry.Width = static_cast<uint16_t>(std::min<uint32_t>(iter.Columns(), 0xFFFF));
            entry.Height = static_cast<uint16_t>(std::min<uint32_t>(iter.Rows(), 0xFFFF));
            list.PutEntry(e, entry);
        }
    }
    switch (item) {
    case 0: return EntryFileInfo(doc, entry, list.Name(e));
    case 40: return Text(list.Name(e));
    case 41: return Number(entry.Frameindex);
    case 42: return Number(entry.Select & 1);
    // Mismatch is kept in 256ths: 384 answers 1.5.
    case 43: return Number(entry.Mismatch / 256.0);
    case 44: return Number(entry.X);
    case 45: return Number(entry.Y);
    case 46: return Number(entry.Angle);
    case 47: return Number(entry.Scaling);
    case 48: return Number(1);
    case 49: return Number(entry.Preamp);
    // A zero low byte means the entry has no format of its own, and the document's is answered.
    case 50: return Number((entry.Format & 0xFF) ? (entry.Format & 0xFF) : (doc.EffectiveFormat() & 0xFF));
    case 51: return Number(entry.Width);
    case 52: return Number(entry.Height);
    case 53: return Number((entry.Select >> 1) & 1);
    default: return Number(-1);
    }
}

ScriptInfoAnswer MasterInfo(const ImageDocument& doc, int32_t item, int kind)
{
    // The cast gives both branches the common base type, so m refers to the master itself and not
    // to a copy.
    const MasterFrame& m = kind == 0 ? static_cast<const MasterFrame&>(doc.Masters().dark) : doc.Masters().flat;
    switch (item) {
    case 0: return Text(m.description);
    // The path is answered just when the low two flag bits equal 1, otherwise the text is empty.
    case 40: return Text((m.flags & 3) == 1 ? m.path : std::string());
    case 42: return Number((m.flags & 4) ? 0 : 1);
    case 51: return Number(m.HasImage() ? m.Width() : -1);
    case 52: return Number(m.HasImage() ? m.Height() : -1);
    default: return Number(-1);
    }
}

// Answers for an image that is neither a list entry nor a master, under the same item numbers as
// EntryInfo. Items that need an entry get neutral values: 0 for frame, mismatch, position and
// angle, 1 for selection and scaling.
ScriptInfoAnswer CurrentInfo(const ImageDocument& doc, int32_t item)
{
    const Arry* image = doc.GetImageArray();
    switch (item) {
    case 0: return Text(doc.Source().dataSetIndex >= 0 && !doc.Source().dataSetName.empty() ? doc.Source().dataSetName
                                                                           : doc.BuildDefaultDescription());
    case 40: return Text(std::string());
    case 41: case 43: case 44: case 45: case 46: return Number(0);
    case 42: case 47: case 48: case 49: case 53: return Number(1);
    case 50: return Number(doc.EffectiveFormat() & 0xFF);
    case 51: return Number(image && image->Rank() >= 2 ? image->GetDimSize(0) : 0);
    case 52: return Number(image && image->Rank() >= 2 ? image->GetDimSize(1) : 0);
    default: return Number(-1);
    }
}

// A section as the language sees it: x origin, count, y origin from the
// top, count; zeros for a missing one.
void PutSection(double* out, const ImageDocument& doc, const SubFieldRange* s)
{
    if (!s) {
        std::fill(out, out + 4, 0.0);
        return;
    }
    out[0] = doc.Sections().SectionOrigin(s, 0);
    // A count of 0xFFFFFFFF marks an open range and is passed on as -1, not as 4294967295.
    out[1] = s[0].count == 0xFFFFFFFFu ? -1.0 : double(s[0].count);
    out[2] = doc.Sections().SectionOrigin(s, 1);
    out[3] = s[1].count == 0xFFFFFFFFu ? -1.0 : double(s[1].count);
}

Arry Vector(uint32_t n)
{
    Arry v;
    v.Init1D(ArryElemType::Double, n);
    v.FillZero();
    return v;
}

// The 16-bit channel c of a packed pixel (c < 4), or the luminance.
double ChannelOf(uint64_t bits, int c)
{
    // For the word 0x0000000300020001, channel 0 gives 1, channel 1 gives 2 and channel 2 gives 3.
    if (c < 4)
        return double((bits >> (16 * c)) & 0xFFFF);
    const dRGB16Pixel p = dRGB16Pixel::FromBits(bits);
    return 0.299 * p.Red() + 0.58699 * p.Green() + 0.114 * p.Blue();
}

// The values of channel c of data (a copy of doubles of the same shape);
// a mosaic's plane c (< 4) is cut out first, phase from section.
void ExtractChannel(Arry& data, int c, bool mosaic, int pattern, const SubFieldRange* section, bool divide)
{
    // Narrowing comes first because the output below takes its extents from data, which then
    // covers a single plane. The section moves the pattern, since a cut starting at an odd column
    // or row begins on another colour.
    if (mosaic && c < 4)
        NarrowToBayerPlane(BayerPhase::FromPattern(ShiftBayerPattern(pattern, section)), data, c);
    Arry out;
    const int32_t extents[2] = {int32_t(data.GetDimSize(0)), int32_t(data.GetDimSize(1))};
    out.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < data.GetDimSize(0); ++x)
        for (uint32_t y = 0; y < data.GetDimSize(1); ++y) {
            const uint32_t index[2] = {x, y};
            uint64_t bits;
            std::memcpy(&bits, data.ElemAddress(index, 1), 8);
            // A mosaic cell carries its value in the low 16 bits, whichever plane it belongs to;
            // asked for the luminance, a mosaic gives that word of each cell.
            double v = mosaic ? double(bits & 0xFFFF) : ChannelOf(bits, c);
            // Dividing brings 16-bit values to the 8-bit scale: 65535 becomes about 255.996.
            if (divide)
                v /= 256.0;
            std::memcpy(out.ElemAddress(index, 1), &v, 8);
        }
    data.Swap(out);
}

} // namespace

// Dispatches in three steps: fixed items of the document, then the Bayer phases 16 to 31, then
// item 0 and 40 to 60, which index directs to a list entry, a master or the current image.
ScriptInfoAnswer ScriptGetInfo(ImageDocument& doc, int32_t item, int32_t index)
{
    const ImageList& list = doc.List();
    switch (item) {
    case 1: {
        std::string text;
        doc.GetDescriptionText(text);
        return Text(text);
    }
    case 2: return Text(doc.CurrentDescription());
    case 13:
    case 14: {
        int32_t w = 0, h = 0;
        doc.GetImageSize(w, h);
        // The code counts from the top row, which changes bit 1 for an even height: stored pattern
        // 1 gives 3 for 1000 rows and stays 1 for 1001.
        const int code = StoredPattern(doc) ^ ((h & 1) ? 0 : 2);
        return item == 13 ? Number(code) : Text(BayerPatternName(code));
    }
    case 15: return Number(StoredPattern(doc));
    case 32: return Number(doc.IsImageListActive() ? 1 : 0);
    case 33: return Number(doc.Source().shownListPos >= 0 ? doc.Source().shownListPos + 1 : 0);
    case 34: return Number(list.Count());
    case 35: return Number(list.CountSelected(false));
    // Through the unsigned cast a result of -1 shows as 4294967295.
    case 39: return Number(double(uint32_t(list.FindByNumber(index))));
    default: break;
    }
    if (item >= 16 && item <= 31) {
        // The low bits of the item select the answer: 8 ignores the active section, 4 asks for the
        // row phase instead of the column phase, and the last two name the plane. Item 29 is thus
        // the row phase of plane 1 for the whole image.
        const SubFieldRange* section = (item & 8) ? nullptr : doc.Sections().GetActiveSubField();
        const BayerPhase phase = BayerPhase::FromPattern(ShiftBayerPattern(StoredPattern(doc), section));
        const int plane = item & 3;
        return Number((item & 4) ? BayerPlaneRowPhase(phase, plane) : BayerPlaneColPhase(phase, plane));
    }
    // Unknown items answer 0, whereas 54 to 60 pass on and answer -1 below.
    if (item != 0 && (item < 40 || item > 60))
        return Number(0);
    // Index 0 means the entry on display, a positive index counts the list from 1.
    const int32_t e = index != 0 ? index - 1 : doc.Source().shownListPos;
    // Asking about the shown entry with index 0 takes the default description without reading the
    // file; its number from 1 would read the file through EntryInfo. This return also skips
    // setting the number to -1.
    if (item == 0 && index == 0 && e >= 0)
        return Text(doc.BuildDefaultDescription());
    // The masters are tested before e, which is already negative for their indexes -1 and -2.
    // CurrentInfo is left for index 0 with no list entry shown.
    ScriptInfoAnswer a = index < -2 || item > 53            ? Number(-1)
                         : index == -1 || index == -2      ? MasterInfo(doc, item, index == -1 ? 0 : 1)
                         : e >= 0                          ? EntryInfo(doc, item, e)
                                                           : CurrentInfo(doc, item);
    // The texts of these items set the number to -1 as well.
    if (a.isText) {
        a.number = -1;
        a.numberToo = true;
    }
    return a;
}

// Fills a flat vector: 0 region count, 1 active section from 1, 2 and 3 image size, 4 to 7 the
// active section, 8 to 19 the three sections, 20 to 23 the marked range, then four values per
// region. Two regions make 32 values. Slots not written stay 0 from Vector.
void ScriptRegionInfo(const ImageDocument& doc, const SubFieldRange* marked, Arry& out)
{
    const int32_t regions = doc.Sections().Regions().Count();
    Arry v = Vector(uint32_t(24 + 4 * regions));
    double* d = reinterpret_cast<double*>(v.FirstElemAddress());
    const Arry* image = doc.GetImageArray();
    const bool hasImage = image && image->Rank() >= 2;
    const double width = hasImage ? image->GetDimSize(0) : 0, height = hasImage ? image->GetDimSize(1) : 0;
    d[0] = regions;
    d[1] = doc.Sections().ActiveNumber() + 1;
    d[2] = width;
    d[3] = height;
    const SubFieldRange* active = doc.Sections().Get(doc.Sections().ActiveNumber());
    if (active)
        PutSection(d + 4, doc, active);
    else if (hasImage)
        d[5] = width, d[7] = height;
    for (int n = 0; n < 3; ++n)
        PutSection(d + 8 + 4 * n, doc, doc.Sections().Get(n));
    PutSection(d + 20, doc, marked);
    // Without an image there is no height to convert y with, so the regions' slots stay 0 although
    // they are counted in slot 0.
    if (hasImage && height > 0) {
        const uint32_t w = uint32_t(width), h = uint32_t(height);
        for (int32_t i = 0; i < regions; ++i) {
            ImageSection s;
            if (!doc.Sections().Regions().GetRegion(i, s))
                continue;
            const uint32_t x = s.range[0].start, y = s.range[1].start;
            // Counts are limited to what lies between the origin and the image's edge, which also
            // resolves open ones.
            const uint32_t rw = std::min(s.range[0].count, w - x), rh = std::min(s.range[1].count, h - y);
            double* q = d + 24 + 4 * i;
            // The y origin is turned to count from the top: height 100, start 10 and 20 rows give
            // 70. The signed 64-bit steps keep the difference from wrapping.
            q[0] = x, q[1] = rw, q[2] = double(int64_t(h) - int64_t(y) - int64_t(rh)), q[3] = rh;
        }
    }
    out.Swap(v);
}

// Picks a source, then either hands out a view of its pixels or goes through the same stages for a
// copy: fetch and cut, optional debayering, optional channel. Each stage relies on the one before
// having applied the section already.
bool ScriptGetData(ImageDocument& doc, Arry& result, uint32_t flags, int32_t index)
{
    int source = int(flags & kDataSourceMask);
    // Source 3 lets index decide: -2 is the flat, -1 the dark, 0 the current image, and a positive
    // number a list entry, for which source stays 3.
    if (source == 3) {
        if (index == -2)
            source = 2;
        else if (index == -1)
            source = 1;
        else if (index == 0)
            source = 0;
        else if (index < -2)
            return false;
        else
            source = 3;
    }
    const bool whole = (flags & kDataWhole) != 0;
    const bool raw = (flags & kDataRaw) != 0;
    const MasterFrame* master = source == 1 ? static_cast<const MasterFrame*>(&doc.Masters().dark)
                                : source == 2 ? &doc.Masters().flat : nullptr;
    // A view of the pixels themselves.
    if ((flags & kDataShared) && doc.Source().shownListPos < 0 && doc.GetImageArray() && (master || (source == 0 && raw))) {
        const Arry& shared = master ? master->image : *doc.GetImageArray();
        if (shared.IsEmpty())
            return false;
        // The result shares the pixels, so writing to it changes the image or master. Where a
        // condition for sharing is not met, the request goes on below and delivers a copy.
        result.Assign(shared, ArryCopyMode::Share + (whole ? 1u : 0u));
        const SubFieldRange* s = whole ? nullptr : doc.Sections().GetActiveSubField();
        if (s) {
            result.NarrowDimArgs(s[0].start, s[0].count, 1, 0);
            result.NarrowDimArgs(s[1].start, s[1].count, 1, 1);
        }
        return true;
    }
    Arry data;
    if (source == 0) {
        // Both ways cut to the active section themselves unless the whole image is asked for.
        if (raw ? !doc.CopyCurrentImage(data, false, !whole)
                : !doc.ComputeImage(&data, ((flags & kDataDebayer) ? uint32_t(kComputeRawMosaic) : 0u) |
                                               (whole ? uint32_t(kComputeWholeImage) : 0u)))
            return false;
    } else if (master) {
        // A dark carrying the raw mark is refused for raw data.
        if (!master->HasImage() || (source == 1 && raw && (master->flags & MasterFrame::kRawMark)))
            return false;
        if (whole)
            data.AssignCopy(master->image, ArryCopyMode::Reset);
        else if (!doc.Sections().GetSectionImage(data, master->image, true))
            return false;
    } else {
        // List entry index, read with the window's parameters.
        const int32_t p = index - 1;
        ImageList& list = doc.List();
        if (p >= list.Count())
            return false;
        ImageListEntry entry = list.GetEntry(p);
        const std::string name = list.Name(p);
        ImageFileIter iter(doc.View().currentParams);
        // The frame has to be opened before the reader can deliver its pixels; the second call is
        // skipped when the first fails.
        if (!doc.OpenListEntryFrame(iter, entry, name, 1, true) || !doc.ReadImageInto(iter, data, name.c_str()))
            return false;
        if (!raw) {
            // The pixels just read are calibrated within data, and ComputeImage also cuts the
            // section; the raw branch below has to cut it separately.
            const uint32_t options = kComputeInPlace | ((flags & kDataDebayer) ? kComputeRawMosaic : 0u) |
                                     (whole ? uint32_t(kComputeWholeImage) : 0u);
            if (!doc.ComputeImage(&data, options))
                return false;
        } else if (!whole) {
            doc.Sections().CutToActiveSection(data);
        }
    }
    const uint16_t format = doc.View().currentParams->format;
    // The image computed for a debayer keeps its mosaic even where the
    // display interpolates it.
    const bool computedMosaic = (flags & kDataDebayer) && !raw && (source == 0 || source == 3);
    // Decides whether the pixels in data are still single Bayer cells. The flat never counts as a
    // mosaic. With a Bayer format whose display interpolates, a computed image counts as one just
    // when the debayer flag kept its mosaic, raw data in any case.
    bool mosaic = source != 2 && (format & kFormatBayer) &&
                  (!(doc.View().currentParams->correctionFlags & kCorrDebayer) || raw || computedMosaic);
    if (mosaic && (flags & kDataDebayer)) {
        // The data are calibrated and cut to the section already: the
        // interpolation takes the section's phase but neither cuts nor
        // calibrates again. Computed pixels are 16-bit words.
        const SubFieldRange* section = whole ? nullptr : doc.Sections().GetActiveSubField();
        uint16_t f = doc.EffectiveFormat();
        // The pattern is shifted by the section's origin, because the first pixel of the cut need
        // not be the first of the image's pattern.
        const int phase = ShiftBayerPattern((f & kFormatPatternMask) >> 5, section);
        f = uint16_t((f & ~kFormatPatternMask) | (phase << 5) | kFormatNoCalibration);
        if (!raw)
            f = uint16_t((f & ~kFormatKindMask) | kKindRGB16);
        if (!doc.DecodeBayer(data, data, 2, 1, 0, f, false))
            return false;
        // The pixels hold full colours now, so ExtractChannel must read their words instead of
        // cutting out a plane.
        mosaic = false;
    }
    // Channel 0 leaves the packed pixels, 1 to 4 select one 16-bit word and 5 the luminance. The
    // division applies to an extracted channel alone.
    const int channel = int((flags & kDataChannelMask) >> kDataChannelShift);
    if (channel > 0)
        ExtractChannel(data, channel - 1, mosaic, StoredPattern(doc), whole ? nullptr : doc.Sections().GetActiveSubField(),
                       (flags & kDataDivide) != 0);
    result.Swap(data);
    return true;
}

// The low three flag bits select the target: 0 the current image, 1 the dark, 2 the flat; others
// change nothing and return 0. Flag 0x80 just redraws and ignores the rest.
int32_t ScriptSetData(ImageDocument& doc, const Arry* array, const double* value, uint32_t flags, const char* text)
{
    if (flags & 0x80) {
        doc.Redraw(true);
        return 0;
    }
    const uint32_t target = flags & 7;
    const SubFieldRange* s = (flags & 0x400) ? doc.Sections().GetActiveSubField() : nullptr;
    int32_t code = 0;
    if (target == 0) {
        if (flags & 0x10000) {
            // The local image must exist before it can be edited, and nothing is changed if it
            // cannot be made.
            if (!value || !doc.EnsureLocalImage())
                return 0;
            Arr2DIter it;
            // With flag 0x400 and an active section the iterator covers that section, otherwise
            // the whole frame. Each pixel then takes the eight bytes of value unconverted, so the
            // double serves as a packed pixel.
            doc.InitFrameIter(it, &doc.LocalImageForEdit(), s != nullptr);
            for (uint32_t x = 0; x < it.Lane(0).count; ++x)
                for (uint32_t y = 0; y < it.Lane(1).count; ++y)
                    std::memcpy(it.SetPos(x, y), value, 8);
            doc.Redraw(true);
            doc.MarkModified();
            code = 1;
        } else if (!array) {
            // No array means the image is to be removed; the list is switched off as well.
            doc.List().Is_Active = false;
            doc.ClearImage();
            doc.Redraw(true);
            code = 1;
        } else {
            Arry copy;
            // The document gets a copy it owns, so the caller's array is not tied to it.
            copy.AssignCopy(*array, ArryCopyMode::Reset);
            const bool keepMasters = (flags & 0x200) != 0;
            // The correction flags are read before the new image is set and put back after
            // UseImageLocally, so that neither call has the last word on them when flag 0x200 is
            // given.
            const uint16_t corr = doc.View().ownParams.correctionFlags;
            doc.SetLocalImage(std::move(copy), true);
            doc.UseImageLocally();
            if (keepMasters)
                doc.View().ownParams.correctionFlags = corr;
            code = 1;
        }
        if (text)
            doc.SetDescription(text);
    } else if (target == 1 || target == 2) {
        MasterFrame& m = target == 1 ? static_cast<MasterFrame&>(doc.Masters().dark) : doc.Masters().flat;
        // A null array empties the master together with its description. A new array without text
        // keeps the old description.
        if (!array) {
            m.image.Free();
            m.description.clear();
        } else {
            m.image.AssignCopy(*array, ArryCopyMode::Reset);
            if (text)
                m.description = text;
        }
        doc.Redraw(true);
        code = 1;
    }
    // Done last, after the redraw calls, and just when something was changed.
    if (code && (flags & 0x100))
        doc.View().redrawLevel = 0;
    return code;
}

void ScriptDim(ImageDocument& doc, const double record[4])
{
    const int32_t w = IntOf(record[0]), h = IntOf(record[1]);
    // The product is formed in double because 50000 x 50000 would overflow 32 bits; at 2.5e9
    // pixels it is refused. NaN sizes arrive as 0 and are refused too.
    if (w < 1 || h < 1 || double(w) * double(h) > 1e9)
        return;
    Arry image;
    const int32_t extents[2] = {w, h};
    image.InitN(ArryElemType::Double, 2, extents);
    const int32_t flags = IntOf(record[3]);
    // With flag 1 the fill is skipped and the pixels stay as InitN leaves them. Otherwise
    // record[2] is copied byte by byte, since its bits are a packed pixel and not a number to
    // convert.
    if (!(flags & 1)) {
        double* d = reinterpret_cast<double*>(image.FirstElemAddress());
        for (uint64_t i = 0; i < uint64_t(w) * uint64_t(h); ++i)
            std::memcpy(d + i, &record[2], 8);
    }
    doc.List().Is_Active = false;
    doc.SetLocalImage(std::move(image), true);
    // Its pixels are 16-bit colour pixels, as the default fill says.
    doc.View().ownParams.format = static_cast<uint16_t>((doc.View().ownParams.format & ~kFormatKindMask) | kKindRGB16);
    doc.UseImageLocally();
    if (flags & 2)
        doc.View().redrawLevel = 0;
}

// words[1] selects the target: -2 the regions, 0 the marked range, 1 to 3 a section, other
// negative numbers no active section. words[2] is a mask: 1 says that words[3] holds a mode, 2 and
// 4 give x start and count, 8 and 16 y start and count. values holds the four in that order. Mode
// 0 changes, 1 also activates, -1 resets, and 2 changes nothing for sections and returns a number.
int32_t ScriptSetRange(ImageDocument& doc, const int32_t words[4], const double* values, const Arry* regions,
                       SubFieldRange* marked)
{
    const int32_t s = words[1], mask = words[2];
    const int32_t mode = (mask & 1) ? words[3] : 0;
    if (s == -2) {
        // Mode 2 empties the regions. In mode 0 they are also emptied when no array is given or it
        // is not accepted; in other modes a refused array leaves them to AddRegionArray.
        if (mode == 2)
            doc.Sections().Regions() = RegionList();
        else if (!(regions && doc.Sections().AddRegionArray(*regions, mode == 1)) && mode == 0)
            doc.Sections().Regions() = RegionList();
        doc.MarkModified();
        return -1;
    }
    if (mode == 2)
        return s == 0 ? 200 : (s >= 1 && s <= 3 ? s - 1 : -1);
    const Arry* image = doc.GetImageArray();
    const bool hasImage = image && image->Rank() >= 2;
    // A section of the document is changed in a copy and set again, which
    // also makes one that was not set; it starts as the whole image.
    SubFieldRange local[2] = {{0, 0xFFFFFFFFu, 1}, {0, 0xFFFFFFFFu, 1}};
    // The marked range is edited in place through the caller's pointer and may be null, which
    // skips the edit. Sections 1 to 3 are redirected to the local copy.
    SubFieldRange* section = marked;
    if (s >= 1 && s <= 3) {
        if (const SubFieldRange* held = doc.Sections().Get(s - 1))
            std::copy(held, held + 2, local);
        else if (hasImage)
            local[0].count = image->GetDimSize(0), local[1].count = image->GetDimSize(1);
        section = local;
    } else if (s != 0) {
        section = nullptr;
    }
    if (mode == -1) {
        if (section && s > 0) {
            // Read before ClearActive, after which the answer would be lost. The active section is
            // cleared whichever section is reset, but the redraw depends on this one.
            const bool wasActive = doc.Sections().ActiveNumber() == s - 1;
            doc.Sections().Reset(s - 1);
            doc.Sections().ClearActive();
            if (wasActive)
                doc.Redraw(true);
        }
        if (section)
            doc.MarkModified();
        return -1;
    }
    bool changed = false;
    if (section && hasImage && values) {
        for (int axis = 0; axis < 2; ++axis) {
            const int64_t extent = image->GetDimSize(uint32_t(axis));
            const int32_t startBit = axis == 0 ? 2 : 8, countBit = axis == 0 ? 4 : 16;
            const double given = values[axis == 0 ? 0 : 2], count = values[axis == 0 ? 1 : 3];
            if (mask & startBit) {
                int64_t v = IntOf(given);
                if (axis == 1)
                    v = -v;
                // A y origin counted from the top is converted: with 100 rows and a count of 20, 0
                // becomes 80 and 10 becomes -10 + 80 = 70, the reverse of ScriptRegionInfo. A
                // negative x counts from the right edge in the same way, -1 giving 79. The count
                // is taken from values even when its mask bit is not set.
                if (v < 0 || (axis == 1 && v == 0))
                    v += extent - IntOf(count);
                // Cast to unsigned, a negative start becomes huge, so one test rejects both ends.
                // A start outside the image is ignored, not clamped.
                if (uint64_t(v) < uint64_t(extent)) {
                    section[axis].start = uint32_t(v);
                    changed = true;
                }
            }
            // Must follow the start, since the count is limited by it: start 80 and count 50 in
            // 100 columns leave 20. Zero or negative counts are ignored.
            if ((mask & countBit) && IntOf(count) > 0) {
                section[axis].count = uint32_t(std::min<uint64_t>(uint64_t(IntOf(count)),
                                                                  uint64_t(extent) - section[axis].start));
                section[axis].step = 1;
                changed = true;
            }
        }
    }
    // Sections are written back from the local copy; the marked range was changed directly and
    // needs no such step.
    if (changed && s >= 1 && s <= 3)
        doc.Sections().Set(s - 1, local);
    if (mode == 0 && s > 0) {
        if (doc.Sections().ActiveNumber() == s - 1)
            doc.Redraw(true);
        doc.MarkModified();
    } else if (s < 0 || (mode == 1 && s > 0)) {
        // A negative target deactivates the sections, mode 1 makes the addressed one active.
        // SetActive is called just for a real change, which spares a redraw when the section is
        // active already.
        const int wanted = s < 0 ? -1 : s - 1;
        if (doc.Sections().ActiveNumber() != wanted) {
            doc.Sections().SetActive(wanted);
            changed = true;
        }
    }
    if (changed) {
        doc.Redraw(true);
        doc.MarkModified();
    }
    return -1;
}
