// Opening a raw video file (and the base file of a chunk), decoding one of
// its frames through the raw decoding of the iterator, and the frame's
// information lines; and the file's reader in the image reader table, which
// keeps the file open between its frames.
#include "image/MlvFile.h"

#include "base/NewStr.h"
#include "data/UnknownFile.h"
#include "image/BadPixelMap.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileReaders.h"
#include "image/RawDark.h"
#include "image/RawFrameIter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns a file name and a frame number into a decoded picture with its information text. Open
// builds the block index, taking header blocks from the base file first when the name is that of a
// chunk, and copies the picture's size, levels and pattern out of it. ReadFrame then fetches the
// samples, passes them through the iterator's raw decoding and lets AppendInfo report what that
// decoding applied, so the text depends on the iterator's state after the decoding. The reader at
// the end holds one such file and opens it anew only when another name is asked for.
constexpr uint32_t kMaxIndexedFrames = 1000000;
constexpr uint32_t kBaseScanLimit = 200;

int OpenRead(const std::string& name, uint64_t& size)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // Only a regular file has a size that can bound the block scan; anything else is closed again
    // here, so a failure leaves no descriptor behind.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// The base file of a chunk: the extension replaced by "mlv" (appended when
// the name has none); empty for a file that is a base file itself.
std::string BaseFileName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    // A dot inside a directory name is no extension: "/a.b/clip" becomes "/a.b/clip.mlv", while
    // "clip.M00" becomes "clip.mlv".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExtension && strcasecmp(name.c_str() + dot + 1, "mlv") == 0)
        return {};
    return (hasExtension ? name.substr(0, dot) : name) + ".mlv";
}

void Appendf(NewStr& s, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Appendf(NewStr& s, const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // The return value is the length the whole text would have had, not what fitted, so the count
    // appended is limited to the 255 characters the buffer can hold; a negative value is a
    // formatting error and appends nothing.
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        s.AppendN(line, std::min<int>(n, int(sizeof line) - 1));
}

}  // namespace

int32_t MlvFile::Open(const char* fileName)
{
    Close();
    uint64_t size = 0;
    fd_ = OpenRead(fileName, size);
    if (fd_ < 0)
        return -1;
    name_ = fileName;
    // The index gathers blocks over several scans, so a reused object must start from an empty one
    // or it would keep the previous file's headers and frames.
    index = MlvIndex();
    const std::string base = BaseFileName(name_);
    if (!base.empty()) {
        uint64_t baseSize = 0;
        const int baseFd = OpenRead(base, baseSize);
        if (baseFd >= 0) {
            // Must run before the scan of the file itself: the index keeps the first occurrence of
            // a header block, so the base file's headers win. No frames are indexed here, as their
            // offsets would belong to a descriptor that is closed right after. A base file that
            // cannot be opened is no error.
            index.Scan(baseFd, baseSize, false, kBaseScanLimit);
            ::close(baseFd);
        }
    }
    index.Scan(fd_, size, true, kMaxIndexedFrames);
    frameCount = static_cast<int32_t>(index.frames.size());
    width = index.U16("RAWI", 16);
    height = index.U16("RAWI", 18);
    blackLevel = static_cast<int32_t>(index.U32("RAWI", 48));
    whiteLevel = static_cast<int32_t>(index.U32("RAWI", 52));
    bayerPattern = static_cast<int32_t>(index.U32("RAWI", 96) & 3);
    // Saved first because Close sets frameCount to 0.
    const int32_t count = frameCount;
    if (count == 0)
        Close();
    return count;
}

void MlvFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    name_.clear();
    frameCount = 0;
}

bool MlvFile::ReadFrame(int32_t frame, bool asArray, ImageFileIter& it)
{
    // Either side is 0 when no RAWI block was found, as with a chunk whose base file is absent.
    if (uint64_t(width) * uint64_t(height) == 0) {
        it.SetError(kMlvNoFormatText);
        return false;
    }
    std::vector<uint16_t> samples;
    if (const char* error = ReadSamples(frame, samples)) {
        it.SetError(error);
        return false;
    }
    it.SetError(nullptr);
    it.bits = static_cast<int32_t>(index.U32("RAWI", 44));
    RAWRawIter raw;
    // raw is given a pointer into samples, so that vector has to stay alive and unresized until
    // DecodeRaw returns.
    raw.Init(samples.data(), width, height, width, bayerPattern);
    if (!it.DecodeRaw(raw, blackLevel, whiteLevel, asArray)) {
        // A decoding that makes no picture (a superpixel block larger than
        // the frame) leaves no text of its own.
        if (!*it.ErrorText())
            it.SetError(kMlvReadError);
        return false;
    }
    return AppendInfo(frame, it);
}

