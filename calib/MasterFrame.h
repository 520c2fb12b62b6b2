// One calibration master of the image window (dark, flat, bias or bad-pixel
// record) with its description, frame weight, state flags and file, and the
// helpers that name a master kind in texts and classify a master as a raw
// Bayer mosaic by its diagonal.
#pragma once

#include "base/Arry.h"

#include <cstdint>
#include <string>

// Codes of the master kinds; every code other than 0-2 addresses the
// bad-pixel record.
namespace MasterKind {
constexpr int Dark = 0;
constexpr int Flat = 1;
constexpr int Bias = 2;
constexpr int BadPixel = 3;
constexpr int HotPixel = 8;
} // namespace MasterKind

struct MasterFrame {
    // flags bits.
    static constexpr uint32_t kFileBacked = 0x00001;  // image equals the file at path
    static constexpr uint32_t kStoreInSession = 0x00002;
    static constexpr uint32_t kIgnoreMisfit = 0x00004;
    static constexpr uint32_t kRawMark = 0x00008;     // dark/bias: raw mosaic; flat: colour word written
    static constexpr uint32_t kConfirmed = 0x00010;   // raw classification confirmed
    static constexpr uint32_t kGrey = 0x00020;
    static constexpr uint32_t kFlatPhases = 0x000C0;
    static constexpr uint32_t kPending = 0x10000;     // only path is known
    static constexpr uint32_t kReading = 0x20000;

    Arry image;
    std::string description;
    int32_t weight = 0;
    uint32_t flags = 0;
    std::string path;

    bool HasImage() const { return !image.IsEmpty(); }
    int Width() const { return HasImage() ? static_cast<int>(image.GetDimSize(0)) : 0; }
    int Height() const { return HasImage() ? static_cast<int>(image.GetDimSize(1)) : 0; }
    // Frees the image and clears the flags.
    void Release();
};

// format with its first "%s" not preceded by "%" replaced by the kind's name
// ("Dunkel"/"Hell" for dark/flat when a "b" follows the placeholder); a
// format without such a placeholder is copied unchanged.
std::string MasterKindText(int kind, const char* format = "%s");

// Appends "<n>x<n>", the text of an n x n block.
void AppendBlockSize(std::string& text, int n);

// Walks the main diagonal: -1 when a pixel there has unequal channel words,
// else the number of diagonal pixels that are not 0. 1 or more classifies
// the image as a raw mosaic.
int DiagonalGreyCount(const Arry& image);
