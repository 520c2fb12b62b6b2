// A curve's display settings: symbols, lines, bars, colours, the colour
// reference, the parameter blocks and the next-style cycling.
#include <climits>
#include <cstdlib>

#include "base/Arry.h"
#include "diagram/Curve.h"

namespace {

int16_t Magnitude(int16_t v)
{
    return static_cast<int16_t>(v < 0 ? -v : v);
}

// Old symbol codes 1-3 and 11-13 become 4 and 14 with a smaller size.
void ConvertSymbol(int16_t& symbol, int16_t& size)
{
    // The sign is set aside here and put back at the end, so a negative code stays negative. Size
    // 12 becomes 4 with code 2 and 8 with code 3; code 1 sets size 1 whatever it was.
    const int m = std::abs(symbol);
    const int base = m % 10;
    if ((m < 1 || m > 3) && (m < 11 || m > 13))
        return;
    const int code = m < 10 ? 4 : 14;
    if (base == 1)
        size = 1;
    else if (base == 2)
        size = static_cast<int16_t>(size / 3);
    else
        size = static_cast<int16_t>(size / 1.5);
    if (size < 1)
        size = 1;
    symbol = static_cast<int16_t>(symbol < 0 ? -code : code);
}

// The two digits of a pattern step: 20 + 9c with c = a x 11 / (a + b), or
// 29 and a carry when c is above 8. a + b = 0 counts as c = 0.
int StepDigits(int pair, bool& carry)
{
    // 29, 38, 47, 56, 65, 74, 83 and 92 follow one another: 29 gives c = 22 / 11 = 2 and thus 38.
    // After 92, c = 99 / 11 = 9 carries and the pair starts again at 29.
    const int a = pair / 10, b = pair % 10;
    const int c = (a + b) == 0 ? 0 : a * 11 / (a + b);
    carry = c > 8;
    return carry ? 29 : 20 + 9 * c;
}

}  // namespace

void Curve::SetSymbol(int type, int size)
{
    style.symbol = static_cast<int16_t>(type);
    // A size of 0 or less keeps the stored one. The size has to be in place before ConvertSymbol,
    // which shrinks it for the old codes.
    if (size > 0)
        style.symbolSize = static_cast<int16_t>(size > 32767 ? 32767 : size);
    ConvertSymbol(style.symbol, style.symbolSize);
}

LineStyle Curve::GetLineStyle() const
{
    return LineStyle{line.pattern, line.density, line.penWidth, line.connection};
}

void Curve::SetLineStyle(const LineStyle& s)
{
    line.pattern = s.pattern;
    line.density = s.density;
    line.penWidth = s.penWidth;
    line.connection = s.connection;
}

void Curve::ShowLine(bool on)
{
    // The sign of the density switches the line on and off while its magnitude survives hiding. 0
    // has no sign to flip and becomes 1 first.
    int16_t m = Magnitude(line.density);
    if (m == 0)
        m = 1;
    line.density = on ? m : static_cast<int16_t>(-m);
}

void Curve::SetSurfaceMode(int mesh, bool linesOn)
{
    style.surfaceMesh = static_cast<int16_t>(mesh);
    style.surfaceLines = linesOn ? 1 : 0;
}

namespace {

// The bar fields of a curve paired with those of the record.
template <class C, class B, class F>
void BarFields(C& c, B& b, F f)
{
    // One field list serves both directions, so that SetBars and GetBars cannot drift apart; a new
    // bar field belongs here.
    f(c.bars.width, b.width);
    f(c.bars.base, b.base);
    f(c.bars.on, b.on);
    f(c.bars.depth, b.depth);
}

}  // namespace

void Curve::SetBars(const Bars& b)
{
    BarFields(*this, b, [](auto& mine, const auto& theirs) { mine = theirs; });
}

void Curve::GetBars(Bars& out) const
{
    BarFields(*this, out, [](const auto& mine, auto& theirs) { theirs = mine; });
    out.reserved = 0;
}

void Curve::SetAreaColor(int k, uint32_t color)
{
    switch (k) {
    case 0:
        colors.colorA = color;
        break;
    case 1:
        colors.colorB = color;
        break;
    case 2:
        colors.meshColor = color;
        break;
    case 3:
        colors.fillColor = color;
        break;
    default:
        break;
    }
}

void Curve::SetColorScale(int use, int source, int64_t start, int64_t end, int turns, int sat)
{
    // -1 stores the special colour 0xFFFFFFFB and -2 keeps the present one. The 64-bit parameter
    // keeps both apart from real colours: 0xFFFFFFFF arrives as 4294967295, not as -1.
    const auto colour = [](int64_t v, uint32_t& field) {
        if (v == -1)
            field = 0xFFFFFFFBu;
        else if (v != -2)
            field = static_cast<uint32_t>(v);
    };
    SetColorScaleUse(use, source);
    colour(start, colors.startColor);
    colour(end, colors.endColor);
    // INT_MAX means no change, since negative turns are accepted as values. A saturation outside 0
    // to 100 is likewise no change.
    if (turns != INT_MAX)
        colors.hueTurns = static_cast<int16_t>(turns);
    if (sat >= 0 && sat <= 100)
        colors.saturation = static_cast<int16_t>(sat);
}

