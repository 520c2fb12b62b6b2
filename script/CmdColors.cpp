// Colour built-ins: RGB and RGB16 build colours from channels, RED .. ALPHA,
// GREY, COLOR and their 16-bit forms take channels out, XRGB and XRGB16
// transform colours by a 3x3 matrix in 12-bit fixed point. 16-bit colours are
// bit patterns of doubles and are moved as 64-bit integers.
#include <cstring>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdColorChannels.h"
#include "script/CmdNumeric.h"

namespace {

// Turns numbers or whole arrays into packed colours, single channels or matrix-transformed
// colours, and lists the handlers in one table. When the colour and channel arguments are plain
// numbers, a handler answers one number. When one is an array, it works element by element on a
// Double copy and passes that on as a temporary result, except that Xrgb with a negative row
// writes the values back into its argument. The Sixteen parameter chooses between the integer form
// and the bit-pattern form. The constant here fills w3 in Rgb16 unless a fourth argument replaces
// it.
constexpr uint64_t kTag16 = 0xBF8D;

// The array arguments among the first n, checked to share one shape; null
// when there is none.
const Arry* CommonShape(CmdValue* args, int32_t n)
{
    const Arry* first = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        if (!args[i].IsArrayKind())
            continue;
        const Arry* a = CmdArgArray(args[i]);
        if (!first)
            first = a;
        else
            CmdFailIf(first->CompareShape(*a) != 0, "Alle Felder müssen dieselbe Form und Größe haben!");
    }
    return first;
}

void Rgb(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 4);
    // Collects the number arguments once; this base is shared by every element when other
    // arguments are arrays. Byte i stays 0 for an omitted or array argument, so the later
    // additions cannot carry into a neighbouring byte.
    uint32_t numbers = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Only the low 8 bits count, so 256 gives 0 and -1 gives 255. RGB(255, 128, 0) adds 255
        // and 128 << 8 = 32768, which makes 33023.
        if (args[i].Kind() != CmdValueKind::Omitted && !args[i].IsArrayKind())
            numbers += (static_cast<uint32_t>(CmdTruncToInt(CmdArgNumber(args[i]))) & 0xFFu) << (8 * i);
    }
    const Arry* shape = CommonShape(args, count);
    if (!shape) {
        // The signed cast makes colours with alpha 128 or more negative: alpha 200 alone gives 200
        // << 24 = 3355443200, stored as -939524096.
        result.SetNumber(static_cast<int32_t>(numbers));
        return;
    }
    // The copy is taken for its shape; its values are all overwritten below.
    std::unique_ptr<Arry> out = CmdDoubleCopy(*shape);
    const uint64_t n = out->GetElemCount();
    std::vector<uint32_t> colour(n, numbers);
    for (int32_t i = 0; i < count; ++i) {
        if (!args[i].IsArrayKind())
            continue;
        std::unique_ptr<Arry> channel = CmdDoubleCopy(*args[i].ArrayPtr());
        const auto* p = reinterpret_cast<const double*>(channel->Data());
        for (uint64_t k = 0; k < n; ++k)
            colour[k] += (static_cast<uint32_t>(CmdTruncToInt(p[k])) & 0xFFu) << (8 * i);
    }
    auto* q = reinterpret_cast<double*>(out->Data());
    for (uint64_t k = 0; k < n; ++k)
        q[k] = static_cast<int32_t>(colour[k]);
    // Released only now, because shape and the channel copies are read from the arguments' arrays
    // up to this point.
    CmdReleaseTemps(args, count);
    CmdSetTempResult(result, std::move(out));
}

