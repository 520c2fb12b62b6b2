// Channel extraction and replacement on arrays of 8-bit and 16-bit colours.
// 16-bit colours are moved as 64-bit patterns (memcpy), never through a
// floating-point operation, so tags and alpha words survive.
#include "script/CmdColorChannels.h"

#include <cstring>

#include "base/Arry.h"
#include "base/ArryElem.h"
#include "base/Errors.h"

namespace {

// Reads, replaces and scales single channels of colours held in doubles: an 8-bit colour is an
// integer with channel i from bit 8 * i up, a 16-bit colour is four words in the double's bit
// pattern. Small callbacks treat one element, and the array functions hand them to ScalarOp or
// ApplyPairFn. Where WholeBlock finds plain contiguous Doubles, the copying and setting functions
// run a direct loop instead. Index -1 means grey when extracting, while the setters ignore it as
// out of range.
constexpr uint64_t kBlack16 = uint64_t(0xBF8D) << 48;

uint32_t Word(double x, int i)
{
    return static_cast<uint32_t>(Colour16Bits(x) >> (16 * i)) & 0xFFFFu;
}

uint32_t Byte(double x, int i)
{
    // The cast to unsigned comes before the shift, so a negative colour gives its plain bits.
    // 66051 is 0x010203 and yields 3, 2, 1 and 0 for i from 0 to 3.
    return (static_cast<uint32_t>(ArryDoubleToInt(x)) >> (8 * i)) & 0xFFu;
}

// Clamps to 0..limit and truncates; NaN gives 0.
uint32_t Clamped(double v, double limit)
{
    // The negated test also catches NaN, and the limit is applied before the cast because
    // converting a double outside the uint32_t range is undefined. With limit 255, 254.9 gives 254
    // and 300 gives 255.
    if (!(v > 0))
        return 0;
    return static_cast<uint32_t>(v < limit ? v : limit);
}

template <bool Sixteen>
void ExtractOne(void* element, void* index)
{
    double& x = *static_cast<double*>(element);
    const int i = *static_cast<int*>(index);
    if (i < 0) {
        // The three channels are read before x is overwritten in place. Channel 3 has no part in
        // the grey, and the result keeps its fraction.
        x = Sixteen ? CmdGreyValue(Word(x, 0), Word(x, 1), Word(x, 2)) : CmdGreyValue(Byte(x, 0), Byte(x, 1), Byte(x, 2));
        return;
    }
    x = Sixteen ? Word(x, i) : Byte(x, i);
}

template <int Index>
void SetByte(void* element, void* value)
{
    double& x = *static_cast<double*>(element);
    const uint32_t shift = 8u * Index;
    uint32_t c = static_cast<uint32_t>(ArryDoubleToInt(x));
    // Only this byte changes. With Index 1, 0x010203 and the value 300 give 0x01FF03, because 300
    // is clamped to 255.
    c = (c & ~(0xFFu << shift)) | (Clamped(*static_cast<double*>(value), 255) << shift);
    // Going back through int32_t keeps the 32 bits: a colour whose byte 3 is 0x80 or more is
    // stored as a negative number, which Byte reads correctly again.
    x = static_cast<int32_t>(c);
}

template <int Index>
void SetWord(void* element, void* value)
{
    double& x = *static_cast<double*>(element);
    const uint32_t shift = 16u * Index;
    uint64_t bits = Colour16Bits(x) & ~(uint64_t(0xFFFF) << shift);
    bits |= uint64_t(Clamped(*static_cast<double*>(value), 65535)) << shift;
    x = Colour16FromBits(bits);
}

using PairFn = void (*)(void*, void*);

void SetConstWord(void* element, void* arg)
{
    // word[0] is the new value and word[1] the channel index. The value comes from a uint16_t, so
    // it needs no clamping and cannot spill into the next word.
    const auto* word = static_cast<const uint32_t*>(arg);
    double& x = *static_cast<double*>(element);
    const uint32_t shift = 16u * word[1];
    x = Colour16FromBits((Colour16Bits(x) & ~(uint64_t(0xFFFF) << shift)) | (uint64_t(word[0]) << shift));
}

void ScaleWords(void* element, void* arg)
{
    const double factor = *static_cast<const double*>(arg);
    double& x = *static_cast<double*>(element);
    // Word 3 is carried over unscaled. The other words are truncated and clamped: with factor 1.5,
    // 101 becomes 151 and 50000 becomes 65535, and a negative or NaN factor gives 0.
    uint64_t bits = Colour16Bits(x) & (uint64_t(0xFFFF) << 48);
    for (int i = 0; i < 3; ++i)
        bits |= uint64_t(Clamped(Word(x, i) * factor, 65535)) << (16 * i);
    x = Colour16FromBits(bits);
}

// The callbacks read and write doubles: other element types are refused.
void RequireDoubles(const Arry& array)
{
    if (array.ElemType() != ArryElemType::Double && array.ElemType() != ArryElemType::LDouble)
        throw ArryError(ArryErrorCode::BadType, &array, static_cast<int32_t>(array.ElemType()));
}

void Extract(Arry& array, int index, PairFn fn)
{
    // An empty array returns before the type check, so it does not throw whatever its element
    // type.
    if (index < -1 || index > 3 || array.RecordCount() == 0)
        return;
    RequireDoubles(array);
    array.ScalarOp(ArryOp::CallWithArg, reinterpret_cast<void*>(fn), &index);
}

// A target of another shape takes the values' counts.
bool TakeShape(Arry& target, const Arry& values)
{
    if (target.RecordCount() > 0 && target.CompareShape(values) == 0)
        return false;
    // The counts are read before the target is freed. The new elements hold no colour yet, so on
    // true the caller has to fill them.
    int32_t counts[Arry::kMaxRank];
    const int rank = values.GetCounts(counts);
    target.Free();
    target.InitN(ArryElemType::Double, rank, counts);
    return true;
}

}  // namespace

