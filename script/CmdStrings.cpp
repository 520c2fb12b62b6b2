// String built-ins of the command language: LEFT, RIGHT, MID, SECTION, LEN,
// the trims, INSTR, SUBST, CHR, CNVESC, CODE and VALUE. Positions count
// characters from 0; results are new texts, and in object notation TRIM,
// LTRIM, RTRIM, SUBST and CNVESC also store theirs into the variable.
#include <memory>

#include "base/Arry.h"
#include "base/NanInf.h"
#include "base/TextEncoding.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"
#include "script/CmdStrings.h"
#include "script/CmdSymbolTable.h"

namespace {

// Characters [from, to) of the text; the bounds are limited to the text.
std::string Part(const std::string& text, int32_t from, int32_t to)
{
    // The bounds count characters and are turned into byte offsets here. No check against the
    // text's length is needed for to: CmdTextOffset gives the byte size for a position past the
    // last character, so the part just ends with the text.
    if (from < 0)
        from = 0;
    if (to <= from)
        return std::string();
    const size_t start = CmdTextOffset(text, from);
    return text.substr(start, CmdTextOffset(text, to) - start);
}

// The result text; in object notation also the variable's new text.
void SetResult(CmdValue& result, int32_t row, CmdValue& subject, std::string&& text)
{
    // A negative row marks the call in object notation. The variable is stored first and the
    // result then assigned from it, so both hold the new text; a subject that is no variable falls
    // through and gets a plain result text. Only built-ins that pass their row on to this function
    // can change their argument.
    if (row < 0 && subject.IsVariable(true)) {
        CmdMakeStringVar(subject, text);
        result.Assign(subject);
        return;
    }
    result.TakeString(std::move(text));
}

void Left(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    const std::string text = CmdArgString(args[0]);
    const int32_t n = CmdArgInt(args[1]);
    const int32_t length = CmdTextChars(text);
    // A negative n drops characters from the end: LEFT("Andromeda", -3) has length 9, so to = 6
    // and the result is "Androm". When more is dropped than the text has, to becomes negative and
    // Part returns an empty text.
    result.TakeString(Part(text, 0, n < 0 ? length + n : (n < length ? n : length)));
}

void Right(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    const std::string text = CmdArgString(args[0]);
    const int32_t n = CmdArgInt(args[1]);
    const int32_t length = CmdTextChars(text);
    // The 64-bit type keeps the negation valid for the smallest int32_t. With "Andromeda" (9
    // characters), n = 4 starts at 5 and gives "meda", n = -4 starts at 4 and gives "omeda". An n
    // above the length makes from negative, which Part raises to 0, so the whole text comes back.
    const int64_t from = n < 0 ? -int64_t(n) : int64_t(length) - n;
    // The comparison must come before the cast: it catches the large values of from that would not
    // fit into 32 bits.
    result.TakeString(from >= length ? std::string() : Part(text, static_cast<int32_t>(from), length));
}

void Mid(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 3);
    CmdStringRef ref;
    CmdArgStringRef(args[0], ref);
    std::string out;
    // CopyPart does the limiting: a negative position counts from the end, so MID("Andromeda", -4,
    // 2) starts at 9 - 4 = 5 and gives "me". A count past the end is cut, and a count of 0 or less
    // or a position behind the text gives an empty text.
    ref.CopyPart(out, CmdArgInt(args[1]), CmdArgInt(args[2]));
    result.TakeString(std::move(out));
}

void Len(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    CmdStringRef ref;
    CmdArgStringRef(args[0], ref);
    // The lazy view lets a literal be counted in the program text without building a copy; a
    // doubled quote counts as one character.
    result.SetNumber(ref.Length());
}

// flags: bit 0 the start, bit 1 the end; only the blank (32) is removed.
template <int Flags>
void Trim(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    const std::string text = CmdArgString(args[0]);
    // Working on bytes is enough here, because the blank never occurs inside a longer UTF-8
    // sequence. In a text of blanks only, the first loop moves from up to to, the second then has
    // nothing left, and the result is empty.
    size_t from = 0;
    size_t to = text.size();
    if (Flags & 1)
        while (from < to && text[from] == ' ')
            ++from;
    if (Flags & 2)
        while (to > from && text[to - 1] == ' ')
            --to;
    SetResult(result, row, args[0], text.substr(from, to - from));
}

