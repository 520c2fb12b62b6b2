// The image window's picture-making commands checked on their values: each
// command run from the window's menu, its dialog or question answered as a
// user does, on seven sources (an 8-bit colour PNG, a 16-bit grey PNG, a
// float FITS file and data sets shown as images: 8-bit colour values, such
// values wrapped beyond 0..16,777,215, with fractions and a NaN, and small
// grey values), the result read back and compared pixel by pixel with an
// expectation worked out here from the source's pixels.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ImageWindowOpen.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/MasterImages.h"
#include "data/d2DSet.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/DataSetExchange.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BayerPatternDialog.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DataSetController.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/WindowFactory.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 12;
constexpr int kH = 8;

// One pixel's three channels on the 16-bit scale.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A picture as the test sees it: width, height, rows from the bottom.
struct Plane {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    Rgb& At(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    static Plane Sized(int w, int h)
    {
        Plane p;
        p.w = w;
        p.h = h;
        p.px.resize(size_t(w) * size_t(h));
        return p;
    }
};

// The 8-bit colour file's channels at (x, row from the top): red runs with
// x, green with the row, blue with both, so every pixel differs and a turn,
// a mirror or swapped channels show.
int Red8(int x, int) { return 10 + 20 * x; }
int Green8(int, int row) { return 200 - 25 * row; }
int Blue8(int x, int row) { return 30 + 7 * x + 3 * row; }
// The 16-bit grey file's value at (x, row from the top).
int Grey16(int x, int row) { return 1000 + 5000 * x + 300 * row; }
// The float FITS file's value at (x, FITS row from the bottom).
float FitsValue(int x, int y) { return 100.25f + 150.0f * float(x) + 9.5f * float(y); }

std::string WriteColourPng()
{
    QImage image(kW, kH, QImage::Format_RGB888);
    for (int row = 0; row < kH; ++row)
        for (int x = 0; x < kW; ++x)
            image.setPixel(x, row, qRgb(Red8(x, row), Green8(x, row), Blue8(x, row)));
    const std::string path = TestTempPath("farbe8.png");
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

std::string WriteGreyPng()
{
    QImage image(kW, kH, QImage::Format_Grayscale16);
    for (int row = 0; row < kH; ++row) {
        auto* line = reinterpret_cast<uint16_t*>(image.scanLine(row));
        for (int x = 0; x < kW; ++x)
            line[x] = uint16_t(Grey16(x, row));
    }
    const std::string path = TestTempPath("grau16.png");
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

// A FITS file of 32-bit floats written card by card, as a camera program
// writes one.
std::string WriteFloatFits()
{
    std::string header;
    auto card = [&header](const std::string& text) {
        std::string c = text;
        c.resize(80, ' ');
        header += c;
    };
    card("SIMPLE  =                    T");
    card("BITPIX  =                  -32");
    card("NAXIS   =                    2");
    card("NAXIS1  =                   " + std::to_string(kW).insert(0, 2 - std::to_string(kW).size(), ' '));
    card("NAXIS2  =                   " + std::to_string(kH).insert(0, 2 - std::to_string(kH).size(), ' '));
    card("END");
    header.resize(2880, ' ');
    std::string data;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float v = FitsValue(x, y);
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            for (int k = 3; k >= 0; --k)
                data += char((bits >> (8 * k)) & 0xFF);
        }
    data.resize(2880, '\0');
    const std::string path = TestTempPath("hell.fits");
    std::ofstream(path, std::ios::binary) << header << data;
    return path;
}

enum class Source { Colour8Png, Grey16Png, FloatFits, DataSet, DataSetWrapped, DataSetFractions, DataSetSmall };

bool IsDataSet(Source s)
{
    return s == Source::DataSet || s == Source::DataSetWrapped || s == Source::DataSetFractions ||
           s == Source::DataSetSmall;
}

// The 8-bit colour picture of a data set with fractions, at (x, y from the
// bottom): black at the corner (0, 0), where the set holds a NaN.
Rgb Fraction8(int x, int y) { return {20 * x, 25 * y, 7 * x + 3 * y}; }
// The small grey values of a data set, in (0, 255] (8.8 grey).
int Small8(int x, int y) { return 3 + 18 * x + 4 * y; }

// A data set's value at (x, y from the bottom) as the user's set holds it:
// the 8-bit colour picture as R + 256 G + 65536 B; the same wrapped by
// multiples of 2^24 below 0 and beyond 16,777,215 (the window shows the low
// three bytes, so the picture stays); the fraction picture with a fraction
// added and a NaN at its black corner; small grey values.
double DataSetValue(Source s, int x, int y)
{
    const int row = kH - 1 - y;
    const double packed = double(Red8(x, row) + 256 * Green8(x, row) + 65536 * Blue8(x, row));
    switch (s) {
    case Source::DataSetWrapped: {
        static const double wraps[4] = {-1, 0, 300, -5};
        return packed + 16777216.0 * wraps[(x + 2 * y) % 4];
    }
    case Source::DataSetFractions: {
        if (x == 0 && y == 0)
            return std::nan("");
        const Rgb p = Fraction8(x, y);
        return double(p.r + 256 * p.g + 65536 * p.b) + 0.125 * double(1 + (x * 3 + y) % 7);
    }
    case Source::DataSetSmall: return double(Small8(x, y));
    default: return packed;
    }
}

Arry DataSetOf(Source s)
{
    Arry a;
    const int32_t ext[2] = {kW, kH};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            *reinterpret_cast<double*>(it.SetPos(uint32_t(x), uint32_t(y))) = DataSetValue(s, x, y);
    return a;
}

// The picture a document shows, read by its data kind: 16-bit words, the
// value's bytes times 256 (8-bit colour) or grey 8.8 times 256.
Plane Shown(const ImageDocument& doc)
{
    const Arry* a = doc.GetImageArray();
    if (!a || a->Rank() != 2)
        return {};
    const int kind = doc.EffectiveFormat() & kFormatKindMask;
    Plane p = Plane::Sized(int(a->GetDimSize(0)), int(a->GetDimSize(1)));
    Arr2DIter it;
    it.Init(a);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const double* e = reinterpret_cast<const double*>(it.SetPos(uint32_t(x), uint32_t(y)));
            Rgb& o = p.At(x, y);
            if (kind == kKindRGB16) {
                const dRGB16Pixel q = dRGB16Pixel::FromElement(e);
                o = {q.Red(), q.Green(), q.Blue()};
            } else if (kind == kKindRGB8) {
                const int64_t v = std::isfinite(*e) ? int64_t(*e) : 0;
                o = {int(v & 0xFF) << 8, int((v >> 8) & 0xFF) << 8, int((v >> 16) & 0xFF) << 8};
            } else {
                const int v = std::isfinite(*e) ? int(std::clamp(*e * 256.0, 0.0, 65535.0)) : 0;
                o = {v, v, v};
            }
        }
    return p;
}

// --- Expectations, worked out on the source's pixels. ---

Plane TurnedLeft(const Plane& s)
{
    // A quarter turn against the clock (rows from the bottom): the source's
    // bottom row becomes the right column, read upwards.
    Plane o = Plane::Sized(s.h, s.w);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            o.At(s.h - 1 - y, x) = s.At(x, y);
    return o;
}

Plane HalvedAndMirrored(const Plane& s)
{
    // 2 x 2 means (truncated), then every row reversed.
    Plane o = Plane::Sized(s.w / 2, s.h / 2);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x) {
            Rgb sum;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgb p = s.At(2 * x + dx, 2 * y + dy);
                    sum.r += p.r, sum.g += p.g, sum.b += p.b;
                }
            o.At(o.w - 1 - x, y) = {sum.r / 4, sum.g / 4, sum.b / 4};
        }
    return o;
}

Plane TurnedRight(const Plane& s)
{
    // A quarter turn with the clock: the source's bottom row becomes the
    // left column, read downwards.
    Plane o = Plane::Sized(s.h, s.w);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            o.At(y, s.w - 1 - x) = s.At(x, y);
    return o;
}

Plane HalvedBySums(const Plane& s)
{
    // 2 x 2 sums, saturated at 65535.
    Plane o = Plane::Sized(s.w / 2, s.h / 2);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x) {
            Rgb sum;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgb p = s.At(2 * x + dx, 2 * y + dy);
                    sum.r += p.r, sum.g += p.g, sum.b += p.b;
                }
            o.At(x, y) = {std::min(sum.r, 65535), std::min(sum.g, 65535), std::min(sum.b, 65535)};
        }
    return o;
}

Plane Median3x3(const Plane& s)
{
    // Each channel's median of the 3 x 3 window, the edges replicated.
    Plane o = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            std::vector<int> c[3];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Rgb p = s.At(std::clamp(x + dx, 0, s.w - 1), std::clamp(y + dy, 0, s.h - 1));
                    c[0].push_back(p.r), c[1].push_back(p.g), c[2].push_back(p.b);
                }
            for (auto& v : c)
                std::sort(v.begin(), v.end());
            o.At(x, y) = {c[0][4], c[1][4], c[2][4]};
        }
    return o;
}

