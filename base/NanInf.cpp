// NaN and infinity: constants, bit-pattern classifiers, and the signed
// "NAN"/"INF" texts written by the program's formatting and read back by its
// number parsers.
#include "base/NanInf.h"
#include "base/PrintfFormat.h"

#include "base/TextFuncs.h"

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The three masks of each width split a pattern into sign, exponent and fraction without overlap.
// 1.0 is 0x3FF0000000000000: its exponent bits are not all set, so it is finite.
constexpr uint64_t kDblExp = 0x7FF0000000000000ull;
constexpr uint64_t kDblFrac = 0x000FFFFFFFFFFFFFull;
constexpr uint64_t kDblSign = 0x8000000000000000ull;
constexpr uint32_t kFltExp = 0x7F800000u;
constexpr uint32_t kFltFrac = 0x007FFFFFu;
constexpr uint32_t kFltSign = 0x80000000u;

// NegInfConst hands out the address of this object, so it must have static storage and cannot
// become a local or a temporary.
constexpr double kNegInf = -std::numeric_limits<double>::infinity();

// Copying the bytes avoids floating-point arithmetic and comparison, so a signalling NaN raises no
// exception here.
uint64_t Bits(const double* x)
{
    uint64_t b;
    std::memcpy(&b, x, sizeof b);
    return b;
}

uint32_t Bits(const float* x)
{
    uint32_t b;
    std::memcpy(&b, x, sizeof b);
    return b;
}

// The sign comes from the bit itself because a test such as x < 0 is false for every NaN, even one
// with the sign bit set.
int SignOf(uint64_t bits) { return (bits & kDblSign) ? -1 : 1; }
int SignOf(uint32_t bits) { return (bits & kFltSign) ? -1 : 1; }

// Class tests on a bit pattern: all exponent bits set, and then the fraction
// decides between infinity (0) and NaN (not 0).
enum class Class { Inf, NonFinite, NaN };

// Shared by both widths; U selects the matching SignOf overload. Minus infinity,
// 0xFFF0000000000000, has a full exponent and a zero fraction, so it yields -1 for Inf and
// NonFinite and 0 for NaN.
template <typename U>
int Classify(U bits, U exp, U frac, Class c)
{
    if ((bits & exp) != exp)
        return 0;
    bool nan = (bits & frac) != 0;
    // NonFinite is rejected by neither half of this test and so accepts both kinds.
    if ((c == Class::Inf && nan) || (c == Class::NaN && !nan))
        return 0;
    return SignOf(bits);
}

int Dbl(const double* x, Class c) { return Classify(Bits(x), kDblExp, kDblFrac, c); }
int Flt(const float* x, Class c) { return Classify(Bits(x), kFltExp, kFltFrac, c); }

int Cplx(const double* x, Class c)
{
    // The imaginary part counts only when the real part gives 0: for (+INF, -INF) the result is
    // +1.
    int re = Dbl(x, c);
    return re ? re : Dbl(x + 1, c);
}

// End of the decimal number at the start of text, as strtod would read it
// without its hexadecimal, infinity and NaN forms; text itself when there is
// no number.
const char* DecimalEnd(const char* text)
{
    const char* p = text;
    // The cast is needed because the ctype functions are undefined for negative char values other
    // than EOF.
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    // Digits on both sides of the point share one count, so "5." and ".5" are numbers while "."
    // and "+" are not.
    int digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return text;
    if (*p == 'e' || *p == 'E') {
        // The exponent is tried on a second pointer and accepted only with at least one digit:
        // "2e+5" is read whole, but "2e+" ends behind the 2.
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            while (std::isdigit(static_cast<unsigned char>(*q)))
                ++q;
            p = q;
        }
    }
    return p;
}

}  // namespace

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be local to this source.
const double* const NegInfConst = &kNegInf;

double NanValue()
{
    // The exact pattern matters: the set sign bit makes NanText write the missing value as "-NAN",
    // which ParseNanText turns back into the same bits.
    return std::bit_cast<double>(0xFFF8000000000000ull);
}

float FloatNegInf()
{
    return -std::numeric_limits<float>::infinity();
}

int FltIsInf(const float* x) { return Flt(x, Class::Inf); }
int DblIsInf(const double* x) { return Dbl(x, Class::Inf); }
int CplxIsInf(const double* x) { return Cplx(x, Class::Inf); }
int FltIsNonFinite(const float* x) { return Flt(x, Class::NonFinite); }
int DblIsNonFinite(const double* x) { return Dbl(x, Class::NonFinite); }
int CplxIsNonFinite(const double* x) { return Cplx(x, Class::NonFinite); }
int FltIsNaN(const float* x) { return Flt(x, Class::NaN); }
int DblIsNaN(const double* x) { return Dbl(x, Class::NaN); }
int CplxIsNaN(const double* x) { return Cplx(x, Class::NaN); }