double CmdGreyValue(double r, double g, double b)
{
    // The weights add up to 0.99999, so white with 255 in each channel gives 254.99745, which a
    // setter would truncate to 254.
    return 0.299 * r + 0.58699 * g + 0.114 * b;
}

namespace {

// The elements of a Double array whose visible elements are its whole block
// from the start, or null.
const double* WholeBlock(const Arry& a)
{
    // A pointer loop sees neither fixed nor narrowed dimensions nor a stride, so each of these
    // must be ruled out. LDouble arrays are refused here too and take the callback route.
    if (a.ElemType() != ArryElemType::Double || a.RecordCount() == 0 || a.GetFixedDimCount() != 0 ||
        a.CountNarrowedDims() != 0)
        return nullptr;
    int64_t step = 0;
    const uint8_t* first = a.FirstElemAddress(&step);
    if (first != a.Data() || step != static_cast<int64_t>(sizeof(double)))
        return nullptr;
    return reinterpret_cast<const double*>(first);
}

template <bool Sixteen>
void CopyChannel(const double* from, double* to, uint64_t n, int index)
{
    for (uint64_t i = 0; i < n; ++i) {
        // ExtractOne overwrites its operand, so it works on a copy and the source stays unchanged.
        double x = from[i];
        ExtractOne<Sixteen>(&x, &index);
        to[i] = x;
    }
}

// One channel known at compile time, so the loop has no branch on it.
template <bool Sixteen, int Index>
void CopyKnownChannel(const double* from, double* to, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        to[i] = Sixteen ? Word(from[i], Index) : Byte(from[i], Index);
}

template <bool Sixteen>
void CopyAnyChannel(const double* from, double* to, uint64_t n, int index)
{
    switch (index) {
    case 0: CopyKnownChannel<Sixteen, 0>(from, to, n); break;
    case 1: CopyKnownChannel<Sixteen, 1>(from, to, n); break;
    case 2: CopyKnownChannel<Sixteen, 2>(from, to, n); break;
    case 3: CopyKnownChannel<Sixteen, 3>(from, to, n); break;
    // The callers let only -1 to 3 through, so this case is the grey value.
    default: CopyChannel<Sixteen>(from, to, n, index);
    }
}

// The setter over two whole blocks of the same shape, element by element;
// false when the arrays are not of that kind.
template <void (*Set)(void*, void*)>
bool SetEachWhole(Arry& target, const Arry& values)
{
    // Casting const away is allowed because the target itself is not const; WholeBlock merely
    // returns a const pointer for both uses.
    double* to = const_cast<double*>(WholeBlock(target));
    const double* from = WholeBlock(values);
    if (!to || !from || !target.SameShape(values))
        return false;
    const uint64_t n = target.GetElemCount();
    for (uint64_t i = 0; i < n; ++i) {
        double v = from[i];
        Set(to + i, &v);
    }
    return true;
}

}  // namespace

