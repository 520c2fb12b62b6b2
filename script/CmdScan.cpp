// SCAN: reads values out of a text by a format, in the manner of scanf, into
// number, string and array targets; widths count characters.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Arry.h"
#include "base/ArryElem.h"
#include "base/NanInf.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdStrings.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdValue.h"

namespace {

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The targets of SCAN, taken one after the other; an array target takes the
// numeric values that follow until it is full.
class Targets {
public:
    Targets(CmdValue* args, int32_t count) : args_(args), count_(count) {}
    // An array still partly filled when the scan ends gets its change notice here.
    ~Targets() { EndArray(); }

    // An open array takes the number without using up a target. With a three-element A and a
    // number variable B, four numbers go to A[0], A[1], A[2] and then B, because the third one
    // closes the array.
    void StoreNumber(double x)
    {
        if (!array_) {
            CmdValue& t = Next();
            const bool arrayTarget = t.IsArrayKind() && t.IsStaticArray(false);
            if (arrayTarget) {
                CmdCheckArrayInit(t.ArrayPtr());
                cell_ = &t;
                array_ = t.ArrayPtr();
                element_ = 0;
            } else {
                if (t.Kind() == CmdValueKind::StringVar)
                    CmdMakeNumberVar(t);
                const bool variable = t.Kind() == CmdValueKind::NumberRef || t.Kind() == CmdValueKind::ElementRef;
                double* target = variable ? t.NumberAddress() : nullptr;
                CmdFailIf(!target, "Ziel-Parameter kann keinen Zahlenwert aufnehmen!");
                *target = x;
                if (t.Kind() == CmdValueKind::ElementRef)
                    CmdNotifyChanged(t, false);
                return;
            }
        }
        ArryElem::Convert(&x, ArryElemType::Double, ElementAt(element_++), array_->ElemType());
        if (element_ >= array_->GetElemCount())
            EndArray();
    }

    // A string ends a partly filled array, so a later number starts at the next target instead of
    // going on in that array.
    void StoreString(const std::string& text)
    {
        EndArray();
        CmdValue& t = Next();
        CmdCheckStringTarget(t);
        CmdMakeStringVar(t, text);
    }

private:
    // Targets run out only when a value is to be stored: a format with more conversions than
    // targets passes as long as the text ends the scan first.
    CmdValue& Next()
    {
        CmdFailIf(next_ >= count_, "Zu wenige Ziel-Parameter angegeben!");
        return args_[next_++];
    }

    // The k-th visible element, the last dimension fastest.
    uint8_t* ElementAt(uint64_t k) const
    {
        const int rank = array_->Rank();
        uint32_t index[16] = {};
        // Peels off the last index first: for sizes 2 and 3, k = 4 gives 4 % 3 = 1 and then 1 % 2
        // = 1, so the index is {1, 1}.
        for (int d = rank - 1; d >= 0 && d < 16; --d) {
            const uint32_t size = array_->GetDimSize(d);
            index[d] = static_cast<uint32_t>(k % size);
            k /= size;
        }
        return array_->ElemAddress(index, rank - 1);
    }

    // Sends one change notice per array rather than one per number, and does nothing when no array
    // is open.
    void EndArray()
    {
        if (array_)
            CmdNotifyChanged(*cell_, true);
        array_ = nullptr;
        cell_ = nullptr;
    }

