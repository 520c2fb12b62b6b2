// The Andor SIF reader: header lines split at single spaces, the version
// rule for the line numbers of the size lines, the header report and the
// frame as grey pixels with the first stored row at the bottom of the
// picture.
#include "image/SifFile.h"

#include "base/DateFormat.h"
#include "data/DataFile.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "image/GreyTarget.h"
#include "image/ImageFileIter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <climits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kFirstLineLength = 200;
// Longer header lines are cut; their rest is read and dropped.
constexpr size_t kMaxLineLength = size_t(1) << 16;
constexpr int kMaxBlocks = 3;

// Header lines: a line ends at an LF that does not follow a CR; an LF after
// a CR stays in the line; a NUL stands for an LF (and is dropped after one).
class SifLines {
public:
    explicit SifLines(int fd) : fd_(fd), buffer_(size_t(1) << 16) {}

    // False when the file ends before the line has a character or on a
    // read error.
    bool Read(std::string& line, size_t keep = kMaxLineLength)
    {
        line.clear();
        int previous = -1;
        bool any = false;
        for (;;) {
            int c = Byte();
            if (c < 0)
                return any;
            any = true;
            if (c == '\n' && previous != '\r')
                return true;
            if (c == 0) {
                if (previous == '\n')
                    continue;
                c = '\n';
            }
            if (line.size() < keep)
                line.push_back(static_cast<char>(c));
            previous = c;
        }
    }
    int64_t Position() const { return start_ + static_cast<int64_t>(pos_); }
    bool SeekTo(int64_t position)
    {
        if (::lseek(fd_, position, SEEK_SET) != position)
            return false;
        start_ = position;
        pos_ = count_ = 0;
        return true;
    }

private:
    int Byte()
    {
        if (pos_ == count_) {
            start_ += static_cast<int64_t>(count_);
            pos_ = count_ = 0;
            ssize_t r;
            do
                r = ::read(fd_, buffer_.data(), buffer_.size());
            while (r < 0 && errno == EINTR);
            if (r <= 0)
                return -1;
            count_ = static_cast<size_t>(r);
        }
        return buffer_[pos_++];
    }

    int fd_;
    std::vector<uint8_t> buffer_;
    size_t pos_ = 0;
    size_t count_ = 0;
    int64_t start_ = 0;
};

