// The enhanced metafile surface (see EmfSurface.h). Records are little-endian
// 32-bit fields, each record a multiple of four bytes long.
#include "diagram/EmfSurface.h"

#include <algorithm>
#include <cmath>

#include "base/LeBytes.h"
#include "data/FileIo.h"
#include "data/FileReplacement.h"

namespace {

// Turns drawing calls into enhanced metafile records, which pile up in body_ until Finish puts a
// header before them and an end record behind, since sizes, counts and bounds are known only then.
// The Set calls just note the wanted pen, brush and font; a shape creates and selects what it
// needs through UsePen, UseBrush and UseFont, which compare with dc_, the state a player would
// have at that place. LineTo gathers points in run_, and the other drawing and state calls flush
// that run first, so records keep the order of the calls.
enum : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_EOF = 14,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_MOVETOEX = 27,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ARC = 45,
    EMR_LINETO = 54,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
};

// A stock object: the high bit sets it apart from table indexes, so it needs no create record and
// takes no handle.
constexpr uint32_t kNullPen = 0x80000008u;
constexpr uint32_t kNullBrush = 0x80000005u;
constexpr uint32_t kSignature = 0x464D4520u;  // " EMF"
constexpr int32_t kTransparent = 1;
constexpr int32_t kBaselineAlign = 24;
constexpr int32_t kClipCopy = 5;
// Beyond so many cached objects, those not selected are deleted.
constexpr size_t kMaxObjects = 512;

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
uint32_t Pad4(uint32_t n)
{
    return (n + 3) & ~3u;
}

// The UTF-16 units of UTF-8 text; a byte that starts no valid sequence
// stands for itself (as Latin-1).
std::u16string ToUtf16(const std::string& text)
{
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        uint32_t c = s[i];
        // The lead byte tells the length; 0 marks a continuation byte or a lead above the
        // four-byte form, and both fall back to one unit.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
            ok = (s[i + k] & 0xC0) == 0x80;
        if (!ok) {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        if (len > 1) {
            // Strips the length bits of the lead byte. For C3 A9 the mask is 1F, leaving 3, and 3
            // << 6 | 29 gives E9.
            c &= 0xFF >> (len + 1);
            for (size_t k = 1; k < len; ++k)
                c = (c << 6) | (s[i + k] & 0x3F);
        }
        i += len;
        if (c >= 0x10000) {
            // Beyond 16 bits a character takes a surrogate pair: 1F600 becomes F600 here and goes
            // out as D83D DE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// The byte length of the UTF-8 text that gives the first units of its
// UTF-16 form.
size_t Utf8Prefix(const std::string& text, size_t units)
{
    size_t i = 0, u = 0;
    while (i < text.size() && u < units) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A four-byte character counts as two units, so asking for its first unit alone already
        // takes in all four bytes.
        u += len == 4 ? 2 : 1;
        i = std::min(text.size(), i + len);
    }
    return i;
}

}  // namespace

MetafileSize MetafileSizeFor(double paperWidth, double paperHeight, bool highResolution, double screenPxPerMmX,
                             double screenPxPerMmY)
{
    MetafileSize s;
    if (highResolution) {
        double e = 100;
        // Whole units per mm keep the scale simple: 400 mm would need 40000 units, so e drops to
        // 81 and the width to 32400. The height check starts from this lowered e, so the smaller
        // scale serves both sides.
        if (e * paperWidth > 32767)
            e = std::max(1.0, std::trunc(32767 / paperWidth));
        if (e * paperHeight > 32767)
            e = std::max(1.0, std::trunc(32767 / paperHeight));
        s.width = static_cast<int32_t>(std::floor(e * paperWidth + 0.5));
        s.height = static_cast<int32_t>(std::floor(e * paperHeight + 0.5));
        s.unitsPerMmX = s.unitsPerMmY = e;
    } else {
        s.width = static_cast<int32_t>(std::floor(paperWidth * screenPxPerMmX));
        s.height = static_cast<int32_t>(std::floor(paperHeight * screenPxPerMmY));
        s.unitsPerMmX = screenPxPerMmX;
        s.unitsPerMmY = screenPxPerMmY;
    }
    return s;
}

EmfSurface::EmfSurface(const MetafileSize& size, double widthMM, double heightMM, DrawSurface* measure,
                       const std::string& description)
    : size_(size), widthMM_(widthMM), heightMM_(heightMM), measure_(measure), description_(description)
{
    // measure_ is only borrowed and must live as long as Text is called. The two records below
    // open the body and hold for the whole picture: text leaves its background alone, and its y is
    // the baseline.
    body_.reserve(1 << 20);
    Begin(EMR_SETBKMODE, 12);
    I32(kTransparent);
    Begin(EMR_SETTEXTALIGN, 12);
    I32(kBaselineAlign);
}

void EmfSurface::Begin(uint32_t type, uint32_t size)
{
    // The size counts the whole record with these eight bytes. The caller must append exactly the
    // rest, or a reader stepping by sizes loses its place in all that follows.
    U32(type);
    U32(size);
    ++records_;
}

void EmfSurface::U32(uint32_t v)
{
    const size_t at = body_.size();
    body_.resize(at + 4);
    PutU32LE(body_.data() + at, v);
}

void EmfSurface::Rect(int32_t l, int32_t t, int32_t r, int32_t b)
{
    I32(l);
    I32(t);
    I32(r);
    I32(b);
}

void EmfSurface::Grow(int32_t x, int32_t y)
{
    // The first point sets both limits; starting from the zeros would stretch the bounds to the
    // origin.
    if (!hasBounds_) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        hasBounds_ = true;
        return;
    }
    minX_ = std::min(minX_, x), maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y), maxY_ = std::max(maxY_, y);
}