// The levels the levels row sets: offset -2000, gain 1.5.
int Levelled(int v) { return v - 2000 <= 0 ? 0 : int(std::min(65535.0, (v - 2000) * 1.5)); }

// The section the section rows use: x 3..8, y 2..5 (from the bottom).
constexpr int kSecX = 3, kSecY = 2, kSecW = 6, kSecH = 4;

Plane SectionOf(const Plane& s)
{
    Plane o = Plane::Sized(kSecW, kSecH);
    for (int y = 0; y < kSecH; ++y)
        for (int x = 0; x < kSecW; ++x)
            o.At(x, y) = s.At(kSecX + x, kSecY + y);
    return o;
}

// The second image of the combinations: a colour pattern that differs in
// every channel and covers both sides of the source's values.
Rgb Second(int x, int y) { return {(x * 5003 + y * 997) % 60000, 64000 - 4100 * y - 300 * x, 2500 * ((x + y) % 9)}; }

Plane Combined(const Plane& s, int (*op)(int, int))
{
    Plane o = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const Rgb l = s.At(x, y), p = Second(x, y);
            o.At(x, y) = {op(l.r, p.r), op(l.g, p.g), op(l.b, p.b)};
        }
    return o;
}

// Grey 8.8 data: one grey value a pixel, calibrated by the first channel of
// a colour master.
bool GreyData(Source s) { return s == Source::DataSetSmall; }

int Add(int l, int p) { return std::min(l + p, 65535); }
int Subtract(int l, int p) { return std::max(l - p, 0); }
int Minimum(int l, int p) { return std::min(l, p); }
int Maximum(int l, int p) { return std::max(l, p); }
int Mean(int l, int p) { return (l + p) >> 1; }
int Product(int l, int p) { return int((int64_t(l) * p) >> 16); }

// Each channel's 3 x 3 mean, rounded down, the edges replicated.
Plane Mean3x3(const Plane& s)
{
    Plane o = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            Rgb sum;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Rgb p = s.At(std::clamp(x + dx, 0, s.w - 1), std::clamp(y + dy, 0, s.h - 1));
                    sum.r += p.r, sum.g += p.g, sum.b += p.b;
                }
            o.At(x, y) = {sum.r / 9, sum.g / 9, sum.b / 9};
        }
    return o;
}

Plane Levelled(const Plane& s)
{
    Plane o = s;
    for (Rgb& p : o.px)
        p = {Levelled(p.r), Levelled(p.g), Levelled(p.b)};
    return o;
}

// A channel of the picture read between pixel centres (x, y from the
// bottom), weighting the four pixels around the point.
double Between(const Plane& s, double x, double y, int Rgb::*channel)
{
    const int x0 = std::clamp(int(std::floor(x)), 0, s.w - 2), y0 = std::clamp(int(std::floor(y)), 0, s.h - 2);
    const double fx = x - x0, fy = y - y0;
    auto v = [&](int dx, int dy) { return double(s.At(x0 + dx, y0 + dy).*channel); };
    return (1 - fy) * ((1 - fx) * v(0, 0) + fx * v(1, 0)) + fy * ((1 - fx) * v(0, 1) + fx * v(1, 1));
}

// The largest step between neighbouring pixels of any channel: the
// resampled rows may differ from the plane by a fraction of it.
int LargestStep(const Plane& s)
{
    int step = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            for (int Rgb::*c : {&Rgb::r, &Rgb::g, &Rgb::b}) {
                if (x > 0)
                    step = std::max(step, std::abs(s.At(x, y).*c - s.At(x - 1, y).*c));
                if (y > 0)
                    step = std::max(step, std::abs(s.At(x, y).*c - s.At(x, y - 1).*c));
            }
    return step;
}

// The pixels that differ by more than the tolerance, as text (empty when none).
std::string Mismatches(const std::vector<std::tuple<int, int, Rgb, Rgb>>& wrong, size_t checked)
{
    if (checked == 0)
        return "nothing checked";
    std::string t;
    for (size_t i = 0; i < wrong.size() && i < 8; ++i) {
        const auto& [x, y, want, got] = wrong[i];
        t += "(" + std::to_string(x) + "," + std::to_string(y) + ") want " + std::to_string(want.r) + "/" +
             std::to_string(want.g) + "/" + std::to_string(want.b) + " got " + std::to_string(got.r) + "/" +
             std::to_string(got.g) + "/" + std::to_string(got.b) + "\n";
    }
    if (!wrong.empty())
        t = std::to_string(wrong.size()) + " of " + std::to_string(checked) + " wrong:\n" + t;
    return t;
}

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A turn by the angle against the clock through resampling: the result
// holds the turned rectangle; each pixel over the source's inner part
// reads the source where the turn back takes it (the source is a plane in
// every channel, so any symmetric resampling gives that value).
std::function<std::string(const Plane&)> TurnedFreely(const Plane& s, double degrees)
{
    return [s, degrees](const Plane& got) -> std::string {
        const double a = degrees * M_PI / 180.0, c = std::cos(a), d = std::sin(a);
        const int w = int(std::ceil(std::max(std::abs(s.w * c - s.h * d), std::abs(s.w * c + s.h * d)) - 0.01));
        const int h = int(std::ceil(std::max(std::abs(s.w * d - s.h * c), std::abs(s.h * c + s.w * d)) - 0.01));
        if (got.w != w || got.h != h)
            return "size " + std::to_string(got.w) + " x " + std::to_string(got.h) + ", want " + std::to_string(w) +
                   " x " + std::to_string(h);
        const int tolerance = LargestStep(s) / 16 + 2;
        std::vector<std::tuple<int, int, Rgb, Rgb>> wrong;
        size_t checked = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The turn is about the pixel at half the width and height
                // (halves truncated), in the source and in the result.
                const double dx = x - w / 2, dy = y - h / 2;
                const double sx = c * dx + d * dy + s.w / 2, sy = -d * dx + c * dy + s.h / 2;
                if (sx < 1 || sy < 1 || sx > s.w - 2 || sy > s.h - 2)
                    continue;
                const Rgb want{int(std::lround(Between(s, sx, sy, &Rgb::r))), int(std::lround(Between(s, sx, sy, &Rgb::g))),
                               int(std::lround(Between(s, sx, sy, &Rgb::b)))};
                ++checked;
                if (!Near(want, got.At(x, y), tolerance))
                    wrong.emplace_back(x, y, want, got.At(x, y));
            }
        return checked < 30 ? "only " + std::to_string(checked) + " pixels inside" : Mismatches(wrong, checked);
    };
}

// Twice the size: every inner 2 x 2 block of the result averages to the
// source pixel it came from (a plane stretched keeps its values there).
std::function<std::string(const Plane&)> Doubled(const Plane& s)
{
    return [s](const Plane& got) -> std::string {
        if (got.w != 2 * s.w || got.h != 2 * s.h)
            return "size " + std::to_string(got.w) + " x " + std::to_string(got.h);
        const int tolerance = LargestStep(s) / 16 + 2;
        std::vector<std::tuple<int, int, Rgb, Rgb>> wrong;
        size_t checked = 0;
        for (int y = 1; y + 1 < s.h; ++y)
            for (int x = 1; x + 1 < s.w; ++x) {
                Rgb sum;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const Rgb p = got.At(2 * x + dx, 2 * y + dy);
                        sum.r += p.r, sum.g += p.g, sum.b += p.b;
                    }
                const Rgb mean{sum.r / 4, sum.g / 4, sum.b / 4};
                ++checked;
                if (!Near(s.At(x, y), mean, tolerance))
                    wrong.emplace_back(x, y, s.At(x, y), mean);
            }
        return Mismatches(wrong, checked);
    };
}

// The red plane moved by two rows, green and blue in place: compared on
// the rows both planes cover, away from the edges.
std::function<std::string(const Plane&)> RedMoved(const Plane& s, int rows)
{
    return [s, rows](const Plane& got) -> std::string {
        if (got.w != s.w || got.h != s.h)
            return "size " + std::to_string(got.w) + " x " + std::to_string(got.h);
        const int tolerance = LargestStep(s) / 16 + 2;
        std::vector<std::tuple<int, int, Rgb, Rgb>> wrong;
        size_t checked = 0;
        for (int y = 1; y + 1 < s.h; ++y)
            for (int x = 1; x + 1 < s.w; ++x) {
                const int from = y - rows;
                if (from < 1 || from + 1 >= s.h)
                    continue;
                const Rgb want{s.At(x, from).r, s.At(x, y).g, s.At(x, y).b};
                ++checked;
                if (!Near(want, got.At(x, y), tolerance))
                    wrong.emplace_back(x, y, want, got.At(x, y));
            }
        return Mismatches(wrong, checked);
    };
}