// Token k: the text after the k-th single space up to the next one.
std::string Token(const std::string& line, int k)
{
    size_t p = 0;
    for (int i = 0; i < k; ++i) {
        p = line.find(' ', p);
        if (p == std::string::npos)
            return {};
        ++p;
    }
    const size_t end = line.find(' ', p);
    return line.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

int64_t TokenInt(const std::string& line, int k)
{
    return std::strtoll(Token(line, k).c_str(), nullptr, 10);
}

// The software version number, token 54 x 1000 + token 55, from the
// instrument line. Tokens beyond +-10^15 (no version) are held there, so
// the sum cannot overflow and keeps its sign.
int64_t VersionNumber(const std::string& line)
{
    constexpr int64_t kMost = 1000000000000000;
    const int64_t major = std::clamp<int64_t>(TokenInt(line, 54), -kMost, kMost);
    const int64_t minor = std::clamp<int64_t>(TokenInt(line, 55), -kMost, kMost);
    return major * 1000 + minor;
}

// What the size lines of one block say.
struct SifBlock {
    int64_t frames = 0;
    int64_t totalSamples = 0;
    int64_t frameSamples = 0;
    int64_t fullWidth = 0;
    int64_t fullHeight = 0;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    int64_t hBinning = 0, vBinning = 0;
    int64_t width = 0;
    int64_t height = 0;
};

void AppendInstrumentReport(const std::string& line, std::string& r)
{
    char date[64];
    const double day = static_cast<double>(TokenInt(line, 4)) / 86400.0 + 25568.0;
    FormatDatePattern(date, sizeof date, "tt.MM.jjjj hh:mm:ss", day);
    r += "Date (UTC)\t: ";
    r += date;
    r += "\r\n";
    const std::string temperature = Token(line, 5);
    r += "Temperature (°C)\t: ";
    if (temperature.compare(0, 3, "-99") == 0 && temperature.size() >= 3)
        r += Token(line, 47) + " (Unstable)\r\n";
    else
        r += temperature + "\r\n";
    r += "Exposure Time (s)\t: " + Token(line, 12) + "\r\n";
    r += "Cycle Time (s)\t: " + Token(line, 14) + "\r\n";
    char rate[64];
    std::snprintf(rate, sizeof rate, "Pixel Readout Rate (MHz)\t: %.3g\r\n",
                  1e-6 / std::strtod(Token(line, 18).c_str(), nullptr));
    r += rate;
    r += "EM Gain Level\t: " + Token(line, 21) + "\r\n";
    r += "Vertical Shift Speed (s)\t: " + Token(line, 41) + "\r\n";
    r += "Pre-Amplifier Gain\t: " + Token(line, 43) + "\r\n";
    r += "Software Version\t: " + Token(line, 54) + "." + Token(line, 55) + "." + Token(line, 56) + "." +
         Token(line, 57);
    r += VersionNumber(line) == 0 ? " (4.18.30005.0 ?)\r\n" : "\r\n";
}

// Header lines 2 to 25 + e + f + e2 of a block (line 1 is its presence
// flag); false when the file ends or the sizes make no frame.
bool ReadBlockHeader(SifLines& lines, int64_t length, SifBlock& b, std::string* report)
{
    std::string line;
    if (!lines.Read(line))
        return false;
    int64_t version = VersionNumber(line);
    if (version == 0)
        version = 4018;
    const int e = version > 4012 ? 4 : 0;
    const int e2 = version > 4014 ? 1 : 0;
    if (report)
        AppendInstrumentReport(line, *report);
    for (int n = 3; n <= 25 + e; ++n) {
        if (!lines.Read(line))
            return false;
        if (!report) {
        } else if (n == 3) {
            *report += "Camera Model\t: " + line + "\r\n";
        } else if (n == 5) {
            *report += "Original Filename\t: " + line + "\r\n";
        } else if (n == 7) {
            std::string comment = line;
            while (!comment.empty() && comment.back() == '\n')
                comment.pop_back();
            if (!comment.empty())
                *report += "User Comment\t:" + comment + "\r\n";
        }
        if (n == 24 + e) {
            b.frames = TokenInt(line, 6);
            b.totalSamples = TokenInt(line, 8);
            b.frameSamples = TokenInt(line, 9);
            b.fullWidth = TokenInt(line, 3);
            b.fullHeight = TokenInt(line, 4);
        } else if (n == 25 + e) {
            b.left = TokenInt(line, 1);
            b.top = TokenInt(line, 2);
            b.right = TokenInt(line, 3);
            b.bottom = TokenInt(line, 4);
            b.hBinning = TokenInt(line, 5);
            b.vBinning = TokenInt(line, 6);
        }
    }
    // Every count is bounded by the file's length before it is used: each
    // ignored line takes a byte, each sample four.
    // The window's edges are held within the same bound before they are
    // subtracted, and products are compared by division, so no arithmetic
    // on a header's numbers can overflow.
    constexpr int64_t kLimit = int64_t(1) << 40;
    const auto sane = [&](int64_t v) { return v >= 0 && v <= kLimit; };
    const auto edge = [&](int64_t v) { return v >= -kLimit && v <= kLimit; };
    if (!sane(b.frames) || !sane(b.totalSamples) || !sane(b.frameSamples) || b.frames > length || !edge(b.left) ||
        !edge(b.right) || !edge(b.top) || !edge(b.bottom) || !sane(b.right - b.left + 1) ||
        !sane(b.top - b.bottom + 1))
        return false;
    b.width = b.right - b.left + 1;
    b.height = b.top - b.bottom + 1;
    if (b.hBinning > 1)
        b.width /= b.hBinning;
    if (b.vBinning > 1)
        b.height /= b.vBinning;
    if (b.width < 1 || b.height < 1 || b.width > b.frameSamples / b.height ||
        (b.frames > 0 && b.frameSamples > b.totalSamples / b.frames))
        return false;
    for (int64_t k = 0; k < b.frames + e2; ++k)
        if (!lines.Read(line))
            return false;
    return true;
}

void AppendWindowReport(const SifBlock& b, std::string& r)
{
    char text[160];
    if (b.width != b.fullWidth || b.height != b.fullHeight) {
        std::snprintf(text, sizeof text, "Sub Image\t: Hor.: [%lld - %lld]   Vert.: [%lld - %lld]\r\n",
                      static_cast<long long>(b.left), static_cast<long long>(b.right),
                      static_cast<long long>(b.bottom), static_cast<long long>(b.top));
        r += text;
    }
    if (b.hBinning > 1 || b.vBinning > 1) {
        std::snprintf(text, sizeof text, "Binning       \t: Hor.: %lld   Vert.: %lld\r\n",
                      static_cast<long long>(b.hBinning), static_cast<long long>(b.vBinning));
        r += text;
    }
}

// Rows of width floats from the file position on, the first row into the
// last target row.
bool ReadFloatRows(int fd, ImageFileIter& it, int32_t width, int32_t height, bool asArray)
{
    Arr2DIter cursor;
    if (!it.PrepareTarget(width, height, asArray, &cursor, false))
        return false;
    it.channels = 1;
    it.bits = -24;
    const GreyLevels levels(it.raw);
    const int64_t step = cursor.Lane(0).byteStep;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
    for (int32_t y = 0; y < height; ++y) {
        if (const char* error = ReadHandleText(fd, row.data(), static_cast<uint32_t>(row.size()))) {
            it.SetError(error);
            return false;
        }
        uint8_t* p = cursor.SetPos(0, static_cast<uint32_t>(height - 1 - y));
        for (int32_t x = 0; x < width; ++x, p += step) {
            const uint8_t* s = row.data() + size_t(x) * 4;
            const uint32_t bits = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
            float v;
            std::memcpy(&v, &bits, sizeof v);
            StoreGreyPixel(p, levels(v), asArray);
        }
    }
    it.ResetCursor();
    return true;
}

}  // namespace