uint32_t EmfSurface::NewHandle()
{
    // Deleted handles are used again before the table grows. Counting starts at 1 because entry 0
    // stands for the metafile itself, so handleCount_ is also the table size that the header
    // needs.
    if (!freeHandles_.empty()) {
        const uint32_t h = freeHandles_.back();
        freeHandles_.pop_back();
        return h;
    }
    return handleCount_++;
}

void EmfSurface::Select(uint32_t handle)
{
    Begin(EMR_SELECTOBJECT, 12);
    U32(handle);
}

void EmfSurface::TrimObjects()
{
    if (pens_.size() + brushes_.size() + fonts_.size() < kMaxObjects)
        return;
    // Saved states count as users because Restore brings their handles back without a select
    // record; deleting one would leave dc_ naming a dead object.
    const auto inUse = [this](uint32_t h) {
        if (h == dc_.pen || h == dc_.brush || h == dc_.font)
            return true;
        return std::any_of(saved_.begin(), saved_.end(),
                           [h](const Selected& s) { return h == s.pen || h == s.brush || h == s.font; });
    };
    const auto drop = [&](uint32_t h) {
        if (inUse(h))
            return false;
        // The delete record goes out as the cache entry is erased, so cache and player's table
        // stay in step, and the handle is free for the NewHandle call that follows.
        Begin(EMR_DELETEOBJECT, 12);
        U32(h);
        freeHandles_.push_back(h);
        return true;
    };
    std::erase_if(pens_, [&](const auto& e) { return drop(e.second); });
    std::erase_if(brushes_, [&](const auto& e) { return drop(e.second); });
    std::erase_if(fonts_, [&](const auto& e) { return drop(e.second); });
}

void EmfSurface::UsePen()
{
    uint32_t handle = kNullPen;
    if (!penNull_) {
        // Negative widths share the entry of width 0, and the record takes its width from this
        // key.
        const auto key = std::make_tuple(penColor_, std::max(penWidth_, 0), false);
        auto it = pens_.find(key);
        if (it == pens_.end()) {
            TrimObjects();
            handle = NewHandle();
            Begin(EMR_CREATEPEN, 28);
            U32(handle);
            U32(0);  // solid
            I32(std::get<1>(key));
            I32(0);
            U32(penColor_);
            pens_.emplace(key, handle);
        } else {
            handle = it->second;
        }
    }
    // dc_.pen starts at 0, which no created pen has, so the first use selects even the null pen.
    if (dc_.pen != handle) {
        Select(handle);
        dc_.pen = handle;
    }
}

