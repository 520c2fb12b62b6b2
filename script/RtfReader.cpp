// The RTF reader (see RtfDocument.h). It walks the bytes once with an
// explicit stack of group states, so neither deep nesting nor unbalanced
// braces nor huge numbers can make it recurse, loop or allocate without
// bound.
#include "script/RtfDocument.h"

#include <algorithm>
#include <cctype>

#include "base/HexDigit.h"

namespace {

// Deeper groups share the state of the deepest one kept.
constexpr size_t kMaxStates = 256;
// Applies to the font table and the colour table alike; entries beyond it are dropped.
constexpr size_t kMaxTableEntries = 4096;

// Decides what AddCode does with a character: Text goes to the document, FontTable collects names,
// ColorTable reacts only to ';', and Skip and Bullet discard it. Bullet also marks the paragraph
// when its group closes.
enum class Dest { Text, Skip, FontTable, ColorTable, Bullet };

// A '{' copies this state and a '}' drops the copy, so formats and destinations set inside a group
// end with it.
struct State {
    RtfCharFormat format;
    Dest dest = Dest::Text;
    // Stays -1 until \fN is met in the font table; a name without an id is not stored.
    int32_t fontId = -1;
    int32_t uc = 1;  // fallback characters after \uN
};

// Encodes by range into one to four bytes, for example 0x20AC into E2 82 AC.
void PutUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}


// Meant for a single Run, since position, tables and stack are not reset. It keeps references to
// the bytes and the document, which must outlive it.
class Reader {
public:
    Reader(const std::string& bytes, size_t start, RtfDocument& out) : s_(bytes), doc_(out), i_(start) {}

    void Run()
    {
        // The bottom state and the first paragraph make Top() and paragraphs.back() valid from
        // here on; neither container is emptied while the bytes are read.
        states_.push_back(State{});
        doc_.paragraphs.emplace_back();
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '{') {
                ++i_;
                ++depth_;
                // With 300 opening braces, 255 states are pushed on top of the first and 45 groups
                // are only counted in shared_.
                if (states_.size() < kMaxStates)
                    states_.push_back(states_.back());
                else
                    ++shared_;
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                ++i_;
                if (depth_ == 0)
                    continue;  // an unbalanced brace closes nothing
                --depth_;
                // The counted groups are the innermost ones, so they must close before a real
                // state is popped. The bottom state stays.
                if (shared_ > 0)
                    --shared_;
                else if (states_.size() > 1)
                    Pop();
                groupStart_ = false;
                continue;
            }
            if (c == '\\') {
                // "\*" before a destination's word keeps the group's start.
                const bool star = i_ + 1 < s_.size() && s_[i_ + 1] == '*';
                ++i_;
                Control();
                // Any other control clears the flag, so a destination word counts only at the head
                // of its group.
                groupStart_ = star && groupStart_;
                continue;
            }
            ++i_;
            groupStart_ = false;
            // Bare line breaks in RTF source are layout, not text; paragraphs come from control
            // words.
            if (c == '\r' || c == '\n')
                continue;
            Char(static_cast<unsigned char>(c));
        }
        // Waiting text must be stored first, or the last paragraph could look empty and be removed
        // below. A closing \par leaves such an empty paragraph; a document's only paragraph is
        // kept.
        Flush();
        if (!doc_.paragraphs.empty() && doc_.paragraphs.back().runs.empty() && doc_.paragraphs.size() > 1)
            doc_.paragraphs.pop_back();
    }

