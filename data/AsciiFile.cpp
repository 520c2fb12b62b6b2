// AsciiFile: buffered reading of text data (line ends, fields, numbers with
// dates and times, invalid-value texts) and writing of numbers and lines.
#include "data/AsciiFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "base/Arry.h"
#include "base/DateParse.h"
#include "base/Errors.h"
#include "base/NanInf.h"
#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "base/TextFuncs.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"

namespace {

// Ctrl-Z, the DOS end-of-text mark. GetChar ends the data here even when more bytes follow.
constexpr int kEndChar = 0x1A;
// Further characters of a longer field are still read, so that the next field starts in the right
// place, but they are dropped.
constexpr int kMaxTokenLength = 126;
constexpr uint32_t kFirstReadBlock = 16 * 1024;
constexpr uint32_t kLineStep = 100;

// The comma is a break here, so callers that allow a decimal comma must test decimalPoint_ before
// asking.
bool IsFieldBreak(int c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

bool IsDigitChar(int c)
{
    return c >= '0' && c <= '9';
}

// Longest plain number the fast road takes (longer ones take the full one).
constexpr int kFastNumberLength = 64;

}  // namespace

AsciiFile::AsciiFile() : invalidValue_(NanValue()) {}

AsciiFile::~AsciiFile()
{
    CloseOnDestruction();
}

// Clears positions, flags and memory mode but keeps the buffer and its capacity, so a full-grown
// block serves the next file too.
void AsciiFile::ResetState()
{
    endOfData_ = 0;
    errorCode_ = 0;
    fieldFlag_ = 0;
    bufferStart_ = 0;
    bufferPos_ = 0;
    bufferCount_ = 0;
    inMemory_ = false;
}

const char* AsciiFile::Open(const char* path, uint8_t readWrite)
{
    ResetState();
    return OpenRead(path, readWrite);
}

const char* AsciiFile::OpenWrite(const char* path, int32_t mode)
{
    ResetState();
    const char* error = DataFile::OpenWrite(path, mode);
    // The file may not start at offset 0 after opening, so the logical position is taken from the
    // handle.
    if (!error)
        bufferStart_ = DataFile::SeekBy(0);
    return error;
}

const char* AsciiFile::Attach(int32_t handle)
{
    ResetState();
    return DataFile::Attach(handle);
}

// The bytes are copied, so the caller's memory need not outlive the call. A file still open is
// closed first; as nothing is returned here, a failure of that is reported separately.
void AsciiFile::AttachMemory(const char* bytes, uint32_t length)
{
    ReportLostFailure(CloseCurrent());
    ResetState();
    inMemory_ = true;
    // One byte is allocated even for an empty text, so buffer_ is never null in memory mode.
    buffer_.reset(new char[length > 0 ? length : 1]);
    if (length > 0)
        std::memcpy(buffer_.get(), bytes, length);
    bufferCapacity_ = length;
    bufferCount_ = length;
}

void AsciiFile::SetSeparator(const char* text)
{
    separator_ = text ? text : "";
}

void AsciiFile::SetDecimalPoint(char c)
{
    decimalPoint_ = c;
}

void AsciiFile::SetInvalidValue(const char* text, double value)
{
    StrCopyBounded(invalidText_, text, kInvalidTextSize);
    invalidValue_ = value;
}

const char* AsciiFile::GetErrorText() const
{
    return DataFileErrorText(errorCode_);
}

// The handle itself stands at the end of the block read ahead, so the caller's position is the
// start of the block plus the bytes used.
int64_t AsciiFile::LogicalPosition() const
{
    return bufferStart_ + bufferPos_;
}

int64_t AsciiFile::Length()
{
    return inMemory_ ? int64_t(bufferCapacity_) : DataFile::Length();
}

int64_t AsciiFile::SeekTo(uint32_t offset)
{
    endOfData_ = 0;
    errorCode_ = 0;
    fieldFlag_ = 0;
    // With nothing buffered the handle can be moved directly. Otherwise SeekBy may find the target
    // inside the block and spare a system call.
    if (!inMemory_ && bufferCount_ == 0) {
        int64_t position = DataFile::SeekTo(offset);
        if (position >= 0)
            bufferStart_ = position;
        bufferPos_ = 0;
        return position;
    }
    return SeekBy(static_cast<int32_t>(int64_t(offset) - LogicalPosition()));
}

int64_t AsciiFile::SeekBy(int32_t distance)
{
    int64_t target = LogicalPosition() + distance;
    if (inMemory_) {
        int64_t last = std::max<int64_t>(int64_t(bufferCapacity_) - 1, 0);
        bufferPos_ = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, last));
        return bufferPos_;
    }
    // The end of the block is included: the handle already stands there, so the next RawByte
    // simply reads the following block.
    if (target >= bufferStart_ && target <= bufferStart_ + bufferCount_) {
        bufferPos_ = static_cast<uint32_t>(target - bufferStart_);
        return target;
    }
    bufferCount_ = 0;
    bufferPos_ = 0;
    if (target < 0 || target > 0xFFFFFFFFll)
        return -1;
    int64_t position = DataFile::SeekTo(static_cast<uint32_t>(target));
    bufferStart_ = position >= 0 ? position : bufferStart_;
    return position;
}