    CmdValue* args_;
    int32_t count_;
    // The first two arguments are the text and the format.
    int32_t next_ = 2;
    CmdValue* cell_ = nullptr;
    Arry* array_ = nullptr;
    uint64_t element_ = 0;
};

// Bytes of at most width characters of text from pos (no limit below 0).
size_t Limit(const std::string& text, size_t pos, long width)
{
    // pos must not lie beyond the end of text, or the unsigned difference wraps.
    const size_t rest = text.size() - pos;
    if (width < 0)
        return rest;
    const int32_t k = static_cast<int32_t>(std::min<long>(width, INT32_MAX));
    if (static_cast<size_t>(k) >= rest)
        return rest;
    return static_cast<size_t>(CmdCharOffset(text.data() + pos, static_cast<int32_t>(std::min<size_t>(rest, INT32_MAX)), k));
}

// A numeric conversion of the field; false when nothing was converted.
bool ReadNumber(const char* begin, char letter, double* value, size_t* used)
{
    const char* end = begin;
    errno = 0;
    switch (letter) {
    case 'e':
    case 'f':
    case 'g':
        *value = StrtodNan(begin, &end);
        break;
    // Keeps the low 32 bits: 4294967297 is read as 1, and -1 as 4294967295.
    case 'u':
        *value = static_cast<uint32_t>(std::strtoull(begin, const_cast<char**>(&end), 10));
        break;
    default: {
        const int base = letter == 'd' ? 10 : letter == 'i' ? 0 : letter == 'o' ? 2 : 16;
        // The low 32 bits are kept and read as signed, so 4294967295 under d becomes -1. Base 0,
        // used for i, takes the base from the prefix: 0x1F gives 31.
        const long long x = std::strtoll(begin, const_cast<char**>(&end), base);
        *value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(x)));
        break;
    }
    }
    *used = static_cast<size_t>(end - begin);
    return end != begin;
}

// The members of a set "[...]" that starts behind the '['; format ends on
// the closing ']'.
struct CharSet {
    bool negate = false;
    std::string members;  // single bytes, and ranges as a-b triples
};

// Leaves format on the closing ']', which the caller has to step over. A range is stored as the
// byte 1 and its two ends, so a-c_ becomes the four bytes 1, a, c and _.
CharSet ReadSet(const char*& format)
{
    CharSet set;
    if (*format == '^') {
        set.negate = true;
        ++format;
    }
    auto kind = [](char c) { return c >= '0' && c <= '9' ? 1 : c >= 'A' && c <= 'Z' ? 2 : c >= 'a' && c <= 'z' ? 3 : 0; };
    for (;;) {
        char c = *format;
        CmdFailIf(c == '\0', "Ungültige Zeichensatzangabe!");
        if (c == ']')
            break;
        // A backslash takes the next character as it is, so \] puts a bracket into the set instead
        // of closing it.
        if (c == '\\' && format[1] != '\0')
            c = *++format;
        // A range needs both ends to be digits, both capitals or both small letters, in rising
        // order. Otherwise the '-' becomes a member of its own, as in z-a, which holds z, - and a.
        if (format[1] == '-' && format[2] != '\0' && format[2] != ']' && kind(c) != 0 &&
            kind(c) == kind(format[2]) && format[2] >= c) {
            set.members += std::string{'\x01', c, format[2]};
            format += 3;
            continue;
        }
        set.members.push_back(c);
        ++format;
    }
    return set;
}

bool InSet(const CharSet& set, char c)
{
    // The null byte is in no set, not even a negated one.
    if (c == '\0')
        return false;
    bool found = false;
    for (size_t i = 0; i < set.members.size() && !found; ++i) {
        if (set.members[i] == '\x01' && i + 2 < set.members.size()) {
            found = c >= set.members[i + 1] && c <= set.members[i + 2];
            i += 2;
        } else {
            found = set.members[i] == c;
        }
    }
    return found != set.negate;
}

