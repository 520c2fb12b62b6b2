// File-kind detection by signature, length, text content and extension.
#include "data/UnknownFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "base/LeBytes.h"
#include "data/FileNames.h"
#include "data/xdfile.h"

namespace {

// Tells a file's kind by a chain of tests in which the first match decides, so their order is part
// of the result: signatures, exact length, whether the bytes read as text, and last mainly the
// extension. DetectKind borrows an open handle, fills head_, headBytes_ and length_, and has
// Classify pass them to ClassifyBytes. The kind and the extra words stay in the object until the
// next detection.
const char* const kFitsExtensions[] = {"fits", "fts", "fit", nullptr};
const char* const kImageExtensions[] = {"bmp", "png", "tif", "tiff", "jpg", "jpeg", "avi", "fits", "fts", "fit", nullptr};
const char* const kExcelExtensions[] = {"xls", "xlsx", nullptr};
const char* const kTiffExtensions[] = {"tif", "tiff", nullptr};

constexpr int64_t kRawFrameLengths[] = {2888952, 712320};

bool StartsWith(const uint8_t* head, uint32_t n, const char* text, size_t length)
{
    return n >= length && std::memcmp(head, text, length) == 0;
}

bool StartsWith(const uint8_t* head, uint32_t n, const char* text)
{
    return StartsWith(head, n, text, std::strlen(text));
}

// No control character but tab, line feed, carriage return and the end
// character, and fewer than a quarter of the bytes above 126.
bool IsText(const uint8_t* head, uint32_t n)
{
    uint32_t high = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t c = head[i];
        if (c < 32 && c != '\t' && c != '\n' && c != '\r' && c != 0x1A)
            return false;
        if (c > 126)
            ++high;
    }
    // With a full head of 128 bytes, 31 high bytes still pass (124 < 128) and 32 do not. An empty
    // head is not text, since 0 < 0 is false.
    return 4 * high < n;
}

}  // namespace

bool IsFitsFileName(const char* path)
{
    return HasExtensionInList(path, kFitsExtensions);
}

bool IsImageFileName(const char* path)
{
    return HasExtensionInList(path, kImageExtensions);
}

bool IsExcelFileName(const char* path)
{
    return HasExtensionInList(path, kExcelExtensions);
}

uint16_t UnknownFile::DetectKind(int32_t handle, const char* path)
{
    kind_ = FileKindNone;
    extra_ = 0;
    word0_ = word6_ = 0;
    attachError_ = Attach(handle);
    if (attachError_)
        return kind_;
    length_ = Length();
    // A short file gives what it has.
    headBytes_ = 0;
    // A read may return less than asked, so the loop goes on until the head is full. End of file
    // or an error other than EINTR ends it, and what was read so far is classified. Behind
    // headBytes_, head_ may still hold bytes of an earlier file.
    while (headBytes_ < kHeadSize) {
        ssize_t n = ::read(handle_, head_ + headBytes_, kHeadSize - headBytes_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        headBytes_ += static_cast<uint32_t>(n);
    }
    Classify(path);
    // Only read: neither can fail in a way that matters to the caller, who
    // gets the handle back at position 0.
    (void)SeekTo(0);
    (void)Detach();
    return kind_;
}

uint16_t UnknownFile::Classify(const char* path)
{
    return ClassifyBytes(head_, headBytes_, length_, path);
}

uint16_t UnknownFile::ClassifyBytes(const uint8_t* head, uint32_t n, int64_t length, const char* path)
{
    auto result = [&](uint16_t kind) {
        kind_ = kind;
        return kind;
    };
    extra_ = 0;
    word0_ = word6_ = 0;
    // This test and the next ask for a full head, so a file under 128 bytes is never taken for
    // either kind.
    if (n >= kHeadSize && MagicVersion(GetU32LE(head)) != 0) {
        extra_ = GetU32LE(head + 4);
        return result(FileKindXdf);
    }
    if (n >= kHeadSize && GetU16LE(head + 8) == 0xA6A6 && GetU16LE(head + 10) == 0xA6A6) {
        word0_ = GetU16LE(head);
        word6_ = GetU16LE(head + 6);
        return result(FileKindAsyst);
    }
    if (n < 2)
        return result(FileKindUnknown);
    uint16_t first = GetU16LE(head);
    if (first == 0xDABE || first == 0x0353) {
        extra_ = first;
        return result(first == 0xDABE ? FileKindInstrumentDABE : FileKindInstrument0353);
    }
    if (StartsWith(head, n, "\x89PNG\r\n\x1A\n", 8))
        return result(FileKindPng);
    if (StartsWith(head, n, "\xFF\xD8\xFF", 3))
        return result(FileKindJpeg);
    if (StartsWith(head, n, "DATA          \xFF\xFF\xFF\xFF", 18))
        return result(FileKindModuleData);
    if (StartsWith(head, n, "MLVI"))
        return result(FileKindMlv);
    if (StartsWith(head, n, "#TSG Lock-In data"))
        return result(FileKindLockIn);
    if (StartsWith(head, n, "Andor Technology Multi-Channel File"))
        return result(FileKindAndorSif);
    // Length alone decides here, before text and extension are looked at: a file of exactly 712320
    // bytes is a raw frame whatever its name.
    for (int64_t frame : kRawFrameLengths)
        if (length == frame)
            return result(FileKindRawFrame);
    if (IsText(head, n)) {
        if (StartsWith(head, n, "##Tavrin_Image_List"))
            return result(FileKindImageList);
        // A FITS extension lets the keyword suffice. Under another name the value T must also
        // stand at its fixed place, else the file ends up as plain text.
        if (StartsWith(head, n, "SIMPLE  =") &&
            (IsFitsFileName(path) || StartsWith(head, n, "SIMPLE  =                    T")))
            return result(FileKindFits);
        if (StartsWith(head, n, "PE UV  "))
            return result(FileKindPeUvText);
        return result(FileKindText);
    }
    // No signature matched and the bytes are not text, so the name decides. Plain text named .xls
    // has already left as FileKindText.
    if (IsExcelFileName(path))
        return result(FileKindExcel);
    if (HasExtensionInList(path, kTiffExtensions))
        return result(FileKindTiff);
    if (HasExtension(path, "avi"))
        return result(FileKindAvi);
    if (HasExtension(path, "mlv"))
        return result(FileKindMlv);
    if (IsFitsFileName(path))
        return result(FileKindFits);
    // Two letters are weak evidence, so they count only after the extensions above: a file
    // starting with BM but named .tif stays a TIFF.
    if (StartsWith(head, n, "BM") || HasExtension(path, "bmp"))
        return result(FileKindBmp);
    if (HasExtension(path, "lnk"))
        return result(FileKindShellLink);
    return result(FileKindUnknown);
}
