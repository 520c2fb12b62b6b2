// Writing and reading the REGEDIT4 text of the registry store (see
// RegExportFormat.h).
#include "settings/RegExportFormat.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "settings/RegistryStore.h"
#include "base/HexDigit.h"
#include "base/TextEncoding.h"
#include "base/TextFuncs.h"

namespace {

// A quoted text in its stored form (Windows-1252 where it can be, else UTF-8).
void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : EncodeStoredText(text)) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// A string value a quoted line holds: zero-terminated, no other zero byte, no
// control character, and valid UTF-8, since a quoted text is read back through
// the stored-text decoding (raw bytes such as a Latin-1 file name would come
// back changed; they are kept as hex(1) bytes).
bool QuotableString(const std::string& data)
{
    if (data.empty() || data.back() != '\0')
        return false;
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (static_cast<unsigned char>(data[i]) < 0x20 || data[i] == 0x7F)
            return false;
    return IsValidUtf8(std::string_view(data.data(), data.size() - 1));
}

void AppendHexBytes(std::string& out, const std::string& data)
{
    char hex[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(data[i]));
        if (i > 0)
            out += ',';
        out += hex;
    }
}

void AppendValue(std::string& out, const RegValue& v)
{
    char buf[32];
    if (v.type == REGV_SZ && QuotableString(v.data)) {
        AppendQuoted(out, std::string_view(v.data.data(), v.data.size() - 1));
    } else if (v.type == REGV_DWORD && v.data.size() == 4) {
        uint32_t d = 0;
        for (int i = 3; i >= 0; --i)
            d = (d << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else {
        if (v.type == REGV_BINARY)
            out += "hex:";
        else {
            std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
            out += buf;
        }
        AppendHexBytes(out, v.data);
    }
}


// Parses a quoted text at the start of s (escapes \\ and \") and decodes it
// on its own, so one value in Windows-1252 leaves the others as they are; on
// success s is left behind the closing quote.
bool ParseQuoted(std::string_view& s, std::string& out)
{
    if (s.empty() || s.front() != '"')
        return false;
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            out = DecodeStoredText(out);
            return true;
        }
        if (c == '\\' && i + 1 < s.size())
            c = s[++i];
        out += c;
    }
    return false;
}

// A DWORD: exactly eight hex digits.
bool ParseDword(std::string_view s, RegValue& v)
{
    if (s.size() != 8)
        return false;
    uint32_t d = 0;
    for (char c : s) {
        int h = HexDigitValue(c);
        if (h < 0)
            return false;
        d = (d << 4) | static_cast<uint32_t>(h);
    }
    v = RegValue::Dword(d);
    return true;
}

// A byte list "01,02,ff" (blanks allowed around the bytes); empty is no bytes.
bool ParseHexBytes(std::string_view s, std::string& out)
{
    out.clear();
    s = TrimBlanksAndTabs(s);
    if (s.empty())
        return true;
    while (true) {
        std::string_view item = s.substr(0, s.find(','));
        std::string_view byte = TrimBlanksAndTabs(item);
        if (byte.size() != 2 || HexDigitValue(byte[0]) < 0 || HexDigitValue(byte[1]) < 0)
            return false;
        out += static_cast<char>(HexDigitValue(byte[0]) * 16 + HexDigitValue(byte[1]));
        if (item.size() == s.size())
            return true;
        s.remove_prefix(item.size() + 1);
    }
}

// The data of a value line behind "=".
bool ParseData(std::string_view s, RegValue& v)
{
    s = TrimBlanksAndTabs(s);
    std::string text;
    if (!s.empty() && s.front() == '"') {
        if (!ParseQuoted(s, text) || !TrimBlanksAndTabs(s).empty())
            return false;
        v = RegValue::String(text);
        return true;
    }
    if (s.substr(0, 6) == "dword:")
        return ParseDword(s.substr(6), v);
    uint32_t type = REGV_BINARY;
    if (s.substr(0, 4) == "hex:") {
        s.remove_prefix(4);
    } else if (s.substr(0, 4) == "hex(") {
        size_t close = s.find("):");
        if (close == std::string_view::npos || close < 5 || close > 12)
            return false;
        type = 0;
        for (char c : s.substr(4, close - 4)) {
            int h = HexDigitValue(c);
            if (h < 0)
                return false;
            type = (type << 4) | static_cast<uint32_t>(h);
        }
        s.remove_prefix(close + 2);
    } else {
        return false;
    }
    v.type = type;
    return ParseHexBytes(s, v.data);
}

// True when a value line's data is a byte list ("hex:" or "hex(N):"), which
// alone may go on in the next line; a quoted text that merely ends in "\"
// or a name holding "=hex" does not.
bool IsByteListLine(std::string_view line)
{
    std::string name;
    if (!line.empty() && line.front() == '@')
        line.remove_prefix(1);
    else if (!ParseQuoted(line, name))
        return false;
    line = TrimBlanksAndTabs(line);
    if (line.empty() || line.front() != '=')
        return false;
    return TrimBlanksAndTabs(line.substr(1)).substr(0, 3) == "hex";
}

// Splits text into lines (CR LF, LF or CR) and joins the continuation lines
// of byte lists (a line ending in "\" goes on in the next line). A last line
// without its line break may have been cut short and is left out.
std::vector<std::string> LogicalLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    bool continued = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            break;
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
        if (continued)
            line = TrimBlanksAndTabs(line);
        current.append(line);
        std::string_view trimmed = TrimBlanksAndTabs(current);
        continued = !trimmed.empty() && trimmed.back() == '\\' && IsByteListLine(trimmed);
        if (continued) {
            current.resize(static_cast<size_t>(trimmed.data() - current.data()) + trimmed.size() - 1);
            continue;
        }
        lines.push_back(std::move(current));
        current.clear();
    }
    return lines;
}

}  // namespace

std::string RegExportFormat::Write(const RegistryStore& store)
{
    std::string out = "REGEDIT4\n\n";
    const std::string root = RegistryStore::RootName(store.GetRoot());
    for (const auto& [folded, key] : store.Keys()) {
        out += '[';
        out += root;
        if (!key.name.empty()) {
            out += '\\';
            out += EncodeStoredText(key.name);
        }
        out += "]\n";
        for (const auto& [vfolded, entry] : key.values) {
            if (entry.name.empty())
                out += '@';
            else
                AppendQuoted(out, entry.name);
            out += '=';
            AppendValue(out, entry.value);
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

void RegExportFormat::Read(std::string_view text, RegistryStore& store)
{
    const std::string root = RegistryStore::RootName(store.GetRoot());
    bool inKey = false;
    std::string key;
    for (const std::string& raw : LogicalLines(text)) {
        std::string_view line = TrimBlanksAndTabs(raw);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            inKey = false;
            size_t close = line.rfind(']');
            if (close == std::string_view::npos)
                continue;
            const std::string decoded = DecodeStoredText(line.substr(1, close - 1));
            std::string_view path = decoded;
            if (!path.empty() && path.front() == '-')
                continue;
            std::string_view first = path.substr(0, path.find('\\'));
            if (!NamesEqualNoCase(first, root))
                continue;
            path.remove_prefix(first.size());
            key.assign(path);
            inKey = store.CreateKey(key);
            continue;
        }
        if (!inKey)
            continue;
        std::string name;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (!ParseQuoted(rest, name)) {
            continue;
        }
        rest = TrimBlanksAndTabs(rest);
        if (rest.empty() || rest.front() != '=')
            continue;
        rest.remove_prefix(1);
        RegValue value;
        if (ParseData(rest, value))
            store.Set(key, name, std::move(value));
    }
}