// INSTR(s, start, sub): a start below 0 searches backwards from the length
// plus start, so -1 finds the last occurrence.
void Instr(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 3);
    const std::string text = CmdArgString(args[0]);
    int32_t start = 0;
    CmdArgOptInt(args[1], &start);
    const std::string sub = CmdArgString(args[2]);
    const int32_t length = CmdTextChars(text);
    size_t at = std::string::npos;
    if (start >= 0) {
        // A start equal to the length is still searched, so an empty part is found there; a start
        // beyond it gives -1.
        if (start <= length)
            at = text.find(sub, CmdTextOffset(text, start));
    } else if (int64_t(length) + start >= 0) {
        // rfind takes the last match that begins at or before the given offset: in "abcabc" a
        // start of -1 begins at character 5 and finds "abc" at 3, while -4 begins at character 2
        // and finds it at 0.
        at = text.rfind(sub, CmdTextOffset(text, length + start));
    }
    // The match is a byte offset; counting the characters before it gives the position scripts
    // work with.
    result.SetNumber(at == std::string::npos ? -1 : CmdCharCount(text.data(), static_cast<int32_t>(at)));
}

// Upper case of ASCII letters and the Latin-1 small letters U+00E0 to U+00FE
// (but U+00F7), the counterpart of FoldNameCase.
std::string UpperCase(const std::string& text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'a' && c <= 'z') {
            out[i] = static_cast<char>(c - 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // These letters are two bytes in UTF-8, 0xC3 and a second byte that is 0x20 lower for
            // the capital: é is C3 A9 and becomes É, C3 89. The byte length therefore stays the
            // same and the text can be changed in place. 0xB7 is the division sign, and 0xBF (ÿ)
            // lies outside the range because its capital is not in this block.
            const unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0xA0 && d <= 0xBE && d != 0xB7)
                out[i + 1] = static_cast<char>(d - 0x20);
            ++i;
        }
    }
    return out;
}

void Subst(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    CmdFailTooMany(count > 3);
    const std::string text = CmdArgString(args[0]);
    // Without a third argument the second is a number that selects the case conversion; a mode
    // other than 0 or 1 returns the text unchanged.
    if (count < 3 || args[2].Kind() == CmdValueKind::Omitted) {
        const int32_t mode = CmdArgInt(args[1]);
        SetResult(result, row, args[0], mode == 0 ? FoldNameCase(text) : mode == 1 ? UpperCase(text) : std::string(text));
        return;
    }
    const std::string from = CmdArgString(args[1]);
    const std::string to = CmdArgString(args[2]);
    // The check also keeps the loop below finite: an empty search text would match at the same
    // place again and again without moving at forward.
    CmdFailIf(CmdTextChars(from) != 1 || CmdTextChars(to) != 1, "Nur einzelne Zeichen können ersetzt werden!");
    // A new text is built because the two characters may differ in byte length, for example "-"
    // replaced by "é".
    std::string out;
    for (size_t at = 0;;) {
        const size_t hit = text.find(from, at);
        out.append(text, at, hit == std::string::npos ? std::string::npos : hit - at);
        if (hit == std::string::npos)
            break;
        out += to;
        at = hit + from.size();
    }
    SetResult(result, row, args[0], std::move(out));
}

void Chr(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    if (!args[0].IsArrayKind()) {
        // Only the low 8 bits of the code count, so 321 gives the same "A" as 65, and -28 gives
        // "ä" (228), which matches the negative codes CODE returns. Code 0 gives an empty text.
        result.TakeString(CmdCodeChar(CmdArgInt(args[0])));
        return;
    }
    Arry hold;
    const Arry& codes = CmdAsDouble(*CmdArgArray(args[0]), hold);
    Arry compact;
    compact.InitCopy(codes, ArryElemType::Double, 0);
    const auto* p = reinterpret_cast<const double*>(compact.Data());
    std::string out;
    for (uint64_t i = 0; i < compact.GetElemCount(); ++i)
        out += CmdCodeChar(CmdTruncToInt(p[i]));
    // The temporary is released only after the loop, since codes may still refer to the argument's
    // array until then.
    args[0].ReleaseTemp();
    result.TakeString(std::move(out));
}

void CnvEsc(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    std::string text = CmdArgString(args[0]);
    // Without merging, each sequence is converted by itself, so \r\n written as escapes becomes
    // the two characters CR and LF.
    CmdConvertEscapes(text, false);
    SetResult(result, row, args[0], std::move(text));
}

