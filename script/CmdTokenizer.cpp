// Reading tokens of the command language and formatting syntax errors.
#include "script/CmdTokenizer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/TextFuncs.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdValue.h"

namespace {

// Splits program text into tokens and words the first syntax error. SetText keeps an upper-cased
// copy; Next skips blanks and // comments, then passes control to the reader for numbers, names or
// operators, or marks where a string literal begins. A reader leaves the kind in type_, the
// details in tokenText_, row_, number_ and intValue_, and position_ behind the token. Names and
// operators are classified by the section of the symbol table in which they are found. One token
// can be pushed back, and PeekChar, Accept and Consume work on single characters between tokens.
const char* const kParseErrorTexts[] = {
    "Interner Fehler (1)",
    "Zu viele Einträge in der Symboltabelle",
    "Unbekannter Ausdruck",
    "Unbekanntes Zeichen",
    "Operator erwartet",
    "')' erwartet (zu viele Parameter?)",
    "Unbekanntes Symbol",
    "Funktion erwartet",
    "'(' erwartet",
    "Weitere(r) Parameter erwartet",
    "']' erwartet",
    "Der Bezeichner ist zu lang",
    "Der Bezeichner wird schon verwendet",
    "OO-Notation ist an dieser Stelle nicht möglich",
    "Diese Funktion kann nur auf Objekte angewandt werden",
    "Bezeichner erwartet",
    "Kein gültiger Bezeichner",
    "Der Ausdruck ist zu tief verschachtelt",
};

// The two-character tokens; ++ and -- are read as one token but are no operators.
const char* const kPairs[] = {"!=", "&&", "*=", "**", "++", "+=", "--", "-=", "/=", "<=", "==", ">=", "||"};

// Takes a plain char, so UTF-8 bytes that are negative as signed char need no conversion, as they
// would for isspace.
bool IsTokenBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Lower case is left out because text_ is upper-cased before it is read; letters beyond ASCII end
// a name.
bool IsNameChar(char c)
{
    return IsUpper(c) || IsDigit(c) || c == '_';
}

// Bytes of the UTF-8 character that starts with c (1 for ASCII and for
// bytes that start no valid sequence).
int SequenceLength(const char* p, int32_t avail)
{
    const auto b = static_cast<unsigned char>(p[0]);
    int n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text counts as one byte, so callers never copy or step
    // past the end.
    if (n > avail)
        return 1;
    for (int k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80)
            return 1;
    }
    return n;
}

}  // namespace

// The code is the index into kParseErrorTexts, so the order of the texts has to follow the
// CMD_PERR_ codes. A code outside the table gives text 0, the internal error.
const char* CmdParseErrorText(int32_t code)
{
    if (code < 0 || code >= int32_t(sizeof kParseErrorTexts / sizeof kParseErrorTexts[0]))
        code = 0;
    return kParseErrorTexts[code];
}

// The byte count never changes, so a position in the upper-cased copy also fits the text as the
// user wrote it; ErrorText depends on this.
void CmdUpperCase(char* text, int32_t n)
{
    auto* p = reinterpret_cast<unsigned char*>(text);
    for (int32_t i = 0; i < n; ++i) {
        if (p[i] >= 'a' && p[i] <= 'z') {
            p[i] = static_cast<unsigned char>(p[i] - 0x20);
            continue;
        }
        // The last byte has no partner, and the pair tests below read p[i + 1].
        if (i + 1 >= n)
            break;
        const unsigned char next = p[i + 1];
        if (p[i] == 0xC3) {
            // U+00E0..U+00FE except U+00F7 (division sign) move down by 0x20;
            // U+00FF becomes U+0178.
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7) {
                // For example C3 A4 becomes C3 84.
                p[i + 1] = static_cast<unsigned char>(next - 0x20);
            } else if (next == 0xBF) {
                // Here the lead byte changes as well, C3 BF to C5 B8, still two bytes.
                p[i] = 0xC5;
                p[i + 1] = 0xB8;
            }
        } else if (p[i] == 0xC5) {
            // U+0153, U+0161 and U+017E move down by one.
            if (next == 0x93 || next == 0xA1 || next == 0xBE)
                p[i + 1] = static_cast<unsigned char>(next - 1);
        }
        // Step over the continuation byte of a two-byte sequence just seen.
        if ((p[i] == 0xC3 || p[i] == 0xC5) && (p[i + 1] & 0xC0) == 0x80)
            ++i;
    }
}