void Rgb16(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 4);
    // Starts as the black pixel with the tag in w3, which stays there when the fourth argument is
    // omitted.
    uint64_t bits = kTag16 << 48;
    for (int32_t i = 0; i < count; ++i) {
        if (args[i].Kind() == CmdValueKind::Omitted || args[i].IsArrayKind())
            continue;
        const uint64_t word = static_cast<uint32_t>(CmdTruncToInt(CmdArgNumber(args[i]))) & 0xFFFFu;
        // The word is cleared before it is set, since w3 already holds the tag and a plain OR
        // would mix the two. A number keeps its low 16 bits, so 70000 becomes 4464, while array
        // values go through the clamping in SetRgb16ChannelFrom.
        bits = (bits & ~(uint64_t(0xFFFF) << (16 * i))) | (word << (16 * i));
    }
    const Arry* shape = CommonShape(args, count);
    if (!shape) {
        result.SetNumber(Colour16FromBits(bits));
        return;
    }
    // Each element first receives the pattern built from the numbers; the array arguments then
    // replace their own words in it.
    std::unique_ptr<Arry> out = CmdDoubleCopy(*shape);
    auto* q = reinterpret_cast<uint64_t*>(out->Data());
    for (uint64_t k = 0; k < out->GetElemCount(); ++k)
        std::memcpy(q + k, &bits, sizeof bits);
    for (int32_t i = 0; i < count; ++i) {
        if (!args[i].IsArrayKind())
            continue;
        std::unique_ptr<Arry> channel = CmdDoubleCopy(*args[i].ArrayPtr());
        // CommonShape has made sure that both shapes agree. With differing shapes this call would
        // refill the target and lose the words set so far.
        SetRgb16ChannelFrom(*out, *channel, i);
    }
    CmdReleaseTemps(args, count);
    CmdSetTempResult(result, std::move(out));
}

int32_t ColourIndex(CmdValue& cell)
{
    const int32_t index = CmdArgInt(cell);
    // The array extractors ignore an index outside -1 to 3 and would hand back the colours
    // themselves as the result, so it is refused here.
    CmdFailIf(index < -1 || index > 3, "Ungültiger Farbindex!");
    return index;
}