void Code(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    CmdStringRef ref;
    CmdArgStringRef(args[0], ref);
    const int32_t n = ref.Length();
    if (n <= 1) {
        // For an empty text CharAt returns an empty view and the code is 0. Codes from 0x80 up
        // come back as signed bytes, so "é" (0xE9) gives -23; a character Windows-1252 lacks gives
        // 63, the question mark.
        result.SetNumber(CmdCharCode(ref.CharAt(0)));
        return;
    }
    auto codes = std::make_unique<Arry>();
    codes->Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    auto* p = reinterpret_cast<double*>(codes->Data());
    for (int32_t i = 0; i < n; ++i)
        p[i] = CmdCharCode(ref.CharAt(i));
    // The result takes over ownership of the array, so codes must not be used after this.
    CmdSetTempResult(result, std::move(codes));
}

void Value(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    result.SetNumber(AtofNan(CmdArgString(args[0]).c_str()));
}

// The separator of SECTION: omitted or -1 any line end (empty text here),
// -2 CR LF, -3 LF CR, -4 CR, -5 LF, another number the character of that
// code, a text itself; *none is set for 0 and the empty text.
std::string Separator(CmdValue& cell, bool* lineEnd, bool* none)
{
    *lineEnd = false;
    *none = false;
    // Two cases return an empty text, and the flags tell them apart: lineEnd makes FindSeparator
    // look for line ends, none makes the caller skip the search. An empty separator must not reach
    // the search, as it would match everywhere with length 0.
    if (cell.Kind() == CmdValueKind::Omitted) {
        *lineEnd = true;
        return std::string();
    }
    if (cell.IsStringKind()) {
        std::string text = CmdArgString(cell);
        *none = text.empty();
        return text;
    }
    const int32_t code = CmdArgInt(cell);
    switch (code) {
    case -1:
        *lineEnd = true;
        return std::string();
    case -2:
        return "\r\n";
    case -3:
        return "\n\r";
    case -4:
        return "\r";
    case -5:
        return "\n";
    default:
        *none = (code & 0xFF) == 0;
        // A multiple of 256 also counts as no separator, because CmdCodeChar looks at the low byte
        // only.
        return CmdCodeChar(code);
    }
}

// The next separator at or after from: its position (npos when none) and
// length. A line end is LF with an optional CR after it, or CR with an
// optional LF.
size_t FindSeparator(const std::string& text, size_t from, const std::string& sep, bool lineEnd, size_t* length)
{
    if (!lineEnd) {
        *length = sep.size();
        return text.find(sep, from);
    }
    const size_t at = text.find_first_of("\r\n", from);
    if (at == std::string::npos)
        return at;
    // Only the opposite character joins the line end: "\r\n" is one separator of length 2, but
    // "\n\n" is two of length 1 with an empty section between them. When nothing is found, *length
    // stays untouched, so callers test the position first.
    const char other = text[at] == '\n' ? '\r' : '\n';
    *length = at + 1 < text.size() && text[at + 1] == other ? 2 : 1;
    return at;
}

void Section(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdFailTooMany(count > 5);
    const std::string text = CmdArgString(args[0]);
    CmdValue omitted;
    omitted.SetEmpty(CmdValueKind::Omitted);
    // Arguments left off at the end are read as an omitted cell, so the code below need not check
    // count again and the defaults stay in force.
    auto arg = [&](int32_t i) -> CmdValue& { return i < count ? args[i] : omitted; };
    int32_t skip = 0, take = 1, mode = 1;
    CmdArgOptInt(arg(1), &skip);
    CmdArgOptInt(arg(2), &take);
    bool lineEnd = false, none = false;
    const std::string sep = Separator(arg(3), &lineEnd, &none);
    CmdArgOptInt(arg(4), &mode);
    if (take <= 0) {
        result.TakeString(std::string());
        return;
    }
    if (none) {
        // With no separator the whole text is the single section 0; any other skip finds nothing.
        result.TakeString(skip == 0 ? std::string(text) : std::string());
        return;
    }
    size_t at = 0, length = 0;
    // Each round moves at behind one more separator. A text with fewer separators than skip gives
    // an empty result, and a negative skip acts like 0.
    for (int32_t i = 0; i < skip; ++i) {
        const size_t hit = FindSeparator(text, at, sep, lineEnd, &length);
        if (hit == std::string::npos) {
            result.TakeString(std::string());
            return;
        }
        at = hit + length;
    }
    std::string out;
    for (int32_t i = 0; i < take; ++i) {
        const size_t hit = FindSeparator(text, at, sep, lineEnd, &length);
        if (hit == std::string::npos) {
            // The last section has no separator behind it: the rest of the text is taken, even if
            // fewer than take sections were found.
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, hit - at);
        // Mode 1 leaves out the separator after the last section taken, a
        // negative mode every separator, any other mode none.
        const bool last = i + 1 == take;
        // For "a;b;c;d" with skip 1 and take 2, mode 1 gives "b;c", mode 0 or 2 gives "b;c;" and
        // mode -1 gives "bc".
        if (mode == 0 || mode > 1 || (mode == 1 && !last))
            out.append(text, hit, length);
        at = hit + length;
    }
    result.TakeString(std::move(out));
}