// A length n from 1 to the text's size takes that many bytes, shortened where needed to whole
// UTF-8 characters; any other n takes the whole text, and a null text counts as empty. Blanks and
// semicolons at the end are dropped, so "a=1; ;" is kept as "A=1".
void CmdTokenizer::SetText(const char* text, int32_t n)
{
    const int32_t full = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    int32_t length = (n >= 1 && n <= full) ? static_cast<int32_t>(Utf8PrefixLength(text, size_t(n))) : full;
    while (length > 0 && (IsTokenBlank(text[length - 1]) || text[length - 1] == ';'))
        --length;
    text_.assign(text ? text : "", static_cast<size_t>(length));
    CmdUpperCase(text_.data(), length);
    position_ = 0;
    error_ = 0;
    tokenStart_ = 0;
    pushedBack_ = false;
    type_ = CMD_TOKEN_NONE;
    row_ = 0;
    tokenText_[0] = '\0';
}

// Goes back to the start of the same text. The row, text and numbers of the last token stay until
// Next clears them.
void CmdTokenizer::Reset()
{
    type_ = CMD_TOKEN_NONE;
    error_ = 0;
    position_ = 0;
    pushedBack_ = false;
}

// The first error stays, since later ones may merely follow from it; SetText and Reset clear it.
void CmdTokenizer::SetError(int32_t code)
{
    if (error_ == 0)
        error_ = code;
}

// Lets a reader record an error and return in one statement. The token's text and position_ stay
// as the reader left them.
uint32_t CmdTokenizer::Fail(int32_t code)
{
    SetError(code);
    type_ = CMD_TOKEN_NONE;
    return type_;
}

void CmdTokenizer::SkipBlanks()
{
    while (position_ < Length() && IsTokenBlank(At(position_)))
        ++position_;
}

uint32_t CmdTokenizer::Next()
{
    // The fields still describe the token that was pushed back, so returning its type is enough.
    if (pushedBack_) {
        pushedBack_ = false;
        return type_;
    }
    row_ = 0;
    tokenText_[0] = '\0';
    number_ = 0;
    intValue_ = 0;
    // A comment ends before its line break, which SkipBlanks takes in the next round; the loop
    // therefore passes over several comment lines in a row.
    for (;;) {
        SkipBlanks();
        if (At(position_) != '/' || At(position_ + 1) != '/')
            break;
        while (position_ < Length() && At(position_) != '\n' && At(position_) != '\r')
            ++position_;
    }
    // Set behind blanks and comments, so that the excerpt of ErrorText points at the token itself.
    tokenStart_ = position_;
    if (position_ >= Length()) {
        type_ = CMD_TOKEN_END;
        return type_;
    }
    const char c = At(position_);
    if (IsDigit(c) || c == '.')
        return ReadNumber();
    if (IsUpper(c))
        return ReadName();
    // Without a current program text a quotation mark is no string start and goes to ReadOperator
    // like other characters.
    const char* program = CmdSession::CurrentText();
    if (c == '"' && program && program[0] != '\0') {
        // The content is not copied: intValue_ gives the position of its first byte, and
        // tokenText_ holds just the quotation mark.
        intValue_ = position_ + 1;
        position_ = CmdLiteralEnd(text_.data(), Length(), position_ + 1);
        std::strcpy(tokenText_, "\"");
        type_ = CMD_TOKEN_STRING;
        return type_;
    }
    return ReadOperator();
}