int ReadSifImage(const char* name, int handle, int32_t frameIndex, bool asArray, ImageFileIter* iter, bool infoOnly)
{
    DataFile file;
    if (const char* error = handle > 0 ? file.Attach(handle) : file.OpenRead(name, 0)) {
        if (iter)
            iter->SetError(error);
        return 0;
    }
    const int fd = file.Handle();
    const int64_t length = file.Length();
    if (length < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        if (iter)
            iter->SetError(DataFileErrorText(DFE_UnknownFileFormat));
        return 0;
    }
    SifLines lines(fd);
    std::string line;
    if (!lines.Read(line, kFirstLineLength) || line.compare(0, 16, "Andor Technology") != 0) {
        if (iter)
            iter->SetError(DataFileErrorText(DFE_UnknownFileFormat));
        return 0;
    }
    std::string reportText = line + "\r\n";
    std::string* report = iter && iter->infoText ? &reportText : nullptr;
    const size_t firstLength = reportText.size();
    int64_t frames = 0;
    for (int b = 0; b < kMaxBlocks; ++b) {
        bool present = false;
        for (int t = 0; t < kMaxBlocks - b && !present; ++t) {
            if (!lines.Read(line))
                break;
            present = b == 0 && t == 0 ? TokenInt(line, 1) == 1 : !line.empty() && line[0] == '1';
        }
        if (!present)
            break;
        SifBlock block;
        if (!ReadBlockHeader(lines, length, block, report))
            break;
        const int64_t dataStart = lines.Position();
        const int64_t dataBytes = block.totalSamples * 4;
        // A block cut short counts the frames that are whole and ends the file.
        const bool whole = dataBytes <= length - dataStart;
        const int64_t blockFrames =
            whole ? block.frames : std::min(block.frames, std::max<int64_t>(0, length - dataStart) / (block.frameSamples * 4));
        frames += blockFrames;
        if (iter && frameIndex >= 0 && frameIndex < frames) {
            if (report) {
                AppendWindowReport(block, *report);
                iter->infoText->AppendN(report->data(), static_cast<int>(report->size()));
            }
            if (infoOnly) {
                iter->width = static_cast<int32_t>(block.width);
                iter->height = static_cast<int32_t>(block.height);
                iter->channels = 1;
                iter->bits = -24;
                return static_cast<int>(frames);
            }
            const int64_t offset = dataStart + (frameIndex - (frames - blockFrames)) * block.frameSamples * 4;
            if (block.width > INT32_MAX || block.height > INT32_MAX ||
                offset + block.width * block.height * 4 > length || ::lseek(fd, offset, SEEK_SET) != offset) {
                iter->SetError(DataFileErrorText(DFE_UnexpectedEof));
                return 0;
            }
            if (!ReadFloatRows(fd, *iter, static_cast<int32_t>(block.width), static_cast<int32_t>(block.height),
                               asArray))
                return 0;
            iter->SetError(nullptr);
            return static_cast<int>(frames);
        }
        if (report)
            report->resize(firstLength);
        if (!whole || !lines.SeekTo(dataStart + dataBytes))
            break;
    }
    if (iter) {
        // The frame lies beyond the frames the file holds.
        iter->SetError(DataFileErrorText(DFE_UnexpectedEof));
        return 0;
    }
    return static_cast<int>(std::min<int64_t>(frames, INT32_MAX));
}
