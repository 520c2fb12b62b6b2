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
    const int a = pair / 10, b = pair % 10;
    const int c = (a + b) == 0 ? 0 : a * 11 / (a + b);
    carry = c > 8;
    return carry ? 29 : 20 + 9 * c;
}

}  // namespace

void Curve::SetSymbol(int type, int size)
{
    symbol = static_cast<int16_t>(type);
    if (size > 0)
        symbolSize = static_cast<int16_t>(size > 32767 ? 32767 : size);
    ConvertSymbol(symbol, symbolSize);
}

LineStyle Curve::GetLineStyle() const
{
    return LineStyle{linePattern, lineDensity, penWidth, connection};
}

void Curve::SetLineStyle(const LineStyle& s)
{
    linePattern = s.pattern;
    lineDensity = s.density;
    penWidth = s.penWidth;
    connection = s.connection;
}

void Curve::ShowLine(bool on)
{
    int16_t m = Magnitude(lineDensity);
    if (m == 0)
        m = 1;
    lineDensity = on ? m : static_cast<int16_t>(-m);
}

void Curve::SetSurfaceMode(int mesh, bool linesOn)
{
    surfaceMesh = static_cast<int16_t>(mesh);
    surfaceLines = linesOn ? 1 : 0;
}

namespace {

// The bar fields of a curve paired with those of the record.
template <class C, class B, class F>
void BarFields(C& c, B& b, F f)
{
    f(c.barWidth, b.width);
    f(c.barBase, b.base);
    f(c.barsOn, b.on);
    f(c.barDepth, b.depth);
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
        colorA = color;
        break;
    case 1:
        colorB = color;
        break;
    case 2:
        meshColor = color;
        break;
    case 3:
        fillColor = color;
        break;
    default:
        break;
    }
}

void Curve::SetColorScale(int use, int source, int64_t start, int64_t end, int turns, int sat)
{
    const auto colour = [](int64_t v, uint32_t& field) {
        if (v == -1)
            field = 0xFFFFFFFBu;
        else if (v != -2)
            field = static_cast<uint32_t>(v);
    };
    SetColorScaleUse(use, source);
    colour(start, startColor);
    colour(end, endColor);
    if (turns != INT_MAX)
        hueTurns = static_cast<int16_t>(turns);
    if (sat >= 0 && sat <= 100)
        saturation = static_cast<int16_t>(sat);
}

void Curve::SetColorScaleUse(int use, int source)
{
    if (use >= 0)
        colorScaleUse = StoredScaleUse(static_cast<uint16_t>(use & 15));
    if (source >= 0 && source <= 7)
        colorSource = static_cast<int16_t>(source);
}

void Curve::GetColors(CurveColors& out) const
{
    out.colorNumber = colorNumber;
    out.numberFlag = -1;
    out.meshColor = meshColor;
    out.fillColor = fillColor;
    out.colorA = colorA;
    out.colorB = colorB;
    out.startColor = startColor;
    out.endColor = endColor;
    out.scaleUse = PlainScaleUse(colorScaleUse);
    out.colorSource = colorSource;
    out.hueTurns = hueTurns;
    out.saturation = saturation;
    out.shading = shading;
}

void Curve::SetColors(const CurveColors& c)
{
    colorNumber = c.numberFlag == -1 ? c.colorNumber : int16_t{2};
    meshColor = c.meshColor;
    fillColor = c.fillColor;
    colorA = c.colorA;
    colorB = c.colorB;
    startColor = c.startColor;
    endColor = c.endColor;
    colorScaleUse = StoredScaleUse(c.scaleUse);
    colorSource = c.colorSource;
    hueTurns = c.hueTurns;
    saturation = c.saturation;
    shading = c.shading;
}

void Curve::GetColorRef(CurveColorRef& out) const
{
    out.x = colorRefX;
    out.y = colorRefY;
    out.z = colorRefZ;
    out.width = Magnitude(colorRefWidth);
    out.length = colorRefLength;
    out.depth = 0;
    out.fields = Magnitude(colorRefSteps);
    const uint32_t low = (colorRefWidth > 0 ? 1u : 0u) | (colorRefSteps < 0 ? 2u : 0u) | (colorRefLabelled ? 4u : 0u);
    out.flags = static_cast<int32_t>((static_cast<uint32_t>(out.flags) & 0xFFFF0000u) | low);
}

