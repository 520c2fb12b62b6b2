// The field separator and decimal mark of a text file read as a sheet (see
// TextSheetReading.h). Each candidate separator is tried on every record of
// the sample, each with a decimal point and a decimal comma; a reading is
// clean when all records have the same number of columns and no field
// that looks like a number fails to read as one ("5 2" between two commas,
// "385.5" after a decimal comma).
#include "spreadsheet/TextSheetReading.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace text_reading {

constexpr size_t kSampleRecords = 1000;
// Runs of blanks and tabs separate (in a reading), nothing separates (one
// column).
constexpr char kWhite = ' ';
constexpr char kNone = 0;
// What a number carries around it (StripUnits).
constexpr unsigned kUnitCurrency = 1;
constexpr unsigned kUnitPercent = 2;
constexpr unsigned kUnitNegative = 4;

// A record of the sample with its quotes taken out; quoted[i] tells that
// text[i] stood inside quotes.
struct Record {
    std::string text;
    std::vector<bool> quoted;
    bool anyQuoted = false;
    size_t line = 0;  // the record's number in the file, from 1
};

struct Field {
    size_t begin;
    size_t end;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::vector<Record> SplitRecords(const char* data, size_t size, bool cut)
{
    std::vector<Record> records;
    Record record;
    bool quoted = false;
    bool ended = true;
    size_t line = 0;
    auto finish = [&] {
        record.line = ++line;
        if (record.text.find_first_not_of(" \t") != std::string::npos)
            records.push_back(record);
        record = Record();
    };
    for (size_t i = 0; i < size && records.size() < kSampleRecords; ++i) {
        const char c = data[i];
        ended = false;
        if (c == '"') {
            quoted = !quoted;
            record.anyQuoted = true;
            continue;
        }
        if (!quoted && (c == '\n' || c == '\r')) {
            if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
                ++i;
            finish();
            ended = true;
            continue;
        }
        record.text += c == 0 ? ' ' : c;
        record.quoted.push_back(quoted);
    }
    // A record the sample cuts short is not looked at.
    if (!ended && !cut && records.size() < kSampleRecords)
        finish();
    return records;
}

// The fields of the record between separators, their unquoted blanks at
// both ends left out.
void SplitFields(const Record& r, char separator, std::vector<Field>& fields)
{
    fields.clear();
    const std::string& t = r.text;
    auto add = [&](size_t b, size_t e) {
        while (b < e && IsBlank(t[b]) && !r.quoted[b])
            ++b;
        while (e > b && IsBlank(t[e - 1]) && !r.quoted[e - 1])
            --e;
        fields.push_back({b, e});
    };
    if (separator == kNone) {
        add(0, t.size());
        return;
    }
    size_t start = 0;
    for (size_t i = 0; i <= t.size(); ++i) {
        const bool end = i == t.size();
        const bool separates =
            !end && !r.quoted[i] && (separator == kWhite ? IsBlank(t[i]) : t[i] == separator);
        if (!end && !separates)
            continue;
        if (separator != kWhite || i > start)
            add(start, i);
        start = i + 1;
    }
}

// The minus sign U+2212 at i: its length in bytes, or 0.
size_t MinusAt(const char* s, size_t n, size_t i)
{
    return i + 2 < n && std::memcmp(s + i, "\xE2\x88\x92", 3) == 0 ? 3 : 0;
}

// A thousands mark at i other than a point or a comma: a blank, U+00A0,
// U+202F, an apostrophe or U+2019 (the last two also in Windows-1252): its
// length in bytes, or 0. kind tells the mark.
size_t OtherMarkAt(const char* s, size_t n, size_t i, unsigned& kind)
{
    const auto at = [&](const char* bytes, size_t length) {
        return i + length <= n && std::memcmp(s + i, bytes, length) == 0;
    };
    if (at("\xC2\xA0", 2) || at("\xA0", 1)) {
        kind = 0xA0;
        return s[i] == '\xA0' ? 1 : 2;
    }
    if (at("\xE2\x80\xAF", 3)) {
        kind = 0x202F;
        return 3;
    }
    if (at("\xE2\x80\x99", 3) || at("\x92", 1)) {
        kind = 0x2019;
        return s[i] == '\x92' ? 1 : 3;
    }
    if (s[i] == ' ' || s[i] == '\'') {
        kind = static_cast<unsigned char>(s[i]);
        return 1;
    }
    return 0;
}

// A thousands mark at i under the decimal mark: the point with a decimal
// comma, the comma with a decimal point, the others with both.
size_t MarkAt(const char* s, size_t n, size_t i, char decimal, unsigned& kind)
{
    if (i >= n)
        return 0;
    if ((s[i] == '.' || s[i] == ',') && s[i] != decimal) {
        kind = static_cast<unsigned char>(s[i]);
        return 1;
    }
    return OtherMarkAt(s, n, i, kind);
}

// Groups of digits between two points or more: a date ("03.05.2024"), a
// version, an address, unless a German number.
bool Dotted(const char* s, size_t n)
{
    size_t points = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '.') {
            if (i == 0 || i + 1 == n || s[i + 1] == '.')
                return false;
            ++points;
        } else if (!IsDigit(s[i])) {
            return false;
        }
    }
    return points >= 2 && !TextSheetNumberText(s, n, ',');
}

