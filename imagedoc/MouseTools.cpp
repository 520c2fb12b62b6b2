// The image window's mouse without the window (see MouseTools.h).
#include "imagedoc/MouseTools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Arry.h"
#include "imagedoc/ImageDocument.h"

namespace {

// Text beyond 199 characters is cut off by snprintf, so only short texts belong here.
std::string Format(const char* format, auto... args)
{
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Rounds down for negative values too: -0.5 gives -1, where a plain cast would give 0 and make the
// pixel at the origin twice as wide.
int64_t FloorToInt(double v)
{
    return static_cast<int64_t>(std::floor(v));
}

// Width and height of a 2-D image, or null without one.
const uint32_t* ImageSizeOf(const Arry* image, uint32_t size[2])
{
    if (!image || image->Rank() != 2)
        return nullptr;
    size[0] = image->GetDimSize(0);
    size[1] = image->GetDimSize(1);
    return size;
}

// Computed in double, so the squares cannot overflow 32 bits; the fraction is cut: 30 x 40 gives
// 50, 10 x 10 gives 14.
int32_t Diagonal(int32_t w, int32_t h)
{
    return static_cast<int32_t>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h));
}

} // namespace

// Tests the frame only, so a point well inside gives 0. Each direction reports the nearer of its
// two edges, left or top on a tie, and a corner sets both bits. With left 100, right 200 and tol
// 3, x = 198 between top and bottom is 2 from the right edge and gives kHitVertical with
// kHitRight.
int ScreenRect::HitEdge(int32_t x, int32_t y, int32_t tol) const
{
    int bits = 0;
    const int64_t dl = std::llabs(static_cast<int64_t>(x) - left);
    const int64_t dr = std::llabs(static_cast<int64_t>(x) - right);
    if (std::min(dl, dr) <= tol && y >= top - tol && y <= bottom + tol) {
        bits |= kHitVertical;
        if (dr < dl)
            bits |= kHitRight;
    }
    const int64_t dt = std::llabs(static_cast<int64_t>(y) - top);
    const int64_t db = std::llabs(static_cast<int64_t>(y) - bottom);
    if (std::min(dt, db) <= tol && x >= left - tol && x <= right + tol) {
        bits |= kHitHorizontal;
        if (db < dt)
            bits |= kHitBottom;
    }
    return bits;
}

// Clamps to the drawn image before dividing by the scale, so points outside it give its border
// pixel. With scale 2 and scroll 10, client 5 becomes 15 and then pixel 7. Axis 1 is not flipped
// here: its result counts from the top.
int32_t PaintGeometry::ClientToPixel(int axis, int32_t client) const
{
    int64_t p = static_cast<int64_t>(client) + scroll[axis];
    p = std::clamp<int64_t>(p, 0, std::max<int64_t>(0, dest[axis] - 1));
    if (scale[axis] != 1.0 && scale[axis] > 0)
        p = FloorToInt(static_cast<double>(p) / scale[axis]);
    return static_cast<int32_t>(p);
}

