// Combining pixels by paste (see PasteCombine.h).
#include "imagedoc/PasteCombine.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Arr2DIter.h"
#include "base/Arry.h"

namespace {

// Combines two grids of pixels in place, the local one being changed and the clip one only read. A
// pixel is four 16-bit words packed into 64 bits: red, green, blue and weight from the lowest word
// up. GridOf turns an array or a section of it into a base pointer with counts and byte steps; the
// combining functions then hand a per-pixel function to ForEachLine or ForEachPair, which step
// through both grids together. The text functions touch no pixels and describe the same codes and
// settings in German for the image's description.
inline uint64_t Load(const uint8_t* p)
{
    uint64_t v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(uint8_t* p, uint64_t v)
{
    __builtin_memcpy(p, &v, sizeof v);
}
inline uint32_t Word(uint64_t v, int i)
{
    return static_cast<uint32_t>((v >> (16 * i)) & 0xFFFF);
}
// Keeps only the low 16 bits of w, so callers must clamp first: 65536 would be stored as 0,
// turning the brightest result black.
inline uint64_t WithWord(uint64_t v, int i, uint32_t w)
{
    const uint64_t mask = uint64_t(0xFFFF) << (16 * i);
    return (v & ~mask) | (uint64_t(w & 0xFFFF) << (16 * i));
}

// Calls f(l, c, n, step, clipStep) for every line of pixels: the lines of
// the lane with the larger step spread over the cores, each walked along the
// lane that is contiguous in memory (y for the program's images). Lines are
// handed out in small chunks, so that a core the machine gives to other work
// for a while delays only its own chunk; every pixel is computed alone, so
// the result does not depend on who computed it.
template <class F>
void ForEachLine(const PixelGrid& local, const PixelGrid& clip, F f)
{
    // Absolute values are compared because a step may be negative. With steps of 8 and 8000 bytes
    // lane 1 supplies the lines and each line is walked in steps of 8.
    const bool byLane0 = std::llabs(local.step0) > std::llabs(local.step1);
    // Counts and the choice of lanes come from local alone, so clip must have at least the same
    // extent, with its lanes in the same order; nothing here checks it.
    const int64_t lines = byLane0 ? local.count0 : local.count1;
    const uint32_t n = byLane0 ? local.count1 : local.count0;
    const int64_t lineStep = byLane0 ? local.step0 : local.step1, step = byLane0 ? local.step1 : local.step0;
    const int64_t clipLineStep = byLane0 ? clip.step0 : clip.step1, clipStep = byLane0 ? clip.step1 : clip.step0;
#pragma omp parallel for schedule(dynamic, 4) if (lines * n > 65536)
    // Up to 65536 pixels, such as 256 x 256, stay on the calling thread.
    for (int64_t line = 0; line < lines; ++line)
        f(local.base + line * lineStep, clip.base + line * clipLineStep, n, step, clipStep);
}

// Calls f(localElement, clipElement) for every pixel (see ForEachLine).
template <class F>
void ForEachPair(const PixelGrid& local, const PixelGrid& clip, F f)
{
    ForEachLine(local, clip, [&f](uint8_t* l, const uint8_t* c, uint32_t n, int64_t step, int64_t clipStep) {
        // A copy of its own per line: the pixels are written through byte
        // pointers, which may alias anything in memory, so the compiler keeps
        // the settings of a copy whose address never escapes in registers.
        F g = f;
        for (uint32_t i = 0; i < n; ++i, l += step, c += clipStep)
            g(l, c);
    });
}

// Both operands are 16-bit values, so the sum and even 65535 x 65535 fit into 32 bits. The mean
// rounds down (3 and 4 give 3), and the product treats the words as fractions of 65536: 32768 x
// 32768 gives 16384.
template <int Op>
uint32_t Arith(uint32_t l, uint32_t p)
{
    if constexpr (Op == kCombineAdd)
        return std::min<uint32_t>(l + p, 65535);
    else if constexpr (Op == kCombineSubtract)
        return l > p ? l - p : 0;
    else if constexpr (Op == kCombineMinimum)
        return std::min(l, p);
    else if constexpr (Op == kCombineMaximum)
        return std::max(l, p);
    else if constexpr (Op == kCombineMean)
        return (l + p) >> 1;
    else
        return (l * p) >> 16;
}

template <int Op>
void ArithPixel(uint8_t* l, const uint8_t* c)
{
    uint64_t v = Load(l);
    const uint64_t p = Load(c);
    for (int i = 0; i < 3; ++i)
        v = WithWord(v, i, Arith<Op>(Word(v, i), Word(p, i)));
    Store(l, v);
}

// The sum of two lines of contiguous pixels, two pixels at a time: each of
// R, G, B saturates at 65535 as Arith<kCombineAdd> does, the fourth word
// stays the local one.
void AddLine(uint8_t* l, const uint8_t* c, uint32_t n)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // The intrinsic takes its highest word first, so the set words are 3 and 7, the weights of the
    // two pixels in the register.
    const __m128i keep = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    for (; i + 2 <= n; i += 2, l += 16, c += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        // Unsigned saturation is essential here: 60000 + 10000 becomes 65535, where a plain 16-bit
        // addition would wrap to 4464.
        const __m128i sum = _mm_adds_epu16(a, b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(l),
                         _mm_or_si128(_mm_and_si128(keep, a), _mm_andnot_si128(keep, sum)));
    }
#endif
    // Takes the pixel left over from an odd count, or the whole line where SSE2 is not available.
    for (; i < n; ++i, l += 8, c += 8)
        ArithPixel<kCombineAdd>(l, c);
}

template <int Op>
void Arithmetic(const PixelGrid& local, const PixelGrid& clip)
{
    if constexpr (Op == kCombineAdd) {
        // Contiguous lines, as the program's images have them, go the fast way.
        ForEachLine(local, clip, [](uint8_t* l, const uint8_t* c, uint32_t n, int64_t step, int64_t clipStep) {
            // AddLine advances by fixed 8-byte pixels, so both grids have to be contiguous along
            // the line; otherwise the loop below honours the separate steps.
            if (step == 8 && clipStep == 8) {
                AddLine(l, c, n);
                return;
            }
            for (uint32_t i = 0; i < n; ++i, l += step, c += clipStep)
                ArithPixel<Op>(l, c);
        });
    } else {
        ForEachPair(local, clip, ArithPixel<Op>);
    }
}

} // namespace