// The picture the clipboard holds.
Plane SecondPlane(int w, int h)
{
    Plane o = Plane::Sized(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            o.At(x, y) = Second(x, y);
    return o;
}

// Hue and intensity with all three colours, unweighted: the colour
// source's channels scaled by the ratio of the intensity source's sum to
// the colour source's.
Plane HueIntensity(const Plane& colour, const Plane& intensity)
{
    Plane o = colour;
    for (size_t i = 0; i < o.px.size(); ++i) {
        const Rgb c = colour.px[i], in = intensity.px[i];
        const double h = double(c.r + c.g + c.b);
        const double q = h > 0 ? double(in.r + in.g + in.b) / h : double(in.r + in.g + in.b) / 3;
        auto v = [q](int x) { return int(std::min(double(x) * q, 65535.0)); };
        o.px[i] = {v(c.r), v(c.g), v(c.b)};
    }
    return o;
}

// Border fading with a plain ramp: a pixel p steps from the edge of a zone
// of width w is scaled by (p + 1) / (w + 1), first along the columns
// (bottom, top), then along the rows (left, right); each step truncates.
Plane Faded(const Plane& s, int left, int right, int bottom, int top)
{
    auto factor = [](int p, int n, int nearW, int farW) {
        if (p < nearW)
            return double(p + 1) / double(nearW + 1);
        if (p >= n - farW)
            return double(n - p) / double(farW + 1);
        return 1.0;
    };
    Plane o = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            Rgb& p = o.At(x, y);
            const double fy = factor(y, s.h, bottom, top), fx = factor(x, s.w, left, right);
            for (int Rgb::*c : {&Rgb::r, &Rgb::g, &Rgb::b}) {
                const int once = fy < 1 ? int(p.*c * fy) : p.*c;
                p.*c = fx < 1 ? int(once * fx) : once;
            }
        }
    return o;
}

// How a master flat scales: the words below a tenth of the median of its
// non-zero words are dead (the pixel keeps its value); the others scale the
// pixel by the smallest live word over their own, in single precision.
struct FlatScale {
    int smallest = 65535, dead = 0;
    explicit FlatScale(std::vector<int> words)
    {
        std::erase(words, 0);
        std::sort(words.begin(), words.end());
        if (words.empty())
            return;
        dead = int(words[(words.size() - 1) / 2] * 0.1);
        for (int v : words)
            if (v >= std::max(dead, 1)) {
                smallest = v;
                break;
            }
    }
    int Apply(int value, int flat) const
    {
        if (flat == 0 || flat < dead)
            return value;
        return int(float(value) * (float(smallest) / float(flat)));
    }
};

// The master flat of the flat row: bright, uneven in every channel.
Rgb FlatAt(int x, int y) { return {30000 + 2000 * x, 52000 - 3000 * y, 26000 + 1500 * ((x * y) % 7)}; }

// A flat of a dusty optic (its median near 38,000): a near-dead pixel, a
// dust shadow deeper than a tenth of the median, and a shallow one just
// above it, which then sets the scale.
Rgb DustyFlatAt(int x, int y)
{
    if (x == 4 && y == 3)
        return {40, 40, 40};
    if ((x == 9 || x == 10) && y == 6)
        return {2500, 3100, 1900};
    if (x == 2 && y == 1)
        return {4600, 5200, 4400};
    return FlatAt(x, y);
}

// The flat correction of the source by a flat; grey 8.8 data is corrected
// by the flat's first channel alone (its scale still the smallest live word
// of all three).
Plane FlatCorrected(const Plane& s, Rgb (*flat)(int, int) = FlatAt, bool grey = false)
{
    std::vector<int> words;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            for (int v : {flat(x, y).r, flat(x, y).g, flat(x, y).b})
                words.push_back(v);
    const FlatScale scale(words);
    Plane o = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const Rgb f = flat(x, y), p = s.At(x, y);
            o.At(x, y) = grey ? Rgb{scale.Apply(p.r, f.r), scale.Apply(p.r, f.r), scale.Apply(p.r, f.r)}
                              : Rgb{scale.Apply(p.r, f.r), scale.Apply(p.g, f.g), scale.Apply(p.b, f.b)};
        }
    return o;
}

// The star the background rows add to the sky: one saturated pixel.
constexpr int kStarX = 8, kStarY = 5;
Rgb StarAt(int x, int y) { return x == kStarX && y == kStarY ? Rgb{65535, 65535, 65535} : Rgb{}; }

// The source with the star added, as the window's addition leaves it.
Plane WithStar(const Plane& s)
{
    Plane o = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const Rgb a = s.At(x, y), b = StarAt(x, y);
            o.At(x, y) = {Add(a.r, b.r), Add(a.g, b.g), Add(a.b, b.b)};
        }
    return o;
}

// A least-squares plane a + b x + c y through one channel's pixels up to
// the limit (the star above it is left out), solved by Cramer's rule.
std::array<double, 3> SkyPlane(const Plane& s, int Rgb::*channel, int limit)
{
    double m[3][3] = {}, r[3] = {};
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const int v = s.At(x, y).*channel;
            if (v > limit)
                continue;
            const double basis[3] = {1.0, double(x), double(y)};
            for (int i = 0; i < 3; ++i) {
                r[i] += basis[i] * v;
                for (int j = 0; j < 3; ++j)
                    m[i][j] += basis[i] * basis[j];
            }
        }
    auto det = [](double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    std::array<double, 3> k{};
    for (int c = 0; c < 3; ++c) {
        double t[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                t[i][j] = j == c ? r[i] : m[i][j];
        k[size_t(c)] = det(t) / d;
    }
    return k;
}

// The intensity limit of the background rows: 250 in 8-bit units.
constexpr int kSkyLimit = 250 * 256;

// The sky plane of every channel subtracted (the dark the fit makes holds
// the plane's whole part, negative values as 0).
Plane SkySubtracted(const Plane& s)
{
    Plane o = s;
    for (int Rgb::*c : {&Rgb::r, &Rgb::g, &Rgb::b}) {
        const auto k = SkyPlane(s, c, kSkyLimit);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const double sky = k[0] + k[1] * x + k[2] * y;
                const int dark = sky < 0 ? 0 : int(std::min(65535.0, sky));
                int& v = o.At(x, y).*c;
                v = v >= dark ? v - dark : 0;
            }
    }
    return o;
}

// The sky plane of every channel divided out: the flat is the planes scaled
// so that the brightest reaches 65535, applied as a master flat.
Plane SkyDivided(const Plane& s)
{
    std::array<double, 3> k[3];
    int Rgb::*channels[3] = {&Rgb::r, &Rgb::g, &Rgb::b};
    double top = 0;
    for (int i = 0; i < 3; ++i) {
        k[i] = SkyPlane(s, channels[i], kSkyLimit);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                top = std::max(top, k[i][0] + k[i][1] * x + k[i][2] * y);
    }
    const double scale = top > 0 ? 65535.0 / top : 65535.0;
    Plane flat = s;
    std::vector<int> words;
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const double f = (k[i][0] + k[i][1] * x + k[i][2] * y) * scale;
                const int v = int(std::min(65535.0, std::max(1.0, f)));
                flat.At(x, y).*channels[i] = v;
                words.push_back(v);
            }
    const FlatScale flatScale(words);
    Plane o = s;
    for (size_t p = 0; p < o.px.size(); ++p)
        for (int i = 0; i < 3; ++i) {
            int& v = o.px[p].*channels[i];
            v = flatScale.Apply(v, flat.px[p].*channels[i]);
        }
    return o;
}

// Anti-blooming with strength 3000, decay 4 and tolerance 15 per mille:
// in every channel, the pixels brighter than the tolerance below the
// channel's brightest stay, and the pixels that follow such a run towards
// row 0 gain 3000 x (4 - i) / 4 for the i-th, until that reaches 0.
// Marked columns only: the first to the last of them.
Plane AntiBloomed(const Plane& s, int firstColumn = 0, int lastColumn = kW - 1)
{
    constexpr int kStrength = 3000, kDecay = 4;
    Plane o = s;
    for (int Rgb::*c : {&Rgb::r, &Rgb::g, &Rgb::b}) {
        int top = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = firstColumn; x <= lastColumn; ++x)
                top = std::max(top, s.At(x, y).*c);
        const int bright = int(float(1.0f - 15.0f / 1000.0f) * float(top));
        for (int x = firstColumn; x <= lastColumn; ++x) {
            int after = -1;  // pixels since the last bright one, -1 before any
            for (int y = s.h - 1; y >= 0; --y) {
                const int v = s.At(x, y).*c;
                if (v > bright) {
                    after = 0;
                    continue;
                }
                if (after < 0)
                    continue;
                ++after;
                const int add = int(float(kDecay - after) / float(kDecay) * float(kStrength));
                if (add == 0) {
                    after = -1;
                    continue;
                }
                o.At(x, y).*c = std::clamp(v + add, 0, 65535);
            }
        }
    }
    return o;
}

