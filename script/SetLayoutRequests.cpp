// A program's changes of a set's curve layout (see SetLayoutRequests.h).
#include "script/SetLayoutRequests.h"

#include <climits>
#include <cmath>
#include <limits>

#include "data/CurveLayout.h"

namespace {

// An area colour as the list carries it: -1 for no colour.
int32_t ListColor(uint32_t color)
{
    // The list marks a missing colour differently from the layout, so colours are mapped both
    // ways; TakeColor is the way back.
    return color == kNoColor ? -1 : static_cast<int32_t>(color);
}

template <class T>
void Take(T& field, T value, bool& changed)
{
    // The flag is only ever raised, so one flag can gather the result of many calls. Both
    // arguments must have the same type, hence the casts at the calls.
    if (field != value) {
        field = value;
        changed = true;
    }
}

// Entry value for a colour unless it is `keep`.
void TakeColor(uint32_t& field, int32_t value, bool& changed)
{
    // -2 leaves the field alone, -1 removes the colour, and other values are taken bit for bit.
    if (value != -2)
        Take(field, value == -1 ? kNoColor : static_cast<uint32_t>(value), changed);
}

}  // namespace

// The counts include the two leading entries: a line style has 2 + 4 = 6.
size_t SetLayoutEntryCount(SetLayoutCode code)
{
    switch (code) {
    case SetLayoutCode::LineStyle: return 6;
    case SetLayoutCode::Colors: return 7;
    case SetLayoutCode::ColorScale: return 8;
    case SetLayoutCode::Symbol: return 4;
    }
    // Reached only by a code outside the enumeration; ApplySetLayout then changes nothing.
    return 0;
}

namespace {

// A double held to the range of the integer type; the caller has checked
// that it is finite.
template <class T>
T Held(double v)
{
    // The limits are applied before the cast, because converting a double outside the target range
    // is undefined. For int16_t, 40000.7 gives 32767 and -1.9 gives -1.
    return static_cast<T>(std::fmax(static_cast<double>(std::numeric_limits<T>::min()),
                                    std::fmin(static_cast<double>(std::numeric_limits<T>::max()), std::trunc(v))));
}

}  // namespace

bool ApplySetLayout(CurveLayout& layout, SetLayoutCode code, std::vector<int32_t>& e, bool read)
{
    // Checked before the first access, so a short list is neither read nor written; a longer one
    // is accepted.
    if (e.size() < SetLayoutEntryCount(code))
        return false;
    bool changed = false;
    CurveColors& c = layout.colors;
    switch (code) {
    case SetLayoutCode::LineStyle: {
        // The array's order is the order of the entries: entry 2 is the pattern, entry 5 the
        // connection. -1 keeps a field.
        int16_t* fields[] = {&layout.line.pattern, &layout.line.density, &layout.line.penWidth,
                             &layout.line.connection};
        for (int i = 0; i < 4; ++i)
            if (e[2 + i] != -1)
                Take(*fields[i], static_cast<int16_t>(e[2 + i]), changed);
        break;
    }
    case SetLayoutCode::Colors:
        // Only this code looks at read. The answer is false because the layout itself stays as it
        // was.
        if (read) {
            e[2] = c.colorNumber;
            e[3] = ListColor(c.fillColor);
            e[4] = ListColor(c.colorA);
            e[5] = ListColor(c.colorB);
            e[6] = ListColor(c.meshColor);
            return false;
        }
        // The colour number is kept by -1, while the colours below are kept by -2.
        if (e[2] != -1)
            Take(c.colorNumber, static_cast<int16_t>(e[2]), changed);
        TakeColor(c.fillColor, e[3], changed);
        TakeColor(c.colorA, e[4], changed);
        TakeColor(c.colorB, e[5], changed);
        TakeColor(c.meshColor, e[6], changed);
        break;
    case SetLayoutCode::ColorScale:
        // The test comes before the mask, since -1 & 0xF would store 15.
        if (e[2] != -1)
            Take(c.scaleUse, static_cast<uint16_t>(e[2] & 0xF), changed);
        if (e[3] >= 0 && e[3] <= 7)
            Take(c.colorSource, static_cast<int16_t>(e[3]), changed);
        TakeColor(c.startColor, e[4], changed);
        TakeColor(c.endColor, e[5], changed);
        // The keep mark is INT32_MAX here because negative values, -1 included, are stored.
        if (e[6] != INT32_MAX)
            Take(c.hueTurns, static_cast<int16_t>(e[6]), changed);
        if (e[7] >= 0 && e[7] <= 100)
            Take(c.saturation, static_cast<int16_t>(e[7]), changed);
        break;
    case SetLayoutCode::Symbol:
        // Entries 1 to 17 are stored as 4 to 20; 0 and values from 18 on are stored unchanged, and
        // negative ones keep the symbol.
        if (e[2] >= 0)
            Take(layout.symbol, static_cast<int16_t>(e[2] >= 1 && e[2] <= 17 ? e[2] + 3 : e[2]), changed);
        if (e[3] >= 1)
            Take(layout.symbolSize, static_cast<int16_t>(e[3]), changed);
        break;
    }
    return changed;
}

bool ApplySetColorRef(CurveLayout& layout, uint32_t mask, const std::array<double, 6>& v)
{
    CurveColorRef& r = layout.colorRef;
    bool changed = false;
    // A value counts only when its mask bit is set and it is finite, which Held requires.
    const auto given = [&](int i) { return (mask >> i & 1u) != 0 && std::isfinite(v[i]); };
    if (given(0)) {
        // Going through uint16_t stops a negative value from spreading into the upper half: flags
        // 0x00050001 with -1 become 0x0005FFFF.
        const auto low = static_cast<uint16_t>(Held<int16_t>(v[0]));
        Take(r.flags, static_cast<int32_t>((static_cast<uint32_t>(r.flags) & 0xFFFF0000u) | low), changed);
    }
    double* places[3] = {&r.x, &r.y, &r.z};
    for (int i = 1; i <= 3; ++i)
        if (given(i) && *places[i - 1] != v[i]) {
            *places[i - 1] = v[i];
            changed = true;
        }
    int16_t* sizes[2] = {&r.width, &r.length};
    for (int i = 4; i <= 5; ++i)
        if (given(i))
            Take(*sizes[i - 4], Held<int16_t>(v[i]), changed);
    return changed;
}
