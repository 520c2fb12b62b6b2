// Reads everything a text data file offers: its kind, its lines, its fields
// and its numbers (with decimal point and comma, with and without an
// invalid-value text, line by line, into growing arrays and through the
// import's line reader), the same bytes once from memory and once through a
// file, whose results must agree. Shared by the fuzz target and the
// seeded-mutation test; it must return for any input without a crash, a
// hang or an unbounded allocation, and reports a broken invariant through
// the handler given.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "data/AsciiFile.h"
#include "data/LineReader.h"
#include "data/UnknownFile.h"

// Called with a description when an invariant does not hold (the test fails
// on it, the libFuzzer target aborts).
using TextDataFailure = void (*)(const char* what);

// An in-memory file holding the bytes, or -1.
inline int TextDataMemoryFile(const uint8_t* data, size_t size)
{
    int fd = memfd_create("text", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    for (size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// What one reading pass saw, compared between memory and file.
struct TextDataTrace {
    std::vector<std::string> lines;
    std::vector<double> numbers;
    std::vector<int32_t> results;
    std::string tokens;

    bool operator==(const TextDataTrace& o) const
    {
        // Numbers compare by their bits: NaN is an ordinary value here.
        if (numbers.size() != o.numbers.size())
            return false;
        return lines == o.lines && results == o.results && tokens == o.tokens &&
               (numbers.empty() ||
                std::memcmp(numbers.data(), o.numbers.data(), numbers.size() * sizeof(double)) == 0);
    }
};

// Every call of a pass must consume input; more steps than bytes (plus one
// per line end a step may stop on) means a reader that stands still.
inline bool TextDataStepsLeft(size_t& steps)
{
    return steps-- > 0;
}

// The values of an array read, appended to the trace.
inline void TextDataKeep(const Arry& array, TextDataTrace& trace)
{
    if (array.Rank() != 1)
        return;
    for (uint32_t i = 0; i < array.GetSize1D(); ++i)
        trace.numbers.push_back(array.GetDouble1D(i));
}

// The import's line reader over the file: keywords, separators and numbers
// with the decimal decision, every line walked to its end.
inline void TextDataLinePass(AsciiFile& f, size_t size, TextDataTrace& trace, TextDataFailure fail)
{
    static const LineKeyword kKeywords[] = {{"Zeit", 1}, {"n.v.", 2}, {"1/cm", 3}, {"#", 4}, {nullptr, 0}};
    (void)f.SeekTo(0);
    LineReader reader(&f);
    size_t steps = 2 * size + 4;
    while (TextDataStepsLeft(steps) && reader.ReadLine()) {
        const size_t length = std::strlen(reader.Line() ? reader.Line() : "");
        trace.results.push_back(reader.MatchKeyword(kKeywords));
        reader.StripTrailingSeparators(0);
        // Every round moves on by at least one character or ends the line.
        for (size_t round = 0; round <= length + 1 && reader.SkipSeparators() != 0; ++round) {
            const uint32_t before = reader.Position();
            double value = 0;
            if (reader.ScanNumber(&value, 0) && reader.Position() > before)
                trace.numbers.push_back(value);
            else
                reader.NextChar();
        }
        if (reader.Position() > length)
            fail("line reader position beyond its line");
        trace.results.push_back(reader.DecimalSeparator());
    }
    if (!f.AtEnd())
        fail("the line reader does not end");
}

// Lines first, then from the start again the numbers of every line, then
// tokens; the reader is reset by seeking to 0.
inline void TextDataPass(AsciiFile& f, size_t size, char decimal, const char* invalid, TextDataTrace& trace,
                         TextDataFailure fail)
{
    f.SetDecimalPoint(decimal);
    f.SetInvalidValue(invalid, -1.0);
    NewStr line;
    size_t steps = 2 * size + 4;
    while (!f.AtEnd() && TextDataStepsLeft(steps)) {
        (void)f.ReadLine(line);
        if (!IsValidUtf8(line.Text()))
            fail("a line read is not UTF-8");
        trace.lines.emplace_back(line.Text());
    }
    if (!f.AtEnd())
        fail("reading lines does not end");

    (void)f.SeekTo(0);
    steps = 2 * size + 4;
    double values[8];
    while (!f.AtEnd() && TextDataStepsLeft(steps)) {
        uint32_t count = 99;
        const int32_t result = f.ReadLineNumbers(8, values, &count);
        if (count > 8 || result < 0 || result > 4)
            fail("line numbers out of range");
        trace.results.push_back(result);
        trace.numbers.insert(trace.numbers.end(), values, values + (count <= 8 ? count : 0));
        if (result == 2 || result == 3)
            (void)f.SkipLines(result == 3 ? 1 : 0);
    }
    if (!f.AtEnd())
        fail("reading numbers does not end");

    // The same values into growing arrays, all lines at once and line by
    // line with the flags of the import.
    (void)f.SeekTo(0);
    Arry all;
    uint32_t lineEnds = 0;
    f.ReadAllNumbers(all, &lineEnds);
    if (lineEnds > size + 1)
        fail("more line ends than bytes");
    TextDataKeep(all, trace);
    (void)f.SeekTo(0);
    steps = 2 * size + 4;
    static const uint32_t kFlags[] = {0, AsciiFile::kStopAtN | AsciiFile::kKeepLineRest,
                                      AsciiFile::kFillInvalid | AsciiFile::kReportTooFew, AsciiFile::kKeepStorage};
    for (uint32_t k = 0; !f.AtEnd() && TextDataStepsLeft(steps); ++k) {
        Arry line;
        const char* text = nullptr;
        trace.results.push_back(static_cast<int32_t>(f.ReadNumbers(line, 5, kFlags[k % 4], &text)));
        TextDataKeep(line, trace);
    }
    if (!f.AtEnd())
        fail("reading numbers into arrays does not end");
    TextDataLinePass(f, size, trace, fail);

    (void)f.SeekTo(0);
    steps = 2 * size + 4;
    while (TextDataStepsLeft(steps)) {
        const int stop = f.ReadToken();
        if (std::strlen(f.Token()) >= static_cast<size_t>(AsciiFile::kTokenSize))
            fail("token longer than its buffer");
        trace.tokens += f.Token();
        trace.tokens += static_cast<char>(stop == '\n' ? '|' : ' ');
        if (stop == 0 && f.AtEnd())
            break;
    }
    if (!f.AtEnd())
        fail("reading tokens does not end");

    // A bounded line read and a walk of seeks and characters.
    (void)f.SeekTo(0);
    char small[7];
    (void)f.ReadLineInto(small, sizeof small);
    if (std::strlen(small) >= sizeof small || !IsValidUtf8(small))
        fail("bounded line read overran or split a character");
    const int32_t third = static_cast<int32_t>(size / 3);
    (void)f.SeekTo(static_cast<uint32_t>(third));
    (void)f.SeekBy(-third / 2);
    (void)f.SeekBy(third);
    for (int i = 0; i < 64 && f.GetChar() != 0; ++i) {
    }
}

inline void TextDataReadAll(const uint8_t* data, size_t size, TextDataFailure fail)
{
    const uint32_t n = static_cast<uint32_t>(size);
    struct Setting {
        char decimal;
        const char* invalid;
    };
    static const Setting kSettings[] = {{'.', ""}, {',', "n.v."}, {'.', "x*"}};
    for (const Setting& s : kSettings) {
        TextDataTrace inMemory;
        TextDataTrace fromFile;
        AsciiFile memory;
        memory.AttachMemory(reinterpret_cast<const char*>(data), n);
        TextDataPass(memory, size, s.decimal, s.invalid, inMemory, fail);
        const int fd = TextDataMemoryFile(data, size);
        if (fd < 0)
            return;
        {
            AsciiFile file;
            if (file.Attach(fd) == nullptr) {
                TextDataPass(file, size, s.decimal, s.invalid, fromFile, fail);
                (void)file.Detach();
            }
        }
        if (!(inMemory == fromFile))
            fail("memory and file reads differ");
        if (s.decimal == '.') {
            UnknownFile kind;
            const uint16_t fromHandle = kind.DetectKind(fd, "probe.txt");
            const uint32_t head = n < UnknownFile::kHeadSize ? n : UnknownFile::kHeadSize;
            for (const char* name : {"probe.txt", "probe.FITS", "probe.bmp", "probe.xls", "probe"})
                kind.ClassifyBytes(data, head, static_cast<int64_t>(size), name);
            if (kind.ClassifyBytes(data, head, static_cast<int64_t>(size), "probe.txt") != fromHandle)
                fail("kind from the handle and from the bytes differ");
        }
        ::close(fd);
    }
}