void Curve::SetColorScaleUse(int use, int source)
{
    // A negative use leaves the field alone; otherwise only the low four bits are kept.
    // PlainScaleUse undoes the stored form when the value is read.
    if (use >= 0)
        colors.scaleUse = StoredScaleUse(static_cast<uint16_t>(use & 15));
    if (source >= 0 && source <= 7)
        colors.colorSource = static_cast<int16_t>(source);
}

void Curve::GetColors(CurveColors& out) const
{
    out.colorNumber = style.colorNumber;
    // -1 marks colorNumber as valid, so a record passed back to SetColors restores the number;
    // with any other flag SetColors stores 2.
    out.numberFlag = -1;
    out.meshColor = colors.meshColor;
    out.fillColor = colors.fillColor;
    out.colorA = colors.colorA;
    out.colorB = colors.colorB;
    out.startColor = colors.startColor;
    out.endColor = colors.endColor;
    out.scaleUse = PlainScaleUse(colors.scaleUse);
    out.colorSource = colors.colorSource;
    out.hueTurns = colors.hueTurns;
    out.saturation = colors.saturation;
    out.shading = colors.shading;
}

void Curve::SetColors(const CurveColors& c)
{
    style.colorNumber = c.numberFlag == -1 ? c.colorNumber : int16_t{2};
    colors.meshColor = c.meshColor;
    colors.fillColor = c.fillColor;
    colors.colorA = c.colorA;
    colors.colorB = c.colorB;
    colors.startColor = c.startColor;
    colors.endColor = c.endColor;
    colors.scaleUse = StoredScaleUse(c.scaleUse);
    colors.colorSource = c.colorSource;
    colors.hueTurns = c.hueTurns;
    colors.saturation = c.saturation;
    colors.shading = c.shading;
}

void Curve::GetColorRef(CurveColorRef& out) const
{
    out.x = colorRef.x;
    out.y = colorRef.y;
    out.z = colorRef.z;
    // The stored signs carry switches: width is positive while the reference is shown, steps
    // negative when bit 1 of the flags is set. The record gets plain magnitudes and the switches
    // as flags.
    out.width = Magnitude(colorRef.width);
    out.length = colorRef.length;
    out.depth = 0;
    out.fields = Magnitude(colorRef.steps);
    const uint32_t low = (colorRef.width > 0 ? 1u : 0u) | (colorRef.steps < 0 ? 2u : 0u) | (colorRef.labelled ? 4u : 0u);
    // Only the low 16 bits are replaced. The upper ones stay as the caller left them, so out.flags
    // must be initialised before the call.
    out.flags = static_cast<int32_t>((static_cast<uint32_t>(out.flags) & 0xFFFF0000u) | low);
}

void Curve::SetColorRef(const CurveColorRef& r)
{
    colorRef.x = r.x;
    colorRef.y = r.y;
    colorRef.z = r.z;
    const int16_t width = Magnitude(r.width);
    const int16_t fields = Magnitude(r.fields);
    // The inverse of GetColorRef: bit 0 clear stores the width as negative, which hides the
    // reference but remembers its size.
    colorRef.width = (r.flags & 1) ? width : static_cast<int16_t>(-width);
    colorRef.length = r.length;
    colorRef.steps = (r.flags & 2) ? static_cast<int16_t>(-fields) : fields;
    colorRef.labelled = (r.flags & 4) ? 1 : 0;
}

void Curve::ShowColorRef(bool on)
{
    int16_t m = Magnitude(colorRef.width);
    if (m == 0)
        m = 100;
    colorRef.width = on ? m : static_cast<int16_t>(-m);
}

bool Curve::HasColorRef() const
{
    if (colorRef.width < 1)
        return false;
    // Equal end colours without hue turns give a single colour, so there is no scale to show.
    if (colors.startColor == colors.endColor && colors.hueTurns == 0)
        return false;
    const uint16_t use = PlainScaleUse(colors.scaleUse);
    // Any one use of the scale is enough: symbols, bars or a gridded surface in mesh mode 3. If
    // none applies, a contour with colour mode 1 can still need the reference.
    if (colors.colorSource != 1 && colors.colorSource < 7) {
        if ((use & 4) && style.symbol > 0)
            return true;
        if ((use & 8) && bars.on)
            return true;
        if ((use & 3) && HasGridZ() && style.surfaceMesh == 3)
            return true;
    }
    return contour_ && (contour_->placeFlags & CPB_AllOn) && contour_->colorMode == 1 && HasGridZ();
}

void Curve::ScaleSymbol(int percent)
{
    // Integer division rounds down: size 5 at 150 percent becomes 7. The result is held between 1
    // and 32767, so shrinking cannot make the symbol vanish.
    const long v = static_cast<long>(style.symbolSize) * percent / 100;
    style.symbolSize = static_cast<int16_t>(v < 1 ? 1 : (v > 32767 ? 32767 : v));
}