bool LooksNumeric(const char* s, size_t n)
{
    if (Dotted(s, n))
        return false;
    bool digit = false;
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        const char before = i > 0 ? s[i - 1] : ' ';
        unsigned kind = 0;
        if (const size_t minus = MinusAt(s, n, i)) {
            if (!std::strchr(" \t;,", before))
                return false;
            i += minus - 1;
        } else if (IsDigit(c)) {
            digit = true;
        } else if (c == '+' || c == '-') {
            if (!std::strchr("eE \t;,", before))
                return false;
        } else if (c == 'e' || c == 'E') {
            if (!IsDigit(before) && before != '.')
                return false;
            if (i + 1 >= n || (!IsDigit(s[i + 1]) && s[i + 1] != '+' && s[i + 1] != '-'))
                return false;
        } else if (const size_t mark = OtherMarkAt(s, n, i, kind)) {
            i += mark - 1;
        } else if (!std::strchr(".,;\t", c)) {
            return false;
        }
    }
    return digit;
}

// A blank between a number and its sign or unit at i: a blank, U+00A0
// (also in Windows-1252) or U+202F; its length in bytes, or 0.
size_t UnitBlankAt(const char* s, size_t n, size_t i)
{
    if (i >= n)
        return 0;
    if (s[i] == ' ')
        return 1;
    if (i + 2 <= n && std::memcmp(s + i, "\xC2\xA0", 2) == 0)
        return 2;
    if (i + 3 <= n && std::memcmp(s + i, "\xE2\x80\xAF", 3) == 0)
        return 3;
    return s[i] == '\xA0' ? 1 : 0;
}

// The same for the blank that ends at e.
size_t UnitBlankBefore(const char* s, size_t b, size_t e)
{
    if (e <= b)
        return 0;
    if (s[e - 1] == ' ')
        return 1;
    if (e - b >= 2 && std::memcmp(s + e - 2, "\xC2\xA0", 2) == 0)
        return 2;
    if (e - b >= 3 && std::memcmp(s + e - 3, "\xE2\x80\xAF", 3) == 0)
        return 3;
    return s[e - 1] == '\xA0' && (e - b < 2 || s[e - 2] != '\xC2') ? 1 : 0;
}

void TrimUnitBlanks(const char* s, size_t& b, size_t& e)
{
    while (const size_t k = UnitBlankAt(s, e, b))
        b += k;
    while (const size_t k = UnitBlankBefore(s, b, e))
        e -= k;
}

