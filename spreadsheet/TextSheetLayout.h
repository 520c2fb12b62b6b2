// How a text file (csv, txt) read as a sheet holds its table, told from its
// bytes before the office loads it: the field separator and the decimal
// character told from the file's first records (TextSheetReading), the
// character set (UTF-8 with or without byte-order mark, UTF-16 with one,
// else Windows-1252), and whether quoted fields are texts. The office is
// handed them as its filter options, so that a German file ("1,5;2,5"),
// a tab-separated one and one of two integer columns ("512,384") read their
// numbers. Fields the office would cut or turn into other values, and rows
// and columns beyond its sheet, are told.
#pragma once

#include <cstdint>
#include <string>

enum class TextSheetCharset { Utf8, Windows1252, Utf16 };

struct TextSheetLayout {
    char separator = ',';  // ',', ';', '\t', or ' ' for blanks (runs of them one separator)
    char decimal = '.';    // '.' or ','
    TextSheetCharset charset = TextSheetCharset::Utf8;
    // With blanks between the fields: tabs separate them too.
    bool blanksAndTabs = false;
    // With blanks between the fields, some records start with blanks and
    // others do not: the office, which makes an empty first column of
    // leading blanks, is handed a copy without them
    // (WriteTrimmedTextSheetCopy).
    bool trimLeadingBlanks = false;
    // Numbers written with thousands marks the office does not read under
    // the decimal mark (a blank, U+00A0, U+202F, an apostrophe, U+2019) or
    // with the minus sign U+2212, or with a currency, a percent sign,
    // parentheses or a trailing minus around them: the office is handed a
    // copy with them written plainly (WriteTextSheetCopy).
    bool plainNumbers = false;
    // Quoted fields are texts: the file quotes only texts above its first
    // row of numbers ("2024" as a title stays a text), as the program
    // writes it. A file that quotes its numbers too reads them as numbers.
    bool quotedAsText = false;
    // Why the file cannot be read as it is (a field longer than a cell
    // takes, a number beyond the double range or with thousands points out
    // of place, more rows or columns than a sheet holds, a file beyond the
    // read bound); empty when it can.
    std::string refusal;
    // What the user is told after the file was read (the reading taken
    // where another gives other numbers); empty when nothing.
    std::string notice;
    // The rows of the file and its most columns in one row, as the office
    // lays them out.
    uint64_t rows = 0;
    uint64_t columns = 0;

    // The office's filter options for the text import.
    std::string FilterOptions() const;
    // The office is handed a copy of the file in its place.
    bool Copied() const { return trimLeadingBlanks || plainNumbers; }
};

// The longest field, in characters, a cell of the office takes in whole.
constexpr uint32_t kTextSheetFieldMax = 65535;
// The rows and columns of the office's sheet.
constexpr uint64_t kTextSheetRowsMax = 1048576;
constexpr uint64_t kTextSheetColumnsMax = 16384;

extern const char* const kTextSheetFieldTooLong;   // "Das Feld in Zeile %llu ist mit %llu Zeichen ..."
extern const char* const kTextSheetNumberTooLarge;  // "Die Zahl %s in Zeile %llu liegt außerhalb ..."
extern const char* const kTextSheetMisplacedPoints; // "Die Zahl %s in Zeile %llu hat Tausenderpunkte ..."
extern const char* const kTextSheetTooManyRows;     // "Die Datei ist mit %llu Zeilen zu lang; ..."
extern const char* const kTextSheetTooManyColumns;  // "Die Zeile %llu ist mit %llu Spalten zu breit; ..."
extern const char* const kTextSheetCommasSeparate;  // "Die Kommas der Datei trennen ..."
extern const char* const kTextSheetReadTwoWays;     // "Die Zahl %s in Zeile %llu ist mit %s als %s gelesen; ..."
extern const char* const kTextSheetFieldsAsText;    // "Diese Felder sind wie Zahlen geschrieben, ...: %s."
extern const char* const kTextSheetFieldAt;         // "Zeile %llu, Feld %llu (%s)"
extern const char* const kTextSheetMoreFields;      // " und %llu weitere"
extern const char* const kTextSheetPercentRead;    // "Die Prozentangaben sind als die geschriebenen Zahlen ..."

// The layout of the text file at path (the whole file is read once).
TextSheetLayout DetectTextSheetLayout(const std::string& path);
// The same for the bytes of a file in memory.
TextSheetLayout DetectTextSheetLayout(const char* data, size_t size);