// Takes what the buffer still holds, then reads the rest from the handle. Returns 0 on success,
// else an error code; bytes copied before a failure stay in the caller's buffer.
int32_t AsciiFile::ReadCode(void* buffer, uint32_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t fromBuffer = std::min(count, bufferCount_ - bufferPos_);
    if (fromBuffer > 0) {
        std::memcpy(out, buffer_.get() + bufferPos_, fromBuffer);
        bufferPos_ += fromBuffer;
    }
    if (fromBuffer == count)
        return 0;
    if (inMemory_ || !IsOpen())
        return inMemory_ ? DFE_UnexpectedEof : EBADF;
    // The rest comes straight from the file, behind the buffered bytes.
    bufferStart_ = LogicalPosition();
    bufferPos_ = 0;
    bufferCount_ = 0;
    int32_t code = ReadHandleCode(handle_, out + fromBuffer, count - fromBuffer);
    // The read may have ended short, so the handle is asked where it stands instead of adding
    // count.
    int64_t position = DataFile::SeekBy(0);
    if (position >= 0)
        bufferStart_ = position;
    return code;
}

// Returns the next byte as 0..255, or -1 at the end and on failure. Only a failure sets
// errorCode_, which is how the line readers tell the two apart.
int AsciiFile::RawByte()
{
    if (bufferPos_ < bufferCount_)
        return static_cast<unsigned char>(buffer_[bufferPos_++]);
    if (inMemory_ || !IsOpen())
        return -1;
    // The block grows from 16 KB: small files cost little, large ones few
    // system calls. The buffer is used up here, so nothing is kept.
    if (bufferCapacity_ < kReadBufferSize) {
        bufferCapacity_ = bufferCapacity_ == 0 ? kFirstReadBlock : std::min(bufferCapacity_ * 2, kReadBufferSize);
        buffer_.reset(new char[bufferCapacity_]);
    }
    ssize_t n;
    // A read interrupted by a signal is no failure and is repeated.
    do {
        n = ::read(handle_, buffer_.get(), bufferCapacity_);
    } while (n < 0 && errno == EINTR);
    // The new block begins where the old one ended, so the old count must be added before it is
    // reset.
    bufferStart_ += bufferCount_;
    bufferPos_ = 0;
    bufferCount_ = 0;
    if (n < 0) {
        errorCode_ = FileErrorCode(errno);
        return -1;
    }
    if (n == 0)
        return -1;
    bufferCount_ = static_cast<uint32_t>(n);
    return static_cast<unsigned char>(buffer_[bufferPos_++]);
}

