// Menu lines of a text (see MenuTextLines.h).
#include "diagram/MenuTextLines.h"

#include <cstring>

#include "diagram/RichText.h"

namespace {

constexpr size_t kLineLength = 40;
constexpr size_t kBreakReach = 7;
constexpr size_t kMaxLines = 10;
constexpr const char* kEditItem = "... bearbeiten";

// The length of the UTF-8 sequence that begins with the byte.
size_t SequenceLength(unsigned char c)
{
    return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

bool IsPunctuation(const std::string& ch)
{
    return ch.size() == 1 && std::strchr(".,;:!?)]}-/", ch[0]) != nullptr;
}

// Collects characters (each a UTF-8 sequence) into lines.
class LineBuilder {
public:
    void Add(std::string ch)
    {
        if (line_.size() == kLineLength) {
            // A blank right after a full line is the break itself.
            if (ch == " ") {
                Break();
                return;
            }
            BreakFull();
        }
        line_.push_back(std::move(ch));
    }
    void Break()
    {
        std::string text;
        for (const std::string& ch : line_)
            text += ch;
        // Lines of blanks alone take no item.
        if (text.find_first_not_of(' ') != std::string::npos)
            lines_.push_back(text);
        line_.clear();
    }
    std::vector<std::string> Take()
    {
        Break();
        return std::move(lines_);
    }

private:
    // A full line breaks at its last blank (dropped), else after its last
    // punctuation, when either lies within its last characters.
    void BreakFull()
    {
        size_t cut = line_.size();
        for (size_t k = line_.size(); k-- > line_.size() - kBreakReach;) {
            if (line_[k] == " ") {
                cut = k;
                break;
            }
        }
        size_t resume = cut + 1;
        if (cut == line_.size()) {
            for (size_t k = line_.size(); k-- > line_.size() - kBreakReach;) {
                if (IsPunctuation(line_[k])) {
                    cut = resume = k + 1;
                    break;
                }
            }
        }
        if (cut == line_.size())
            resume = cut;
        std::vector<std::string> rest(line_.begin() + std::min(resume, line_.size()), line_.end());
        line_.resize(cut);
        Break();
        line_ = std::move(rest);
    }

    std::vector<std::string> line_;
    std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> MenuTextLines(const char* text)
{
    if (!text)
        return {};
    LineBuilder b;
    const char* p = text;
    while (*p) {
        if (*p == '\r' || *p == '\n') {
            // CR LF is one break.
            p += (p[0] == '\r' && p[1] == '\n') ? 2 : 1;
            b.Break();
            continue;
        }
        if (*p == '\\') {
            if (p[1] == 'n') {
                b.Break();
                p += 2;
                continue;
            }
            if (p[1] == '{') {
                p = RichText::SkipComments(p);
                continue;
            }
            const char* end = RichText::SkipCode(p + 1);
            if (end != p + 1) {
                p = end;
                continue;
            }
        }
        const size_t n = SequenceLength(static_cast<unsigned char>(*p));
        size_t k = 0;
        while (k < n && p[k])
            ++k;
        b.Add(std::string(p, k));
        p += k;
    }
    std::vector<std::string> lines = b.Take();
    if (lines.empty())
        return {};
    if (lines.size() > kMaxLines)
        lines.resize(kMaxLines);
    lines.push_back(kEditItem);
    return lines;
}