// Turns two window points into a section, each axis on its own: scroll added, the vertical axis
// flipped, scale removed, ends sorted, then moved by the active section and cut to the image. The
// end is exclusive: at scale 2, 10 to 50 gives start 5 and count 20.
ImageSection PaintGeometry::RubberBandToSection(const int32_t start[2], const int32_t end[2],
                                                const SubFieldRange* active, const uint32_t* size) const
{
    ImageSection out;
    for (int axis = 0; axis < 2; ++axis) {
        int64_t s = static_cast<int64_t>(start[axis]) + scroll[axis];
        int64_t e = static_cast<int64_t>(end[axis]) + scroll[axis];
        if (axis == 1) {
            // Sections count rows from the bottom, the window from the top: with dest 100, row 10
            // becomes 89. SectionToScreen does the reverse with the same -1, so the two must
            // change together.
            s = dest[1] - s - 1;
            e = dest[1] - e - 1;
        }
        const double z = scale[axis] > 0 ? scale[axis] : 1.0;
        if (z != 1.0) {
            s = FloorToInt(static_cast<double>(s) / z);
            e = FloorToInt(static_cast<double>(e) / z);
        }
        if (s > e)
            std::swap(s, e);
        // When reduced, one screen pixel covers several image pixels, and the end is moved out to
        // cover the last one whole. At scale 0.25, 10 to 20 becomes 40 to 80 and then 84, limited
        // to the drawn width. The 0.0001 keeps rounding noise in the division from adding another
        // pixel.
        if (z < 1.0) {
            const int64_t limit = static_cast<int64_t>(std::ceil(dest[axis] / z - 0.0001));
            e = std::min(e + static_cast<int64_t>(std::ceil(1.0 / z - 0.0001)), std::max(limit, e));
        }
        // The drawn image begins at the active section's start, so that start is added; the third
        // member of the range is carried over unchanged.
        SubFieldRange r = active ? active[axis] : SubFieldRange{0, 0xFFFFFFFFu, 1};
        int64_t first = static_cast<int64_t>(r.start) + s;
        int64_t count = e - s;
        if (size) {
            const int64_t extent = size[axis];
            // The part before the image is taken off the count, so the far end stays put: start -5
            // with count 20 becomes 0 with 15.
            if (first < 0) {
                count += first;
                first = 0;
            }
            first = std::min(first, std::max<int64_t>(0, extent - 1));
            // With an extent of 100, start 95 and count 20 leave 5. The count may end up as 0.
            count = std::clamp<int64_t>(count, 0, std::max<int64_t>(0, extent - first));
        }
        r.start = static_cast<uint32_t>(std::max<int64_t>(0, first));
        r.count = static_cast<uint32_t>(std::clamp<int64_t>(count, 0, 0xFFFFFFFFll));
        out.range[axis] = r;
    }
    return out;
}

// The counts are clipped first, since a section may carry a huge count for "up to the end". The
// result is in window coordinates and may lie outside the window.
ScreenRect PaintGeometry::SectionToScreen(const SubFieldRange* s, const SubFieldRange* active,
                                          const uint32_t* size) const
{
    double width = s[0].count, height = s[1].count;
    if (size) {
        const RegionRect clipped = ClipSectionToImage(s, size[0], size[1]);
        width = clipped.width;
        height = clipped.height;
    }
    const double sx = active ? active[0].start : 0.0;
    const double sy = active ? active[1].start : 0.0;
    ScreenRect r;
    r.left = static_cast<int32_t>(FloorToInt((s[0].start - sx) * scale[0]) - scroll[0]);
    r.right = static_cast<int32_t>(r.left + FloorToInt(width * scale[0]));
    // Row 0 is at the bottom of the window: with dest 100, scale 1 and no scroll, start 20 and
    // count 30 give bottom 79 and top 49.
    r.bottom = static_cast<int32_t>(dest[1] - scroll[1] - FloorToInt((s[1].start - sy) * scale[1]) - 1);
    r.top = static_cast<int32_t>(r.bottom - FloorToInt(height * scale[1]));
    return r;
}

// A vertical edge is dragged sideways and a horizontal one up and down; a corner needs one of the
// diagonals.
int CursorForHit(int bits)
{
    const bool vertical = bits & kHitVertical;
    const bool horizontal = bits & kHitHorizontal;
    if (!vertical && !horizontal)
        return kCursorArrow;
    if (!horizontal)
        return kCursorSizeWE;
    if (!vertical)
        return kCursorSizeNS;
    // Left and top, or right and bottom: the falling diagonal.
    return ((bits & kHitRight) != 0) == ((bits & kHitBottom) != 0) ? kCursorSizeNWSE : kCursorSizeNESW;
}