// One step back is possible after each byte RawByte delivered, since a refill leaves the position
// just behind the first byte. The test covers a buffer emptied at the end of the data.
void AsciiFile::Unread()
{
    if (bufferPos_ > 0)
        --bufferPos_;
}

// Delivers characters with each style of line end folded into one '\n', and 0 at the end of the
// data. Once endOfData_ is set, it keeps returning 0 without reading until a seek or reset clears
// it.
int AsciiFile::GetChar()
{
    if (endOfData_)
        return 0;
    int c = RawByte();
    // The mark counts only as the very first bytes of the data; elsewhere the same three bytes are
    // ordinary text.
    if (c == 0xEF && bufferStart_ == 0 && bufferPos_ == 1 && bufferCount_ >= 3 &&
        static_cast<unsigned char>(buffer_[1]) == 0xBB && static_cast<unsigned char>(buffer_[2]) == 0xBF) {
        bufferPos_ = 3;  // the byte-order mark of a UTF-8 file
        c = RawByte();
    }
    if (c < 0 || c == kEndChar) {
        endOfData_ = 1;
        return 0;
    }
    // A run of returns with or without a following line feed is one line end. Any other byte found
    // behind it belongs to the next line and is given back.
    if (c == '\r') {
        do {
            c = RawByte();
        } while (c == '\r');
        if (c >= 0 && c != '\n')
            Unread();
        return '\n';
    }
    // Returns may also follow the line feed and are swallowed with it; the byte that ended the
    // search is given back.
    if (c == '\n') {
        c = RawByte();
        if (c == '\r') {
            do {
                c = RawByte();
            } while (c == '\r');
        }
        if (c >= 0)
            Unread();
        return '\n';
    }
    return c;
}

// Skips breaks up to the first character of a field. It returns 0 at a line end as well as at the
// end of the data, and the line end is then used up.
int AsciiFile::NextFieldStart()
{
    for (;;) {
        int c = GetChar();
        if (c == '\n' || c == 0)
            return 0;
        if (!IsFieldBreak(c))
            return c;
    }
}

// Leaves the field in token_ and returns the character that ended it, already consumed: a break,
// '\n', or 0 at the end. An empty rest of line gives an empty token_ and 0.
int AsciiFile::ReadToken()
{
    token_[0] = 0;
    int c = NextFieldStart();
    if (c == 0)
        return 0;
    int length = 0;
    bool quoted = false;
    for (;;) {
        // Quotes are dropped and only switch the meaning of breaks: "a b" in quotes is one field.
        // A line end closes the field even inside quotes.
        if (c == '"') {
            quoted = !quoted;
            c = GetChar();
            continue;
        }
        // Tested before the breaks, so with a decimal comma the text 3,5;7 gives 3.5 and stops at
        // the semicolon.
        if (c == decimalPoint_)
            c = '.';
        else if (c == '\n' || c == 0 || (!quoted && IsFieldBreak(c)))
            break;
        if (length < kMaxTokenLength)
            token_[length++] = static_cast<char>(c);
        c = GetChar();
    }
    token_[length] = 0;
    return c;
}

const char* AsciiFile::ReadLine(NewStr& line)
{
    std::string text;
    for (int c = GetChar(); c != '\n' && c != 0; c = GetChar())
        text += static_cast<char>(c);
    text = DecodeStoredText(text);
    // Capacity is computed after decoding, which can change the length. It grows in steps of 100,
    // and the comparison with >= leaves room for the closing zero: 250 characters go from 100 to
    // 300.
    uint32_t capacity = std::max(line.Capacity(), kLineStep);
    while (text.size() >= capacity)
        capacity += kLineStep;
    line.SetCapacity(int64_t(capacity) - 1);
    std::memcpy(line.Text(), text.c_str(), text.size() + 1);
    return errorCode_ != 0 ? GetErrorText() : nullptr;
}