void Curve::SetColorRef(const CurveColorRef& r)
{
    colorRefX = r.x;
    colorRefY = r.y;
    colorRefZ = r.z;
    const int16_t width = Magnitude(r.width);
    const int16_t fields = Magnitude(r.fields);
    colorRefWidth = (r.flags & 1) ? width : static_cast<int16_t>(-width);
    colorRefLength = r.length;
    colorRefSteps = (r.flags & 2) ? static_cast<int16_t>(-fields) : fields;
    colorRefLabelled = (r.flags & 4) ? 1 : 0;
}

void Curve::ShowColorRef(bool on)
{
    int16_t m = Magnitude(colorRefWidth);
    if (m == 0)
        m = 100;
    colorRefWidth = on ? m : static_cast<int16_t>(-m);
}

bool Curve::HasColorRef() const
{
    if (colorRefWidth < 1)
        return false;
    if (startColor == endColor && hueTurns == 0)
        return false;
    const uint16_t use = PlainScaleUse(colorScaleUse);
    if (colorSource != 1 && colorSource < 7) {
        if ((use & 4) && symbol > 0)
            return true;
        if ((use & 8) && barsOn)
            return true;
        if ((use & 3) && HasGridZ() && surfaceMesh == 3)
            return true;
    }
    return contour_ && (contour_->placeFlags & CPB_AllOn) && contour_->colorMode == 1 && HasGridZ();
}

void Curve::ScaleSymbol(int percent)
{
    const long v = static_cast<long>(symbolSize) * percent / 100;
    symbolSize = static_cast<int16_t>(v < 1 ? 1 : (v > 32767 ? 32767 : v));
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
    if (flags & 1) {
        surfaceLines = 1;
        surfaceMesh = 3;
        if (!(flags & 2))
            p.placeFlags = 0;
        if (flags & 4)
            p.placeFlags |= 0x20;
        if (flags & 8)
            p.placeFlags |= 0x2400;
    } else {
        surfaceLines = 0;
        surfaceMesh = 0;
        p.placeFlags = 0x2C00;
        if (!(flags & 2))
            p.boundaryColor = 0xFFFFFFFBu;
    }
    SetContourParams(p);
    return true;
}

bool Curve::NextColor(int wrapValue)
{
    if (colorNumber < 16) {
        ++colorNumber;
        return false;
    }
    colorNumber = static_cast<int16_t>(wrapValue);
    return true;
}

bool Curve::NextDensity()
{
    if (lineDensity <= 0 || linePattern <= 0)
        return false;
    const int d = static_cast<int>(lineDensity * 1.5);
    if (d > 60) {
        lineDensity = 5;
        return true;
    }
    lineDensity = static_cast<int16_t>(d);
    return false;
}

bool Curve::NextPattern()
{
    // Codes of more than four digits would leave the field: left alone.
    if (lineDensity <= 0 || linePattern <= 0 || linePattern > 9999)
        return false;
    const int high = linePattern / 100;
    bool carry = false;
    const int low = StepDigits(linePattern % 100, carry);
    if (!carry) {
        linePattern = static_cast<int16_t>(high * 100 + low);
        return false;
    }
    if (high == 0) {
        linePattern = static_cast<int16_t>(low);
        return true;
    }
    bool wrapped = false;
    const int newHigh = StepDigits(high, wrapped);
    linePattern = static_cast<int16_t>(newHigh * 100 + low);
    return wrapped;
}

bool Curve::NextSymbol(int flag)
{
    if (symbol <= 0)
        return false;
    bool wrapped = false;
    int s = symbol;
    if (s == 1 || s == 2 || s == 255)
        s = 4;
    else if (s >= 10 && s <= 12)
        s = 14;
    else if (s == 24) {
        s = flag == 0 ? 4 : 33;
        wrapped = flag == 0;
    } else
        s = s + 1;
    symbol = static_cast<int16_t>(s > 32767 ? 32767 : s);
    ConvertSymbol(symbol, symbolSize);
    return wrapped;
}

bool Curve::NextWidth()
{
    if (linePattern <= 0)
        return false;
    const int w = penWidth + 50;
    if (w > 275) {
        penWidth = static_cast<int16_t>(penWidth - 150);
        return true;
    }
    penWidth = static_cast<int16_t>(w);
    return false;
}