void EmfSurface::UseBrush()
{
    auto it = brushes_.find(brushColor_);
    uint32_t handle;
    if (it == brushes_.end()) {
        // Trimming here cannot remove the pen just chosen for the same shape, as dc_ already names
        // it.
        TrimObjects();
        handle = NewHandle();
        Begin(EMR_CREATEBRUSHINDIRECT, 24);
        U32(handle);
        U32(0);  // solid
        U32(brushColor_);
        U32(0);
        brushes_.emplace(brushColor_, handle);
    } else {
        handle = it->second;
    }
    if (dc_.brush != handle) {
        Select(handle);
        dc_.brush = handle;
    }
}

void EmfSurface::UseFont()
{
    // 0 can mean "not found" because NewHandle starts at 1.
    uint32_t handle = 0;
    for (const auto& [font, h] : fonts_)
        if (font == font_)
            handle = h;
    if (handle == 0) {
        TrimObjects();
        handle = NewHandle();
        // The logical font: height negative for the character height, the
        // angle as escapement and orientation, the face in UTF-16.
        Begin(EMR_EXTCREATEFONTINDIRECTW, 104);
        U32(handle);
        I32(-std::max(font_.height, 1));
        I32(0);
        I32(font_.angle);
        I32(font_.angle);
        I32(font_.weight);
        // Four one-byte fields packed into one, lowest first: italic, underline, strikeout,
        // character set.
        U32(uint32_t(font_.italic ? 1 : 0) | uint32_t(font_.underline ? 1 : 0) << 8 |
            uint32_t(font_.strikeOut ? 1 : 0) << 16 | uint32_t(font_.charset & 0xFF) << 24);
        U32(0);  // precisions, quality, pitch and family
        std::u16string face = ToUtf16(font_.face);
        // The face field has a fixed 32 units, so a longer name is cut to 31 and the terminator.
        face.resize(32, u'\0');
        face[31] = u'\0';
        for (size_t i = 0; i < 32; i += 2)
            U32(uint32_t(face[i]) | uint32_t(face[i + 1]) << 16);
        fonts_.emplace_back(font_, handle);
    }
    if (dc_.font != handle) {
        Select(handle);
        dc_.font = handle;
    }
}

void EmfSurface::SetPen(uint32_t color, int32_t width, bool null)
{
    // The waiting run must go out before the fields change, because UsePen reads them only when
    // the run is written.
    Flush();
    penColor_ = color & 0xFFFFFF;
    penWidth_ = width;
    penNull_ = null;
}

void EmfSurface::SetBrush(uint32_t color)
{
    Flush();
    brushColor_ = color & 0xFFFFFF;
}

void EmfSurface::SetFont(const SurfaceFont& font)
{
    Flush();
    font_ = font;
}

void EmfSurface::MoveTo(int32_t x, int32_t y)
{
    Flush();
    // Only noted: a polyline record carries its own first point, so the next LineTo starts its run
    // here.
    position_ = {x, y};
}

void EmfSurface::LineTo(int32_t x, int32_t y)
{
    // Runs of lines become one polyline.
    if (run_.empty())
        run_.push_back(position_);
    // A move to (0,0) and lines to (5,0) and (5,5) thus give one record of three points. position_
    // follows each line, so a run begun after a flush continues from the last end.
    run_.push_back({x, y});
    position_ = {x, y};
}

void EmfSurface::Flush()
{
    if (run_.size() < 2) {
        run_.clear();
        return;
    }
    // The run is taken out first: the pen's records flush nothing.
    std::vector<DevPoint> run;
    run.swap(run_);
    UsePen();
    Points(EMR_POLYLINE16, EMR_POLYLINE, run.data(), static_cast<int>(run.size()));
    // Swapping the emptied vector back keeps its memory for the next run.
    run.clear();
    run_.swap(run);
    // The device's current point, for what follows the run.
    Begin(EMR_MOVETOEX, 16);
    I32(position_.x);
    I32(position_.y);
}