// Stray light of the bright pixels (any channel at 250 or more in 8-bit
// units) spread over a disc of radius 3 and subtracted as a dark: each
// bright pixel's channel value times the strength 10 / 2^24 times the
// disc's weight at the squared distance; the reflex disc sits displaced by
// half the pixel's distance from the picture's middle.
Plane StrayLightRemoved(const Plane& s, bool scatter)
{
    constexpr int kRadius = 3, kSquare = kRadius * kRadius;
    constexpr double kAngle = 0.5;
    auto weight = [scatter](int d2) -> double {
        if (scatter)
            return d2 == 0 ? 0.0 : std::floor(std::min(65535.0, 65535.0 * (1.0 - std::sqrt(double(d2)) / kRadius)));
        // Full weight with a ramp of one step just inside the rim.
        return d2 == kSquare - 2 ? double(65535 >> 2) : 65535.0;
    };
    std::vector<float> sums(s.px.size() * 3, 0.0f);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const Rgb p = s.At(x, y);
            if (p.r < kSkyLimit && p.g < kSkyLimit && p.b < kSkyLimit)
                continue;
            const int cx = scatter ? x : x + int((x - s.w / 2) * kAngle);
            const int cy = scatter ? y : y + int((y - s.h / 2) * kAngle);
            const float k[3] = {float(10.0 * p.r / 16777216.0), float(10.0 * p.g / 16777216.0),
                                float(10.0 * p.b / 16777216.0)};
            for (int j = -kRadius; j <= kRadius; ++j) {
                const int half = int(std::floor(std::sqrt(double(kSquare - j * j))));
                for (int l = -half; l <= half; ++l) {
                    const int tx = cx + j, ty = cy + l;
                    if (tx < 0 || ty < 0 || tx >= s.w || ty >= s.h)
                        continue;
                    for (int c = 0; c < 3; ++c)
                        sums[(size_t(ty) * size_t(s.w) + size_t(tx)) * 3 + size_t(c)] +=
                            float(weight(j * j + l * l)) * k[c];
                }
            }
        }
    Plane o = s;
    for (size_t i = 0; i < o.px.size(); ++i) {
        int* v[3] = {&o.px[i].r, &o.px[i].g, &o.px[i].b};
        for (int c = 0; c < 3; ++c) {
            const int dark = int(std::min(65535.0f, sums[i * 3 + size_t(c)]));
            *v[c] = *v[c] >= dark ? *v[c] - dark : 0;
        }
    }
    return o;
}

// The 2 x 2 cell pattern of a sum of undecoded mosaic frames, as the
// product with the clipboard plants it: each cell position its own level.
Rgb CellPattern(int x, int y)
{
    static const int level[4] = {65535, 52000, 58000, 46000};
    const int v = level[(x & 1) + 2 * (y & 1)];
    return {v, v, v};
}

// The Bayer-artefact correction with the strength 1 in every channel: the
// cell ratios measured on the display bytes (the 16-bit values' high
// bytes), the green ratios taken relative to the diagonal, and every
// position multiplied by its factor in 1/1024.
Plane ArtefactsEvened(const Plane& s)
{
    Plane o = s;
    int Rgb::*channels[3] = {&Rgb::r, &Rgb::g, &Rgb::b};
    for (int k = 0; k < 3; ++k) {
        double sum[3] = {}, weight[3] = {};
        for (int y = 0; y + 1 < s.h; y += 2)
            for (int x = 0; x + 1 < s.w; x += 2) {
                const int h = s.At(x, y).*channels[k] >> 8;
                if (h <= 10)
                    continue;
                const int next[3] = {s.At(x + 1, y).*channels[k] >> 8, s.At(x, y + 1).*channels[k] >> 8,
                                     s.At(x + 1, y + 1).*channels[k] >> 8};
                for (int n = 0; n < 3; ++n)
                    if (next[n] > 10) {
                        const int w = (h + next[n]) / 64 + 1;
                        sum[n] += w * double(h) / next[n];
                        weight[n] += w;
                    }
            }
        double ratio[3];
        for (int n = 0; n < 3; ++n)
            ratio[n] = weight[n] > 0 ? sum[n] / weight[n] : 1.0;
        if (k == 1) {
            ratio[0] = std::sqrt(ratio[0] * ratio[0] / ratio[2]);
            ratio[1] = std::sqrt(ratio[1] * ratio[1] / ratio[2]);
            ratio[2] = 1.0;
        }
        const double f = (1 / ratio[0] + 1 + 1 / ratio[1] + 1 / ratio[2]) * 0.25 * 1024;
        const int64_t table[4] = {int64_t(f), int64_t(ratio[0] * f), int64_t(ratio[1] * f), int64_t(ratio[2] * f)};
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                int& v = o.At(x, y).*channels[k];
                v = int(std::min<int64_t>(v * table[(x & 1) + 2 * (y & 1)] / 1024, 65535));
            }
    }
    return o;
}

// The source made a mosaic (red on odd rows and even columns from the
// bottom, blue on even rows and odd columns) and decoded 2 x 2: each block's
// red, mean green and blue.
Plane SuperPixels(const Plane& s)
{
    Plane o = Plane::Sized(s.w / 2, s.h / 2);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x)
            o.At(x, y) = {s.At(2 * x, 2 * y + 1).r, (s.At(2 * x, 2 * y).g + s.At(2 * x + 1, 2 * y + 1).g) / 2,
                          s.At(2 * x + 1, 2 * y).b};
    return o;
}

// The Bayer code of the shown picture's format, set by each row before its
// expectation is worked out.
int& ShownPattern()
{
    static int code = 0;
    return code;
}

// Colour of a mosaic pixel (x, y from the bottom) for a Bayer code: green
// where x + column phase and y + row phase have the same parity, red where
// y + row phase is odd, blue where it is even.
int MosaicColour(int code, int x, int y)
{
    const int cx = (x + (code & 1)) & 1, cy = (y + (code >> 1)) & 1;
    if (cx == cy)
        return 1;
    return cy ? 0 : 2;
}

// The source's first channel taken as a mosaic and decoded 2 x 2: each
// block's red sample, the mean of its greens (truncated) and its blue.
Plane MosaicSuperPixels(const Plane& s, int code)
{
    Plane o = Plane::Sized(s.w / 2, s.h / 2);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x) {
            int red = 0, green = 0, blue = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int v = s.At(2 * x + dx, 2 * y + dy).r;
                    const int c = MosaicColour(code, 2 * x + dx, 2 * y + dy);
                    (c == 0 ? red : c == 2 ? blue : green) += v;
                }
            o.At(x, y) = {red, green / 2, blue};
        }
    return o;
}

// The source's first channel in all three: what an interpolation of that
// mosaic gives back where the channel is a plane.
Plane FirstChannelGrey(const Plane& s)
{
    Plane o = s;
    for (Rgb& p : o.px)
        p = {p.r, p.r, p.r};
    return o;
}

// A mosaic of planes decoded by interpolation gives the planes back inside
// the picture: compared there, the outer rings (of the given width) left out.
std::function<std::string(const Plane&)> InnerEquals(const Plane& s, int tolerance, int ring = 1)
{
    return [s, tolerance, ring](const Plane& got) -> std::string {
        if (got.w != s.w || got.h != s.h)
            return "size " + std::to_string(got.w) + " x " + std::to_string(got.h);
        std::vector<std::tuple<int, int, Rgb, Rgb>> wrong;
        size_t checked = 0;
        for (int y = ring; y + ring < s.h; ++y)
            for (int x = ring; x + ring < s.w; ++x) {
                ++checked;
                if (!Near(s.At(x, y), got.At(x, y), tolerance))
                    wrong.emplace_back(x, y, s.At(x, y), got.At(x, y));
            }
        return Mismatches(wrong, checked);
    };
}

// --- The window road. ---

const char* SourceName(Source s)
{
    switch (s) {
    case Source::Colour8Png: return "Farb_PNG_8Bit";
    case Source::Grey16Png: return "Grau_PNG_16Bit";
    case Source::FloatFits: return "FITS_float";
    case Source::DataSet: return "Datensatz";
    case Source::DataSetWrapped: return "Datensatz_ausserhalb_24Bit";
    case Source::DataSetFractions: return "Datensatz_Brueche_NaN";
    case Source::DataSetSmall: return "Datensatz_0_bis_255";
    }
    return "";
}

class OneSet : public DataSetClient {
public:
    d2DSet set;
    int32_t ChooseTargetSet(const char*, int32_t, uint32_t) override { return 0; }
    d2DSet* Set(int32_t n) override { return n == 0 ? &set : nullptr; }
    void NotifySetChange(int32_t, int) override {}
    void ShowSet(int32_t) override {}
    void SetSetName(int32_t, const std::string&) override {}
    std::string SetTitle(int32_t) override { return "D"; }
    std::string SetComment(int32_t) override { return ""; }
};