// The currency signs and codes numbers are written with: UTF-8 and
// Windows-1252 signs, ISO codes of the currencies users meet.
constexpr const char* kCurrencySigns[] = {"\xE2\x82\xAC", "\x80", "$", "\xC2\xA3", "\xA3", "\xC2\xA5", "\xA5"};
constexpr const char* kCurrencyCodes[] = {"EUR", "USD", "CHF", "GBP", "JPY", "CAD", "AUD", "SEK", "NOK",
                                          "DKK", "PLN", "CZK", "HUF", "Fr.", "SFr."};

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The currency at the start of s[b, e): its length in bytes, or 0.
size_t CurrencyAfter(const char* s, size_t b, size_t e)
{
    for (const char* sign : kCurrencySigns) {
        const size_t k = std::strlen(sign);
        if (e - b >= k && std::memcmp(s + b, sign, k) == 0)
            return k;
    }
    for (const char* code : kCurrencyCodes) {
        const size_t k = std::strlen(code);
        if (e - b >= k && std::memcmp(s + b, code, k) == 0 && (e - b == k || !IsLetter(s[b + k])))
            return k;
    }
    return 0;
}

// The currency at the end of s[b, e): its length in bytes, or 0.
size_t CurrencyBefore(const char* s, size_t b, size_t e)
{
    for (const char* sign : kCurrencySigns) {
        const size_t k = std::strlen(sign);
        if (e - b >= k && std::memcmp(s + e - k, sign, k) == 0 &&
            // A Windows-1252 sign is no byte of a UTF-8 character.
            (k > 1 || e - b == k || static_cast<unsigned char>(s[e - k - 1]) < 0x80))
            return k;
    }
    for (const char* code : kCurrencyCodes) {
        const size_t k = std::strlen(code);
        if (e - b >= k && std::memcmp(s + e - k, code, k) == 0 && (e - b == k || !IsLetter(s[e - k - 1])))
            return k;
    }
    return 0;
}

// The number inside the signs and units around it (see
// TextSheetNumberWritten): its bytes [b, e), what was around it, and a
// sign that stood before a currency ('-', '+' or 0).
struct UnitCore {
    size_t b = 0;
    size_t e = 0;
    unsigned units = 0;
    char sign = 0;
};

UnitCore StripUnits(const char* s, size_t n)
{
    UnitCore core{0, n, 0, 0};
    size_t& b = core.b;
    size_t& e = core.e;
    if (e - b >= 2 && s[b] == '(' && s[e - 1] == ')') {
        core.units |= kUnitNegative;
        ++b;
        --e;
        TrimUnitBlanks(s, b, e);
    } else if (e - b >= 2 && s[e - 1] == '-' && IsDigit(s[e - 2])) {
        core.units |= kUnitNegative;
        --e;
        TrimUnitBlanks(s, b, e);
    }
    // A sign before a currency sign ("-$1,234.56").
    size_t signLength = 0;
    char sign = 0;
    if (b < e && (s[b] == '-' || s[b] == '+')) {
        signLength = 1;
        sign = s[b];
    } else if (const size_t minus = MinusAt(s, e, b)) {
        signLength = minus;
        sign = '-';
    }
    if (signLength > 0 && CurrencyAfter(s, b + signLength, e) > 0) {
        core.sign = sign;
        b += signLength;
    }
    if (const size_t k = CurrencyAfter(s, b, e)) {
        core.units |= kUnitCurrency;
        b += k;
        TrimUnitBlanks(s, b, e);
    } else if (const size_t k = CurrencyBefore(s, b, e)) {
        core.units |= kUnitCurrency;
        e -= k;
        TrimUnitBlanks(s, b, e);
    } else if (e > b && s[e - 1] == '%') {
        core.units |= kUnitPercent;
        --e;
        TrimUnitBlanks(s, b, e);
    }
    if (core.sign != 0 && !(core.units & kUnitCurrency))
        core.sign = 0;
    return core;
}

struct Score {
    char separator = kNone;
    char decimal = '.';
    size_t columns = 0;  // the count most records have
    size_t off = 0;      // records with another count
    size_t broken = 0;   // fields meant as numbers that read as none
    bool commaNumbers = false;  // a field meant as a number holds a comma
    bool Clean() const { return off == 0 && broken == 0; }
};