void EmfSurface::Points(uint32_t type16, uint32_t type32, const DevPoint* points, int n)
{
    // Reads points[0], so n must be at least 1; the callers let through only two points or more.
    int32_t l = points[0].x, r = l, t = points[0].y, b = t;
    bool small = true;
    for (int i = 0; i < n; ++i) {
        const DevPoint p = points[i];
        l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
        // One coordinate outside 16 bits switches the whole record to the wide form: three points
        // take 28 + 12 = 40 bytes when small, 28 + 24 = 52 otherwise.
        small = small && p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
    }
    Grow(l, t);
    Grow(r, b);
    const uint32_t count = static_cast<uint32_t>(n);
    Begin(small ? type16 : type32, 28 + count * (small ? 4 : 8));
    Rect(l, t, r, b);
    U32(count);
    const size_t at = body_.size();
    body_.resize(at + size_t(count) * (small ? 4 : 8));
    uint8_t* out = body_.data() + at;
    for (int i = 0; i < n; ++i) {
        if (small) {
            PutI16LE(out, static_cast<int16_t>(points[i].x));
            PutI16LE(out + 2, static_cast<int16_t>(points[i].y));
            out += 4;
        } else {
            PutI32LE(out, points[i].x);
            PutI32LE(out + 4, points[i].y);
            out += 8;
        }
    }
}

void EmfSurface::Polyline(const DevPoint* points, int n)
{
    Flush();
    // Tested after the flush, so even a call that draws nothing ends the waiting run. position_
    // stays as it was.
    if (n < 2)
        return;
    UsePen();
    Points(EMR_POLYLINE16, EMR_POLYLINE, points, n);
}

void EmfSurface::Polygon(const DevPoint* points, int n, bool winding)
{
    Flush();
    if (n < 2)
        return;
    const int32_t mode = winding ? 2 : 1;
    // fillMode starts at 0, which is neither alternate (1) nor winding (2), so the first polygon
    // sets its mode.
    if (dc_.fillMode != mode) {
        Begin(EMR_SETPOLYFILLMODE, 12);
        I32(mode);
        dc_.fillMode = mode;
    }
    UsePen();
    UseBrush();
    Points(EMR_POLYGON16, EMR_POLYGON, points, n);
}

void EmfSurface::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Flush();
    UsePen();
    UseBrush();
    Begin(EMR_ELLIPSE, 24);
    Rect(left, top, right, bottom);
    Grow(left, top);
    Grow(right, bottom);
}

void EmfSurface::Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, DevPoint start, DevPoint end)
{
    Flush();
    UsePen();
    Begin(EMR_ARC, 40);
    Rect(left, top, right, bottom);
    I32(start.x);
    I32(start.y);
    I32(end.x);
    I32(end.y);
    // The bounds take the box of the full ellipse, however short the arc is.
    Grow(left, top);
    Grow(right, bottom);
}

void EmfSurface::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Flush();
    if (right <= left || bottom <= top)
        return;
    // Without a pen a rectangle leaves out its right and bottom edges.
    if (dc_.pen != kNullPen) {
        // Selected past UsePen, leaving the wanted pen as it was; the next outline finds dc_.pen
        // different and selects its own again.
        Select(kNullPen);
        dc_.pen = kNullPen;
    }
    UseBrush();
    Begin(EMR_RECTANGLE, 24);
    // One more on each far side makes up for the missing edges: 0 to 10 is written as 0 to 11 and
    // covers 0 to 9, which is also what the bounds take.
    Rect(left, top, right + 1, bottom + 1);
    Grow(left, top);
    Grow(right - 1, bottom - 1);
}