// Each row ties a name to its handler and its help: arguments, description, an example and the
// output of that example. A change in a handler's behaviour has to be followed up in these texts.
// The three trims share one template and differ only in the flag bits.
constexpr CmdRowSpec kStringRows[] = {
    {"VALUE", 1, 1, Value,
     {"text",
      "the number the text begins with (0 when none)",
      "PRINT(VALUE(\"12.5 mag\") + 1)",
      "13.5"}},
    {"LEFT", 2, 1, Left,
     {"text, n",
      "the first n characters (n < 0: all but the last -n)",
      "PRINT(LEFT(\"Andromeda\", 3))",
      "And"}},
    {"RIGHT", 2, 1, Right,
     {"text, n",
      "the last n characters (n < 0: all but the first -n)",
      "PRINT(RIGHT(\"Andromeda\", 4))",
      "meda"}},
    {"MID", 3, 1, Mid,
     {"text, position, [count]",
      "count characters from the position (from 0)",
      "PRINT(MID(\"Andromeda\", 2, 3))",
      "dro"}},
    {"SECTION", 5, 1, Section,
     {"text, [skip], [count], [separator], [mode]",
      "count parts of the text after the first skip, parts split at the separator (blanks when left out)",
      "PRINT(SECTION(\"a;b;c;d\", 1, 2, \";\"))",
      "b;c"}},
    {"LEN", 1, 3, Len,
     {"text",
      "the number of characters",
      "PRINT(LEN(\"Orion\"))",
      "5"}},
    {"TRIM", 1, 3, Trim<3>,
     {"text",
      "the text without blanks at both ends",
      "PRINT(FORMAT(\"|%s|\", TRIM(\"  M 31  \")))",
      "|M 31|"}},
    {"RTRIM", 1, 3, Trim<2>,
     {"text",
      "the text without blanks at its end",
      "PRINT(FORMAT(\"|%s|\", RTRIM(\"  M 31  \")))",
      "|  M 31|"}},
    {"LTRIM", 1, 3, Trim<1>,
     {"text",
      "the text without blanks at its start",
      "PRINT(FORMAT(\"|%s|\", LTRIM(\"  M 31  \")))",
      "|M 31  |"}},
    {"INSTR", 3, 1, Instr,
     {"text, [start], part",
      "the position (from 0) of part in the text from start on, -1 when it is not there",
      "PRINT(INSTR(\"Messier 31\", , \"31\"))",
      "8"}},
    {"SUBST", 3, 3, Subst,
     {"text, a, [b]",
      "the text with every character a replaced by b; without b, a = 0 lower case, 1 upper case",
      "PRINT(FORMAT(\"%s %s\", SUBST(\"a-b-c\", \"-\", \"+\"), SUBST(\"Vega\", 1)))",
      "a+b+c VEGA"}},
    {"CHR", 1, 1, Chr,
     {"code",
      "the character with that code (of an array, one per element)",
      "PRINT(CHR(VECTOR(77, 51, 49)))",
      "M31"}},
    {"CNVESC", 1, 3, CnvEsc,
     {"text",
      "the text with \\n, \\r, \\t and \\\\ turned into the characters they stand for (a text in quotes keeps them as written)",
      "PRINT(LEN(CNVESC(\"a\\tb\")))",
      "3"}},
    {"CODE", 1, 1, Code,
     {"text",
      "the code of a character (of a longer text, an array of codes)",
      "PRINT(CODE(\"A\"))",
      "65"}},
};

}  // namespace

CmdRowList CmdStringRows()
{
    // The table has static storage, so it stays valid for as long as a caller uses the list.
    return kStringRows;
}