// Walks the format and the text side by side and stops at the first mismatch or failed conversion;
// targets stored before that keep their values. With the text "12 34.5" and the format "%d %f", d
// takes 12, the blank matches itself and f takes 34.5, so the answer is 2.
void Scan(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count < 3, "Diese Funktion erwartet mindestens 3 Parameter!");
    const std::string text = CmdArgString(args[0]);
    const std::string formatText = CmdArgString(args[1]);
    const char* format = formatText.c_str();
    size_t pos = 0;
    int32_t stored = 0;
    Targets targets(args, count);
    while (*format) {
        // Literal text has to match byte for byte, blanks included: one blank in the format
        // matches exactly one blank, not a run of white space. %% stands for a single percent
        // sign.
        if (*format != '%' || format[1] == '%') {
            const char want = *format;
            format += want == '%' ? 2 : 1;
            if (pos >= text.size() || text[pos] != want)
                break;
            ++pos;
            continue;
        }
        ++format;
        const bool skip = *format == '*';
        if (skip)
            ++format;
        long width = -1;
        if (*format >= '0' && *format <= '9') {
            width = 0;
            while (*format >= '0' && *format <= '9')
                width = std::min<long>(width * 10 + (*format++ - '0'), INT32_MAX);
            // A width of 0 counts as 1.
            if (width == 0)
                width = 1;
        }
        const char letter = *format;
        if (letter != '\0')
            ++format;
        const char lower = static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter + 32 : letter);
        // strchr also finds the terminator, so a format that ends behind the % needs the extra
        // test to reach the error below.
        const bool numeric = std::strchr("duioxefg", lower) != nullptr && lower != '\0';
        // A c without a width yields the character's code as a number; with one, even 1, it yields
        // a string further down.
        if (numeric || (lower == 'c' && width < 0)) {
            double value = 0;
            if (lower == 'c') {
                if (pos >= text.size())
                    break;
                const size_t n = Limit(text, pos, 1);
                value = CmdCharCode(std::string_view(text).substr(pos, n));
                pos += n;
            } else {
                // Without a width the number is read in place: the text ends
                // with its terminator, and copying the rest for every
                // conversion would make a long scan quadratic.
                const size_t n = Limit(text, pos, width);
                // White space counts towards the width here: with %3d, two blanks followed by 123
                // leave room for one digit, so 1 is read and pos moves on by 3.
                size_t start = 0;
                while (start < n && IsWhite(text[pos + start]))
                    ++start;
                size_t used = 0;
                const bool ok = width < 0 ? ReadNumber(text.c_str() + pos + start, lower, &value, &used)
                                          : ReadNumber(text.substr(pos + start, n - start).c_str(), lower, &value, &used);
                if (!ok)
                    break;
                pos += start + used;
            }
            if (!skip) {
                targets.StoreNumber(value);
                ++stored;
            }
            continue;
        }
        std::string taken;
        if (letter == 's') {
            while (pos < text.size() && IsWhite(text[pos]))
                ++pos;
            // Unlike for numbers, the width is counted after the white space has been skipped.
            const size_t limit = pos + Limit(text, pos, width);
            size_t end = pos;
            while (end < limit && !IsWhite(text[end]))
                ++end;
            taken = text.substr(pos, end - pos);
            pos = end;
        } else if (letter == 'c') {
            const size_t n = Limit(text, pos, width);
            taken = text.substr(pos, n);
            pos += n;
        } else if (letter == '[') {
            const CharSet set = ReadSet(format);
            ++format;
            const size_t limit = pos + Limit(text, pos, width);
            size_t end = pos;
            while (end < limit && InSet(set, text[end]))
                ++end;
            taken = text.substr(pos, end - pos);
            pos = end;
        } else {
            CmdThrow("Ungültige Formatangabe!");
        }
        // Only a set may come up empty without ending the scan; its target then gets an empty
        // string, which isn't counted.
        if (taken.empty() && letter != '[')
            break;
        if (!skip) {
            targets.StoreString(taken);
            if (!taken.empty())
                ++stored;
        }
    }
    result.SetNumber(stored);
}

constexpr CmdRowSpec kScanRows[] = {
    {"SCAN", -2, 1, Scan,
     {"text, format, target, ...",
      "reads values out of the text as the scanf format says into the variables; the number of values read",
      "VAR A, B; PRINT(SCAN(\"12 34.5\", \"%d %f\", A, B)); PRINT(FORMAT(\" %g\", A + B))",
      "2 46.5"}},
};

}  // namespace

CmdRowList CmdScanRows()
{
    return kScanRows;
}