int32_t EmfSurface::Text(int32_t x, int32_t y, const std::string& text, uint32_t color)
{
    Flush();
    const std::u16string units = ToUtf16(text);
    if (units.empty())
        return 0;
    color &= 0xFFFFFF;
    // textColor starts at 0, the default black of a device context, so black text needs no record
    // until another colour was used.
    if (dc_.textColor != color) {
        Begin(EMR_SETTEXTCOLOR, 12);
        U32(color);
        dc_.textColor = color;
    }
    UseFont();
    // The advance of each unit: the measured widths of the growing text.
    std::vector<int32_t> dx(units.size(), 0);
    int32_t total = 0;
    if (measure_) {
        // Replaces the font of the measuring surface and does not put it back.
        measure_->SetFont(font_);
        int32_t before = 0;
        for (size_t i = 0; i < units.size(); ++i) {
            // The first half of a surrogate pair keeps advance 0, and the second half gets the
            // width of the whole character.
            if (i + 1 < units.size() && units[i] >= 0xD800 && units[i] < 0xDC00)
                continue;
            int32_t w = 0;
            if (!measure_->GetTextWidth(text.substr(0, Utf8Prefix(text, i + 1)), w))
                w = before;
            // Prefix widths of 6, 11 and 18 give advances 6, 5 and 7. A failed or shrinking
            // measurement adds 0, and as before never falls, the advances still sum to total.
            dx[i] = std::max(0, w - before);
            before = std::max(before, w);
        }
        total = before;
    } else {
        // With nothing to measure by, each unit gets half the font height: height 12 and five
        // units make 6 each and 30 in all.
        for (int32_t& d : dx)
            d = std::max(1, font_.height / 2);
        total = dx.back() * static_cast<int32_t>(dx.size());
    }
    const uint32_t n = static_cast<uint32_t>(units.size());
    const uint32_t offString = 76;
    // Offsets count from the start of the record. Three units take 6 bytes padded to 8, so the
    // advances start at 84 and the record is 96 bytes long.
    const uint32_t offDx = offString + Pad4(2 * n);
    Begin(EMR_EXTTEXTOUTW, offDx + 4 * n);
    Rect(0, 0, -1, -1);
    U32(1);  // compatible graphics mode
    U32(0);
    U32(0);
    I32(x);
    I32(y);
    U32(n);
    U32(offString);
    U32(0);
    Rect(0, 0, -1, -1);
    U32(offDx);
    // Two units share a field, the first in the low half; an odd count is filled up with 0,
    // matching Pad4.
    for (uint32_t i = 0; i < n; i += 2)
        U32(uint32_t(units[i]) | (i + 1 < n ? uint32_t(units[i + 1]) << 16 : 0));
    for (int32_t d : dx)
        I32(d);
    // The height is an estimate from the baseline: one font height above and a quarter below.
    Grow(x, y - font_.height);
    Grow(x + total, y + font_.height / 4);
    return total;
}

void EmfSurface::SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    Flush();
    // Copy mode without region data removes the old clip. Without this the intersection below
    // could only narrow it further.
    Begin(EMR_EXTSELECTCLIPRGN, 16);
    U32(0);
    I32(kClipCopy);
    Begin(EMR_INTERSECTCLIPRECT, 24);
    Rect(left, top, right, bottom);
}

void EmfSurface::Save()
{
    Flush();
    Begin(EMR_SAVEDC, 8);
    // Only the device's side is kept; the pen, brush and font asked for by the Set calls outlive a
    // Restore.
    saved_.push_back(dc_);
}

void EmfSurface::Restore()
{
    Flush();
    if (saved_.empty())
        return;
    Begin(EMR_RESTOREDC, 12);
    I32(-1);
    // The player gets its old objects, text colour and fill mode back with the record, so dc_ must
    // follow or later shapes would skip a selection they need.
    dc_ = saved_.back();
    saved_.pop_back();
}