// The first frame hit wins: sections before regions, lower numbers before higher. The target is 1
// to 3 for a section and 101 onwards for a region, a numbering that DeleteMarkAt and
// ChooseSectionForRect rely on.
MarkHit HitMark(const ImageDocument& doc, const PaintGeometry& geometry, int32_t x, int32_t y, bool withSections,
                bool withRegions)
{
    MarkHit hit;
    uint32_t sizeBuffer[2];
    const uint32_t* size = ImageSizeOf(doc.GetImageArray(), sizeBuffer);
    if (!size)
        return hit;
    const SubFieldRange* active = doc.Sections().GetActiveSubField();
    for (int n = 0; withSections && n < 3; ++n) {
        // A section that restricts nothing has no frame to hit.
        if (!doc.Sections().SectionRestricts(n))
            continue;
        const ScreenRect r = geometry.SectionToScreen(doc.Sections().Get(n), active, size);
        if (const int bits = r.HitEdge(x, y, kEdgeTolerance)) {
            hit = {n + 1, bits, r};
            return hit;
        }
    }
    const int32_t count = withRegions ? doc.Sections().Regions().Count() : 0;
    for (int32_t k = 0; k < count; ++k) {
        ImageSection region;
        if (!doc.Sections().Regions().GetRegion(k, region))
            continue;
        const ScreenRect r = geometry.SectionToScreen(region.Ranges(), active, size);
        if (const int bits = r.HitEdge(x, y, kEdgeTolerance)) {
            hit = {101 + k, bits, r};
            return hit;
        }
    }
    return hit;
}

// Takes the mark HitMark finds first, so with overlapping frames one call deletes one mark. For a
// region the result is that of DeleteRegion.
bool DeleteMarkAt(ImageDocument& doc, const PaintGeometry& geometry, int32_t x, int32_t y)
{
    const MarkHit hit = HitMark(doc, geometry, x, y, true, true);
    if (hit.target >= 1 && hit.target <= 3) {
        doc.Sections().DeleteSection(hit.target - 1);
        return true;
    }
    if (hit.target > 100)
        return doc.Sections().Regions().DeleteRegion(hit.target - 101);
    return false;
}

// The rules run from the most explicit to the weakest: a dragged section, the tool, shift, ctrl,
// the active section, then the size. The result is an index from 0, hence the -1 on dragTarget; a
// dragged region, 101 or more, falls through to the later rules.
int ChooseSectionForRect(const SectionChoiceInput& in)
{
    if (in.dragTarget >= 1 && in.dragTarget <= 3)
        return in.dragTarget - 1;
    if (in.tool >= 0 && in.tool <= 2)
        return in.tool;
    if (in.shift)
        return 2;
    if (in.ctrl)
        return 1;
    if (in.active == 1)
        return 1;
    if (in.active == 0)
        return 0;
    if (!in.listActive)
        return 2;
    // Only the longer edge decides. Between the two limits, or when section1Restricts bars the
    // small case, the answer is -1: no section chosen.
    const uint32_t m = std::max(in.width, in.height);
    if (m > kViewSectionEdge)
        return 2;
    if (m <= AlignSectionEdge && !in.section1Restricts)
        return 0;
    return -1;
}

// Tools count from 0 but the prompt from 1, so tool 0 asks for "Ausschnitt 1". A tool without a
// prompt gives an empty text.
std::string MouseToolPrompt(int tool)
{
    if (tool >= 0 && tool <= 2)
        return Format("Ausschnitt %d definieren", tool + 1);
    if (tool == kToolCopyPixelInfo)
        return "Klicken, um Pixel-Info zu kopieren";
    if (tool >= 16 && tool < 100)
        return "Einen Peak oder einen Bereich um einen Peak markieren";
    if (tool == 100 || tool == 101)
        return "Eine Blooming-Quelle markieren";
    if (tool == kToolMarkRegion)
        return "Einen Bereich markieren";
    if (tool == kToolExtendRegions)
        return "Bereiche markieren (löschen mit Strg-Klick)";
    return std::string();
}

// With the button down the rectangle and its diagonal follow, as in "10 : 20 [30 x 40, / 50]".
std::string MousePositionText(int32_t x, int32_t y, bool button, int32_t width, int32_t height)
{
    std::string text = Format("%d : %d", x, y);
    if (button)
        text += Format(" [%d x %d, / %d]", width, height, Diagonal(width, height));
    return text;
}