void SetChecked(QWidget* d, int id, bool on)
{
    auto* box = FindCtrlAs<QAbstractButton>(d, id);
    ASSERT_NE(box, nullptr) << id;
    box->setChecked(on);
}

QAction* FindItem(QMenu* menu, int id)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (ActionCommandId(a) == id)
            return a;
        if (QAction* inner = FindItem(a->menu(), id))
            return inner;
    }
    return nullptr;
}

// The image window a sweep row works in, with the windows it opens, the
// prompts and the dialog driver.
class ValueSweep : public testing::TestWithParam<std::tuple<int, Source>> {
public:
    ValueSweep()
    {
        client.resize(900, 700);
        client.show();
        TheWindowFactory().Register(WK_IMAGE, [this](QWidget*, const WindowOpenRequest&) -> DMDIChild* {
            made = MakeImageWindow(client, counter, "", 400, 300);
            return made;
        });
        SetImageDataSetClient(&sets);
    }
    ~ValueSweep() override
    {
        SetImageDataSetClient(nullptr);
        TheWindowFactory().Register(WK_IMAGE, nullptr);
    }

    // Opens the source as the user does: a file through the window's open,
    // a data set as IMAGE(D) opens it; the view parameters linear.
    BitmapFrame* OpenSource(Source s)
    {
        BitmapFrame* frame = nullptr;
        if (IsDataSet(s)) {
            sets.set.Z.AssignCopy(DataSetOf(s), ArryCopyMode::Reset);
            auto* view = new BitmapView(&client, 0, "");
            frame = new BitmapFrame(&client, &counter, view);
            frame->SetupWindow();
            frame->CreateInLayer(640, 480, -1);
        } else {
            const std::string file = s == Source::Colour8Png  ? WriteColourPng()
                                     : s == Source::Grey16Png ? WriteGreyPng()
                                                              : WriteFloatFits();
            frame = MakeImageWindow(client, counter, file, 640, 480);
        }
        frame->SetMenuType(0);
        QApplication::processEvents();
        made = nullptr;
        return frame;
    }

    // Runs the menu item as the user picks it: enablers first, then the
    // item (which must be enabled) is triggered.
    void Pick(BitmapFrame* frame, int id)
    {
        QMenuBar* bar = frame->Menu();
        ASSERT_NE(bar, nullptr);
        QAction* item = nullptr;
        for (QAction* top : bar->actions()) {
            if (!top->menu())
                continue;
            RunMenuEnablers(top->menu(), frame);
            if (!item)
                item = FindItem(top->menu(), id);
        }
        if (item && item->menu() == nullptr) {
            for (QAction* top : bar->actions())
                if (QMenu* m = top->menu())
                    for (QAction* a : m->actions())
                        if (a->menu())
                            RunMenuEnablers(a->menu(), frame);
        }
        ASSERT_NE(item, nullptr) << "no menu item " << id;
        ASSERT_TRUE(item->isEnabled()) << "menu item " << id << " is grey";
        item->trigger();
        QApplication::processEvents();
    }

    // Section 3 set and shown, as the key "3" shows it.
    static void ShowSection(BitmapView* view)
    {
        const SubFieldRange s[2] = {{kSecX, kSecW, 1}, {kSecY, kSecH, 1}};
        view->Document().Sections().Set(2, s);
        view->HandleCommand(CM_SHOWSECTION3, 0, nullptr);
        QApplication::processEvents();
    }

    // A press at a, a move to b with the button held and the release there,
    // on the picture's screen pixels at the normal size.
    static void DragOver(BitmapView* view, QPoint a, QPoint b)
    {
        QWidget* port = view->viewport();
        auto send = [port](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            const QPointF p(at);
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, p, port->mapToGlobal(p), button, held, Qt::NoModifier);
            QApplication::sendEvent(port, &event);
        };
        send(QEvent::MouseButtonPress, a, Qt::LeftButton);
        send(QEvent::MouseMove, b, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, b, Qt::NoButton);
        QApplication::processEvents();
    }

    // The second image on the clipboard as the window copies its raw array.
    void CopySecond(int w, int h) { CopyPicture(w, h, Second); }

    // A picture on the clipboard as another window copies its raw array.
    void CopyPicture(int w, int h, Rgb (*pattern)(int, int))
    {
        BitmapFrame* other = MakeImageWindow(client, counter, "", 320, 240);
        other->ImageView()->Document().SetLocalImage(MasterImage(w, h, [pattern](int x, int y) {
                                                         const Rgb p = pattern(x, y);
                                                         return dRGB16Pixel(uint16_t(p.r), uint16_t(p.g), uint16_t(p.b));
                                                     }),
                                                     false);
        other->ImageView()->Document().View().ownParams.format = kKindRGB16;
        other->ImageView()->Redraw(true);
        QApplication::processEvents();
        other->ImageView()->HandleCommand(CM_COPYRAWARRAY, 0, nullptr);
    }

    // The transform dialog's answers.
    struct TransformAnswer {
        const char* scale = "1";
        const char* angle = "0";
        bool mirrorH = false;
        bool sum = false;
        const char* median = "0";
        bool newWindow = false;
        const char* mean = "0";
        const char* red = "0";
        const char* blue = "0";
        const char* direction = "90";
        bool preview = false;
    };

    // Answers the transform dialog as given; the dialog keeps its settings
    // while the program runs, so every field is set.
    void AnswerTransform(const TransformAnswer& t)
    {
        const std::string scale = t.scale, angle = t.angle, median = t.median, mean = t.mean, red = t.red,
                          blue = t.blue, direction = t.direction;
        const bool mirror = t.mirrorH, sum = t.sum, newWindow = t.newWindow, preview = t.preview;
        driver.Then([=](QWidget* d) {
            SetCtrlText(FindCtrl(d, 19001), scale.c_str());
            SetCtrlText(FindCtrl(d, 19002), angle.c_str());
            SetCtrlText(FindCtrl(d, 19003), median.c_str());
            SetCtrlText(FindCtrl(d, 19004), "0");
            SetCtrlText(FindCtrl(d, 19005), mean.c_str());
            SetCtrlText(FindCtrl(d, 19006), red.c_str());
            SetCtrlText(FindCtrl(d, 19007), blue.c_str());
            SetCtrlText(FindCtrl(d, 19008), direction.c_str());
            SetChecked(d, 19013, mirror);
            SetChecked(d, 19014, false);
            SetChecked(d, 19015, sum);
            SetChecked(d, 19011, preview);
            SetChecked(d, 19016, true);
            SetChecked(d, 19010, newWindow);
            ModalDriver::ClickCtrl(d, IDOK);
        });
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    QMdiArea client;
    OneSet sets;
    int32_t counter = 20502;
    BitmapFrame* made = nullptr;
};

// What a row expects: a picture worked out from the source, or a message.
struct Outcome {
    Outcome(Plane p, std::string m, int within = 0, std::string asked = {})
        : picture(std::move(p)), message(std::move(m)), tolerance(within), question(std::move(asked))
    {
    }
    Outcome(std::function<std::string(const Plane&)> check, std::string asked = {})
        : property(std::move(check)), question(std::move(asked))
    {
    }
    Plane picture;
    std::string message;
    // Channels may differ from the picture by this much (resampling, fits).
    int tolerance = 0;
    // Instead of a picture: a check of the result, empty when it holds.
    std::function<std::string(const Plane&)> property;
    // A question the command asks besides the result question.
    std::string question;
};

struct Command {
    const char* name;
    // Runs the command on the source window; the document that holds the result.
    std::function<ImageDocument*(ValueSweep&, BitmapFrame*)> run;
    std::function<Outcome(const Plane& source, Source)> expect;
};

ImageDocument* Same(BitmapFrame* frame) { return &frame->ImageView()->Document(); }

ImageDocument* Made(ValueSweep& t) { return t.made ? &t.made->ImageView()->Document() : nullptr; }

std::function<ImageDocument*(ValueSweep&, BitmapFrame*)> Paste(int id)
{
    return [id](ValueSweep& t, BitmapFrame* f) {
        t.CopySecond(kW, kH);
        t.Pick(f, id);
        return Same(f);
    };
}

std::function<Outcome(const Plane&, Source)> Combination(int (*op)(int, int))
{
    return [op](const Plane& s, Source) { return Outcome{Combined(s, op), {}}; };
}

// The hue and intensity dialog: all three colours, unweighted, on the
// computed image, in this window, no offset.
void AnswerHueIntensity(QWidget* d)
{
    const bool boxes[8] = {true, true, true, false, false, false, false, false};
    for (int bit = 0; bit < 8; ++bit)
        SetChecked(d, 19034 + bit, boxes[bit]);
    SetCtrlText(FindCtrl(d, 19031), "0");
    ModalDriver::ClickCtrl(d, IDOK);
}