// A channel (or grey for -1) of a number or of every element of an array.
template <bool Sixteen>
void TakeChannel(CmdValue& result, CmdValue& colour, int index)
{
    if (!colour.IsArrayKind()) {
        const double c = CmdArgNumber(colour);
        result.SetNumber(Sixteen ? CmdRgb16Channel(c, index) : CmdRgbChannel(c, index));
        return;
    }
    // Extraction overwrites the elements, so it runs on a copy and the caller's colours stay as
    // they are.
    std::unique_ptr<Arry> out = CmdDoubleCopy(*CmdArgArray(colour));
    if (Sixteen)
        ExtractRgb16Channel(*out, index);
    else
        ExtractRgbChannel(*out, index);
    colour.ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// Index is fixed by the table row, from -1 to 3, and therefore needs no check by ColourIndex.
template <bool Sixteen, int Index>
void Channel(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    TakeChannel<Sixteen>(result, args[0], Index);
}

template <bool Sixteen>
void Colour(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    TakeChannel<Sixteen>(result, args[0], ColourIndex(args[1]));
}

// The colour matrix in 12-bit fixed point: m[i][j] = trunc(M(i, j) * 4096).
struct ColourMatrix {
    // Row i belongs to the output channel and column j to the input channel. 64 bits are needed
    // for the products: a factor of 16 is stored as 65536, and 65536 * 65535 no longer fits a
    // signed 32-bit integer.
    int64_t m[3][3];
};

ColourMatrix ReadMatrix(CmdValue& cell)
{
    const Arry* a = CmdArgArray(cell);
    const bool fits = a->Rank() == 2 && a->GetDimSize(0) > 2 && a->GetDimSize(1) > 2;
    CmdFailIf(!fits, "Die Transformationsmatrix muss (mindestens) 3x3 Elemente groß sein!");
    std::unique_ptr<Arry> copy = CmdDoubleCopy(*a);
    const auto* p = reinterpret_cast<const double*>(copy->Data());
    // A larger matrix is accepted and its upper left 3x3 part used, so the row step must be the
    // real column count: with 4 columns, M(1, 0) is element 4.
    const uint32_t columns = copy->GetDimSize(1);
    ColourMatrix out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = CmdTruncToInt(p[uint32_t(i) * columns + uint32_t(j)] * 4096);
    return out;
}

// Output channel i = (sum of m[i][j] * in[j] + 2048) >> 12, clamped.
void Transform(const ColourMatrix& matrix, const uint32_t in[3], uint32_t out[3], int64_t limit)
{
    for (int i = 0; i < 3; ++i) {
        // Half of 4096, so that the shift rounds to nearest. With the factor 0.5 (2048) and the
        // input 2001, the sum is 4098048 + 2048 = 4100096, and shifted by 12 it gives 1001.
        int64_t sum = 2048;
        for (int j = 0; j < 3; ++j)
            sum += matrix.m[i][j] * in[j];
        // Arithmetic shift of a negative sum is a floor; it is clamped to 0.
        const int64_t v = sum < 0 ? 0 : sum >> 12;
        out[i] = static_cast<uint32_t>(v > limit ? limit : v);
    }
}

double TransformColour(const ColourMatrix& matrix, double colour)
{
    // Goes through a 32-bit integer so that a negative colour, one with alpha 128 or more, still
    // yields its channel bytes.
    const uint32_t c = static_cast<uint32_t>(CmdTruncToInt(colour));
    const uint32_t in[3] = {c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu};
    uint32_t out[3];
    Transform(matrix, in, out, 255);
    // The limit of 255 keeps each channel in its own byte; the alpha byte is left 0, so the result
    // is never negative.
    return static_cast<int32_t>(out[0] | out[1] << 8 | out[2] << 16);
}

double TransformColour16(const ColourMatrix& matrix, double colour)
{
    const uint64_t bits = Colour16Bits(colour);
    const uint32_t in[3] = {uint32_t(bits & 0xFFFF), uint32_t(bits >> 16) & 0xFFFFu, uint32_t(bits >> 32) & 0xFFFFu};
    uint32_t out[3];
    Transform(matrix, in, out, 65535);
    // The mask carries w3 over unchanged. The channels are widened to 64 bits before shifting,
    // since a 32-bit value cannot be shifted by 32.
    return Colour16FromBits((bits & (uint64_t(0xFFFF) << 48)) | out[0] | uint64_t(out[1]) << 16 |
                            uint64_t(out[2]) << 32);
}

template <bool Sixteen>
void TransformArray(const ColourMatrix& matrix, Arry& compact)
{
    auto* p = reinterpret_cast<double*>(compact.Data());
    for (uint64_t k = 0; k < compact.GetElemCount(); ++k)
        p[k] = Sixteen ? TransformColour16(matrix, p[k]) : TransformColour(matrix, p[k]);
}

template <bool Sixteen>
void Xrgb(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    // The matrix is reduced to its nine integers before any colour is written, so passing one
    // array as both arguments does not disturb the calculation.
    const ColourMatrix matrix = ReadMatrix(args[1]);
    CmdValue& c = args[0];
    // A single number is answered as a new value, whatever row is; only arrays are changed in
    // place.
    if (!c.IsArrayKind()) {
        const double x = CmdArgNumber(c);
        result.SetNumber(Sixteen ? TransformColour16(matrix, x) : TransformColour(matrix, x));
        return;
    }
    Arry* source = row < 0 ? CmdArgStaticArrayInit(c) : CmdArgArray(c);
    // 16-bit colours exist only as the bit patterns of Double elements.
    if (Sixteen && source->ElemType() != ArryElemType::Double)
        throw ArryError(ArryErrorCode::BadType, source, static_cast<int32_t>(source->ElemType()));
    std::unique_ptr<Arry> out = CmdDoubleCopy(*source);
    TransformArray<Sixteen>(matrix, *out);
    args[1].ReleaseTemp();
    // A negative row selects the in-place form: values go back into the source array, then the
    // change is reported, and the result is assigned from the argument. That is why c is not
    // released on this path.
    if (row < 0) {
        source->CopyValues(*out);
        CmdNotifyChanged(c, true);
        result.Assign(c);
        return;
    }
    c.ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// The channel functions differ only in their template arguments. In the GREY example the weights
// add up to 0.99999, hence 99.999 for three channels of 100.
constexpr CmdRowSpec kColorRows[] = {
    {"RGB", 4, 1, Rgb,
     {"[r], [g], [b], [a]",
      "the 8-bit colour of the channels (0 to 255 each)",
      "PRINT(RGB(255, 128, 0))",
      "33023"}},
    {"RED", 1, 1, Channel<false, 0>,
     {"c",
      "the red channel of an 8-bit colour",
      "PRINT(RED(RGB(12, 34, 56)))",
      "12"}},
    {"GREEN", 1, 1, Channel<false, 1>,
     {"c",
      "the green channel of an 8-bit colour",
      "PRINT(GREEN(RGB(12, 34, 56)))",
      "34"}},
    {"BLUE", 1, 1, Channel<false, 2>,
     {"c",
      "the blue channel of an 8-bit colour",
      "PRINT(BLUE(RGB(12, 34, 56)))",
      "56"}},
    {"ALPHA", 1, 1, Channel<false, 3>,
     {"c",
      "the alpha channel of an 8-bit colour",
      "PRINT(ALPHA(RGB(0, 0, 0, 200)))",
      "200"}},
    {"COLOR", 2, 1, Colour<false>,
     {"c, channel",
      "channel -1 (grey), 0 red, 1 green, 2 blue or 3 alpha of an 8-bit colour",
      "PRINT(COLOR(RGB(12, 34, 56), 2))",
      "56"}},
    {"XRGB", 2, 3, Xrgb<false>,
     {"c, m",
      "the 8-bit colour transformed by the 3 x 3 colour matrix m (alpha 0)",
      "PRINT(RED(XRGB(RGB(100, 50, 0), MATRIX(3, 0, 1, 0, 1, 0, 0, 0, 0, 1))))",
      "50"}},
    {"COLOR16", 2, 1, Colour<true>,
     {"c, channel",
      "as COLOR for a 16-bit colour",
      "PRINT(COLOR16(RGB16(1000, 2000, 3000), 1))",
      "2000"}},
    {"XRGB16", 2, 3, Xrgb<true>,
     {"c, m",
      "as XRGB for a 16-bit colour (its fourth word kept)",
      "PRINT(GREEN16(XRGB16(RGB16(1000, 2000, 3000), MATRIX(3, 1, 0, 0, 0, 0.5, 0, 0, 0, 1))))",
      "1000"}},
    {"RGB16", 4, 1, Rgb16,
     {"[r], [g], [b], [a]",
      "the 16-bit colour of the channels (0 to 65535 each)",
      "PRINT(BLUE16(RGB16(1000, 2000, 3000)))",
      "3000"}},
    {"RED16", 1, 1, Channel<true, 0>,
     {"c",
      "the red word of a 16-bit colour",
      "PRINT(RED16(RGB16(1000, 2000, 3000)))",
      "1000"}},
    {"GREEN16", 1, 1, Channel<true, 1>,
     {"c",
      "the green word of a 16-bit colour",
      "PRINT(GREEN16(RGB16(1000, 2000, 3000)))",
      "2000"}},
    {"BLUE16", 1, 1, Channel<true, 2>,
     {"c",
      "the blue word of a 16-bit colour",
      "PRINT(BLUE16(RGB16(1000, 2000, 3000)))",
      "3000"}},
    {"ALPHA16", 1, 1, Channel<true, 3>,
     {"c",
      "the fourth word of a 16-bit colour",
      "PRINT(ALPHA16(RGB16(1, 2, 3, 4)))",
      "4"}},
    {"GREY", 1, 1, Channel<false, -1>,
     {"c",
      "the grey value 0.299 R + 0.58699 G + 0.114 B of an 8-bit colour",
      "PRINT(GREY(RGB(100, 100, 100)))",
      "99.999"}},
    {"GREY16", 1, 1, Channel<true, -1>,
     {"c",
      "the grey value of a 16-bit colour",
      "PRINT(GREY16(RGB16(1000, 1000, 1000)))",
      "999.99"}},
};

}  // namespace

CmdRowList CmdColorRows()
{
    return kColorRows;
}