const char* AsciiFile::ReadLineInto(char* buffer, int n)
{
    // A few bytes beyond the buffer show whether its last character is whole.
    const size_t keep = static_cast<size_t>(std::max(n, 1)) + 3;
    std::string text;
    bool cut = false;
    // The line is read to its end even when the buffer is full, so the next call starts on the
    // next line. With n of 0 or less the line is merely skipped.
    for (int c = GetChar(); c != '\n' && c != 0; c = GetChar()) {
        if (text.size() < keep)
            text += static_cast<char>(c);
        else
            cut = true;
    }
    if (n > 0) {
        const std::string line = cut ? GetStoredField(text.data(), text.size()) : DecodeStoredText(text);
        StrCopyBounded(buffer, line.c_str(), n);
    }
    return errorCode_ != 0 ? GetErrorText() : nullptr;
}

// Returns false when the data ends before n line ends have been passed.
bool AsciiFile::SkipLines(int n)
{
    for (int i = 0; i < n; ++i) {
        int c;
        do {
            c = GetChar();
        } while (c != '\n' && c != 0);
        if (c == 0)
            return false;
    }
    return true;
}

bool AsciiFile::MatchesInvalid(const char* token) const
{
    size_t length = std::strlen(invalidText_);
    if (length == 0)
        return false;
    // A closing asterisk makes the rest a prefix, compared without regard to case: n* matches NaN
    // and none. A lone asterisk matches every field.
    if (invalidText_[length - 1] == '*')
        return strncasecmp(token, invalidText_, length - 1) == 0;
    return strcasecmp(token, invalidText_) == 0;
}

// Tries token_ as number, time and date in turn, led by the character where the number stopped:
// 12:30 stops at the colon, 24.12.05 at the second point. Returns 1 with the value set, or 0 with
// the value untouched.
int AsciiFile::ParseValue(double* value, int* stop)
{
    const char* end = token_;
    double v = StrtodNan(token_, &end);
    if (end != token_ && *end == 0) {
        *value = v;
        return 1;
    }
    if (*end == ':') {
        const char* timeEnd = token_;
        double t = ParseTimeHMS(token_, &timeEnd);
        if (timeEnd != token_ && *timeEnd == 0) {
            *value = t;
            return 1;
        }
        return 0;
    }
    if (*end != '.')
        return 0;
    const char* dateEnd = token_;
    double day = ParseDateDMY(token_, &dateEnd);
    if (dateEnd == token_ || *dateEnd != 0)
        return 0;
    *value = day;
    if (*stop == '\n' || *stop == 0)
        return 1;
    // A time may follow the date as the next field of the line; any other
    // field is read again as the next value.
    const int64_t before = LogicalPosition();
    // Looking ahead may reach the end of the data, and SeekBy does not clear that flag, so it is
    // saved for the way back.
    const uint8_t endBefore = endOfData_;
    int next = ReadToken();
    const char* timeEnd = token_;
    double t = token_[0] ? ParseTimeHMS(token_, &timeEnd) : 0;
    // The time is added to the day, and stop takes over the end of the second field, so the caller
    // still notices a line that ends there.
    if (token_[0] && timeEnd != token_ && *timeEnd == 0) {
        *value = day + t;
        *stop = next;
    } else {
        // The field just read normally lies in the buffer; only a pipe whose
        // buffer was refilled inside the field cannot step back.
        (void)SeekBy(static_cast<int32_t>(before - LogicalPosition()));
        endOfData_ = endBefore;
    }
    return 1;
}