bool CopyRgbChannelInto(Arry& target, const Arry& source, int index, bool sixteen)
{
    if (index < -1 || index > 3)
        return false;
    const double* from = WholeBlock(source);
    double* to = const_cast<double*>(WholeBlock(target));
    // The source must not change while the target is written, so shared storage is refused. Every
    // refusal comes before the first write and leaves the elements as they were.
    if (!from || !to || target.IsShared() || target.SharesBuffer(source) || !target.SameShape(source))
        return false;
    const uint64_t n = source.GetElemCount();
    if (sixteen)
        CopyAnyChannel<true>(from, to, n, index);
    else
        CopyAnyChannel<false>(from, to, n, index);
    return true;
}

bool InitRgbChannelCopy(Arry& target, const Arry& source, int index, bool sixteen)
{
    // The source is tested before InitN, so a refused call leaves the target untouched.
    if (index < -1 || index > 3 || !WholeBlock(source))
        return false;
    int32_t counts[Arry::kMaxRank];
    const int rank = source.GetCounts(counts);
    target.InitN(ArryElemType::Double, rank, counts);
    return CopyRgbChannelInto(target, source, index, sixteen);
}

void ExtractRgbChannel(Arry& array, int index)
{
    Extract(array, index, ExtractOne<false>);
}

void ExtractRgb16Channel(Arry& array, int index)
{
    Extract(array, index, ExtractOne<true>);
}

void SetRgbChannelFrom(Arry& target, const Arry& values, int index)
{
    static const PairFn setters[3] = {SetByte<0>, SetByte<1>, SetByte<2>};
    if (index < 0 || index > 2)
        return;
    RequireDoubles(values);
    if (TakeShape(target, values)) {
        target.CopyValues(values);
        // In a new array, multiplying shifts the value into its byte: for index 1, 200 becomes
        // 51200, which is 0x00C800.
        double factor = index == 0 ? 1 : index == 1 ? 256 : 65536;
        target.ScalarOp(ArryOp::Mul, &factor, nullptr);
        return;
    }
    RequireDoubles(target);
    static bool (*const whole[3])(Arry&, const Arry&) = {SetEachWhole<SetByte<0>>, SetEachWhole<SetByte<1>>,
                                                          SetEachWhole<SetByte<2>>};
    // The direct loop is tried first; when it returns false it has written nothing, and
    // ApplyPairFn does the whole job with the same setter.
    if (!whole[index](target, values))
        target.ApplyPairFn(setters[index], values);
}

void SetRgb16ChannelFrom(Arry& target, const Arry& values, int index)
{
    static const PairFn setters[4] = {SetWord<0>, SetWord<1>, SetWord<2>, SetWord<3>};
    if (index < 0 || index > 3)
        return;
    RequireDoubles(values);
    if (TakeShape(target, values)) {
        // The black pixel, written as its bit pattern.
        const uint64_t black = kBlack16;
        // SetWord keeps the other three words of each element, so a new array needs a valid pixel
        // everywhere before the channel is set below. Unlike the 8-bit function, this path
        // therefore does not return early.
        auto* p = reinterpret_cast<uint64_t*>(target.Data());
        for (uint64_t i = 0; i < target.GetElemCount(); ++i)
            std::memcpy(p + i, &black, sizeof black);
    }
    RequireDoubles(target);
    static bool (*const whole[4])(Arry&, const Arry&) = {SetEachWhole<SetWord<0>>, SetEachWhole<SetWord<1>>,
                                                          SetEachWhole<SetWord<2>>, SetEachWhole<SetWord<3>>};
    if (!whole[index](target, values))
        target.ApplyPairFn(setters[index], values);
}

void SetRgb16ChannelConst(Arry& array, uint16_t value, int index)
{
    if (index < 0 || index > 3 || array.RecordCount() == 0)
        return;
    RequireDoubles(array);
    // The callback gets a single argument pointer, so value and index travel together in this
    // array, which lives until ScalarOp returns.
    uint32_t word[2] = {value, static_cast<uint32_t>(index)};
    array.ScalarOp(ArryOp::CallWithArg, reinterpret_cast<void*>(SetConstWord), word);
}

void ScaleRgb16(Arry& array, double factor)
{
    if (array.RecordCount() == 0)
        return;
    RequireDoubles(array);
    array.ScalarOp(ArryOp::CallWithArg, reinterpret_cast<void*>(ScaleWords), &factor);
}

// The index is not checked here and must not exceed 3. Any negative index gives grey, whereas
// ExtractRgbChannel accepts only -1 for that and ignores lower ones.
double CmdRgbChannel(double colour, int index)
{
    double x = colour;
    ExtractOne<false>(&x, &index);
    return x;
}

double CmdRgb16Channel(double colour, int index)
{
    double x = colour;
    ExtractOne<true>(&x, &index);
    return x;
}