const char* MlvFile::ReadSamples(int32_t frame, std::vector<uint16_t>& samples) const
{
    if (frame < 0 || fd_ < 0)
        return kMlvFrameNotFound;
    std::vector<uint8_t> block;
    return index.ReadFrameSamples(fd_, static_cast<uint32_t>(frame), samples, block);
}

bool MlvFile::AppendInfo(int32_t frame, ImageFileIter& it) const
{
    it.SetError(nullptr);
    if (fd_ < 0 || frame < 0 || frame >= frameCount) {
        it.SetError(kMlvReadError);
        return false;
    }
    // Without a text target there is nothing to append, which counts as success.
    if (!it.infoText)
        return true;
    NewStr& s = *it.infoText;
    const uint32_t bits = index.U32("RAWI", 44);
    const bool mono = (it.raw.rawFlags & kRawMonochrome) != 0;
    Appendf(s, "Bit depth: %i\r\n", static_cast<int>(bits));
    Appendf(s, "Filter pattern: %s\r\n", mono ? "None (mono)" : BayerPatternName(BayerDisplayIndex(bayerPattern, height)));
    const uint32_t fpsDen = index.U32("MLVI", 48);
    // The rate is a fraction: 25000 over 1000 prints 25.0. A zero denominator, also the result of
    // a missing MLVI block, prints 0.0 instead of dividing.
    Appendf(s, "Frame rate: %.1f fps\r\n", fpsDen ? double(index.U32("MLVI", 44)) / fpsDen : 0.0);
    const MlvFrameEntry& entry = index.frames[static_cast<size_t>(frame)];
    const MlvExposure* expo = nullptr;
    if (!index.exposures.empty() && entry.size != 0) {
        // The exposures are sorted by timestamp, so the loop ends on the last one not later than
        // the frame. A frame older than all of them gets the earliest.
        expo = &index.exposures.front();
        for (const MlvExposure& e : index.exposures)
            if (e.timestamp <= entry.timestamp)
                expo = &e;
    }
    Appendf(s, "ISO speed: %i\r\n", expo ? static_cast<int>(expo->iso) : 0);
    if (expo) {
        // Long times print as seconds and short ones as a fraction: 2000000 microseconds give
        // 2.000000 s, 250000 give 0.25 s, 20000 give 1/50 s and 1000 give 1/1000 s. A time of 0
        // prints no line.
        const double d = expo->shutterMicroseconds / 1000000.0;
        if (d >= 1)
            Appendf(s, "Shutter speed: %f s\r\n", d);
        else if (d >= 0.5)
            Appendf(s, "Shutter speed: %.1g s\r\n", d);
        else if (d >= 0.1)
            Appendf(s, "Shutter speed: %.2g s\r\n", d);
        else if (d >= 0.01)
            Appendf(s, "Shutter speed: 1/%.2g s\r\n", 1 / d);
        else if (d > 0)
            Appendf(s, "Shutter speed: 1/%.0f s\r\n", 1 / d);
    }
    // The x and y values alternate in the block: bytes 24 and 26 are the binning, 25 and 27 the
    // skipping. Without a RAWC block they all print as 0.
    Appendf(s, "Binning: [%d", index.U8("RAWC", 24));
    Appendf(s, "x%d]\r\n", index.U8("RAWC", 26));
    Appendf(s, "Skipping: [%d", index.U8("RAWC", 25));
    Appendf(s, ", %d]\r\n", index.U8("RAWC", 27));
    if (index.Block("RTCI")) {
        // The block counts years from 1900 and months from 0, as struct tm does. The frame's
        // timestamp follows in seconds, converted from microseconds.
        Appendf(s, "Date Time: %4d:%02d:%02d %02d:%02d:%02d + %.6g\r\n", index.U16("RTCI", 26) + 1900,
                index.U16("RTCI", 24) + 1, index.U16("RTCI", 22), index.U16("RTCI", 20), index.U16("RTCI", 18),
                index.U16("RTCI", 16), double(entry.timestamp) / 1e6);
    } else {
        s.AppendN("Date Time: \r\n", 13);
    }
    Appendf(s, "Camera: %s\r\n", index.Text("IDNT", 16, 32).c_str());
    const std::string lens = index.Text("LENS", 32, 32);
    Appendf(s, "Lens: %s\r\n", lens.empty() ? "No electronic lens" : lens.c_str());
    // A lens text starting with "No " stands for no lens, so no focal length is printed for it.
    if (!lens.empty() && lens.compare(0, 3, "No ") != 0)
        Appendf(s, "Focal length: %i mm\r\n", static_cast<int>(index.U16("LENS", 16)));
    Appendf(s, "\r\nRaw Black level: %d", blackLevel);
    // Works out which black level the decoding really subtracted, so that the line can mention a
    // difference from the file's value. With bit 0x80 in formatCode it comes from rawDark, and
    // without one nothing was applied.
    bool hasApplied = true;
    int32_t applied = blackLevel;
    if (it.formatCode & 0x80) {
        hasApplied = it.rawDark != nullptr;
        applied = it.rawDark ? it.rawDark->AppliedBlack() : 0;
    } else if ((it.raw.rawFlags & kRawBlackModeMask) == 0x20) {
        applied = 0;
    }
    // A file level of 2048 with 2050 applied prints "2048 (2050 applied)"; equal levels print no
    // remark.
    if (hasApplied && applied != blackLevel)
        Appendf(s, " (%d applied)", applied);
    else if (!hasApplied && blackLevel != 0)
        Appendf(s, " (not applied)");
    Appendf(s, ", Raw White level: %d%s", whiteLevel, (it.raw.rawFlags & kRawNoAutoSaturation) ? " (not applied)\r\n" : "\r\n");
    const bool offset = it.raw.blackOffset != 0;
    // Limited before the cast because converting a floating-point value outside the range of int
    // is undefined; 2e9 still fits.
    if (offset)
        Appendf(s, "Zero Offset: %d", static_cast<int>(std::clamp(it.raw.blackOffset, -2e9, 2e9)));
    if (it.raw.whiteScale != 1.0)
        Appendf(s, "%sRaw Gain: %.3g", offset ? ", " : "", it.raw.whiteScale);
    if (mono)
        Appendf(s, "\r\nMonochromatic Decoding");
    if (it.crop.badPixelMap) {
        const BadPixelCursor cursor(*it.crop.badPixelMap);
        if (cursor.Count() != 0)
            Appendf(s, "\r\nBad pixels interpolated: %d", static_cast<int>(cursor.Count()));
        // cropRight and cropBottom are positions counted from the left and top edges, so they are
        // turned into margins: width 1920 with cropRight 1910 prints 10.
        if (!cursor.GetCrop().IsZero())
            Appendf(s, "\r\nCrop (Lft, Rgt, Top, Btm): %d, %d, %d, %d", it.cropLeft, width - it.cropRight, it.cropTop,
                    height - it.cropBottom);
    }
    // The optional parts above end without a line break, so this one closes whichever came last.
    s.AppendN("\r\n", 2);
    return true;
}