// The grid only borrows the array's memory and must not outlive it. When there is nothing to
// iterate, the default grid with zero counts is returned, over which the combining loops make no
// pass.
PixelGrid GridOf(const Arry& array, const SubFieldRange* section)
{
    Arr2DIter it;
    if (section)
        it.InitSection(&array, section);
    else
        it.Init(&array);
    PixelGrid g;
    if (it.Done() || !it.Ptr())
        return g;
    g.base = it.Ptr();
    g.count0 = it.Lane(0).count;
    // A second lane with count 0 still stands for one line; without this the grid would look
    // empty.
    g.count1 = std::max<uint32_t>(it.Lane(1).count, 1);
    g.step0 = it.Lane(0).byteStep;
    g.step1 = it.Lane(1).byteStep;
    return g;
}

// Chooses the operation once per call, so that the pixel loop carries no switch. The code must
// already be reduced to its operation bits; other values, kCombineColour among them, leave local
// unchanged.
void CombineArithmetic(const PixelGrid& local, const PixelGrid& clip, int operation)
{
    switch (operation) {
    case kCombineAdd: Arithmetic<kCombineAdd>(local, clip); break;
    case kCombineSubtract: Arithmetic<kCombineSubtract>(local, clip); break;
    case kCombineMinimum: Arithmetic<kCombineMinimum>(local, clip); break;
    case kCombineMaximum: Arithmetic<kCombineMaximum>(local, clip); break;
    case kCombineMean: Arithmetic<kCombineMean>(local, clip); break;
    case kCombineProduct: Arithmetic<kCombineProduct>(local, clip); break;
    default: break;
    }
}