// groupsAreText: a field of blank-separated groups of digits
// (TextSheetGroupedDigits) is one text, as sexagesimal coordinates and
// binnings are between tabs, semicolons and commas.
Score Evaluate(const std::vector<Record>& records, char separator, char decimal, bool groupsAreText = false)
{
    Score score;
    score.separator = separator;
    score.decimal = decimal;
    std::map<size_t, size_t> counts;
    std::vector<size_t> perRecord;
    std::vector<Field> fields;
    // Without a separator between the fields, a comma outside a number
    // speaks for commas between them ("x,y" above "1,2").
    const bool straysCount = separator == kWhite || separator == kNone;
    for (const Record& r : records) {
        SplitFields(r, separator, fields);
        perRecord.push_back(fields.size());
        ++counts[fields.size()];
        for (const Field& f : fields) {
            const char* s = r.text.data() + f.begin;
            const size_t n = f.end - f.begin;
            if (n == 0)
                continue;
            if (groupsAreText && TextSheetGroupedDigits(s, n))
                continue;
            // The number inside a currency, a percent sign, parentheses or
            // a trailing minus decides as a plain one.
            const UnitCore core = StripUnits(s, n);
            const char* cs = core.units != 0 ? s + core.b : s;
            const size_t cn = core.units != 0 ? core.e - core.b : n;
            if (cn > 0 && LooksNumeric(cs, cn)) {
                score.broken += TextSheetNumberText(cs, cn, decimal) ? 0 : 1;
                score.commaNumbers = score.commaNumbers || std::memchr(cs, ',', cn) != nullptr;
            } else if (straysCount) {
                for (size_t i = f.begin; i < f.end; ++i)
                    if (r.text[i] == ',' && !r.quoted[i]) {
                        ++score.broken;
                        break;
                    }
            }
        }
    }
    size_t most = 0;
    for (const auto& [count, records] : counts)
        if (records >= most) {
            most = records;
            score.columns = count;
        }
    for (const size_t n : perRecord)
        score.off += n == score.columns ? 0 : 1;
    return score;
}

// The better of the decimal point and the decimal comma for a separator.
// Where both read alike, a comma in a number is a thousands mark between
// commas (it stands in quotes there), a decimal mark between other
// separators; without commas in numbers the point is taken.
Score Best(const std::vector<Record>& records, char separator, bool groupsAreText = false)
{
    const Score point = Evaluate(records, separator, '.', groupsAreText);
    const Score comma = Evaluate(records, separator, ',', groupsAreText);
    if (comma.broken != point.broken)
        return comma.broken < point.broken ? comma : point;
    return separator != ',' && point.commaNumbers ? comma : point;
}

double PlainValue(std::string plain)
{
    std::replace(plain.begin(), plain.end(), ',', '.');
    return std::strtod(plain.c_str(), nullptr);
}

// The first field with a comma that gives another number with the other
// decimal mark, where that reading is as clean as the one taken ("1,234"
// between tabs: 1,234 with a decimal comma, 1234 with a thousands comma).
// Points alone are left alone: "1.234" between tabs is the decimal point
// of measuring programs far more often than a German thousands point.
TextSheetReading::TwoWays FindTwoWays(const std::vector<Record>& records, const Score& taken)
{
    TextSheetReading::TwoWays found;
    const char otherDecimal = taken.decimal == ',' ? '.' : ',';
    if (!Evaluate(records, taken.separator, otherDecimal).Clean())
        return found;
    std::vector<Field> fields;
    std::string plain;
    std::string other;
    for (const Record& r : records) {
        SplitFields(r, taken.separator, fields);
        for (const Field& f : fields) {
            const char* s = r.text.data() + f.begin;
            const size_t n = f.end - f.begin;
            if (n == 0 || !std::memchr(s, ',', n) || !LooksNumeric(s, n) ||
                !TextSheetNumberPlain(s, n, taken.decimal, &plain) ||
                !TextSheetNumberPlain(s, n, otherDecimal, &other) || PlainValue(plain) == PlainValue(other))
                continue;
            found.text.assign(s, n);
            found.line = r.line;
            found.taken = plain;
            found.other = other;
            return found;
        }
    }
    return found;
}