// The border fading dialog: the width, no fringe, no brightness limit, on
// the computed image.
void AnswerFade(QWidget* d, const char* width, bool outside, bool newWindow)
{
    SetCtrlText(FindCtrl(d, 1221), width);
    if (outside)
        SetChecked(d, 1232, true);
    SetCtrlText(FindCtrl(d, 1223), "0");
    SetChecked(d, 1234, false);
    SetCtrlText(FindCtrl(d, 1225), "255.9");
    SetChecked(d, 1236, false);
    SetChecked(d, 1238, newWindow);
    ModalDriver::ClickCtrl(d, IDOK);
}

// A star added to the sky, then the surface fit (first order, each plane
// alone, the star above the intensity limit, this window) and the result
// image with the master the fit made.
ImageDocument* RunSurfaceFit(ValueSweep& t, BitmapFrame* f, int id)
{
    t.CopyPicture(kW, kH, StarAt);
    t.Pick(f, CM_PASTEADD);
    t.driver.Then([](QWidget* d) {
        SetCtrlText(FindCtrl(d, 19061), "1");
        SetCtrlText(FindCtrl(d, 19062), "250");
        SetCtrlText(FindCtrl(d, 19064), "0");
        for (int box = 19068; box <= 19077; ++box)
            SetChecked(d, box, false);
        ModalDriver::ClickCtrl(d, 19078);
    });
    t.Pick(f, id);
    t.prompts.QueueAnswer(IDNO);
    t.Pick(f, CM_RESULTIMAGE);
    return Same(f);
}

