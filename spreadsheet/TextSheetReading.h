// The field separator and decimal mark of a text file read as a sheet, told
// from the first records of the file, title lines included: the separator
// is the one that gives every record the same number of columns and no
// field that looks like a number but reads as none; a comma is a decimal
// mark only where a semicolon or a tab separates the fields, or where no
// reading with commas between the fields is consistent.
#pragma once

#include <cstddef>

struct TextSheetReading {
    // ',', ';', '\t', or ' ' for runs of blanks and tabs.
    char separator = ',';
    char decimal = '.';  // '.' or ','
    // Commas separate the fields, but the file reads as consistently with
    // decimal commas and gives other numbers that way ("1,5,2,5" in every
    // line): the user is told which reading was taken.
    bool commaAmbiguous = false;
};

// The reading of the records in data (UTF-8 or Windows-1252, without a
// byte-order mark). cut: data ends before the file does, so its last
// record may be incomplete and is not looked at.
TextSheetReading DecideTextSheetReading(const char* data, size_t size, bool cut);

// The text as a number under the decimal mark: an optional sign, digits
// (with a decimal comma also grouped by thousands points, "1.234.567,5"),
// the decimal mark and digits, an exponent. No blanks around it.
bool TextSheetNumberText(const char* text, size_t size, char decimal);