int GetMlvFrameCount(const char* fileName)
{
    MlvFile file;
    const int32_t n = file.Open(fileName);
    return n < 0 ? 0 : n;
}

namespace {

// The raw video reader keeps its file open between the frames of one file.
class MlvReader : public ImageReader {
public:
    bool Open(ImageFileIter& it, const ImageReadRequest& r) override
    {
        // From here on the reader works by name with its own file_; the handle of the request is
        // not used again.
        CloseReaderHandle(r.handle);
        if (!OpenFile(it, r.name, r.frameIndex))
            return false;
        return file_.ReadFrame(r.frameIndex, r.asArray, it);
    }
    // Fills the picture's properties from the index alone, without reading or decoding any
    // samples.
    bool ReadInfo(ImageFileIter& it, const ImageReadRequest& r) override
    {
        CloseReaderHandle(r.handle);
        if (!OpenFile(it, r.name, r.frameIndex))
            return false;
        it.SetError(nullptr);
        it.width = file_.width;
        it.height = file_.height;
        it.bits = static_cast<int32_t>(file_.index.U32("RAWI", 44));
        it.channels = 1;
        it.pattern = file_.bayerPattern;
        if (file_.width == 0 || file_.height == 0) {
            it.SetError(kMlvNoFormatText);
            return false;
        }
        return true;
    }
    int FrameCount(const ImageReadRequest& r, Arry*) override
    {
        // Counts with a temporary MlvFile, so the file kept open for reading and its index stay as
        // they are.
        CloseReaderHandle(r.handle);
        return GetMlvFrameCount(r.name);
    }

private:
    bool OpenFile(ImageFileIter& it, const char* name, int32_t frameIndex)
    {
        // Further frames of the same name skip the open and the scan, which walks the whole block
        // structure.
        if (!file_.IsOpen() || file_.FileName() != name) {
            // The registration is withdrawn first because Open closes the previous file even when
            // the new one then fails.
            it.SetOpenReader(0, nullptr);
            if (file_.Open(name) < 0) {
                it.SetError(kMlvOpenErrorText);
                return false;
            }
            // A file without frames opens with count 0 and is closed again, so it is not
            // registered; the range check below then rejects every frame index.
            if (file_.IsOpen())
                it.SetOpenReader(FileKindMlv, name);
        }
        if (frameIndex < 0 || frameIndex >= file_.frameCount) {
            it.SetError(kMlvNoImageText);
            return false;
        }
        return true;
    }

    MlvFile file_;
};

}  // namespace

std::unique_ptr<ImageReader> MakeMlvReader()
{
    return std::make_unique<MlvReader>();
}