std::vector<uint8_t> EmfSurface::Finish()
{
    Flush();
    std::u16string description = ToUtf16(description_);
    // The two terminators belong to the count: six letters make 8 units, 16 bytes and a header of
    // 124.
    description.push_back(u'\0');
    description.push_back(u'\0');
    const uint32_t nDescription = static_cast<uint32_t>(description.size());
    const uint32_t headerSize = 108 + Pad4(2 * nDescription);
    const uint32_t eofSize = 20;
    const uint32_t total = headerSize + static_cast<uint32_t>(body_.size()) + eofSize;
    std::vector<uint8_t> out(headerSize, 0);
    uint8_t* h = out.data();
    // The device size fields hold whole millimetres, so paper of 210.5 mm counts as 211, and at
    // least 1 avoids a zero size.
    const int32_t mmX = std::max(1, static_cast<int32_t>(std::ceil(widthMM_)));
    const int32_t mmY = std::max(1, static_cast<int32_t>(std::ceil(heightMM_)));
    PutU32LE(h, EMR_HEADER);
    PutU32LE(h + 4, headerSize);
    // Bounds are cut to the picture; with nothing drawn they become 0, 0, -1, -1, an empty
    // rectangle.
    if (hasBounds_) {
        PutI32LE(h + 8, std::max(minX_, 0));
        PutI32LE(h + 12, std::max(minY_, 0));
        PutI32LE(h + 16, std::min(maxX_, size_.width));
        PutI32LE(h + 20, std::min(maxY_, size_.height));
    } else {
        PutI32LE(h + 16, -1);
        PutI32LE(h + 20, -1);
    }
    // The frame keeps the exact paper size in 0.01 mm, so 210.5 mm gives 21050.
    PutI32LE(h + 32, static_cast<int32_t>(std::floor(widthMM_ * 100 + 0.5)));
    PutI32LE(h + 36, static_cast<int32_t>(std::floor(heightMM_ * 100 + 0.5)));
    PutU32LE(h + 40, kSignature);
    PutU32LE(h + 44, 0x10000);
    PutU32LE(h + 48, total);
    // Begin counted only the body's records; the header and the end record make two more.
    PutU32LE(h + 52, static_cast<uint32_t>(records_ + 2));
    PutU16LE(h + 56, static_cast<uint16_t>(std::min<uint32_t>(handleCount_, 0xFFFF)));
    PutU32LE(h + 60, nDescription);
    PutU32LE(h + 64, 108);
    // Pixels and millimetres use the same rounded-up size, so their ratio stays the units per mm
    // whatever the rounding did.
    PutI32LE(h + 72, static_cast<int32_t>(std::lround(size_.unitsPerMmX * mmX)));
    PutI32LE(h + 76, static_cast<int32_t>(std::lround(size_.unitsPerMmY * mmY)));
    PutI32LE(h + 80, mmX);
    PutI32LE(h + 84, mmY);
    PutI32LE(h + 100, mmX * 1000);
    PutI32LE(h + 104, mmY * 1000);
    for (uint32_t i = 0; i < nDescription; ++i)
        PutU16LE(h + 108 + 2 * i, description[i]);
    out.insert(out.end(), body_.begin(), body_.end());
    const size_t at = out.size();
    out.resize(at + eofSize);
    PutU32LE(out.data() + at, EMR_EOF);
    PutU32LE(out.data() + at + 4, eofSize);
    PutU32LE(out.data() + at + 8, 0);
    // No palette entries, the offset where they would start, and the size once more as the last
    // field.
    PutU32LE(out.data() + at + 12, 16);
    PutU32LE(out.data() + at + 16, eofSize);
    return out;
}

const char* WriteMetafileFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    static constexpr char kError[] = "Kann Metafile nicht erstellen";
    FileReplacement file;
    int fd = -1;
    if (file.Begin(path.c_str(), &fd) != 0)
        return kError;
    // In pieces, so that a large picture does not go out in one write.
    constexpr size_t kPiece = 1 << 16;
    // 150000 bytes go out as 65536, 65536 and 18928; an empty vector writes nothing and is still
    // committed.
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        const uint32_t n = static_cast<uint32_t>(std::min(kPiece, bytes.size() - at));
        if (WriteHandleCode(fd, bytes.data() + at, n) != 0) {
            file.Abort(fd);
            return kError;
        }
    }
    return file.Commit(fd) == 0 ? nullptr : kError;
}