// Reads a plain number straight from the block without going through token_. On 0 neither the
// position nor the value has changed, so ReadToken can take the same field again.
int AsciiFile::FastNumber(double* value, int* stop)
{
    if (endOfData_)
        return 0;
    const char* b = buffer_.get();
    const uint32_t n = bufferCount_;
    uint32_t p = bufferPos_;
    while (p < n && b[p] != decimalPoint_ && IsFieldBreak(b[p]))
        ++p;
    if (p >= n || (p == 0 && bufferStart_ == 0))
        return 0;  // the block ends here, or the data begins (byte-order mark)
    char text[kFastNumberLength];
    int length = 0;
    for (; p < n; ++p) {
        char c = b[p];
        if (c == decimalPoint_)
            c = '.';
        else if (!IsDigitChar(c) && c != '-' && c != '+' && c != 'e' && c != 'E')
            break;
        if (length == kFastNumberLength)
            return 0;
        text[length++] = c;
    }
    // A number touching the end of the block may continue in the next one, so it is left to
    // ReadToken, which can refill.
    if (p >= n || length == 0)
        return 0;
    const char end = b[p];
    const bool lineEnd = end == '\r' || end == '\n' || end == kEndChar;
    // A field that goes on with another character, such as the colon of 12:30, is left to
    // ParseValue.
    if (!lineEnd && (end == decimalPoint_ || !IsFieldBreak(end)))
        return 0;
    // The forms strtod reads alike: a digit or a point first, after a minus.
    const char first = text[0] == '-' && length > 1 ? text[1] : text[0];
    if (!IsDigitChar(first) && first != '.')
        return 0;
    double v = 0;
    const auto r = std::from_chars(text, text + length, v);
    // The whole text must be used up: 1-2 passes the character test, but from_chars stops at the
    // minus. Values out of range also take the full road.
    if (r.ec != std::errc() || r.ptr != text + length)
        return 0;
    *value = v;
    if (lineEnd) {
        // The position stays on the line end so that GetChar folds it into one '\n' or notes the
        // end of the data.
        bufferPos_ = p;
        *stop = GetChar();
    } else {
        bufferPos_ = p + 1;
        *stop = end;
    }
    return 1;
}

// Returns 0 when the line or the data ended, 1 when n values are stored and more fields follow, 2
// or 3 for an unreadable field at the end of the line or before it, and 4 for a read failure.
// Values stored so far are counted in each case.
int32_t AsciiFile::ReadLineNumbers(uint32_t n, double* out, uint32_t* count)
{
    *count = 0;
    // Any break will do here; it must not be '\n' or 0, which mean that the line is over.
    int stop = ' ';
    for (;;) {
        if (stop == '\n')
            return 0;
        if (*count >= n) {
            if (NextFieldStart() != 0) {
                // The first character of the surplus field is given back, so another call
                // continues with that field.
                Unread();
                return 1;
            }
            return errorCode_ != 0 ? 4 : 0;
        }
        double fast = 0;
        if (FastNumber(&fast, &stop)) {
            out[(*count)++] = fast;
            if (stop == 0)
                return errorCode_ != 0 ? 4 : 0;
            continue;
        }
        stop = ReadToken();
        if (token_[0] == 0)
            return errorCode_ != 0 ? 4 : 0;
        double value = 0;
        if (ParseValue(&value, &stop)) {
            out[(*count)++] = value;
        } else if (MatchesInvalid(token_)) {
            out[(*count)++] = invalidValue_;
        } else if (invalidText_[0] != 0) {
            // Without an invalid-value text, unreadable fields are skipped and take no place in
            // out; with one, they stop the line.
            return (stop == '\n' || stop == 0) ? 2 : 3;
        }
        if (stop == 0)
            return errorCode_ != 0 ? 4 : 0;
    }
}

// The separator goes in front of each field but the first of a line. fieldFlag_ remembers that a
// field was written, until EndLine, WriteLine or a reset clears it.
const char* AsciiFile::WriteField(const char* text)
{
    if (fieldFlag_ && !separator_.empty()) {
        if (const char* error = WriteChecked(separator_.data(), static_cast<uint32_t>(separator_.size())))
            return error;
    }
    fieldFlag_ = 1;
    return WriteChecked(text, static_cast<uint32_t>(std::strlen(text)));
}

