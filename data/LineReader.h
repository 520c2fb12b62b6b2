// Line-by-line reading of numeric text from a text data file or from a text
// in memory: blanks and separators, keywords at the start of a field, and
// the decision between decimal point and decimal comma taken from the first
// number of a data line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/NewStr.h"

class AsciiFile;

// One keyword of a table ended by an entry with a null text.
struct LineKeyword {
    const char* text;
    int32_t flags;
};

class LineReader {
public:
    explicit LineReader(AsciiFile* file);
    // Reads the text (up to its first NUL) from memory; the text must outlive
    // the reader.
    explicit LineReader(const char* text);

    void Rewind();
    // The next line; false at the end of the data or on a read error.
    bool ReadLine();
    // Reads lines until one holds a character that is not blank.
    bool SkipBlankLines();
    // The character at the position after skipping blanks (and, for
    // SkipSeparators, ',' and ';'); the position stays on it.
    char SkipSpaces();
    char SkipSeparators();
    // The character at the position, advancing unless it is the line's end.
    char NextChar();
    // Removes every ',' and ';' at the end of the line; returns c, or when c
    // is 0 the last character removed (0 when none).
    char StripTrailingSeparators(char c);
    // The flags of the first keyword the line continues with (case ignored),
    // the position moving past it; -1 when none matches.
    int32_t MatchKeyword(const LineKeyword* table);
    // Reads the number at the position and decides from it between decimal
    // point and decimal comma; false when no number (or a label or unit)
    // stands there. hint: the field separator already known, or 0.
    bool ScanNumber(double* out, char hint);

    char DecimalSeparator() const { return decimal_; }
    int32_t DecisionLine() const { return decisionLine_; }
    int32_t LineIndex() const { return lineIndex_; }
    const char* Line() const { return line_.Text(); }
    uint32_t Position() const { return position_; }
    void SetPosition(uint32_t position);

private:
    uint32_t LineLength() const;
    char At(uint32_t i) const;
    bool ReadMemoryLine();
    void StoreLine(const std::string& text);

    char decimal_ = 0;
    int32_t decisionLine_ = -1;
    AsciiFile* file_ = nullptr;
    const char* text_ = nullptr;
    size_t textPosition_ = 0;
    NewStr line_;
    uint32_t position_ = 0;
    int32_t lineIndex_ = -1;
};