// Ctrl shows the raw values in hex, otherwise the displayed bytes in decimal; if the wanted kind
// is absent the text stays empty. Equal raw channels shrink to one number, so three times 255
// reads " (0xff)".
std::string PixelValueText(const PixelValues& v, bool ctrl)
{
    std::string text;
    if (ctrl) {
        if (!v.raw)
            return text;
        text = v.g == v.r && v.b == v.r ? Format(" (0x%x)", v.r) : Format(" (0x%x,%x,%x)", v.r, v.g, v.b);
    } else {
        if (!v.display)
            return text;
        text = Format(" (%d,%d,%d)", v.bytes[0], v.bytes[1], v.bytes[2]);
    }
    if (v.weights && v.raw) {
        // Takes off the closing bracket to put the weight inside: " (1,2,3)" becomes " (1,2,3,
        // 4)". The early returns above ensure there is a bracket to remove.
        text.pop_back();
        text += Format(", %d)", v.w);
    }
    return text;
}

// Builds one line for each kind of value at hand. Only the displayed values depend on upToDate;
// raw, flat and dark lines appear without it.
std::string PixelTooltipText(const PixelTooltipInput& in)
{
    std::string text = Format("Pixel %d, %d", in.x, in.y);
    if (in.inSection)
        text += Format(" [%d, %d]", in.x + in.originX, in.y + in.originY);
    text += ":";
    if (in.area)
        text += Format("\n Bereich: %d x %d, / %d", in.width, in.height, Diagonal(in.width, in.height));
    const PixelValues& v = in.values;
    if (in.upToDate && v.display) {
        text += v.weights ? "\n R, G, B, W" : "\n R, G, B";
        text += Format(" = %d, %d, %d", v.bytes[0], v.bytes[1], v.bytes[2]);
        if (v.weights)
            text += Format(", %d", v.w);
    }
    if (v.raw) {
        text += Format("\n Raw: 0x%x", v.r);
        if (v.g != v.r || v.b != v.r)
            text += Format(", 0x%x, 0x%x", v.g, v.b);
    }
    const PixelCalibration& c = in.calib;
    if (c.flat) {
        text += Format("\n Flat: %.3f", c.flatFactor[0]);
        // The comparison is exact, so factors that differ only beyond the third decimal are still
        // listed separately and may print alike.
        if (c.flatFactor[1] != c.flatFactor[0] || c.flatFactor[2] != c.flatFactor[0])
            text += Format(", %.3f, %.3f", c.flatFactor[1], c.flatFactor[2]);
    }
    if (c.dark) {
        text += Format(c.rawDark ? "\n RawDark: 0x%x" : "\n Dark: 0x%x", c.darkValue[0]);
        if (c.darkValue[1] != c.darkValue[0] || c.darkValue[2] != c.darkValue[0])
            text += Format(", 0x%x, 0x%x", c.darkValue[1], c.darkValue[2]);
    }
    return text;
}

// Bit 0 reverses the sense of the shift key: when set, the tooltip needs shift without ctrl; when
// clear, it shows except then. The copy tool shows it regardless.
bool PixelTooltipWanted(int tool, bool shift, bool ctrl, uint32_t pixelInfoFlags)
{
    if (tool == kToolCopyPixelInfo)
        return true;
    return (shift && !ctrl) == ((pixelInfoFlags & 1) != 0);
}

// Slot 5 holds the flags, 6 to 8 the position and 9 to 11 the same position with the origin added,
// in the order x, bottom, top. DiffersFrom and the flag methods use these slots by number. Slot 0
// must not be 0, since the sender reads 0 there as "nothing sent yet".
MouseEventRecord MouseEventRecord::Make(int32_t windowId, int event, uint32_t flags, int32_t x, int32_t yBottom,
                                        int32_t yTop, const int32_t origin[3])
{
    MouseEventRecord r;
    r.v = {5.0, static_cast<double>(windowId), static_cast<double>(event), 0.0, 7.0, static_cast<double>(flags),
           static_cast<double>(x), static_cast<double>(yBottom), static_cast<double>(yTop),
           static_cast<double>(x) + origin[0], static_cast<double>(yBottom) + origin[1],
           static_cast<double>(yTop) + origin[2]};
    return r;
}

uint32_t MouseEventRecord::Flags() const
{
    return static_cast<uint32_t>(v[5]);
}

