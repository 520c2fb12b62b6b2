// The fixed-size camera raw reader: two file lengths, two frame sizes, and
// samples rotated right by 4 within 16 bits ((v >> 4) | (v << 12)).
#include "image/FixedRawFile.h"

#include "data/DataFile.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "image/GreyTarget.h"
#include "image/ImageFileIter.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Recognises a frame by an exact match of the file's length in a table, then decodes it row by row
// into the target that the iterator prepares. The lookup comes before any sample is read. A result
// of 1 means the length was recognised, not that pixels arrived: a later failure shows only in the
// iterator's error text.
struct FixedRawKind {
    int64_t length;
    int32_t width;
    int32_t height;
    const char* model;
};

// The samples fill less than the file: 1388 x 1040 x 2 = 2887040 bytes, so the last 1912 of
// 2888952 are not read.
constexpr FixedRawKind kFixedRawKinds[] = {
    {2888952, 1388, 1040, "FOB432SB F7M0 1388x1040"},
    {712320, 688, 516, "FOB432SB F7M1 688x516 (2x2 Binning)"},
};

}  // namespace

bool FixedRawSize(int64_t length, int32_t& width, int32_t& height, const char*& model)
{
    for (const FixedRawKind& k : kFixedRawKinds) {
        if (k.length == length) {
            width = k.width;
            height = k.height;
            model = k.model;
            return true;
        }
    }
    // The outputs keep the caller's values here.
    return false;
}

int ReadFixedRawImage(const char* name, int handle, int32_t frameIndex, bool asArray, ImageFileIter* iter,
                      bool infoOnly)
{
    DataFile file;
    if (const char* error = handle > 0 ? file.Attach(handle) : file.OpenRead(name, 0)) {
        if (iter)
            iter->SetError(error);
        return 0;
    }
    int32_t width = 0, height = 0;
    const char* model = nullptr;
    if (frameIndex != 0 || !FixedRawSize(file.Length(), width, height, model))
        return 0;
    if (!iter)
        return 1;
    ImageFileIter& it = *iter;
    if (it.infoText)
        it.infoText->AppendN(model, static_cast<int>(std::strlen(model)));
    it.channels = 1;
    it.bits = 12;
    if (infoOnly) {
        it.width = width;
        it.height = height;
        return 1;
    }
    Arr2DIter cursor;
    if (!it.PrepareTarget(width, height, asArray, &cursor, false))
        return 1;
    it.channels = 1;
    it.bits = 12;
    // An adopted handle may stand anywhere, and the samples start at byte 0.
    if (::lseek(file.Handle(), 0, SEEK_SET) != 0) {
        it.SetError(DataFileErrorText(FileErrorCode(errno)));
        return 1;
    }
    const GreyLevels levels(it.raw);
    const int64_t step = cursor.Lane(0).byteStep;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 2);
    for (int32_t y = 0; y < height; ++y) {
        if (const char* error = ReadHandleText(file.Handle(), row.data(), static_cast<uint32_t>(row.size()))) {
            it.SetError(error);
            return 1;
        }
        // Rows are flipped: with height 516, file row 0 goes to cursor row 515.
        uint8_t* p = cursor.SetPos(0, static_cast<uint32_t>(height - 1 - y));
        for (int32_t x = 0; x < width; ++x, p += step) {
            // Bytes 0x34 0x12 give v = 0x1234, rotated to 0x0123 | 0x4000 = 0x4123; the cast drops
            // what v << 12 pushes above bit 15.
            const unsigned v = unsigned(row[size_t(x) * 2]) | unsigned(row[size_t(x) * 2 + 1]) << 8;
            StoreGreyPixel(p, levels(static_cast<uint16_t>((v >> 4) | (v << 12))), asArray);
        }
    }
    it.ResetCursor();
    it.SetError(nullptr);
    return 1;
}
