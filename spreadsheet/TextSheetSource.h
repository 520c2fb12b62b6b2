// The bytes of a text file read as a sheet, a megabyte at a time: UTF-16
// with a byte-order mark (little or big endian) comes out as UTF-8, any
// other file as it is. And the copy of a file the office is handed in its
// place when the file's own lines would shift its columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct TextSheetLayout;

// UTF-16 text turned into UTF-8 piece by piece: a byte or a surrogate cut
// off at the end of a piece waits for the next one; what is no character
// becomes U+FFFD.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
    void Feed(const char* data, size_t size, std::string& out);
    // What is left at the end of the text.
    void Finish(std::string& out);

private:
    void Put(uint32_t code, std::string& out);
    bool bigEndian_;
    int odd_ = -1;           // a byte waiting for its pair
    uint32_t high_ = 0;      // a high surrogate waiting for its low one
};

// 0 no UTF-16 byte-order mark at the start, 1 little endian, 2 big endian.
int Utf16MarkAt(const char* data, size_t size);

// Reads a file in pieces, decoding UTF-16 with a byte-order mark.
class TextSheetSource {
public:
    explicit TextSheetSource(const std::string& path);
    ~TextSheetSource();
    TextSheetSource(const TextSheetSource&) = delete;
    TextSheetSource& operator=(const TextSheetSource&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // The file's size in bytes (0 when it is no regular file).
    uint64_t Size() const { return size_; }
    bool Utf16() const { return mark_ > 0; }
    // The next piece (UTF-8 for a UTF-16 file, without its mark); false at
    // the end of the file or on a read error.
    bool Next(std::string& piece);
    // The bytes read from the file so far.
    uint64_t BytesRead() const { return read_; }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t read_ = 0;
    int mark_ = -1;  // -1 not known yet
    bool finished_ = false;
    std::string buffer_;
    Utf16Decoder decoder_{false};
};

// Writes to copy the file at path with every record's leading blanks and
// tabs left out, UTF-16 as UTF-8. False when it cannot be read or written.
bool WriteTrimmedTextSheetCopy(const std::string& path, const std::string& copy);
// Writes to copy the file at path as the layout has the office read it:
// UTF-16 as UTF-8, leading blanks left out (trimLeadingBlanks), numbers
// with thousands marks, minus signs and units written plainly in the same
// quotes (plainNumbers: "1 234,5" as "1234,5", "−1'234.5" as "-1234.5",
// "(1.234,56 €)" as "-1234,56", "12,5 %" as "12,5"; quoted
// fields that are texts, quotedAsText, stay as written).
// Every other byte stays. False when it cannot be read or written.
bool WriteTextSheetCopy(const std::string& path, const std::string& copy, const TextSheetLayout& layout);

// The copy of a text file the office is handed in its place
// (WriteTextSheetCopy) in a folder of its own under the temporary folder,
// bearing the file's name (the office names the sheet after it); the
// folder goes with the object.
class TextSheetCopy {
public:
    TextSheetCopy() = default;
    ~TextSheetCopy();
    TextSheetCopy(const TextSheetCopy&) = delete;
    TextSheetCopy& operator=(const TextSheetCopy&) = delete;

    // False when the copy cannot be made (nothing is left behind).
    bool Make(const std::string& path, const TextSheetLayout& layout);
    const std::string& Path() const { return path_; }

private:
    void Remove();
    std::string folder_;
    std::string path_;
};