// Returns the length of the text. Exact mode turns 1234567 into 1234567, while the six digits of
// %G make it 1.23457E+06. NaN and infinity take the second road in both modes.
size_t AsciiFile::FormatNumber(double value, char* text, size_t size) const
{
    if (exactNumbers_ && std::isfinite(value)) {
        // The shortest text that reads back to the value, in %G's style.
        char* const end = std::to_chars(text, text + size - 1, value).ptr;
        *end = 0;
        if (char* e = std::strchr(text, 'e'))
            *e = 'E';
    } else {
        SprintfNan(text, size, "%lG", value);
    }
    // The point is replaced last, because both formatting roads are expected to write '.'.
    if (decimalPoint_ != '.')
        if (char* p = std::strchr(text, '.'))
            *p = decimalPoint_;
    return std::strlen(text);
}

const char* AsciiFile::WriteNumbers(const double* values, uint32_t count)
{
    char text[kTokenSize];
    for (uint32_t i = 0; i < count; ++i) {
        (void)FormatNumber(values[i], text, sizeof text);
        if (const char* error = WriteField(text))
            return error;
    }
    return nullptr;
}

// Builds a whole line in memory without touching the file or fieldFlag_. Separators stand only
// between the numbers; start and end must bring their own.
void AsciiFile::AppendLine(std::string& out, const char* start, const double* values, uint32_t count,
                           const char* end) const
{
    if (start && *start)
        out += EncodeStoredText(start);
    char text[kTokenSize];
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            out += separator_;
        out.append(text, FormatNumber(values[i], text, sizeof text));
    }
    if (end && *end)
        out += EncodeStoredText(end);
    out += lineEnd_;
}

const char* AsciiFile::WriteLine(const char* start, const double* values, uint32_t count, const char* end)
{
    std::string line;
    AppendLine(line, start, values, count, end);
    // The line is complete, so a WriteField that follows must begin without a separator.
    fieldFlag_ = 0;
    // The length passed to WriteChecked has 32 bits; a longer line is refused before any of it is
    // written.
    if (line.size() > 0xFFFFFFFFu)
        return DataFileErrorText(DFE_TooManyValues);
    return WriteChecked(line.data(), static_cast<uint32_t>(line.size()));
}

const char* AsciiFile::WriteIntegers(const uint32_t* values, uint32_t count)
{
    char text[16];
    for (uint32_t i = 0; i < count; ++i) {
        // The words are printed as signed numbers: 4294967295 appears as -1. The longest text has
        // 11 characters and fits with its closing zero.
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(values[i]));
        if (const char* error = WriteField(text))
            return error;
    }
    return nullptr;
}

const char* AsciiFile::WriteText(const char* text)
{
    if (!text)
        return nullptr;
    // Windows-1252 where every character has a code, as the line reader and
    // the Windows program take it.
    const std::string stored = EncodeStoredText(text);
    return WriteChecked(stored.data(), static_cast<uint32_t>(stored.size()));
}

const char* AsciiFile::EndLine()
{
    fieldFlag_ = 0;
    return WriteChecked(lineEnd_.data(), static_cast<uint32_t>(lineEnd_.size()));
}

const char* AsciiFile::WriteArrayLine(const Arry& array, const char* text)
{
    // Arrays of any other rank are refused by an exception, not by an error text, before anything
    // is written.
    if (array.Rank() != 1)
        throw ArryError(ArryErrorCode::Only1D, &array, array.Rank());
    uint32_t n = array.GetSize1D();
    for (uint32_t i = 0; i < n; ++i) {
        double v = array.GetDouble1D(i);
        if (const char* error = WriteNumbers(&v, 1))
            return error;
    }
    // The text follows the last number directly, without a separator.
    if (text)
        if (const char* error = WriteText(text))
            return error;
    return EndLine();
}
