// Typed readers and writers of one settings section (see ProfileSection.h).
#include "settings/ProfileSection.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "base/Errors.h"
#include "base/TextFuncs.h"

namespace {

// Reads and writes typed values under one key of a RegistryStore. The constructor joins program
// key and section with a backslash and creates the key that the other methods then use. Integers
// are stored as DWORDs, while strings, doubles and comma-separated lists are stored as text. Text
// reads go through StoredText, which removes the quotes WriteString may have added. The indexed
// variants build a name from a pattern and call the plain methods, and the destructor flushes the
// store.
std::string SectionKey(const char* programKey, const char* section)
{
    std::string key = programKey ? programKey : "";
    if (section && *section) {
        key += '\\';
        key += section;
    }
    return key;
}

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Flags, width and length letters of a "%" sequence.
bool IsFormatModifier(char c)
{
    // strchr also finds the terminating zero, so zero is excluded here; otherwise the loops that
    // skip modifiers would run past the end of the pattern.
    return std::strchr("-+ #0123456789.hlLqjzt", c) != nullptr && c != 0;
}

// Parses a 32-bit integer as "%ld" does: blanks, a sign, decimal digits;
// values beyond the range are held at its ends. Returns the end or null.
const char* ParseLong(const char* s, int32_t& value)
{
    errno = 0;
    char* end = nullptr;
    // Parsed in 64 bits and then narrowed, so "9999999999" becomes 2147483647 instead of wrapping
    // round.
    long long v = std::strtoll(s, &end, 10);
    if (end == s)
        return nullptr;
    if (v > INT32_MAX)
        v = INT32_MAX;
    else if (v < INT32_MIN)
        v = INT32_MIN;
    value = static_cast<int32_t>(v);
    return end;
}

const char* ParseDouble(const char* s, double& value)
{
    char* end = nullptr;
    double v = std::strtod(s, &end);
    // No characters used means no number; value then stays as it was.
    if (end == s)
        return nullptr;
    value = v;
    return end;
}

// Reads up to n numbers of text: a number that does not parse ends the list;
// the next number follows the next ",".
template <typename T, typename Parse>
int ParseList(const std::string& text, T* values, int n, Parse parse)
{
    // Returns how many numbers were stored; later elements of values are left untouched. "1,,3"
    // gives 1, because the empty second place does not parse.
    const char* p = text.c_str();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        T v{};
        const char* end = parse(p, v);
        if (!end)
            break;
        values[i] = v;
        ++count;
        if (i + 1 < n) {
            // Skips whatever follows a number up to the next comma, so "1 mm,2" gives 1 and 2.
            const char* comma = std::strchr(end, ',');
            if (!comma)
                break;
            p = comma + 1;
        }
    }
    return count;
}

template <typename T>
std::string JoinList(const T* values, int n, const char* format)
{
    std::string text;
    char buf[64];
    for (int i = 0; i < n; ++i) {
        // format must suit T, since snprintf cannot check it: "%lg" for double, "%d" for int32_t.
        std::snprintf(buf, sizeof buf, format, values[i]);
        if (i > 0)
            text += ',';
        text += buf;
    }
    return text;
}

}  // namespace

ProfileSection::ProfileSection(const char* programKey, const char* section, bool currentUser)
    : ProfileSection(RegistryStore::Shared(currentUser ? RegistryStore::Root::CurrentUser
                                                       : RegistryStore::Root::LocalMachine),
                     programKey, section)
{
}

ProfileSection::ProfileSection(RegistryStore& store, const char* programKey, const char* section)
    : store_(store), key_(SectionKey(programKey, section))
{
    // Failing here by exception means that every constructed section had its key created.
    if (!store_.CreateKey(key_))
        throw AnyError("TRegKey::TRegKey: Init failed");
}

ProfileSection::~ProfileSection()
{
    // The result is lost here; a caller that must know whether saving worked calls Flush itself.
    store_.Flush();
}

bool ProfileSection::Flush()
{
    return store_.Flush();
}

bool ProfileSection::StoredText(const char* name, std::string& text) const
{
    const RegValue* v = store_.Find(key_, name ? name : "");
    if (!v)
        return false;
    // Copying through c_str ends the text at the first zero byte, so a terminator stored with the
    // data is not part of it.
    text.assign(v->data.c_str());
    // Removes one pair of double quotes, the counterpart of the quoting in WriteString. The length
    // check leaves a text that is a single quote character alone.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return true;
}