void MouseEventRecord::SetFlags(uint32_t flags)
{
    v[5] = flags;
}

// Slot 0 is left out, and a change in the flag bits 0x300 alone does not count as a difference.
// The other slots are compared bit by bit.
bool MouseEventRecord::DiffersFrom(const MouseEventRecord& other) const
{
    for (int i = 1; i < 12; ++i) {
        if (i == 5) {
            if ((Flags() & ~0x300u) != (other.Flags() & ~0x300u))
                return true;
        } else if (std::memcmp(&v[i], &other.v[i], sizeof(double)) != 0) {
            return true;
        }
    }
    return false;
}

// Drops repeats of the last record, so a mouse that stays on its pixel sends nothing. A record
// differing only in bits 0x300 is dropped too and last_ keeps the old bits; Resend is the way to
// pass those on. True means the record was new, even when no send_ is set.
bool MouseEventSender::Send(const MouseEventRecord& record)
{
    if (last_.v[0] != 0 && !record.DiffersFrom(last_))
        return false;
    last_ = record;
    if (send_)
        send_(last_);
    return true;
}

// Repeats the last position with new display bits and leaves its other flags alone. Nothing goes
// out before a first Send or while the last record has the button down.
bool MouseEventSender::Resend(uint32_t displayBits)
{
    if (last_.v[0] == 0 || (last_.Flags() & kMouseButton))
        return false;
    last_.SetFlags((last_.Flags() & ~0x300u) | (displayBits & 0x300u));
    if (send_)
        send_(last_);
    return true;
}

// Turns a section counted from the bottom into dialog numbers counted from the top. With h 100,
// start 20 and count 30 the upper end b is 50, so top is 50 and height 30. No section presets the
// whole image. 64-bit sums are needed because a start plus 0xFFFFFFFF would wrap.
SectionNumbers SectionDialogPreset(const SubFieldRange* s, int32_t w, int32_t h)
{
    SectionNumbers n;
    const int64_t xs = s ? s[0].start : 0, xc = s ? s[0].count : 0xFFFFFFFFll;
    const int64_t ys = s ? s[1].start : 0, yc = s ? s[1].count : 0xFFFFFFFFll;
    n.x = static_cast<int32_t>(std::min<int64_t>(xs, std::max(0, w - 1)));
    n.width = static_cast<int32_t>(std::min<int64_t>(xc, w - n.x));
    if (n.width <= 0)
        n.width = 1;
    int64_t b = std::min<int64_t>(ys + yc, h);
    if (b <= 0)
        b = 1;
    n.top = static_cast<int32_t>(std::max<int64_t>(0, h - b));
    n.height = static_cast<int32_t>(std::min<int64_t>(yc, b));
    if (n.height <= 0)
        n.height = 1;
    return n;
}

// With limit the size is cut to fit, at least 1, and the position stays: w 100, x 90 and width 30
// give width 10. Without it the numbers are left as entered and the first size that does not fit
// is reported; null means they fit.
const char* LimitSectionNumbers(SectionNumbers& n, int32_t w, int32_t h, bool limit)
{
    if (limit) {
        n.width = std::max(1, std::min(n.width, w - n.x));
        n.height = std::max(1, std::min(n.height, h - n.top));
        return nullptr;
    }
    if (static_cast<int64_t>(n.x) + n.width > w)
        return "Die Breite ist zu groß gewählt!";
    if (static_cast<int64_t>(n.top) + n.height > h)
        return "Die Höhe ist zu groß gewählt!";
    return nullptr;
}

// The way back from SectionDialogPreset: with h 100, top 50 and height 30 give start 20. x, width
// and height must not be negative, as the casts would turn them into huge values.
ImageSection SectionFromNumbers(const SectionNumbers& n, int32_t h)
{
    ImageSection s;
    s.range[0] = {static_cast<uint32_t>(n.x), static_cast<uint32_t>(n.width), 1};
    s.range[1] = {static_cast<uint32_t>(std::max(0, h - n.height - n.top)), static_cast<uint32_t>(n.height), 1};
    return s;
}
