// How a text file (csv, txt) read as a sheet holds its table, told from its
// bytes before the office loads it: the field separator and the decimal
// character as the program's text import decides them, the character set
// (UTF-8 with or without byte-order mark, else Windows-1252), and whether
// quoted fields are texts. The office is handed them as its filter options,
// so that a German file ("1,5;2,5") and a tab-separated one read their
// numbers. Fields the office would cut or turn into other values are told.
#pragma once

#include <cstdint>
#include <string>

struct TextSheetLayout {
    char separator = ',';  // ',', ';', '\t', or ' ' for blanks (runs of them one separator)
    char decimal = '.';    // '.' or ','
    bool utf8 = true;      // else Windows-1252
    // Quoted fields are texts: the file quotes only texts above its first
    // row of numbers ("2024" as a title stays a text), as the program
    // writes it. A file that quotes its numbers too reads them as numbers.
    bool quotedAsText = false;
    // Why the file cannot be read as it is (a field longer than a cell
    // takes, a number beyond the double range, a file beyond the read
    // bound); empty when it can.
    std::string refusal;

    // The office's filter options for the text import.
    std::string FilterOptions() const;
};

// The longest field, in characters, a cell of the office takes in whole.
constexpr uint32_t kTextSheetFieldMax = 65535;

extern const char* const kTextSheetFieldTooLong;   // "Das Feld in Zeile %llu ist mit %llu Zeichen ..."
extern const char* const kTextSheetNumberTooLarge;  // "Die Zahl %s in Zeile %llu liegt außerhalb ..."

// The layout of the text file at path (the whole file is read once).
TextSheetLayout DetectTextSheetLayout(const std::string& path);
// The same for the bytes of a file in memory.
TextSheetLayout DetectTextSheetLayout(const char* data, size_t size);