private:
    State& Top() { return states_.back(); }

    void Pop()
    {
        // Copied because pop_back destroys the original. The bullet mark goes to the paragraph, so
        // it outlasts the group. Waiting text need not be flushed here, as AddCode compares
        // formats at the next character.
        const State closing = states_.back();
        states_.pop_back();
        if (closing.dest == Dest::Bullet)
            doc_.paragraphs.back().bullet = true;
    }

    // Text of the current format waits here until the format changes.
    void Flush()
    {
        if (!pending_.empty()) {
            doc_.Append(pending_, pendingFormat_);
            pending_.clear();
        }
    }

    void AddCode(uint32_t code)
    {
        State& st = Top();
        if (st.dest == Dest::FontTable) {
            if (code == ';') {
                if (st.fontId >= 0 && fonts_.size() < kMaxTableEntries)
                    fonts_.push_back({st.fontId, fontName_});
                fontName_.clear();
            } else if (fontName_.size() < 256) {
                PutUtf8(fontName_, code);
            }
            return;
        }
        if (st.dest == Dest::ColorTable) {
            // A ';' without any component before it stores the automatic colour, which is how the
            // usual empty first entry becomes index 0.
            if (code == ';' && colors_.size() < kMaxTableEntries) {
                colors_.push_back(colorSet_ ? color_ : kRtfAutoColor);
                color_ = 0;
                colorSet_ = false;
            }
            return;
        }
        if (st.dest != Dest::Text)
            return;
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // The old text must leave with its own format before the new format is taken over.
        if (!(st.format == pendingFormat_)) {
            Flush();
            pendingFormat_ = st.format;
        }
        PutUtf8(pending_, code);
    }

    void Char(unsigned char c) { AddCode(RtfCp1252ToUnicode(c)); }

    void Paragraph()
    {
        if (Top().dest != Dest::Text)
            return;
        // Append writes to the last paragraph, so waiting text has to go there before a new one is
        // added. Alignment and bullet carry over until \pard resets them.
        Flush();
        RtfParagraph next;
        next.align = doc_.paragraphs.back().align;
        next.bullet = doc_.paragraphs.back().bullet;
        doc_.paragraphs.push_back(next);
    }

    void Control()
    {
        if (i_ >= s_.size())
            return;
        const char c = s_[i_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++i_;
            Symbol(c);
            return;
        }
        const size_t start = i_;
        while (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_])) && i_ - start < 32)
            ++i_;
        const std::string word = s_.substr(start, i_ - start);
        bool hasParam = false;
        bool negative = false;
        int64_t param = 0;
        if (i_ < s_.size() && s_[i_] == '-') {
            negative = true;
            ++i_;
        }
        size_t digits = 0;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
            // Ten digits fit easily in 64 bits; later ones are consumed but not added, so a huge
            // number cannot overflow.
            if (digits < 10)
                param = param * 10 + (s_[i_] - '0');
            ++digits;
            ++i_;
            hasParam = true;
        }
        if (negative)
            param = -param;
        // One space ends a control word and belongs to it; a second one is text. It is taken
        // before Word runs, because \bin data starts right after it.
        if (i_ < s_.size() && s_[i_] == ' ')
            ++i_;
        Word(word, hasParam, param);
    }

    void Symbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': AddCode(static_cast<unsigned char>(c)); return;
        case '~': AddCode(0xA0); return;
        case '_': AddCode(0x2011); return;
        case '*':
            // Marks the group as skippable. A known word that follows, as in {\*\pn, still finds
            // groupStart_ set and replaces Skip with its own destination; an unknown one leaves
            // the group skipped.
            if (depth_ > 0)
                Top().dest = Top().dest == Dest::Text ? Dest::Skip : Top().dest;
            return;
        case '\'': {
            // Both digits must exist before either is used: \'e9 gives 14 * 16 + 9 = 233.
            if (i_ + 1 < s_.size() && HexDigitValue(s_[i_]) >= 0 && HexDigitValue(s_[i_ + 1]) >= 0) {
                const int v = HexDigitValue(s_[i_]) * 16 + HexDigitValue(s_[i_ + 1]);
                i_ += 2;
                Char(static_cast<unsigned char>(v));
            }
            return;
        }
        case '\r':
        // A backslash before a line break means the same as \par.
        case '\n': Paragraph(); return;
        default: return;
        }
    }

    void Word(const std::string& w, bool hasParam, int64_t param)
    {
        State& st = Top();
        // A switch word without a number turns on: \b and \b1 set bold, \b0 clears it.
        const bool on = !hasParam || param != 0;
        // Ten digits can exceed 32 bits, so the value is clamped before it is narrowed.
        const int32_t p32 = static_cast<int32_t>(std::clamp<int64_t>(param, -2147483647, 2147483647));
        if (groupStart_ && depth_ > 0) {
            if (w == "fonttbl") {
                st.dest = Dest::FontTable;
                return;
            }
            if (w == "colortbl") {
                st.dest = Dest::ColorTable;
                color_ = 0;
                colorSet_ = false;
                return;
            }
            if (w == "pn" || w == "pntext") {
                // \pntext holds a ready-made bullet for readers that do not know \pn, so its text
                // is dropped and only \pn marks the paragraph.
                st.dest = Dest::Skip;
                if (w == "pn")
                    st.dest = Dest::Bullet;
                return;
            }
            static const char* const kSkipped[] = {"stylesheet", "info", "pict", "object", "header", "footer",
                                                   "headerl", "headerr", "footerl", "footerr", "footnote",
                                                   "fldinst", "themedata", "colorschememapping", "latentstyles",
                                                   "listtable", "listoverridetable", "rsidtbl", "generator",
                                                   "xmlnstbl", "datastore", "mmathPr", "filetbl", "revtbl"};
            // Groups nested in a skipped one copy its state and are therefore skipped too.
            for (const char* k : kSkipped)
                if (w == k) {
                    st.dest = Dest::Skip;
                    return;
                }
        }
        // Tested before the destination checks because pictures sit in skipped groups, and braces
        // within their raw bytes would upset the nesting.
        if (w == "bin") {
            // Binary data: skipped, never more than the document holds.
            const uint64_t n = hasParam && param > 0 ? uint64_t(param) : 0;
            i_ += std::min<uint64_t>(n, s_.size() - i_);
            return;
        }
        if (st.dest == Dest::FontTable) {
            if (w == "f")
                st.fontId = p32;
            return;
        }
        if (st.dest == Dest::ColorTable) {
            const uint32_t v = uint32_t(std::clamp<int64_t>(param, 0, 255));
            // Each component replaces its own byte: red 0, green 128, blue 255 gives 0xFF8000.
            // colorSet_ keeps an explicit black apart from an empty entry.
            if (w == "red")
                color_ = (color_ & ~0xFFu) | v, colorSet_ = true;
            else if (w == "green")
                color_ = (color_ & ~0xFF00u) | (v << 8), colorSet_ = true;
            else if (w == "blue")
                color_ = (color_ & ~0xFF0000u) | (v << 16), colorSet_ = true;
            return;
        }
        if (st.dest != Dest::Text)
            return;
        RtfCharFormat& f = st.format;
        if (w == "par" || w == "line" || w == "sect" || w == "page") {
            Paragraph();
        } else if (w == "tab") {
            AddCode('\t');
        } else if (w == "u" && hasParam) {
            // The number is a signed 16-bit value, so -10179 and 55357 both give 0xD83D. That high
            // half waits until 0xDE00 follows, and together they make 0x1F600.
            uint32_t unit = uint32_t(static_cast<uint16_t>(static_cast<int16_t>(p32)));
            if (unit >= 0xD800 && unit < 0xDC00) {
                highSurrogate_ = unit;
            } else if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate_) {
                AddCode(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
                highSurrogate_ = 0;
            } else {
                highSurrogate_ = 0;
                AddCode(unit);
            }
            // Set after AddCode, which would otherwise swallow the character itself. It is set for
            // a high surrogate too, so the substitute between the halves is dropped.
            skip_ = std::clamp(st.uc, 0, 16);
        } else if (w == "uc") {
            st.uc = std::clamp(p32, 0, 16);
        } else if (w == "plain") {
            f = RtfCharFormat{};
        } else if (w == "pard") {
            Flush();
            doc_.paragraphs.back().align = RTF_LEFT;
            doc_.paragraphs.back().bullet = false;
        } else if (w == "ql" || w == "qr" || w == "qc" || w == "qj") {
            doc_.paragraphs.back().align =
                w == "qr" ? RTF_RIGHT : w == "qc" ? RTF_CENTER : w == "qj" ? RTF_JUSTIFY : RTF_LEFT;
        } else if (w == "b") {
            f.bold = on;
        } else if (w == "i") {
            f.italic = on;
        } else if (w == "ul") {
            f.underline = on;
        } else if (w == "ulnone") {
            f.underline = false;
        } else if (w == "strike") {
            f.strike = on;
        } else if (w == "fs") {
            f.halfPoints = std::clamp(p32, 1, kRtfMaxHalfPoints);
        } else if (w == "f") {
            // Fonts and colours are looked up at once, so their tables must come earlier in the
            // document.
            f.font = FontName(p32);
        } else if (w == "cf") {
            f.color = ColorAt(p32);
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            f.highlight = ColorAt(p32);
        }
    }

    std::string FontName(int32_t id) const
    {
        for (const auto& [fid, name] : fonts_)
            if (fid == id)
                return name;
        return std::string();
    }

    uint32_t ColorAt(int32_t index) const
    {
        // Index 0 and indexes outside the table give the automatic colour.
        if (index <= 0 || size_t(index) >= colors_.size())
            return kRtfAutoColor;
        return colors_[size_t(index)];
    }

    const std::string& s_;
    RtfDocument& doc_;
    size_t i_ = 0;
    // Counts all open braces, including those that got no state of their own.
    size_t depth_ = 0;
    size_t shared_ = 0;
    bool groupStart_ = false;
    std::vector<State> states_;
    std::string pending_;
    // The format pending_ was collected in, which may differ from the top state until the next
    // character arrives.
    RtfCharFormat pendingFormat_;
    std::vector<std::pair<int32_t, std::string>> fonts_;
    std::string fontName_;
    std::vector<uint32_t> colors_;
    uint32_t color_ = 0;
    bool colorSet_ = false;
    int32_t skip_ = 0;
    uint32_t highSurrogate_ = 0;
};

}  // namespace

bool ReadRtf(const std::string& bytes, RtfDocument& out)
{
    size_t start = 0;
    // Leading white space is tolerated. The signature is checked before out is cleared, so a
    // refused input leaves the caller's document untouched.
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start])))
        ++start;
    if (bytes.compare(start, 5, "{\\rtf") != 0)
        return false;
    out = RtfDocument{};
    Reader(bytes, start, out).Run();
    return true;
}
