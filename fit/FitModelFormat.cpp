// The parameter display of a fit model: the default format text built from
// the model's label list, the expansion of a template with the parameters'
// names and values, and the part of the format text that shows one
// parameter.
#include "fit/FitModel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/NumberFormat.h"

namespace {

// The zero threshold of formatted values.
constexpr double kZeroThreshold = 2.2250738585072014e-305;
// Precisions of a g conversion beyond this print as this one (a double has
// fewer significant decimal digits).
constexpr long kMaxGPrecision = 800;
// The most a growing expansion grows to.
constexpr size_t kMaxGrownText = size_t(16) << 20;

std::string DefaultItem(int i, const std::string& separator)
{
    return "$" + std::to_string(i) + " = %" + std::to_string(i) + separator;
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Output of bounded capacity: the logical length keeps counting past it.
class BoundedOut {
public:
    BoundedOut(char* out, size_t capacity) : out_(out), capacity_(capacity) {}

    // Writes one item whole; false when the output reached the capacity.
    bool Put(const char* text, size_t n)
    {
        for (size_t i = 0; i < n; ++i, ++length_)
            if (length_ + 1 < capacity_)
                out_[length_] = text[i];
        return length_ < capacity_;
    }
    bool Put(const std::string& text) { return Put(text.data(), text.size()); }
    size_t Room() const { return length_ < capacity_ ? capacity_ - length_ : 0; }
    // Marks the output full.
    void Overfill()
    {
        if (length_ < capacity_)
            length_ = capacity_;
    }
    // Terminates and gives the result: the length, or -1 when full.
    int32_t Finish()
    {
        if (capacity_ == 0)
            return -1;
        if (length_ >= capacity_) {
            out_[capacity_ - 1] = 0;
            return -1;
        }
        out_[length_] = 0;
        return static_cast<int32_t>(length_);
    }

private:
    char* out_;
    size_t capacity_;
    size_t length_ = 0;
};

// Reads a parameter number of at most six digits at p; 0 when there is none.
int ReadNumber(const char*& p)
{
    int n = 0;
    int digits = 0;
    while (IsDigit(*p) && digits < 6) {
        n = n * 10 + (*p++ - '0');
        ++digits;
    }
    return n;
}

// Width and precision of a directive "%flags width .precision ...".
void DirectiveSizes(const char* d, long& width, long& precision)
{
    ++d;
    while (*d && std::strchr("+- #", *d))
        ++d;
    width = std::strtol(d, const_cast<char**>(&d), 10);
    precision = -1;
    if (*d == '.')
        precision = std::strtol(d + 1, nullptr, 10);
}

// The value formatted by the format field between the parentheses into out; false
// when it cannot fit into room bytes.
bool FormatSpecValue(const std::string& field, double value, size_t room, std::string& out)
{
    char directive[kFormatSpecSize] = {};
    const char* p = field.c_str();
    int mode = ParseFormatSpec(directive, sizeof directive, p, true);
    size_t length = std::strlen(directive);
    const char last = length > 1 ? directive[length - 1] : 0;
    if (!last || !std::strchr("feEgGpP]", last)) {
        // Another letter becomes g; none at all gets one.
        if (length > 1 && std::isalpha(static_cast<unsigned char>(last)))
            directive[length - 1] = 'g';
        else if (length + 1 < sizeof directive)
            directive[length++] = 'g';
        directive[length] = 0;
        if (mode)
            mode = 'g';
    }
    if (!std::strchr(directive, '[')) {
        long width = 0;
        long precision = -1;
        DirectiveSizes(directive, width, precision);
        const char letter = directive[std::strlen(directive) - 1];
        const bool sharp = std::strchr(directive, '#') != nullptr;
        // A width, or the digits of a fixed or exponent form, beyond the room
        // cannot fit: no need to print them.
        if (width < 0 || static_cast<size_t>(width) >= room)
            return false;
        if (precision >= 0 && static_cast<size_t>(precision) >= room &&
            (sharp || std::strchr("feEF", letter)))
            return false;
        if (precision > kMaxGPrecision) {
            std::string d = directive;
            const size_t dot = d.find('.');
            size_t end = dot + 1;
            while (end < d.size() && IsDigit(d[end]))
                ++end;
            d.replace(dot + 1, end - dot - 1, std::to_string(kMaxGPrecision));
            std::strncpy(directive, d.c_str(), sizeof directive - 1);
        }
    }
    std::vector<char> buffer(room + 1);
    const size_t n = FormatNumber(buffer.data(), buffer.size(), directive, value, mode, false, kZeroThreshold);
    out.assign(buffer.data(), n);
    return n < room;
}

}  // namespace

void FitModel::BuildFormatText(std::string& out, const char* separator) const
{
    const std::string s = separator ? separator : "";
    const FitModelDesc* desc = Desc();
    const char* labels = desc ? desc->labels : nullptr;
    out.clear();
    const char* entry = labels;
    for (int i = 1; i <= Count(); ++i) {
        if (!labels) {
            out += DefaultItem(i, s);
            continue;
        }
        if (!entry)
            break;
        const char* bar = std::strchr(entry, '|');
        const std::string item(entry, bar ? static_cast<size_t>(bar - entry) : std::strlen(entry));
        const char* next = bar ? bar + 1 : nullptr;
        if (item == "~") {
            out += DefaultItem(i, s);
            continue;
        }
        entry = next;
        if (item.empty()) {
            out += DefaultItem(i, s);
        } else if (item[0] == '/') {
            out += item.substr(1);
        } else {
            bool ownField = false;
            for (size_t k = 0; k < item.size(); ++k) {
                if (item[k] != '%' || k + 1 >= item.size()) {
                    out += item[k];
                } else if (item[k + 1] == '%') {
                    out += "%%";
                    ++k;
                } else if (item[k + 1] == '?') {
                    out += "%" + std::to_string(i);
                    ++k;
                } else {
                    out += '%';
                    ownField = true;
                }
            }
            if (!ownField)
                out += " = %" + std::to_string(i);
            out += s;
        }
    }
    if (!s.empty() && out.size() >= s.size() && out.compare(out.size() - s.size(), s.size(), s) == 0)
        out.resize(out.size() - s.size());
}

int32_t FitModel::FormatParameters(char* out, size_t capacity, const char* templ) const
{
    BoundedOut w(out, capacity);
    if (capacity == 0)
        return -1;
    const char* p = templ ? templ : format_.c_str();
    const int count = Count();
    const double* values = function_.Params().values.data();
    while (*p) {
        const char c = *p;
        if ((c == '%' || c == '$') && p[1] == c) {
            if (!w.Put(p, 1))
                return w.Finish();
            p += 2;
            continue;
        }
        if (c != '%' && c != '$') {
            if (!w.Put(p++, 1))
                return w.Finish();
            continue;
        }
        const char* start = p++;
        const int n = ReadNumber(p);
        if (n < 1 || n > count) {
            // Copied unchanged, with the digits read.
            if (!w.Put(start, static_cast<size_t>(p - start)))
                return w.Finish();
            continue;
        }
        std::string item;
        bool fits = true;
        if (c == '$') {
            item = ParamName(n - 1);
        } else {
            const double v = values[n - 1];
            const char* close = *p == '(' ? std::strchr(p, ')') : nullptr;
            if (close) {
                fits = FormatSpecValue(std::string(p + 1, close), v, w.Room(), item);
                p = close + 1;
            } else {
                char number[64];
                std::snprintf(number, sizeof number, "%.4g", v);
                item = number;
            }
        }
        if (!fits) {
            // The item alone reaches the capacity.
            w.Put(item);
            w.Overfill();
            return w.Finish();
        }
        if (!w.Put(item))
            return w.Finish();
    }
    return w.Finish();
}

int32_t FitModel::FormatParametersInto(std::string& out, const char* templ) const
{
    const char* t = templ ? templ : format_.c_str();
    size_t capacity = std::strlen(t) + 15 * static_cast<size_t>(Count()) + 100;
    for (;;) {
        std::vector<char> buffer(capacity);
        const int32_t n = FormatParameters(buffer.data(), capacity - 1, t);
        // A template whose widths ask for more than kMaxGrownText keeps the
        // text cut there.
        if (n >= 0 || capacity >= kMaxGrownText) {
            out.assign(buffer.data(), n >= 0 ? static_cast<size_t>(n) : std::strlen(buffer.data()));
            return n;
        }
        capacity = std::min(capacity * 2, kMaxGrownText);
    }
}

int32_t FitModel::GetFormatItem(int i, std::string& out) const
{
    out.clear();
    const std::string& text = format_;
    const std::string field = "%" + std::to_string(i + 1);
    size_t at = text.find(field);
    while (at != std::string::npos && at + field.size() < text.size() && IsDigit(text[at + field.size()]))
        at = text.find(field, at + 1);
    if (at == std::string::npos)
        return 0;
    size_t end = text.size();
    for (size_t j = at + field.size(); j < text.size(); ++j) {
        const char c = text[j];
        if (c == ',' || c == ';' || (c == '%' && j + 1 < text.size() && IsDigit(text[j + 1])) ||
            (c == '\\' && j + 1 < text.size() && text[j + 1] == 'n')) {
            end = j;
            break;
        }
    }
    size_t start = 0;
    for (size_t j = at; j-- > 0;) {
        const char c = text[j];
        if (c == ',' || c == ';' || (c == 'n' && j > 0 && text[j - 1] == '\\')) {
            start = j + 1;
            break;
        }
        if (IsDigit(c)) {
            size_t k = j;
            while (k > 0 && IsDigit(text[k - 1]))
                --k;
            if (k > 0 && text[k - 1] == '%') {
                start = j + 1;
                break;
            }
            j = k;
        }
    }
    out = text.substr(start, end - start);
    return static_cast<int32_t>(out.size());
}