// Relies on number_ being 0, as Next leaves it, because the hexadecimal and binary loops add to
// it. A sign is not part of the token, apart from the +NAN and -INF forms read by ReadOperator.
uint32_t CmdTokenizer::ReadNumber()
{
    std::strcpy(tokenText_, "#");
    type_ = CMD_TOKEN_NUMBER;
    const char second = At(position_ + 1);
    if (At(position_) == '0' && second == 'X') {
        position_ += 2;
        // 0X1F gives 1, then 1 * 16 + 15 = 31.
        for (;; ++position_) {
            const char d = At(position_);
            if (IsDigit(d))
                number_ = number_ * 16 + (d - '0');
            else if (d >= 'A' && d <= 'F')
                number_ = number_ * 16 + (d - 'A' + 10);
            else
                break;
        }
        return type_;
    }
    if (At(position_) == '0' && second == 'B') {
        position_ += 2;
        // An apostrophe may group digits but needs a binary digit on both sides: 0B1010'0001 gives
        // 161, while in 0B1''0 the number ends before the first apostrophe.
        for (;; ++position_) {
            const char d = At(position_);
            if (d == '0' || d == '1')
                number_ = number_ * 2 + (d - '0');
            else if (d == '\'' && (At(position_ - 1) == '0' || At(position_ - 1) == '1') &&
                     (At(position_ + 1) == '0' || At(position_ + 1) == '1'))
                continue;
            else
                break;
        }
        return type_;
    }
    const int32_t start = position_;
    while (IsDigit(At(position_)))
        ++position_;
    if (At(position_) == '.') {
        ++position_;
        while (IsDigit(At(position_)))
            ++position_;
    }
    if (At(position_) == 'E') {
        ++position_;
        if (At(position_) == '+' || At(position_) == '-')
            ++position_;
        while (IsDigit(At(position_)))
            ++position_;
    }
    // strtod sees exactly the characters scanned above, for example 1.5E-3. It expects the decimal
    // point of the C locale, which has to be '.' here.
    const std::string digits = text_.substr(static_cast<size_t>(start), static_cast<size_t>(position_ - start));
    number_ = std::strtod(digits.c_str(), nullptr);
    return type_;
}

uint32_t CmdTokenizer::ReadName()
{
    const int32_t start = position_;
    // The whole name is passed over even when it is too long; tokenText_ then keeps its first
    // kMaxNameLength characters.
    while (IsNameChar(At(position_)))
        ++position_;
    const int32_t length = position_ - start;
    const int32_t kept = length < kMaxNameLength ? length : kMaxNameLength;
    std::memcpy(tokenText_, text_.data() + start, static_cast<size_t>(kept));
    tokenText_[kept] = '\0';
    if (length > kMaxNameLength)
        return Fail(CMD_PERR_NAME_TOO_LONG);

    const CmdSections& s = CmdSymbolTable::Global().Sections();
    // One search covers constants, keywords, user variables, user functions and built-ins. The
    // first match wins, so a fixed name comes before a user variable, and that before a built-in.
    row_ = CmdSymbolLookup(tokenText_, s.scs, s.sfe);
    if (row_ > s.scs && row_ < s.sce)
        type_ = CMD_TOKEN_FIXED;
    else if (row_ > s.uis && row_ < s.uie)
        type_ = CMD_TOKEN_USERVAR;
    else if (row_ > s.ufs && row_ < s.ufe)
        type_ = CMD_TOKEN_USERFUNC;
    else if (row_ > s.sfs && row_ < s.sfe)
        type_ = CMD_TOKEN_BUILTIN;
    else {
        row_ = 0;
        // Column names are tried last, so a symbol of the same name has priority. X12 becomes
        // column 12; X alone stays a plain name.
        const int32_t column = ColumnNumber();
        if (column >= 0) {
            intValue_ = column;
            type_ = CMD_TOKEN_COLUMN;
        } else {
            type_ = CMD_TOKEN_NAME;
        }
    }
    return type_;
}

