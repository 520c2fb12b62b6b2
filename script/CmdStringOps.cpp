// The string operators, the string form of REPLACE, backslash sequences and
// the Windows-1252 codes of characters. Positions and counts are characters
// (UTF-8 sequences); a list of strings keeps its entries separated by a zero
// byte inside one text.
#include "script/CmdStrings.h"

#include <array>
#include <string>
#include <vector>

#include "base/TextEncoding.h"
#include "script/CmdArgs.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdValue.h"

namespace {

// The string without its first n characters, in the form of the operand: a
// literal starts later in the program text, a borrowed text later in its
// buffer, an owned text is copied.
void DropLeading(CmdValue& result, const CmdValue& left, double count)
{
    const std::string text = CmdArgString(left);
    int32_t n = CmdTruncToInt(count);
    const int32_t length = CmdTextChars(text);
    n = n < 0 ? 0 : (n > length ? length : n);
    const size_t bytes = CmdTextOffset(text, n);
    if (left.Kind() == CmdValueKind::Literal) {
        const char* program = CmdSession::CurrentText();
        const int32_t pos = left.LiteralPosition();
        result.SetLiteral(pos + (program ? CmdLiteralLength(program + pos, static_cast<int32_t>(bytes)) : 0));
    } else if (left.Kind() == CmdValueKind::BorrowedString) {
        result.SetBorrowedString(left.StringPtr() + bytes);
    } else {
        result.TakeString(text.substr(bytes));
    }
}

// The Windows-1252 bytes 0x80 to 0xFF as UTF-8, for the way back.
const std::array<std::string, 128>& UpperHalf()
{
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (int i = 0; i < 128; ++i)
            t[size_t(i)] = Cp1252ToUtf8(std::string(1, static_cast<char>(0x80 + i)));
        return t;
    }();
    return table;
}

}  // namespace

int32_t CmdTextChars(const std::string& text)
{
    return CmdCharCount(text.data(), static_cast<int32_t>(text.size()));
}

size_t CmdTextOffset(const std::string& text, int32_t k)
{
    return static_cast<size_t>(CmdCharOffset(text.data(), static_cast<int32_t>(text.size()), k));
}

void CmdStringOperator(CmdValue& result, CmdValue& left, CmdValue& right, int flags)
{
    if (flags & CMD_STROP_PLUS_ASSIGN)
        CmdCheckStringTarget(left);
    if (!right.IsStringKind()) {
        if (flags != CMD_STROP_PLUS)
            CmdThrow("String-Parameter erwartet!");
        DropLeading(result, left, CmdArgNumber(right));
        return;
    }
    // A chain a + b + c hands each link the text the link before made, a
    // temporary the cell owns alone: it is extended in place, so the chain
    // costs the length of its result, not that length for every link.
    std::string text;
    if (left.Kind() == CmdValueKind::OwnedString && left.StringBuffer() && !(flags & CMD_STROP_PLUS_ASSIGN))
        text.swap(*left.StringBuffer());
    else
        text = CmdArgString(left);
    if (flags & CMD_STROP_SLASH)
        text.push_back('\0');
    text += CmdArgString(right);
    if (flags & CMD_STROP_PLUS_ASSIGN) {
        CmdMakeStringVar(left, text);
        result.Assign(left);
        return;
    }
    result.TakeString(std::move(text));
}

void CmdReplaceInString(CmdValue& result, CmdValue* args, int32_t count, bool inPlace)
{
    CmdFailTooFew(count < 3);
    for (int32_t i = 4; i < count; ++i)
        args[i].CheckOmitted();
    std::string text = CmdArgString(args[0]);
    const std::string with = CmdArgString(args[2]);
    bool replaced = false;
    if (!args[1].IsStringKind()) {
        const int32_t length = CmdTextChars(text);
        int32_t pos = 0;
        int32_t n = CmdTextChars(with);
        CmdArgOptInt(args[1], &pos);
        if (count > 3)
            CmdArgOptInt(args[3], &n);
        pos = pos < 0 ? 0 : (pos > length ? length : pos);
        n = n < 0 ? 0 : (n > length - pos ? length - pos : n);
        const size_t start = CmdTextOffset(text, pos);
        text.replace(start, CmdTextOffset(text, pos + n) - start, with);
        replaced = true;
    } else {
        const std::string find = CmdArgString(args[1]);
        int32_t times = 1;
        if (count > 3)
            CmdArgOptInt(args[3], &times);
        // An empty search text would match without end: it replaces nothing.
        size_t at = 0;
        while (times > 0 && !find.empty() && (at = text.find(find, at)) != std::string::npos) {
            text.replace(at, find.size(), with);
            at += with.size();
            --times;
            replaced = true;
        }
    }
    if (inPlace && replaced && args[0].IsVariable(true)) {
        CmdMakeStringVar(args[0], text);
        result.Assign(args[0]);
        return;
    }
    result.TakeString(std::move(text));
}

void CmdConvertEscapes(std::string& text, bool merge)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c != '\\' || (next != '\\' && next != 't' && next != 'n' && next != 'r')) {
            out.push_back(c);
            continue;
        }
        ++i;
        if (next == '\\') {
            out.push_back('\\');
        } else if (next == 't') {
            out.push_back('\t');
        } else {
            out.push_back(next == 'n' || merge ? '\n' : '\r');
            // "\r\n" and "\n\r" make one line end when merging.
            const char pair = next == 'n' ? 'r' : 'n';
            if (merge && i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == pair)
                i += 2;
        }
    }
    text.swap(out);
}

int32_t CmdCharCode(std::string_view character)
{
    if (character.empty())
        return 0;
    const unsigned char first = static_cast<unsigned char>(character[0]);
    if (first < 0x80)
        return first;
    const auto& table = UpperHalf();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == character)
            return static_cast<int8_t>(static_cast<uint8_t>(0x80 + i));
    }
    // A byte that is no UTF-8 sequence keeps its own value.
    if (character.size() == 1)
        return static_cast<int8_t>(first);
    return '?';
}

std::string CmdCodeChar(int32_t code)
{
    const uint8_t byte = static_cast<uint8_t>(static_cast<uint32_t>(code) & 0xFFu);
    if (byte == 0)
        return std::string();
    if (byte < 0x80)
        return std::string(1, static_cast<char>(byte));
    return UpperHalf()[byte - 0x80u];
}

std::vector<std::string> CmdStringEntries(const CmdValue& cell)
{
    const std::string text = CmdArgString(cell);
    std::vector<std::string> entries;
    if (cell.Kind() != CmdValueKind::OwnedString && cell.Kind() != CmdValueKind::StringVar)
        return {text};
    size_t from = 0;
    for (;;) {
        const size_t end = text.find('\0', from);
        entries.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos || end + 1 >= text.size())
            break;
        from = end + 1;
    }
    return entries;
}