// A star added to the sky, the reflex or scatter correction of every
// bright pixel (radius 3, strength 10, colour factors 1, angle 0.5 or
// exponent 1, limit 250) and the result image with the dark it made.
ImageDocument* RunStrayLight(ValueSweep& t, BitmapFrame* f, int id)
{
    t.CopyPicture(kW, kH, StarAt);
    t.Pick(f, CM_PASTEADD);
    const bool scatter = id == CM_SCATTER;
    t.driver.Then([scatter](QWidget* d) {
        const char* values[6] = {"3", "10", "1", "1", scatter ? "1" : "0.5", "250"};
        for (int k = 0; k < 6; ++k)
            SetCtrlText(FindCtrl(d, 1221 + k), values[k]);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    t.Pick(f, id);
    t.prompts.QueueAnswer(IDNO);
    t.Pick(f, CM_RESULTIMAGE);
    return Same(f);
}

// The picture made a Bayer mosaic "RG/GB" in this window.
void MakeBayerInPlace(ValueSweep& t, BitmapFrame* f)
{
    t.driver.Then([](QWidget* d) {
        ModalDriver::ClickCtrl(d, BayerPatternDialog::kGroup + 1 + 2);  // "&RG\nGB"
        SetChecked(d, BayerPatternDialog::kPreviewBox, false);
        SetChecked(d, BayerPatternDialog::kNewWindowBox, false);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    t.Pick(f, CM_MAKEBAYER);
}

// The picture made a mosaic in this window, then decoded at full size in
// this window by the interpolation of the menu item.
ImageDocument* DecodeMadeMosaic(ValueSweep& t, BitmapFrame* f, int id)
{
    MakeBayerInPlace(t, f);
    t.prompts.QueueAnswer(IDNO);
    t.Pick(f, id);
    return Same(f);
}

// The flat pasted as the master flat, switched on, and the result image in
// this window.
ImageDocument* ApplyFlat(ValueSweep& t, BitmapFrame* f, Rgb (*flat)(int, int))
{
    t.CopyPicture(kW, kH, flat);
    t.Pick(f, CM_FLATPASTE);
    CommandEnabler on(CM_FLATON);
    f->ImageView()->EnableCommand(on);
    if (!on.checked)
        t.Pick(f, CM_FLATON);
    t.prompts.QueueAnswer(IDNO);
    t.Pick(f, CM_RESULTIMAGE);
    return Same(f);
}

// The picture in force decoded as a mosaic, with no mosaic made first, at
// full size in this window by the interpolation of the menu item.
ImageDocument* DecodeDirectly(ValueSweep& t, BitmapFrame* f, int id)
{
    t.prompts.QueueAnswer(IDNO);
    t.Pick(f, id);
    return Same(f);
}

const std::vector<Command>& Commands()
{
    static const std::vector<Command> table = {
        {"Vierteldrehung_neues_Fenster",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.angle = "90", .newWindow = true});
             t.Pick(f, CM_TRANSFORM);
             return Made(t);
         },
         [](const Plane& s, Source) { return Outcome{TurnedLeft(s), {}}; }},
        {"Halbe_Groesse_gespiegelt",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.scale = "0.5", .mirrorH = true});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{HalvedAndMirrored(s), {}}; }},
        {"Drehung_minus_90_halbe_Groesse_summiert",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.scale = "0.5", .angle = "-90", .sum = true});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{TurnedRight(HalvedBySums(s)), {}}; }},
        {"Medianfilter_Radius_1",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.median = "1"});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{Median3x3(s), {}}; }},
        {"Ergebnisbild_Ja",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.prompts.QueueAnswer(IDYES);
             t.Pick(f, CM_RESULTIMAGE);
             return Made(t);
         },
         [](const Plane& s, Source) { return Outcome{SectionOf(s), {}}; }},
        {"Ergebnisbild_Nein",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_RESULTIMAGE);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{SectionOf(s), {}}; }},
        {"Ergebnisbild_mit_Pegeln",
         [](ValueSweep& t, BitmapFrame* f) {
             // The levels as the histogram dialog leaves them.
             ImageViewParams& p = f->ImageView()->Document().View().ownParams;
             p.offset = -2000;
             p.gain = 1.5;
             f->ImageView()->Redraw(true);
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_RESULTIMAGE);
             return Same(f);
         },
         [](const Plane& s, Source) {
             Plane o = s;
             for (Rgb& p : o.px)
                 p = {Levelled(p.r), Levelled(p.g), Levelled(p.b)};
             return Outcome{o, {}};
         }},
        {"Ergebnisbild_nur_Rot",
         [](ValueSweep& t, BitmapFrame* f) {
             t.Pick(f, CM_CHANNEL_RED);
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_RESULTIMAGE);
             return Same(f);
         },
         [](const Plane& s, Source) {
             Plane o = s;
             for (Rgb& p : o.px)
                 p = {p.r, 0, 0};
             return Outcome{o, {}};
         }},
        {"Master_Dark_abgezogen",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopySecond(kW, kH);
             t.Pick(f, CM_DARKPASTE);
             CommandEnabler on(CM_DARKON);
             f->ImageView()->EnableCommand(on);
             if (!on.checked)
                 t.Pick(f, CM_DARKON);
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_RESULTIMAGE);
             return Same(f);
         },
         [](const Plane& s, Source src) {
             if (!GreyData(src))
                 return Outcome{Combined(s, Subtract), {}};
             Plane o = s;
             for (int y = 0; y < s.h; ++y)
                 for (int x = 0; x < s.w; ++x) {
                     const int v = Subtract(s.At(x, y).r, Second(x, y).r);
                     o.At(x, y) = {v, v, v};
                 }
             return Outcome{o, {}};
         }},
        {"Bayer_Bild_RG_GB",
         [](ValueSweep& t, BitmapFrame* f) {
             t.driver.Then([](QWidget* d) {
                 ModalDriver::ClickCtrl(d, BayerPatternDialog::kGroup + 1 + 2);  // "&RG\nGB"
                 SetChecked(d, BayerPatternDialog::kPreviewBox, false);
                 SetChecked(d, BayerPatternDialog::kNewWindowBox, false);
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.Pick(f, CM_MAKEBAYER);
             return Same(f);
         },
         [](const Plane& s, Source) {
             // The top row reads red, green; rows count from the bottom and
             // the height is even, so red sits on odd rows and even columns,
             // blue on even rows and odd columns, green elsewhere; each pixel
             // holds its colour's value in all three channels.
             Plane o = s;
             for (int y = 0; y < s.h; ++y)
                 for (int x = 0; x < s.w; ++x) {
                     const Rgb p = s.At(x, y);
                     const int v = (y & 1) && !(x & 1) ? p.r : !(y & 1) && (x & 1) ? p.b : p.g;
                     o.At(x, y) = {v, v, v};
                 }
             return Outcome{o, {}};
         }},
        {"Auf_Ausschnitt_reduzieren",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.Pick(f, CM_CROPTOSECTION);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{SectionOf(s), {}}; }},
        {"Einfuegen_in_Ausschnitt",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.CopySecond(kSecW, kSecH);
             t.Pick(f, CM_PASTESECTION);
             return Same(f);
         },
         [](const Plane& s, Source) {
             Plane o = s;
             for (int y = 0; y < kSecH; ++y)
                 for (int x = 0; x < kSecW; ++x)
                     o.At(kSecX + x, kSecY + y) = Second(x, y);
             return Outcome{o, {}};
         }},
        {"Farbebene_mischen_in_Gruen",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopySecond(kW, kH);
             // Into green: half the clipboard's red and a quarter of its blue;
             // the own plane counts only with weights, which this image lacks.
             t.driver.Then([](QWidget* d) {
                 const char* values[] = {"2", "0.5", "0.5", "0", "0.25", "0"};
                 for (int k = 0; k < 6; ++k)
                     SetCtrlText(FindCtrl(d, 1221 + k), values[k]);
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.Pick(f, CM_PASTECOLOUR);
             return Same(f);
         },
         [](const Plane& s, Source) {
             Plane o = s;
             for (int y = 0; y < s.h; ++y)
                 for (int x = 0; x < s.w; ++x) {
                     const Rgb p = Second(x, y);
                     const float v = float(p.r) * 0.5f + float(p.b) * 0.25f;
                     o.At(x, y).g = int(std::min(v, 65535.0f));
                 }
             return Outcome{o, {}};
         }},
        {"Einfuegen_Addieren", Paste(CM_PASTEADD), Combination(Add)},
        {"Einfuegen_Subtrahieren", Paste(CM_PASTESUB), Combination(Subtract)},
        {"Einfuegen_Minimum", Paste(CM_PASTEMIN), Combination(Minimum)},
        {"Einfuegen_Maximum", Paste(CM_PASTEMAX), Combination(Maximum)},
        {"Einfuegen_Mittelwert", Paste(CM_PASTEMEAN), Combination(Mean)},
        {"Einfuegen_Produkt", Paste(CM_PASTEPRODUCT), Combination(Product)},
        {"Drehung_30_Grad",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.angle = "30"});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{TurnedFreely(s, 30)}; }},
        {"Doppelte_Groesse_neues_Fenster",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.scale = "2", .newWindow = true});
             t.Pick(f, CM_TRANSFORM);
             return Made(t);
         },
         [](const Plane& s, Source) { return Outcome{Doubled(s)}; }},
        {"Farbshift_Rot_2_Pixel",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.red = "2", .direction = "90"});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{RedMoved(s, 2)}; }},
        {"Mittelwertfilter_Radius_1",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.mean = "1"});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{Mean3x3(s), {}}; }},
        {"Vorschaueinstellungen_anwenden_Vierteldrehung",
         [](ValueSweep& t, BitmapFrame* f) {
             ImageViewParams& p = f->ImageView()->Document().View().ownParams;
             p.offset = -2000;
             p.gain = 1.5;
             f->ImageView()->Redraw(true);
             t.AnswerTransform({.angle = "90", .preview = true});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{TurnedLeft(Levelled(s)), {}}; }},
        {"Alles_einfuegen",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopySecond(kW, kH);
             t.Pick(f, CM_PASTEALL);
             return Same(f);
         },
         [](const Plane&, Source) { return Outcome{SecondPlane(kW, kH), {}}; }},
        {"Nur_Bild_einfuegen",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopySecond(kW, kH);
             t.Pick(f, CM_PASTEIMAGEONLY);
             return Same(f);
         },
         [](const Plane&, Source) { return Outcome{SecondPlane(kW, kH), {}}; }},
        {"Farbton_einfuegen",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopySecond(kW, kH);
             t.driver.Then(AnswerHueIntensity);
             t.Pick(f, CM_PASTEHUE);
             return Same(f);
         },
         [](const Plane& s, Source) {
             return Outcome{HueIntensity(SecondPlane(kW, kH), s), {}, 1};
         }},
        {"Intensitaet_einfuegen",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopySecond(kW, kH);
             t.driver.Then(AnswerHueIntensity);
             t.Pick(f, CM_PASTEINTENSITY);
             return Same(f);
         },
         [](const Plane& s, Source) {
             return Outcome{HueIntensity(s, SecondPlane(kW, kH)), {}, 1};
         }},
        {"Raender_abblenden_2_Pixel",
         [](ValueSweep& t, BitmapFrame* f) {
             t.driver.Then([](QWidget* d) { AnswerFade(d, "2", false, false); });
             t.Pick(f, CM_FADEBORDERS);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{Faded(s, 2, 2, 2, 2), {}, 1}; }},
        {"Gewichtung_Raender_abblenden_3_Pixel_neues_Fenster",
         [](ValueSweep& t, BitmapFrame* f) {
             t.driver.Then([](QWidget* d) { AnswerFade(d, "3", false, true); });
             t.Pick(f, CM_WEIGHTSFADE);
             return Made(t);
         },
         [](const Plane& s, Source) { return Outcome{Faded(s, 3, 3, 3, 3), {}, 1}; }},
        {"Ausserhalb_Ausschnitt_abblenden",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.driver.Then([](QWidget* d) { AnswerFade(d, "0", true, false); });
             t.Pick(f, CM_SECTIONWEIGHTSFADE);
             return Same(f);
         },
         [](const Plane& s, Source) {
             return Outcome{Faded(s, kSecX, kW - kSecX - kSecW, kSecY, kH - kSecY - kSecH), {}, 1};
         }},
        {"Master_Flat_angewendet",
         [](ValueSweep& t, BitmapFrame* f) { return ApplyFlat(t, f, FlatAt); },
         [](const Plane& s, Source src) { return Outcome{FlatCorrected(s, FlatAt, GreyData(src)), {}, 1}; }},
        {"Master_Flat_mit_Staub",
         [](ValueSweep& t, BitmapFrame* f) { return ApplyFlat(t, f, DustyFlatAt); },
         // Flat words below a tenth of the median leave their pixels as
         // they are; the shallow dust's smallest word scales the rest.
         [](const Plane& s, Source src) { return Outcome{FlatCorrected(s, DustyFlatAt, GreyData(src)), {}, 1}; }},
        {"Untergrund_subtrahieren_Polynom_1",
         [](ValueSweep& t, BitmapFrame* f) { return RunSurfaceFit(t, f, CM_SUBTRACTBACKGROUND); },
         [](const Plane& s, Source) { return Outcome{SkySubtracted(WithStar(s)), {}, 2}; }},
        {"Bild_ebnen_Polynom_1",
         [](ValueSweep& t, BitmapFrame* f) { return RunSurfaceFit(t, f, CM_FLATTEN); },
         [](const Plane& s, Source) { return Outcome{SkyDivided(WithStar(s)), {}, 2}; }},
        {"Antiblooming_unter_Stern",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopyPicture(kW, kH, StarAt);
             t.Pick(f, CM_PASTEADD);
             t.driver.Then([](QWidget* d) {
                 SetCtrlText(FindCtrl(d, 1221), "3000");
                 SetCtrlText(FindCtrl(d, 1222), "4");
                 SetCtrlText(FindCtrl(d, 1223), "15");
                 SetChecked(d, 1234, false);
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_ANTIBLOOMING);
             return Same(f);
         },
         [](const Plane& s, Source) {
             return Outcome{AntiBloomed(WithStar(s)), {}, 0,
                            "Noch lokale AntiBlooming-Korrekturen mit den gewählten Parametern durchführen?\n\n"
                            "(Danach beenden mit <Esc>)"};
         }},
        {"Einzelnes_Antiblooming_markiert",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopyPicture(kW, kH, StarAt);
             t.Pick(f, CM_PASTEADD);
             t.driver.Then([](QWidget* d) {
                 SetCtrlText(FindCtrl(d, 1221), "3000");
                 SetCtrlText(FindCtrl(d, 1222), "4");
                 SetCtrlText(FindCtrl(d, 1223), "15");
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_ANTIBLOOMINGONE);
             // The source marked with the mouse: columns 6 to 9, the star's
             // row and two on either side (the screen counts rows from the top).
             ValueSweep::DragOver(f->ImageView(), QPoint(6, kH - 1 - kStarY - 2), QPoint(9, kH - 1 - kStarY + 2));
             return Same(f);
         },
         [](const Plane& s, Source) {
             return Outcome{AntiBloomed(WithStar(s), 6, 9), {}, 0,
                            "Weitere AntiBlooming-Korrekturen mit den gewählten Parametern durchführen?\n\n"
                            "(Danach beenden mit <Esc>)"};
         }},
        {"Reflex_um_Stern",
         [](ValueSweep& t, BitmapFrame* f) { return RunStrayLight(t, f, CM_REFLEXCOMPUTE); },
         [](const Plane& s, Source) { return Outcome{StrayLightRemoved(WithStar(s), false), {}, 1}; }},
        {"Streuung_um_Stern",
         [](ValueSweep& t, BitmapFrame* f) { return RunStrayLight(t, f, CM_SCATTER); },
         [](const Plane& s, Source) { return Outcome{StrayLightRemoved(WithStar(s), true), {}, 1}; }},
        {"Bayer_Artefakte_ausgeglichen_neues_Fenster",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopyPicture(kW, kH, CellPattern);
             t.Pick(f, CM_PASTEPRODUCT);
             t.driver.Then([](QWidget* d) {
                 SetChecked(d, 18869, true);
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.Pick(f, CM_BAYERARTEFACTS);
             return Made(t);
         },
         [](const Plane& s, Source) {
             Plane planted = s;
             for (int y = 0; y < s.h; ++y)
                 for (int x = 0; x < s.w; ++x) {
                     const Rgb a = s.At(x, y), b = CellPattern(x, y);
                     planted.At(x, y) = {Product(a.r, b.r), Product(a.g, b.g), Product(a.b, b.b)};
                 }
             return Outcome{ArtefactsEvened(planted), {}, 1};
         }},
        {"Bayer_Bild_VNG_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) { return DecodeMadeMosaic(t, f, CM_DEBAYER_FIRST + 2); },
         [](const Plane& s, Source) {
             return Outcome{InnerEquals(s, 2), "Dekodiertes Bild in einem neuen Fenster anzeigen?"};
         }},
        {"Bayer_Bild_PPG_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) { return DecodeMadeMosaic(t, f, CM_DEBAYER_FIRST + 3); },
         [](const Plane& s, Source) {
             // The three outer rings are the border's simpler interpolation.
             return Outcome{InnerEquals(s, 2, 3), "Dekodiertes Bild in einem neuen Fenster anzeigen?"};
         }},
        {"Bayer_Bild_AHD_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) { return DecodeMadeMosaic(t, f, CM_DEBAYER_FIRST + 4); },
         [](const Plane& s, Source) {
             return Outcome{InnerEquals(s, 2), "Dekodiertes Bild in einem neuen Fenster anzeigen?"};
         }},
        {"Bayer_Bild_verkleinert_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) {
             MakeBayerInPlace(t, f);
             t.driver.Then([](QWidget* d) {
                 SetCtrlText(FindCtrl(d, 1276), "2");
                 SetChecked(d, 1279, false);
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.driver.Then([](QWidget* d) {
                 SetCtrlText(FindCtrl(d, 1276), "0");
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.Pick(f, CM_DEBAYER_FIRST);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{SuperPixels(s), {}}; }},
        {"Bayer_Bild_linear_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) { return DecodeMadeMosaic(t, f, CM_DEBAYER_FIRST + 1); },
         [](const Plane& s, Source) {
             return Outcome{InnerEquals(s, 2), "Dekodiertes Bild in einem neuen Fenster anzeigen?"};
         }},
        {"Direkt_verkleinert_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) {
             t.driver.Then([](QWidget* d) {
                 SetCtrlText(FindCtrl(d, 1276), "2");
                 SetChecked(d, 1279, false);
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.driver.Then([](QWidget* d) {
                 SetCtrlText(FindCtrl(d, 1276), "0");
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.Pick(f, CM_DEBAYER_FIRST);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{MosaicSuperPixels(s, ShownPattern()), {}}; }},
        {"Direkt_linear_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) { return DecodeDirectly(t, f, CM_DEBAYER_FIRST + 1); },
         [](const Plane& s, Source) {
             return Outcome{InnerEquals(FirstChannelGrey(s), 2), "Dekodiertes Bild in einem neuen Fenster anzeigen?"};
         }},
        {"Direkt_VNG_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) { return DecodeDirectly(t, f, CM_DEBAYER_FIRST + 2); },
         [](const Plane& s, Source) {
             return Outcome{InnerEquals(FirstChannelGrey(s), 2), "Dekodiertes Bild in einem neuen Fenster anzeigen?"};
         }},
        {"Direkt_PPG_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) { return DecodeDirectly(t, f, CM_DEBAYER_FIRST + 3); },
         [](const Plane& s, Source) {
             return Outcome{InnerEquals(FirstChannelGrey(s), 2, 3), "Dekodiertes Bild in einem neuen Fenster anzeigen?"};
         }},
        {"Direkt_AHD_dekodiert",
         [](ValueSweep& t, BitmapFrame* f) { return DecodeDirectly(t, f, CM_DEBAYER_FIRST + 4); },
         [](const Plane& s, Source) {
             return Outcome{InnerEquals(FirstChannelGrey(s), 2), "Dekodiertes Bild in einem neuen Fenster anzeigen?"};
         }},
    };
    return table;
}

// The source as the window first shows it, checked against the file or
// set it came from (the float file: its order, as its scale is the reader's).
void CheckSource(const Plane& p, Source s)
{
    ASSERT_EQ(p.w, kW);
    ASSERT_EQ(p.h, kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int row = kH - 1 - y;
            const Rgb v = p.At(x, y);
            switch (s) {
            case Source::Colour8Png:
            case Source::DataSet:
            case Source::DataSetWrapped:
                wrong += !(v == Rgb{Red8(x, row) << 8, Green8(x, row) << 8, Blue8(x, row) << 8});
                break;
            case Source::DataSetFractions: {
                const Rgb p = Fraction8(x, y);
                wrong += !(v == Rgb{p.r << 8, p.g << 8, p.b << 8});
                break;
            }
            case Source::DataSetSmall:
                wrong += !(v == Rgb{Small8(x, y) << 8, Small8(x, y) << 8, Small8(x, y) << 8});
                break;
            case Source::Grey16Png:
                wrong += !(v == Rgb{Grey16(x, row), Grey16(x, row), Grey16(x, row)});
                break;
            case Source::FloatFits:
                wrong += v.r != v.g || v.r != v.b || (x > 0 && v.r <= p.At(x - 1, y).r) ||
                         (y > 0 && v.r <= p.At(x, y - 1).r);
                break;
            }
        }
    EXPECT_EQ(wrong, 0) << "the source as read";
}

std::string Describe(const Plane& p)
{
    std::string t;
    for (int y = p.h - 1; y >= 0; --y) {
        for (int x = 0; x < p.w; ++x) {
            const Rgb v = p.At(x, y);
            t += " " + std::to_string(v.r) + "/" + std::to_string(v.g) + "/" + std::to_string(v.b);
        }
        t += "\n";
    }
    return t;
}

} // namespace

TEST_P(ValueSweep, ResultHasTheValuesWorkedOutFromTheSource)
{
    const Command& command = Commands()[size_t(std::get<0>(GetParam()))];
    const Source source = std::get<1>(GetParam());
    BitmapFrame* frame = OpenSource(source);
    const Plane before = Shown(frame->ImageView()->Document());
    CheckSource(before, source);
    if (HasFatalFailure())
        return;
    ShownPattern() = (frame->ImageView()->Document().EffectiveFormat() & kFormatPatternMask) >> 5;
    const Outcome expected = command.expect(before, source);
    ImageDocument* result = command.run(*this, frame);
    EXPECT_FALSE(driver.TimedOut());
    if (!expected.message.empty()) {
        ASSERT_FALSE(prompts.Boxes().empty());
        EXPECT_EQ(prompts.Boxes().back().text, expected.message);
        EXPECT_TRUE(Shown(frame->ImageView()->Document()).px == before.px) << "the picture stays";
        return;
    }
    for (const auto& box : prompts.Boxes())
        if (box.text != "Ergebnis in einem neuen Fenster anzeigen?" && box.text != expected.question)
            ADD_FAILURE() << "box: " << box.caption << " " << box.text;
    if (!expected.question.empty()) {
        bool asked = false;
        for (const auto& box : prompts.Boxes())
            asked = asked || box.text == expected.question;
        EXPECT_TRUE(asked) << expected.question;
    }
    ASSERT_NE(result, nullptr) << "no result window";
    const Plane got = Shown(*result);
    if (expected.property) {
        EXPECT_EQ(expected.property(got), "") << "got:\n" << Describe(got);
        return;
    }
    ASSERT_EQ(got.w, expected.picture.w);
    ASSERT_EQ(got.h, expected.picture.h);
    int wrong = 0;
    for (size_t i = 0; i < got.px.size(); ++i)
        wrong += !Near(got.px[i], expected.picture.px[i], expected.tolerance);
    EXPECT_EQ(wrong, 0) << "expected:\n" << Describe(expected.picture) << "got:\n" << Describe(got);
}

INSTANTIATE_TEST_SUITE_P(ImageWindow, ValueSweep,
                         testing::Combine(testing::Range(0, int(Commands().size())),
                                          testing::Values(Source::Colour8Png, Source::Grey16Png, Source::FloatFits,
                                                          Source::DataSet, Source::DataSetWrapped,
                                                          Source::DataSetFractions, Source::DataSetSmall)),
                         [](const testing::TestParamInfo<std::tuple<int, Source>>& info) {
                             return std::string(Commands()[size_t(std::get<0>(info.param))].name) + "_" +
                                    SourceName(std::get<1>(info.param));
                         });

}  // namespace ORV_UNITY_ID