// A text that is too long counts as missing. Cutting it could leave half a number at the end.
bool ProfileSection::ListText(const char* name, std::string& text) const
{
    return StoredText(name, text) && text.size() < static_cast<size_t>(kListTextSize);
}

int32_t ProfileSection::ReadInt(const char* name, int32_t def) const
{
    const RegValue* v = store_.Find(key_, name ? name : "");
    // Data of more than four bytes cannot be a DWORD and yields the default.
    if (!v || v->data.size() > 4)
        return def;
    uint32_t value = 0;
    // The lowest byte comes first, so the loop runs from the last byte down: 2C 01 00 00 gives
    // 300. Shorter data is filled with zeros at the top, and empty data gives 0.
    for (size_t i = v->data.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(v->data[i]);
    return static_cast<int32_t>(value);
}

bool ProfileSection::ReadString(const char* name, char* buffer, int size, const char* def) const
{
    std::string text;
    // size is checked before the cast, which would turn a negative size into a huge one. The text
    // must fit with its zero byte: a buffer of 10 takes up to 9 bytes, and a longer text is
    // replaced by the default, not cut.
    if (size > 0 && StoredText(name, text) && text.size() < static_cast<size_t>(size)) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return true;
    }
    StrCopyBounded(buffer, def, size);
    return false;
}

int ProfileSection::ReadDoubleList(const char* name, double* values, int n) const
{
    std::string text;
    if (!ListText(name, text))
        return 0;
    return ParseList(text, values, n, ParseDouble);
}

int ProfileSection::ReadLongList(const char* name, int32_t* values, int n) const
{
    std::string text;
    if (!ListText(name, text))
        return 0;
    return ParseList(text, values, n, ParseLong);
}

double ProfileSection::ReadDouble(const char* name, double def) const
{
    double value = def;
    // Reads a list of one, so of "2.5,7" the 2.5 is taken; a text that does not start with a
    // number gives the default.
    return ReadDoubleList(name, &value, 1) == 1 ? value : def;
}

// An empty or overlong text counts as missing, and fileName then keeps its earlier content.
bool ProfileSection::ReadFileName(const char* name, std::string& fileName) const
{
    std::string text;
    if (!StoredText(name, text) || text.empty() || text.size() >= static_cast<size_t>(kFileNameSize))
        return false;
    fileName = text;
    return true;
}

// Three cases: "-" returns false without looking further; a missing, empty or overlong "WorkDir"
// falls back to "RcntDir"; any other text is the result.
bool ProfileSection::ReadWorkDir(std::string& fileName) const
{
    std::string text;
    bool found = StoredText("WorkDir", text) && text.size() < static_cast<size_t>(kFileNameSize);
    if (found && text == "-")
        return false;
    if (!found || text.empty())
        return ReadFileName("RcntDir", fileName);
    fileName = text;
    return true;
}

// With the pattern "X%d" and index 3 this reads "X3"; the other indexed methods form their names
// the same way.
int32_t ProfileSection::ReadIntIndexed(const char* pattern, int index, int32_t def) const
{
    return ReadInt(IndexedName(pattern, index).c_str(), def);
}

bool ProfileSection::ReadStringIndexed(const char* pattern, int index, char* buffer, int size,
                                       const char* def) const
{
    return ReadString(IndexedName(pattern, index).c_str(), buffer, size, def);
}

int ProfileSection::ReadDoubleListIndexed(const char* pattern, int index, double* values, int n) const
{
    return ReadDoubleList(IndexedName(pattern, index).c_str(), values, n);
}

int ProfileSection::ReadLongListIndexed(const char* pattern, int index, int32_t* values, int n) const
{
    return ReadLongList(IndexedName(pattern, index).c_str(), values, n);
}

bool ProfileSection::WriteInt(const char* name, int32_t value)
{
    // The cast keeps the bits, and ReadInt casts back: -1 is stored as 0xFFFFFFFF and read as -1.
    return store_.Set(key_, name ? name : "", RegValue::Dword(static_cast<uint32_t>(value)));
}