uint32_t CmdTokenizer::ReadOperator()
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const char c = At(position_);
    const char pair[3] = {c, At(position_ + 1), '\0'};
    // Pairs are tried before single characters, otherwise "<=" would be read as "<" and "=".
    for (const char* candidate : kPairs) {
        if (std::strcmp(candidate, pair) != 0)
            continue;
        std::strcpy(tokenText_, pair);
        position_ += 2;
        row_ = CmdSymbolLookup(tokenText_, s.ops, s.ope);
        if (row_ == 0 || CmdSymbolTable::Global().Row(row_).number <= 0) {
            row_ = 0;
            return Fail(CMD_PERR_UNKNOWN_CHAR);
        }
        // The type of an operator token is the number in its row, its binding strength, which is
        // why rows with 0 or less are refused above.
        type_ = static_cast<uint32_t>(CmdSymbolTable::Global().Row(row_).number);
        return type_;
    }
    // A signed NAN or INF is one number token, provided no letter or digit follows: -INF is a
    // number, -INFO is a minus and a name.
    if ((c == '+' || c == '-') &&
        (std::strncmp(text_.data() + position_ + 1, "NAN", 3) == 0 ||
         std::strncmp(text_.data() + position_ + 1, "INF", 3) == 0) &&
        !IsUpper(At(position_ + 4)) && !IsDigit(At(position_ + 4))) {
        const bool nan = At(position_ + 1) == 'N';
        const double magnitude = nan ? std::nan("") : HUGE_VAL;
        // copysign also sets the sign bit of a NaN, which a multiplication by -1 would not
        // guarantee.
        number_ = std::copysign(magnitude, c == '-' ? -1.0 : 1.0);
        position_ += 4;
        std::strcpy(tokenText_, "#");
        type_ = CMD_TOKEN_NUMBER;
        return type_;
    }
    // The whole UTF-8 character is taken even though only single bytes can be operators, so that
    // position_ never stops inside a character.
    const int n = SequenceLength(text_.data() + position_, Length() - position_);
    std::memcpy(tokenText_, text_.data() + position_, static_cast<size_t>(n));
    tokenText_[n] = '\0';
    position_ += n;
    row_ = n == 1 ? CmdSymbolLookup(tokenText_, s.ops, s.sfe) : 0;
    // The search above runs on to sfe, so a hit behind the operator section has to be turned down
    // here.
    if (row_ <= s.ops || row_ >= s.ope || CmdSymbolTable::Global().Row(row_).number <= 0) {
        row_ = 0;
        return Fail(CMD_PERR_UNKNOWN_CHAR);
    }
    type_ = static_cast<uint32_t>(CmdSymbolTable::Global().Row(row_).number);
    return type_;
}

// For a pushed-back token this is the first character of tokenText_, so a number shows '#' and a
// string '"'. Otherwise blanks are skipped for good, but comments are not: the '/' that starts one
// is returned.
char CmdTokenizer::PeekChar()
{
    if (pushedBack_)
        return tokenText_[0];
    SkipBlanks();
    return At(position_);
}

// Nothing but blanks is passed when the character differs. A pushed-back token is taken whole, so
// a pushed-back "<=" answers to '<' and is gone afterwards.
bool CmdTokenizer::Accept(char c)
{
    if (PeekChar() != c)
        return false;
    Consume();
    return true;
}

// Drops the pushed-back token, or else steps over one whole UTF-8 character; type_ and the other
// token fields keep their values.
void CmdTokenizer::Consume()
{
    if (pushedBack_) {
        pushedBack_ = false;
        return;
    }
    SkipBlanks();
    if (position_ < Length())
        position_ += SequenceLength(text_.data() + position_, Length() - position_);
}

