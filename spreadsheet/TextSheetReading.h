// The field separator and decimal mark of a text file read as a sheet, told
// from the first records of the file, title lines included: the separator
// is the one that gives every record the same number of columns and no
// field that looks like a number but reads as none; a comma is a decimal
// mark only where a semicolon or a tab separates the fields, or where no
// reading with commas between the fields is consistent.
#pragma once

#include <cstddef>
#include <string>

struct TextSheetReading {
    // ',', ';', '\t', or ' ' for runs of blanks and tabs.
    char separator = ',';
    char decimal = '.';  // '.' or ','
    // Commas separate the fields, but the file reads as consistently with
    // decimal commas and gives other numbers that way ("1,5,2,5" in every
    // line): the user is told which reading was taken.
    bool commaAmbiguous = false;
    // Every number reads as well with the other decimal mark, and a field
    // then gives another number ("1,234" as 1234 and as 1,234): the first
    // such field, its line (from 1) and its plain text in the reading taken
    // and in the other one, for telling the user.
    struct TwoWays {
        std::string text;
        size_t line = 0;
        std::string taken;
        std::string other;
    } twoWays;
};

// The reading of the records in data (UTF-8 or Windows-1252, without a
// byte-order mark). cut: data ends before the file does, so its last
// record may be incomplete and is not looked at.
TextSheetReading DecideTextSheetReading(const char* data, size_t size, bool cut);

// The text as a number under the decimal mark: an optional sign (also the
// minus sign U+2212), digits, perhaps grouped by thousands marks between
// groups of three ("1.234.567,5", "1,234.5", "1 234,5" with a blank, U+00A0
// or U+202F, "1'234.5", "1’234.5"; one kind of mark in a number, never
// the decimal mark), the decimal mark and digits, an exponent. No blanks
// around it.
bool TextSheetNumberText(const char* text, size_t size, char decimal);
// The same, and plain gets the number as the office reads it under the
// decimal mark: an ASCII sign, no thousands marks ("-1234,5" for
// "−1 234,5" with a decimal comma).
bool TextSheetNumberPlain(const char* text, size_t size, char decimal, std::string* plain);
// A field that holds nothing but what numbers are written with, and so
// is meant as one number or several, also inside a currency, a percent
// sign, parentheses or a trailing minus: a date ("2024-05-03") or a text
// is not.
bool TextSheetLooksNumeric(const char* text, size_t size);

// What a number written with a sign or unit around it carries.
enum class TextSheetUnit { None, Currency, Percent, Negative };
// A number as bank exports, ledgers and spreadsheets write it around the
// plain one (TextSheetNumberPlain): a currency sign or code before or after
// it ("1.234,56 €", "$1,234.56", "CHF 1'234.50", "-€5,00"), a percent sign
// after it ("12,5 %"), parentheses for a negative one ("(1.234,56)") or a
// trailing minus ("1.234,56-"). plain gets the number as the office reads
// it (the percent as the number written: "12,5" for "12,5 %"), unit what
// the text carried around it (None for a plain number). Blanks (also
// U+00A0, U+202F) may stand between the number and its sign or unit.
bool TextSheetNumberWritten(const char* text, size_t size, char decimal, std::string* plain, TextSheetUnit* unit);
// Groups of one to three digits, then one or two of one or two digits,
// split by blanks: sexagesimal coordinates and times ("05 34 31.9",
// "+22 00 52", "-0 30 12,5") and binnings ("2 2"), with a sign before the
// first group and decimals after the last one. Such a field between tabs,
// semicolons or commas is one text, never several numbers.
bool TextSheetGroupedDigits(const char* text, size_t size);