bool ProfileSection::WriteString(const char* name, const char* text)
{
    std::string value = text ? text : "";
    // Quotes protect white space at either end; StoredText takes them off, so " a " comes back
    // with its blanks.
    bool quote = !value.empty() && (IsWhite(value.front()) || IsWhite(value.back()));
    // A text in quotes of its own keeps them through ReadString's unquoting.
    quote = quote || (value.size() >= 2 && value.front() == '"' && value.back() == '"');
    if (quote)
        value = '"' + value + '"';
    return store_.Set(key_, name ? name : "", RegValue::String(value));
}

bool ProfileSection::WriteDoubleList(const char* name, const double* values, int n)
{
    // "%lg" writes six significant digits, so 0.123456789 is stored as 0.123457.
    return store_.Set(key_, name ? name : "", RegValue::String(JoinList(values, n, "%lg")));
}

bool ProfileSection::WriteLongList(const char* name, const int32_t* values, int n)
{
    return store_.Set(key_, name ? name : "", RegValue::String(JoinList(values, n, "%d")));
}

bool ProfileSection::WriteDouble(const char* name, double value)
{
    return WriteDoubleList(name, &value, 1);
}

// A null or empty dir stands for the current working directory.
bool ProfileSection::WriteRecentDir(const char* dir)
{
    if (dir && *dir)
        return WriteString("RcntDir", dir);
    std::string cwd(4096, '\0');
    while (!::getcwd(cwd.data(), cwd.size())) {
        // ERANGE means the buffer was too small, and it is doubled from 4096 bytes. Any other
        // error, or a failure with more than 1 MiB, gives up and writes nothing.
        if (errno != ERANGE || cwd.size() > (1u << 20))
            return false;
        cwd.resize(cwd.size() * 2);
    }
    // c_str ends the text at getcwd's zero, leaving out the unused rest of the buffer.
    return WriteString("RcntDir", cwd.c_str());
}

bool ProfileSection::WriteIntIndexed(const char* pattern, int index, int32_t value)
{
    return WriteInt(IndexedName(pattern, index).c_str(), value);
}

bool ProfileSection::WriteStringIndexed(const char* pattern, int index, const char* text)
{
    return WriteString(IndexedName(pattern, index).c_str(), text);
}

bool ProfileSection::WriteDoubleListIndexed(const char* pattern, int index, const double* values,
                                            int n)
{
    return WriteDoubleList(IndexedName(pattern, index).c_str(), values, n);
}

bool ProfileSection::WriteLongListIndexed(const char* pattern, int index, const int32_t* values,
                                          int n)
{
    return WriteLongList(IndexedName(pattern, index).c_str(), values, n);
}

// Expands the pattern by hand instead of passing it to printf, so a pattern with unexpected
// conversions cannot read arguments that were not given. Each integer conversion receives the same
// index: "A%dB%d" with 2 gives "A2B2".
std::string ProfileSection::IndexedName(const char* pattern, int index)
{
    std::string name;
    const char* p = pattern ? pattern : "";
    char number[16];
    std::snprintf(number, sizeof number, "%d", index);
    while (*p) {
        if (*p != '%') {
            name += *p++;
            continue;
        }
        if (p[1] == '%') {
            name += '%';
            p += 2;
            continue;
        }
        const char* q = p + 1;
        // Modifiers are passed over, not applied: "P%02d" with 7 gives "P7".
        while (IsFormatModifier(*q))
            ++q;
        if (*q == 'd' || *q == 'i' || *q == 'u') {
            name += number;
            p = q + 1;
        } else {
            // Copies just the "%" of any other conversion and goes on behind it, so "%s" or a "%"
            // at the end stays as written.
            name += *p++;
        }
    }
    name.resize(Utf8PrefixLength(name.c_str(), std::min<size_t>(name.size(), kIndexedNameSize - 1)));
    return name;
}

// Forms the name of a counter by dropping the conversions from the pattern: "Item%d" gives
// "ItemCount".
std::string ProfileSection::CountName(const char* pattern)
{
    std::string name;
    for (const char* p = pattern ? pattern : ""; *p;) {
        if (*p != '%') {
            name += *p++;
            continue;
        }
        const char* q = p + 1;
        while (IsFormatModifier(*q))
            ++q;
        // Steps over the conversion letter unless the pattern ends there; going past the zero
        // would make the loop read beyond the string.
        p = *q ? q + 1 : q;
    }
    return name + "Count";
}