// Holds one token at most. The end token has an empty text and is not pushed back; the following
// Next finds the end again by itself.
void CmdTokenizer::PushBack()
{
    if (tokenText_[0] != '\0')
        pushedBack_ = true;
}

// Skips nothing itself: SetText has removed blanks at the end, but a comment behind the last token
// still counts as text until Next passes over it.
bool CmdTokenizer::AtEnd() const
{
    return position_ >= Length() && !pushedBack_;
}

// Expects the text as given to SetText, in its original case, because tokenStart_ is a byte
// position in it. Without an error the answer is false and out stays unchanged.
bool CmdTokenizer::ErrorText(std::string& out, const char* text) const
{
    if (error_ == 0)
        return false;
    if (!text)
        text = "";
    // Excerpt in characters: the text up to ten characters behind the token
    // start, or fifty characters from forty before it.
    const int32_t bytes = static_cast<int32_t>(std::strlen(text));
    const int32_t startByte = tokenStart_ < bytes ? tokenStart_ : bytes;
    const int32_t s = CmdCharCount(text, startByte);
    const int32_t w = s + 10;
    const char* prefix = "";
    int32_t first = 0;
    int32_t count = w;
    // A token at character 60 gives w = 70 and shows the text from its start; at 61 the excerpt
    // covers characters 21 to 70 behind "...".
    if (w > 70) {
        prefix = "...";
        first = s - 40;
        count = 50;
    }
    const int32_t from = CmdCharOffset(text, bytes, first);
    const int32_t to = CmdCharOffset(text, bytes, first + count);
    out = "\nSyntaxfehler:  ";
    out += prefix;
    out.append(text + from, static_cast<size_t>(to - from));
    out += "...   <<--  ";
    // A taken name is named, as the user wrote it.
    int32_t end = startByte;
    while (error_ == CMD_PERR_NAME_IN_USE && end < bytes &&
           (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
    // When no name stands at the token start, the general text for the code is used.
    if (end > startByte)
        out += "Der Bezeichner " + std::string(text + startByte, static_cast<size_t>(end - startByte)) +
               " wird schon verwendet";
    else
        out += CmdParseErrorText(error_);
    return true;
}

// Looks up the content of the current string token as a symbol name; as text_ is upper-cased,
// "sin" is searched as SIN. The content replaces the quotation mark in tokenText_, while type_
// stays a string. An empty or too long content gives 0.
int32_t CmdTokenizer::LookupStringName()
{
    if (type_ != CMD_TOKEN_STRING)
        return 0;
    const int32_t start = intValue_;
    int32_t end = start;
    while (end < Length() && At(end) != '"')
        ++end;
    if (end - start > kMaxNameLength)
        return 0;
    std::memcpy(tokenText_, text_.data() + start, static_cast<size_t>(end - start));
    tokenText_[end - start] = '\0';
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    return CmdSymbolLookup(tokenText_, s.scs, s.sfe);
}

// Accepts X, Y or Z followed by nothing but digits and gives their value, else -1; leading zeros
// do not matter, so Y007 is 7.
int32_t CmdTokenizer::ColumnNumber() const
{
    const char c = tokenText_[0];
    if ((c != 'X' && c != 'Y' && c != 'Z') || tokenText_[1] == '\0')
        return -1;
    int64_t n = 0;
    for (const char* p = tokenText_ + 1; *p; ++p) {
        if (!IsDigit(*p))
            return -1;
        n = n * 10 + (*p - '0');
        // Checked after each digit, so the 64-bit sum cannot overflow however many digits follow.
        if (n > INT32_MAX)
            return -1;
    }
    return static_cast<int32_t>(n);
}

// Compares the text alone, whatever type_ the token has.
bool CmdTokenizer::IsVarKeyword() const
{
    return std::strcmp(tokenText_, "VAR") == 0;
}
