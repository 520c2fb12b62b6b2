// The RTF writer and the model's helpers (see RtfDocument.h).
#include "script/RtfDocument.h"

#include <cstdio>

namespace {

// Code points of the bytes 0x80 to 0x9F in Windows-1252.
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Next code point of UTF-8 text (an invalid byte stands for itself).
uint32_t NextCode(const std::string& s, size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte announces. ASCII, a stray continuation
    // byte or a sequence cut off by the end is returned as a single byte.
    const int n = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (n == 0 || i + size_t(n) >= s.size()) {
        ++i;
        return b;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n of 1, 2 or 3. E2 82 AC
    // yields 2, then 0x82, then 0x20AC.
    uint32_t code = b & (0x3Fu >> n);
    for (int k = 1; k <= n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + size_t(k)]);
        // Only the lead byte is consumed here, so the byte that broke the sequence is decoded
        // afresh on the next call.
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        code = (code << 6) | (c & 0x3Fu);
    }
    i += size_t(n) + 1;
    return code;
}

void PutHex(std::string& out, unsigned value)
{
    char buf[8];
    // The mask limits the value to two digits, so the four characters and the terminator fit the
    // buffer.
    std::snprintf(buf, sizeof buf, "\\'%02x", value & 0xFFu);
    out += buf;
}

void PutText(std::string& out, const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        const uint32_t code = NextCode(text, i);
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code == '\n') {
            // A line feed inside a run stays within the RTF paragraph, but ReadRtf takes \line as
            // a paragraph break.
            out += "\\line ";
        } else if (code == '\t') {
            out += "\\tab ";
        } else if (code >= 0x20 && code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x20) {
            PutHex(out, code);
        } else if (const int32_t b = RtfUnicodeToCp1252(code); b >= 0) {
            PutHex(out, unsigned(b));
        } else {
            // \uN takes a signed 16-bit number; beyond the basic plane a
            // surrogate pair. '?' is the fallback for older readers.
            auto put = [&out](uint32_t unit) {
                // The '?' also ends the number, so a digit that follows in the text cannot join
                // it. A unit of 0xD83D is written as -10179.
                out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
            };
            if (code > 0xFFFF) {
                const uint32_t v = code - 0x10000;
                put(0xD800 + (v >> 10));
                put(0xDC00 + (v & 0x3FF));
            } else {
                put(code);
            }
        }
    }
}

// The position in the list is the font's number in the file, so entries must keep their order once
// a number has been handed out.
int IndexOf(std::vector<std::string>& list, const std::string& s)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == s)
            return int(i);
    list.push_back(s);
    return int(list.size() - 1);
}

// Numbers start at 1 because 0 is the automatic colour, which is not stored: the first colour gets
// 1, the next new one 2.
int IndexOf(std::vector<uint32_t>& list, uint32_t c)
{
    if (c == kRtfAutoColor)
        return 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == c)
            return int(i + 1);
    list.push_back(c);
    return int(list.size());
}

}  // namespace

uint32_t RtfCp1252ToUnicode(uint8_t byte)
{
    // Only 0x80 to 0x9F differ from Unicode: 0x80 becomes 0x20AC, while 0xE9 stays as it is.
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

int32_t RtfUnicodeToCp1252(uint32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return int32_t(code);
    // Searches the table backwards from code point to byte: 0x2019 stands at index 18 and gives
    // 0x92.
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] != 0 && kHigh[k] == code)
            return 0x80 + k;
    return -1;
}

bool RtfParagraph::operator==(const RtfParagraph& o) const
{
    if (align != o.align || bullet != o.bullet || runs.size() != o.runs.size())
        return false;
    // Runs are compared one by one, so the same text split differently counts as unequal.
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].text != o.runs[i].text || !(runs[i].format == o.runs[i].format))
            return false;
    return true;
}

std::string RtfDocument::PlainText() const
{
    std::string text;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (p > 0)
            text += '\n';
        for (const RtfRun& r : paragraphs[p].runs)
            text += r.text;
    }
    return text;
}

void RtfDocument::Append(const std::string& text, const RtfCharFormat& format)
{
    // Makes the first paragraph on demand, so back() is valid on an empty document.
    if (paragraphs.empty())
        paragraphs.emplace_back();
    std::vector<RtfRun>& runs = paragraphs.back().runs;
    if (!runs.empty() && runs.back().format == format)
        runs.back().text += text;
    else
        runs.push_back({text, format});
}

std::string WriteRtf(const RtfDocument& document)
{
    // The tables must precede the body in the file, but their entries are known only once the runs
    // are written. The body is therefore built apart and joined on at the end.
    std::vector<std::string> fonts;
    std::vector<uint32_t> colors;
    std::string body;
    for (size_t p = 0; p < document.paragraphs.size(); ++p) {
        const RtfParagraph& para = document.paragraphs[p];
        // \pard cancels what the previous paragraph set, so each one states its alignment and
        // bullet anew.
        body += "\\pard";
        body += para.align == RTF_CENTER ? "\\qc" : para.align == RTF_RIGHT ? "\\qr" : para.align == RTF_JUSTIFY ? "\\qj" : "\\ql";
        // Writes the bullet twice: as \pntext for readers without \pn, and as the \pn group that
        // ReadRtf recognises.
        if (para.bullet)
            body += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent250{\\pntxtb\\'b7}}\\fi-250\\li250";
        body += ' ';
        for (const RtfRun& run : para.runs) {
            const RtfCharFormat& f = run.format;
            // Each run has its own group, so its formats end at the brace and no word is needed to
            // switch them off.
            body += "{\\f" + std::to_string(IndexOf(fonts, f.font)) + "\\fs" + std::to_string(f.halfPoints);
            if (f.bold)
                body += "\\b";
            if (f.italic)
                body += "\\i";
            if (f.underline)
                body += "\\ul";
            if (f.strike)
                body += "\\strike";
            body += "\\cf" + std::to_string(IndexOf(colors, f.color));
            if (f.highlight != kRtfAutoColor)
                body += "\\highlight" + std::to_string(IndexOf(colors, f.highlight));
            // This space ends the last control word; without it, text starting with a digit would
            // extend the number and a leading space would be lost.
            body += ' ';
            PutText(body, run.text);
            body += '}';
        }
        // \par separates paragraphs, so none follows the last.
        if (p + 1 < document.paragraphs.size())
            body += "\\par\n";
    }
    // \deff0 names font 0, so the table needs an entry even when there are no runs.
    if (fonts.empty())
        fonts.push_back(std::string());
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 ";
        PutText(out, fonts[i]);
        out += ";}";
    }
    // The lone ';' is entry 0, the automatic colour, and makes the numbers from IndexOf match the
    // table.
    out += "}\n{\\colortbl ;";
    for (uint32_t c : colors)
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
               std::to_string((c >> 16) & 0xFF) + ";";
    out += "}\n";
    out += body;
    out += "}\n";
    return out;
}