void MixChannels(const PixelGrid& local, const PixelGrid& clip, const ChannelMixSettings& s, bool imageHasWeights)
{
    // Out-of-range planes are clamped, so 0 writes red and 9 writes the weight; k also serves as a
    // shift count and must stay within 0 to 3.
    const int k = std::clamp(s.plane, 1, 4) - 1;
    const float wR = static_cast<float>(s.red), wG = static_cast<float>(s.green), wB = static_cast<float>(s.blue);
    const float wW = static_cast<float>(s.weight);
    const float own = imageHasWeights ? static_cast<float>(s.own) : 0.0f;
    ForEachPair(local, clip, [=](uint8_t* l, const uint8_t* c) {
        uint64_t v = Load(l);
        const uint64_t p = Load(c);
        // The target word is read before it is replaced. With red 0.5, green 0.25 and own 0.25,
        // clip words 1000 and 2000 and a target of 400 give 500 + 500 + 100 = 1100.
        const float sum = static_cast<float>(Word(p, 0)) * wR + static_cast<float>(Word(p, 1)) * wG +
                          static_cast<float>(Word(p, 2)) * wB + static_cast<float>(Word(p, 3)) * wW +
                          static_cast<float>(Word(v, k)) * own;
        // Also a NaN sum gives 0.
        const uint32_t out = !(sum >= 0.0f) ? 0u : sum >= 65535.0f ? 65535u : static_cast<uint32_t>(sum);
        Store(l, WithWord(v, k, out));
    });
}

bool CombineHueIntensityPixels(const PixelGrid& local, const PixelGrid& clip, int code, uint32_t flags,
                               int32_t offset)
{
    const bool eye = (flags & kHueEyeWeights) != 0;
    const double w[3] = {eye ? 0.299 : 1.0 / 3, eye ? 0.587 : 1.0 / 3, eye ? 0.114 : 1.0 / 3};
    // s weighs only the selected channels and forms the intensity, while w always covers all three
    // and measures the brightness of the colour pixel.
    double s[3] = {flags & kHueRed ? w[0] : 0.0, flags & kHueGreen ? w[1] : 0.0, flags & kHueBlue ? w[2] : 0.0};
    const double sum = s[0] + s[1] + s[2];
    if (sum == 0.0)
        return false;
    // Rescales the selected weights to a sum of 1, so that leaving out channels does not darken
    // the result: green alone with eye weights is raised by 1 / 0.587, about 1.704.
    if (flags & kHueLevelCorrection) {
        const double k = 1.0 / sum;
        for (double& x : s)
            x *= k;
    }
    const bool colourFromClip = (code & 7) == 5;
    const bool saturation = (flags & kHueSaturation) != 0;
    const double o = offset;
    ForEachPair(local, clip, [=](uint8_t* l, const uint8_t* c) {
        uint64_t v = Load(l);
        const uint64_t p = Load(c);
        const uint64_t colour = colourFromClip ? p : v;
        const uint64_t intensity = colourFromClip ? v : p;
        const double iR = Word(intensity, 0), iG = Word(intensity, 1), iB = Word(intensity, 2);
        const double cx[3] = {Word(colour, 0) + o, Word(colour, 1) + o, Word(colour, 2) + o};
        // q becomes the factor that brings the colour pixel to the wanted intensity while keeping
        // its channel ratios. With equal weights and all channels selected, colour (300, 200, 100)
        // has brightness 200; an intensity of 400 gives q = 2 and about (600, 400, 200).
        double q = iR * s[0] + iG * s[1] + iB * s[2];
        const double h = cx[0] * w[0] + cx[1] * w[1] + cx[2] * w[2];
        // A black colour pixel has brightness 0; skipping the division avoids a NaN, and the
        // result stays black because its words are 0.
        if (h > 0)
            q = q / h;
        // Scales by minimum / maximum of the intensity pixel: grey keeps its level, (100, 200,
        // 400) falls to a quarter. The test for 0 also prevents 0 / 0 on black.
        if (saturation) {
            const double m = std::min({iR, iG, iB}), M = std::max({iR, iG, iB});
            q = m == 0 ? 0.0 : q * m / M;
        }
        for (int i = 0; i < 3; ++i) {
            // A negative offset can push a word below 0, and converting a negative double to
            // unsigned is undefined, hence the lower clamp before the cast.
            const double x = std::max(cx[i], 0.0) * q;
            v = WithWord(v, i, x >= 65535.0 ? 65535u : static_cast<uint32_t>(x));
        }
        Store(l, v);
    });
    return true;
}