int NanText(char* buffer, double x)
{
    uint64_t bits = Bits(&x);
    if ((bits & kDblExp) != kDblExp)
        return 0;
    std::memcpy(buffer, (bits & kDblSign) ? "-" : "+", 1);
    // Four bytes take the literal's terminator along, which completes the 5-byte text.
    std::memcpy(buffer + 1, (bits & kDblFrac) ? "NAN" : "INF", 4);
    return 4;
}

int ParseNanText(const char* text, double* out)
{
    if (!text || (text[0] != '+' && text[0] != '-'))
        return 0;
    bool nan = std::strncmp(text + 1, "NAN", 3) == 0;
    if (!nan && std::strncmp(text + 1, "INF", 3) != 0)
        return 0;
    // Four characters have matched by now, so index 4 is at most the terminator. "+INF)" is
    // accepted and "+NANO" refused.
    if (std::isalnum(static_cast<unsigned char>(text[4])))
        return 0;
    if (out) {
        uint64_t bits = nan ? 0x7FF8000000000000ull : 0x7FF0000000000000ull;
        if (text[0] == '-')
            bits |= kDblSign;
        *out = std::bit_cast<double>(bits);
    }
    return 4;
}

// Text must not be null, unlike in AtofNan. The NaN texts are tried first and only at the very
// first character, so " +NAN" with a leading blank is no number here.
double StrtodNan(const char* text, const char** end)
{
    double v = 0;
    if (ParseNanText(text, &v)) {
        if (end)
            *end = text + 4;
        return v;
    }
    const char* stop = DecimalEnd(text);
    if (end)
        *end = stop;
    // Leaving before strtod keeps "inf" and "nan" from being read as values.
    if (stop == text)
        return 0;
    char* libEnd = nullptr;
    // For "0x1A" stop is behind the 0 while strtod reads all four characters; the second
    // conversion sees only "0", so the result 0 agrees with *end.
    v = std::strtod(text, &libEnd);
    // strtod read further than the decimal form (a hexadecimal number): read
    // the decimal part alone.
    if (libEnd != stop)
        v = std::strtod(std::string(text, stop).c_str(), nullptr);
    return v;
}

// v is still 0 for a null text. Hexadecimal is kept here: "0x1A" gives 26, where StrtodNan gives
// 0.
double AtofNan(const char* text)
{
    double v = 0;
    if (!text || ParseNanText(text, &v))
        return v;
    return std::strtod(text, nullptr);
}

int CheckNumberText(const char* text, bool allowNanInf)
{
    if (!text)
        return 0;
    // Blanks are skipped first because ParseNanText wants the sign at the first character.
    text = SkipBlanks(text);
    if (!*text)
        return 0;
    if (!allowNanInf && std::strchr(text, 'N'))
        return -1;
    const char* end = text;
    // Only the end position is used; the value is dropped.
    StrtodNan(text, &end);
    if (end == text)
        return -1;
    return *SkipBlanks(end) ? -1 : 1;
}

int SprintfNan(char* buffer, size_t size, const char* format, double x)
{
    // The text is built whole, then copied with a cut on a character boundary.
    char local[128];
    std::string heap;
    const char* text = local;
    int len = 0;
    // printf sees only the format rebuilt from its checked conversion.
    std::string checked;
    // The check precedes the NaN branch, so an unsuitable format fails for every x, not just for
    // finite ones.
    if (format && !RebuildPrintfFormat(format, PrintfArg::Double, 1, checked)) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return -1;
    }
    char nan[5];
    if (NanText(nan, x)) {
        const char* percent = format ? std::strchr(format, '%') : nullptr;
        if (percent) {
            size_t end = std::strlen(format);
            size_t blanks = end;
            // The lower bound keeps the scan behind the '%'. With "x=%8.2f  " and +NaN, percent is
            // at 2, blanks stops at 7 and end is 9, giving "x=+NAN  ".
            while (blanks > static_cast<size_t>(percent - format) + 1 && format[blanks - 1] == ' ')
                --blanks;
            heap.assign(format, percent);
            heap += nan;
            heap.append(format + blanks, end - blanks);
        } else {
            heap = format ? format : "";
            heap += nan;
        }
        text = heap.c_str();
        len = static_cast<int>(heap.size());
    } else {
        len = format ? std::snprintf(local, sizeof local, checked.c_str(), x) : -1;
        if (len < 0) {
            if (buffer && size > 0)
                buffer[0] = 0;
            return -1;
        }
        // snprintf reports the full length even when it cuts, so 127 characters still fit and 128
        // need the second pass. The extra byte in that call is the string's own terminator.
        if (static_cast<size_t>(len) >= sizeof local) {
            heap.resize(static_cast<size_t>(len));
            std::snprintf(heap.data(), heap.size() + 1, checked.c_str(), x);
            text = heap.c_str();
        }
    }
    // The size is capped because it is passed on as an int. len stays the uncut length, which lets
    // callers detect a cut.
    if (buffer && size > 0)
        StrCopyBounded(buffer, text, size > INT32_MAX ? INT32_MAX : static_cast<int>(size));
    return len;
}