// Every record reads as well as numbers with decimal commas, each second
// comma between two of them: the same odd number of commas in each record,
// each between two digits, nothing quoted.
bool CommasReadAsDecimals(const std::vector<Record>& records)
{
    size_t commas = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        const Record& r = records[k];
        if (r.anyQuoted)
            return false;
        const std::string& t = r.text;
        std::vector<size_t> at;
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] == ',') {
                if (i == 0 || i + 1 >= t.size() || !IsDigit(t[i - 1]) || !IsDigit(t[i + 1]))
                    return false;
                at.push_back(i);
            }
        if (k == 0)
            commas = at.size();
        if (at.size() != commas || commas % 2 == 0)
            return false;
        // Numbers from the start, or after each second comma, to the
        // next but one.
        size_t begin = 0;
        for (size_t j = 0; j <= at.size(); j += 2) {
            const size_t end = j + 1 < at.size() ? at[j + 1] : t.size();
            size_t b = begin;
            size_t e = end;
            while (b < e && IsBlank(t[b]))
                ++b;
            while (e > b && IsBlank(t[e - 1]))
                --e;
            if (!TextSheetNumberText(t.data() + b, e - b, ','))
                return false;
            begin = end + 1;
        }
    }
    return !records.empty();
}

// The separator of a single column: one the sample does not hold.
char OneColumn(const std::vector<Record>& records)
{
    for (const char c : {'\t', ';', ','}) {
        bool held = false;
        for (const Record& r : records)
            held = held || r.text.find(c) != std::string::npos;
        if (!held)
            return c;
    }
    return '\t';
}

}  // namespace text_reading

bool TextSheetNumberText(const char* s, size_t n, char decimal)
{
    return TextSheetNumberPlain(s, n, decimal, nullptr);
}

bool TextSheetLooksNumeric(const char* s, size_t n)
{
    // Inside a currency, a percent sign, parentheses or a trailing minus.
    const text_reading::UnitCore core = text_reading::StripUnits(s, n);
    if (core.units != 0)
        return core.e > core.b && text_reading::LooksNumeric(s + core.b, core.e - core.b);
    return text_reading::LooksNumeric(s, n);
}

bool TextSheetNumberWritten(const char* s, size_t n, char decimal, std::string* plain, TextSheetUnit* unit)
{
    using namespace text_reading;
    const UnitCore core = StripUnits(s, n);
    const unsigned units = core.units;
    // One unit around a number; parentheses and a trailing minus both
    // negative.
    if ((units & kUnitCurrency) && (units & kUnitPercent))
        return false;
    std::string out;
    if (!TextSheetNumberPlain(s + core.b, core.e - core.b, decimal, &out))
        return false;
    const bool signed_ = !out.empty() && (out[0] == '-' || out[0] == '+');
    if ((units & kUnitNegative) && (signed_ || core.sign != 0))
        return false;
    if (core.sign != 0 && signed_)
        return false;
    if (units & kUnitNegative)
        out.insert(out.begin(), '-');
    else if (core.sign != 0)
        out.insert(out.begin(), core.sign);
    if (plain)
        *plain = std::move(out);
    if (unit)
        *unit = (units & kUnitPercent)    ? TextSheetUnit::Percent
                : (units & kUnitCurrency) ? TextSheetUnit::Currency
                : (units & kUnitNegative) ? TextSheetUnit::Negative
                                          : TextSheetUnit::None;
    return true;
}

bool TextSheetGroupedDigits(const char* s, size_t n)
{
    using text_reading::IsDigit;
    size_t i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    else if (const size_t minus = text_reading::MinusAt(s, n, i))
        i += minus;
    size_t groups = 0;
    while (i < n) {
        const size_t start = i;
        while (i < n && IsDigit(s[i]))
            ++i;
        const size_t digits = i - start;
        if (digits == 0 || digits > (groups == 0 ? 3u : 2u))
            return false;
        ++groups;
        if (i == n)
            break;
        if (s[i] == '.' || s[i] == ',') {
            // Decimals after the last group.
            const size_t point = ++i;
            while (i < n && IsDigit(s[i]))
                ++i;
            return i == n && i > point && groups >= 2;
        }
        if (s[i] != ' ')
            return false;
        while (i < n && s[i] == ' ')
            ++i;
    }
    return groups >= 2 && groups <= 3;
}

