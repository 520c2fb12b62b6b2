// The text data file: a buffered character reader that understands the line
// ends of every platform and reads fields, numbers, dates, times and an
// invalid-value text with a chosen decimal point; and a writer of numbers,
// texts and line ends. Works on a file or on a text held in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DataFile.h"

class Arry;
class NewStr;

class AsciiFile : public DataFile {
public:
    // Large blocks: a table of many megabytes is read with few system calls.
    static constexpr uint32_t kReadBufferSize = 256 * 1024;
    static constexpr int kTokenSize = 128;
    static constexpr int kInvalidTextSize = 10;

    AsciiFile();
    ~AsciiFile() override;

    // Opening; each resets the end flag, the error code and the field flag.
    [[nodiscard]] const char* Open(const char* path, uint8_t readWrite);
    [[nodiscard]] const char* OpenWrite(const char* path, int32_t mode);
    [[nodiscard]] const char* Attach(int32_t handle);
    // Reads from a copy of the bytes; no file is involved.
    void AttachMemory(const char* bytes, uint32_t length);

    void SetSeparator(const char* text);
    void SetDecimalPoint(char c);
    // Exact numbers: each value is written in the shortest form that reads
    // back to the same double (else "%lG", six significant digits).
    void SetExactNumbers(bool on) { exactNumbers_ = on; }
    // The text (bounded to 9 characters) that stands for value when read.
    void SetInvalidValue(const char* text, double value);
    char DecimalPoint() const { return decimalPoint_; }
    double InvalidValue() const { return invalidValue_; }
    const char* GetErrorText() const;
    int32_t ErrorCode() const { return errorCode_; }
    bool AtEnd() const { return endOfData_ != 0; }

    [[nodiscard]] int64_t SeekTo(uint32_t offset) override;
    [[nodiscard]] int64_t SeekBy(int32_t distance) override;
    [[nodiscard]] int64_t Length() override;
    [[nodiscard]] int32_t ReadCode(void* buffer, uint32_t count) override;

    // Reading. GetChar gives '\n' once per line end (CR, LF, CR LF, LF CR;
    // carriage returns in a row count as one) and 0 at the end of the data
    // or at the end character 0x1A.
    int GetChar();
    // The next character that is not blank, ',' or ';'; 0 at a line end or
    // at the end. A UTF-8 byte-order mark at the start of the data is skipped.
    int NextFieldStart();
    // Reads one field into the token (decimal point as '.'), at most 126
    // characters; returns the character that ended it ('\n' for a line end,
    // 0 at the end of the data). Double quotes are dropped; blanks and
    // separators between them belong to the field.
    int ReadToken();
    const char* Token() const { return token_; }
    // A line as text: kept when it is UTF-8, read as Windows-1252 otherwise.
    // ReadLineInto keeps what fits n bytes, cut on a character boundary.
    [[nodiscard]] const char* ReadLine(NewStr& line);
    [[nodiscard]] const char* ReadLineInto(char* buffer, int n);
    [[nodiscard]] bool SkipLines(int n);
    // Reads up to n values of one line: 0 the line ended, 1 the line goes on
    // after n values, 2 a field is no number, 3 such a field with more of the
    // line behind it, 4 a read error.
    [[nodiscard]] int32_t ReadLineNumbers(uint32_t n, double* out, uint32_t* count);

    // Flags of ReadNumbers: keep the array's storage, stop after n values,
    // report too few values, leave the rest of the line, fill up to n with
    // the invalid value, and keep quiet about too many, too few or no values.
    enum ReadFlags : uint32_t {
        kKeepStorage = 0x1,
        kStopAtN = 0x2,
        kReportTooFew = 0x4,
        kKeepLineRest = 0x8,
        kFillInvalid = 0x10,
        kQuietTooMany = 0x20,
        kQuietTooFew = 0x40,
        kQuietNoData = 0x80,
    };
    // Result bits of ReadNumbers: the line was read to its end, the limit
    // was reached, too few values, none at all.
    enum ReadResult : uint32_t {
        kLineDone = 0x1,
        kLimitReached = 0x20,
        kTooFew = 0x40,
        kNoValues = 0x80,
    };
    // Reads the values of the current line into a one-dimensional Double
    // array narrowed to the values read; text (may be null) receives the
    // failure or notice, null when there is none.
    uint32_t ReadNumbers(Arry& array, uint32_t n, uint32_t flags, const char** text);
    // Reads values over all lines until a read gives none; lines counts the
    // line ends met. The failure's text, or null.
    const char* ReadAllNumbers(Arry& array, uint32_t* lines);

    // Writing; each returns the failure's text (null on success).
    [[nodiscard]] const char* WriteNumbers(const double* values, uint32_t count);
    [[nodiscard]] const char* WriteIntegers(const uint32_t* values, uint32_t count);
    // The text in its stored form (see EncodeStoredText).
    [[nodiscard]] const char* WriteText(const char* text);
    [[nodiscard]] const char* EndLine();
    // A whole line in one write: the start text, the values (the first
    // without separator), the end text and the line end (texts may be null).
    [[nodiscard]] const char* WriteLine(const char* start, const double* values, uint32_t count, const char* end);
    // The same line appended to out, for a writer that collects many lines
    // into one write (WriteChecked).
    void AppendLine(std::string& out, const char* start, const double* values, uint32_t count,
                    const char* end) const;
    // A one-dimensional array's values, the text when given, the line end;
    // an array of another rank raises the array error "only for 1D arrays".
    [[nodiscard]] const char* WriteArrayLine(const Arry& array, const char* text);

protected:
    // Clears the read buffer and the per-stream flags.
    void ResetState();

private:
    // The next byte of the data, or -1 at its end (or on a read error).
    int RawByte();
    // Puts back the byte RawByte gave last.
    void Unread();
    int64_t LogicalPosition() const;
    [[nodiscard]] const char* WriteField(const char* text);
    // One value's text as WriteNumbers writes it; its length.
    size_t FormatNumber(double value, char* text, size_t size) const;
    // Parses the token as a value: 1 a value, 0 not a number. A date takes
    // the following field of the line as its time when it is one (stop is
    // then that field's stop character).
    int ParseValue(double* value, int* stop);
    // A plain decimal number that lies whole in the buffer, read without
    // the token: 1 and the value with the stop character as ReadToken gives
    // it, or 0 with the position unchanged (the field takes the full road).
    int FastNumber(double* value, int* stop);
    bool MatchesInvalid(const char* token) const;

    uint8_t endOfData_ = 0;
    int32_t errorCode_ = 0;
    char token_[kTokenSize] = {};
    std::string separator_ = " ";
    std::string lineEnd_ = "\r\n";
    char decimalPoint_ = '.';
    bool exactNumbers_ = false;
    uint8_t fieldFlag_ = 0;
    char invalidText_[kInvalidTextSize] = {};
    double invalidValue_;
    std::unique_ptr<char[]> buffer_;
    uint32_t bufferCapacity_ = 0;
    int64_t bufferStart_ = 0;
    uint32_t bufferPos_ = 0;
    uint32_t bufferCount_ = 0;
    bool inMemory_ = false;
};

// "Zu viele Datenpunkte: Ein Array hat die maximale Größe erreicht!"
const char* TooManyPointsText();