void Curve::SetDataLabelParams(const DataLabelParams& p)
{
    SetDataLabelBlock(dataLabels_, p);
}

void Curve::ShowDataLabels(bool on)
{
    ShowDataLabelBlock(dataLabels_, on);
}

void Curve::DropDefaultDataLabelParams()
{
    if (!dataLabels_)
        return;
    // The written records are compared rather than the structs, so padding bytes in memory cannot
    // make equal settings look different.
    uint8_t a[DataLabelParams::kSize], b[DataLabelParams::kSize];
    WriteRecord(*dataLabels_, a);
    WriteRecord(GetDefaultDataLabelParams(), b);
    if (std::equal(a, a + sizeof a, b))
        dataLabels_.reset();
}

bool Curve::GetContourParams(ContourParams& out) const
{
    if (!contour_)
        return false;
    out = *contour_;
    return true;
}

ContourParams& Curve::SetContourParams(const ContourParams& p)
{
    // An existing block is overwritten in place, so a reference returned earlier stays valid and
    // sees the new values.
    if (!contour_)
        contour_ = std::make_unique<ContourParams>();
    *contour_ = p;
    return *contour_;
}

bool Curve::InitContour(int flags)
{
    if (!HasGridZ())
        return false;
    ContourParams p = GetDefaultContourParams();
    // Bit 0 selects contours on a surface, with mesh mode 3. There bit 1 keeps the default places
    // and bits 2 and 3 add more: flags 5 gives 0x20 alone. Without bit 0, bits 2 and 3 have no
    // effect and bit 1 keeps the default boundary colour.
    if (flags & 1) {
        style.surfaceLines = 1;
        style.surfaceMesh = 3;
        if (!(flags & 2))
            p.placeFlags = 0;
        if (flags & 4)
            p.placeFlags |= 0x20;
        if (flags & 8)
            p.placeFlags |= 0x2400;
    } else {
        style.surfaceLines = 0;
        style.surfaceMesh = 0;
        p.placeFlags = 0x2C00;
        if (!(flags & 2))
            p.boundaryColor = 0xFFFFFFFBu;
    }
    SetContourParams(p);
    return true;
}

bool Curve::NextColor(int wrapValue)
{
    // The number counts up to 16 and then returns to wrapValue. True reports the wrap.
    if (style.colorNumber < 16) {
        ++style.colorNumber;
        return false;
    }
    style.colorNumber = static_cast<int16_t>(wrapValue);
    return true;
}

bool Curve::NextDensity()
{
    if (line.density <= 0 || line.pattern <= 0)
        return false;
    // The product is cut to an integer: from 5 the steps are 7, 10, 15, 22, 33 and 49; the next,
    // 73, is above 60 and wraps to 5. Hidden lines are skipped by the test above.
    const int d = static_cast<int>(line.density * 1.5);
    if (d > 60) {
        line.density = 5;
        return true;
    }
    line.density = static_cast<int16_t>(d);
    return false;
}

bool Curve::NextPattern()
{
    // Codes of more than four digits would leave the field: left alone.
    if (line.density <= 0 || line.pattern <= 0 || line.pattern > 9999)
        return false;
    const int high = line.pattern / 100;
    bool carry = false;
    const int low = StepDigits(line.pattern % 100, carry);
    if (!carry) {
        line.pattern = static_cast<int16_t>(high * 100 + low);
        return false;
    }
    // A pattern of one pair has nothing to carry into, so its wrap is that of the whole pattern.
    // With two pairs the carry moves the upper one on: 2992 becomes 3829, and 9292 wraps to 2929.
    if (high == 0) {
        line.pattern = static_cast<int16_t>(low);
        return true;
    }
    bool wrapped = false;
    const int newHigh = StepDigits(high, wrapped);
    line.pattern = static_cast<int16_t>(newHigh * 100 + low);
    return wrapped;
}

bool Curve::NextSymbol(int flag)
{
    if (style.symbol <= 0)
        return false;
    bool wrapped = false;
    int s = style.symbol;
    // Codes that ConvertSymbol would turn into 4 or 14 are stepped straight to those, without
    // touching the size.
    if (s == 1 || s == 2 || s == 255)
        s = 4;
    else if (s >= 10 && s <= 12)
        s = 14;
    else if (s == 24) {
        // The end of the regular codes: flag 0 starts again at 4 and reports the wrap, any other
        // flag goes on at 33.
        s = flag == 0 ? 4 : 33;
        wrapped = flag == 0;
    } else
        s = s + 1;
    style.symbol = static_cast<int16_t>(s > 32767 ? 32767 : s);
    ConvertSymbol(style.symbol, style.symbolSize);
    return wrapped;
}

bool Curve::NextWidth()
{
    if (line.pattern <= 0)
        return false;
    const int w = line.penWidth + 50;
    if (w > 275) {
        // Going back by 150 closes a cycle of four widths that keeps the starting offset: 100,
        // 150, 200, 250 and again 100, or 125 to 275 and back.
        line.penWidth = static_cast<int16_t>(line.penWidth - 150);
        return true;
    }
    line.penWidth = static_cast<int16_t>(w);
    return false;
}
