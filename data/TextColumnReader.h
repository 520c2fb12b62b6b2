// Reading columns of a numeric text file into arrays, a block of lines at a
// time, so that a job can show progress and stop between blocks. Serves the
// column layout (X and several Y columns) and the triple layout (X, Y and
// several Z columns) of the text import.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Arry;
class AsciiFile;
class TextImportUi;

class TextColumnReader {
public:
    enum Status { More, Done, Failed };

    // Columns layout: X column and yCount Y columns from firstY (the X
    // column skipped among them). Empty, or the error text.
    std::string BeginColumns(AsciiFile& reader, int32_t xColumn, int32_t firstY, int32_t yCount, TextImportUi* ui);
    // Triple layout: X, Y and zCount Z columns from firstZ.
    std::string BeginTriples(AsciiFile& reader, int32_t xColumn, int32_t yColumn, int32_t firstZ, int32_t zCount,
                             TextImportUi* ui);
    // Reads up to maxLines lines.
    Status Step(uint32_t maxLines);
    // The error after Failed.
    const std::string& Error() const { return error_; }
    uint32_t Rows() const { return rows_; }
    // Moves the values read into the arrays (as many as were given to
    // Begin: X, then the others); arrays of columns without data are
    // emptied, and so is X without an X column.
    void TakeArrays(Arry* const* arrays);

private:
    void Setup(AsciiFile& reader, TextImportUi* ui);
    Status ReadLine();
    Status FirstLine(uint32_t count, int32_t code);
    void AddRow(uint32_t count);
    bool Grow();
    std::string MissingText(uint32_t missing) const;
    Status Fail(std::string text);
    // Shows once, at the end, how many fields took the replacement value.
    void ReportReplaced();

    AsciiFile* reader_ = nullptr;
    TextImportUi* ui_ = nullptr;
    bool triples_ = false;
    bool first_ = true;
    bool estimated_ = false;
    // 1-based column of each array (0: none), and how many lead (X, or X and
    // Y) before the repeated ones.
    std::vector<int32_t> columns_;
    uint32_t need_ = 0;
    uint32_t minimal_ = 0;
    size_t active_ = 0;
    std::vector<double> line_;
    std::vector<double*> data_;
    std::vector<Arry> arrays_;
    uint32_t rows_ = 0;
    uint32_t replaced_ = 0;   // fields that were no number and took the replacement value
    uint32_t capacity_ = 0;
    int64_t startOffset_ = 0;
    std::string error_;
};

// "Nicht genügend Daten gefunden: %d %s%s" with the stem ("Reih",
// "Spalt") and "e fehlt!" or "en fehlen!".
std::string NotEnoughDataText(uint32_t missing, const char* stem);
// The error of a field that is no number, or the reader's read error.
std::string ReaderFieldError(const AsciiFile& reader);