bool TextSheetNumberPlain(const char* s, size_t n, char decimal, std::string* plain)
{
    using text_reading::IsDigit;
    std::string out;
    size_t i = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        out += s[i++];
    } else if (const size_t minus = text_reading::MinusAt(s, n, i)) {
        out += '-';
        i += minus;
    }
    const size_t first = i;
    while (i < n && IsDigit(s[i]))
        out += s[i++];
    size_t digits = i - first;
    // Thousands marks of one kind after one to three digits, each before
    // three.
    unsigned kind = 0;
    unsigned next = 0;
    while (const size_t mark = text_reading::MarkAt(s, n, i, decimal, next)) {
        if (kind == 0 && (digits < 1 || digits > 3))
            return false;
        if (kind != 0 && next != kind)
            return false;
        kind = next;
        const size_t g = i + mark;
        if (g + 3 > n || !IsDigit(s[g]) || !IsDigit(s[g + 1]) || !IsDigit(s[g + 2]) || (g + 3 < n && IsDigit(s[g + 3])))
            return false;
        out.append(s + g, 3);
        i = g + 3;
        digits += 3;
    }
    if (i < n && s[i] == decimal) {
        out += s[i++];
        const size_t start = i;
        while (i < n && IsDigit(s[i]))
            out += s[i++];
        digits += i - start;
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        out += s[i++];
        if (i < n && (s[i] == '+' || s[i] == '-'))
            out += s[i++];
        const size_t start = i;
        while (i < n && IsDigit(s[i]))
            out += s[i++];
        if (i == start)
            return false;
    }
    if (i != n)
        return false;
    if (plain)
        *plain = std::move(out);
    return true;
}

TextSheetReading DecideTextSheetReading(const char* data, size_t size, bool cut)
{
    using namespace text_reading;
    // A byte-order mark is no part of the first record.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    const std::vector<Record> records = SplitRecords(data, size, cut);
    TextSheetReading reading;
    const Score tab = Best(records, '\t');
    const Score semicolon = Best(records, ';');
    // Decimal commas between commas stand in quotes ("1,5","2,5").
    const Score comma = Best(records, ',');
    const Score white = Best(records, kWhite);
    const Score single = Best(records, kNone);
    auto take = [&](const Score& s) {
        reading.separator = s.separator == kNone ? OneColumn(records) : s.separator;
        reading.decimal = s.decimal;
        return reading;
    };
    if (records.empty())
        return reading;
    // Tabs and semicolons between the fields before commas: with them in
    // use a comma is a decimal mark.
    // A clean reading where the other decimal mark reads as cleanly but
    // gives other numbers is told.
    auto takeClean = [&](const Score& s) {
        take(s);
        reading.twoWays = FindTwoWays(records, s);
        return reading;
    };
    // A tab or a semicolon that every record holds as often separates
    // before the blanks inside a field of grouped digits ("05 34 31.9",
    // "2 2"); a comma only where blanks do not separate cleanly themselves
    // ("1,5 2,5" is two numbers with decimal commas).
    const Score tabGroups = tab.Clean() ? tab : Best(records, '\t', true);
    const Score semicolonGroups = semicolon.Clean() ? semicolon : Best(records, ';', true);
    if (tabGroups.columns >= 2 && tabGroups.Clean())
        return takeClean(tabGroups);
    if (semicolonGroups.columns >= 2 && semicolonGroups.Clean())
        return takeClean(semicolonGroups);
    if (comma.columns >= 2 && comma.Clean()) {
        takeClean(comma);
        reading.commaAmbiguous = CommasReadAsDecimals(records);
        return reading;
    }
    if (white.columns >= 2 && white.Clean())
        return takeClean(white);
    if (const Score commaGroups = Best(records, ',', true); commaGroups.columns >= 2 && commaGroups.Clean())
        return takeClean(commaGroups);
    if (single.Clean())
        return takeClean(single);
    // No reading is consistent: the one that reads the most fields meant as
    // numbers, then the one with the fewest records out of line.
    std::vector<Score> candidates = {comma, white, single};
    if (semicolon.columns >= 2)
        candidates.insert(candidates.begin(), semicolon);
    if (tab.columns >= 2)
        candidates.insert(candidates.begin(), tab);
    const Score* best = &candidates.front();
    for (const Score& s : candidates)
        if (s.broken < best->broken || (s.broken == best->broken && s.off < best->off))
            best = &s;
    return take(*best);
}
