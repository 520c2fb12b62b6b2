// The rich text of the editor windows as a small model of paragraphs and
// runs, and its RTF form: the reader takes the subset the editor uses (fonts,
// sizes, bold, italic, underline, strikeout, colour, highlight, alignment,
// bullets, characters as \'hh in Windows-1252 or \uN) and skips everything
// else; the writer writes \ansicpg1252 RTF that word processors read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A colour as 0x00BBGGRR; kRtfAutoColor is the automatic colour.
constexpr uint32_t kRtfAutoColor = 0xFF000000u;

struct RtfCharFormat {
    std::string font;
    int32_t halfPoints = 20;  // size in half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    uint32_t color = kRtfAutoColor;
    uint32_t highlight = kRtfAutoColor;

    bool operator==(const RtfCharFormat&) const = default;
};

enum RtfAlign : int32_t { RTF_LEFT = 1, RTF_RIGHT = 2, RTF_CENTER = 3, RTF_JUSTIFY = 4 };

struct RtfRun {
    std::string text;  // UTF-8
    RtfCharFormat format;
};

struct RtfParagraph {
    std::vector<RtfRun> runs;
    int32_t align = RTF_LEFT;
    bool bullet = false;

    bool operator==(const RtfParagraph& o) const;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;

    // The text with a line feed between paragraphs.
    std::string PlainText() const;
    // Appends text in that format to the last paragraph (a run of the same
    // format grows).
    void Append(const std::string& text, const RtfCharFormat& format);
};

// The most half points a size may have.
constexpr int32_t kRtfMaxHalfPoints = 3276;

// False when the bytes do not start an RTF document ("{\rtf"); damaged RTF
// reads as far as it goes and never allocates beyond its own size.
bool ReadRtf(const std::string& bytes, RtfDocument& out);
std::string WriteRtf(const RtfDocument& document);

// A Windows-1252 byte as a Unicode code point (0 for the five undefined).
uint32_t RtfCp1252ToUnicode(uint8_t byte);
// The Windows-1252 byte of a code point; -1 when it has none.
int32_t RtfUnicodeToCp1252(uint32_t code);