int32_t CombineOffset(double value)
{
    double m = value < 0 ? -value * 256.0 : value * 256.0;
    // Written as a negated comparison so that NaN also ends at 65535, before the conversion to an
    // integer. In the normal case -1.5 gives 384 and returns -384.
    if (!(m < 65535.0))
        m = 65535.0;
    const int32_t o = static_cast<int32_t>(static_cast<uint16_t>(static_cast<int32_t>(m)));
    return value < 0 ? -o : o;
}

std::string CombineNameText(const std::string& name)
{
    if (name.empty())
        return "Zwischenablage";
    std::string out = "{\r\n";
    for (size_t i = 0; i < name.size(); ++i) {
        out += name[i];
        // Indents each line after the first, but adds no tab after a final line break, which would
        // otherwise stand before the closing brace.
        if (name[i] == '\n' && i + 1 < name.size())
            out += '\t';
    }
    out += name.back() == '\n' ? "}" : "\r\n}";
    return out;
}

std::string ArithmeticText(int operation, const std::string& nameText)
{
    switch (operation) {
    case kCombineAdd: return nameText + " addiert";
    case kCombineSubtract: return nameText + " subtrahiert";
    case kCombineMinimum: return "Minimum mit " + nameText + " gebildet";
    case kCombineMaximum: return "Maximum mit " + nameText + " gebildet";
    case kCombineMean: return "Mittelwert mit " + nameText + " gebildet";
    case kCombineProduct: return "Mit " + nameText + " multipliziert";
    default: return std::string();
    }
}

std::string ChannelMixText(const ChannelMixSettings& s, const std::string& nameText)
{
    static const char* const kPlanes[4] = {"Rot", "Grün", "Blau", "Gewichtung"};
    char buffer[200];
    // Two significant digits are printed, so 0.587 appears as 0.59 and 1.0 as 1.
    std::snprintf(buffer, sizeof buffer, " eingefügt (zu RGBA,E = %.2g|%.2g|%.2g|%.2g|%.2g) aus ", s.red, s.green,
                  s.blue, s.weight, s.own);
    // Uses the same clamp as MixChannels, so the text names the plane that is really written.
    return std::string(kPlanes[std::clamp(s.plane, 1, 4) - 1]) + buffer + nameText;
}

std::string HueIntensityText(int code, uint32_t flags, const std::string& nameText)
{
    std::string part = "Intensität";
    // Tracks whether a bracket is open, so that later parts know whether to continue it and the
    // end knows whether to close it.
    bool opened = false;
    const uint32_t colours = flags & (kHueRed | kHueGreen | kHueBlue);
    const bool all = colours == (kHueRed | kHueGreen | kHueBlue);
    if (!all && colours) {
        const int count = __builtin_popcount(colours);
        part += count == 1 ? " (aus Farbe: " : " (aus Farben ";
        bool first = true;
        for (int i = 0; i < 3; ++i) {
            // The flag bits 0 to 2 lie in the order of the letters in "RGB".
            if (colours & (1u << i)) {
                if (!first)
                    part += ",";
                part += "RGB"[i];
                first = false;
            }
        }
        opened = true;
    }
    if (flags & kHueEyeWeights) {
        part += opened ? ", gewichtet" : "(gewichtet";
        opened = true;
    }
    // With all three colours the weights already add up to 1, so there is no factor to report.
    // Otherwise it is the one the pixel function applies: red and green with eye weights give 1 /
    // 0.886, printed as 1.129.
    if ((flags & kHueLevelCorrection) && !all) {
        const bool eye = (flags & kHueEyeWeights) != 0;
        const double w[3] = {eye ? 0.299 : 1.0 / 3, eye ? 0.587 : 1.0 / 3, eye ? 0.114 : 1.0 / 3};
        double sum = 0;
        for (int i = 0; i < 3; ++i)
            if (colours & (1u << i))
                sum += w[i];
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, ", Pegel x %.3lf", sum > 0 ? 1.0 / sum : 0.0);
        part += buffer;
    }
    if (opened)
        part += ")";
    std::string text = "\r\n";
    // The part named last is the one taken from the clipboard, since its name follows directly:
    // the intensity for code 38, the hue for code 37.
    text += (code & 7) == 6 ? "Farbton kombiniert mit " + part : part + " kombiniert mit Farbton";
    return text + " aus { " + nameText + "\r\n}\n\r";
}
