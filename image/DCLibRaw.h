// Camera RAW files through LibRaw: the library opens, identifies and
// unpacks the file; the black levels, the dark, the crop and the output are
// the program's own, and the colour interpolation runs the library's single
// steps in the program's order. Also the count of raw images and the
// description text of a file.
#pragma once

#include <libraw/libraw.h>

#include <cstdint>

class ImageFileIter;
class NewStr;

inline constexpr char kCannotReadRaw[] = "Kann RAW-Datei nicht lesen!";

class DCLibRaw : public LibRaw {
public:
    static constexpr int32_t kNoTemperature = 0x7FFFFFFF;

    explicit DCLibRaw(ImageFileIter* fileIter);
    ~DCLibRaw() override;

    // Opens the file and reads its facts (temperature included); false when
    // the library cannot open it.
    bool Open(const char* name, int32_t frameIndex);
    // Decodes the opened frame into the iterator's output.
    bool Decode(bool sixteenBit);
    // The iterator's pattern, crop and description of the opened file.
    void Describe();

    // The library's black normalisation without its user overrides.
    void AdjustBlack();
    // Zero samples of a sensor that marks bad pixels with 0 become the
    // mean of their non-zero neighbours of the same colour.
    void RemoveZeroes();
    // The raw dark of the frame's size off the library image; the black
    // offset still to apply (0 after a subtraction).
    int32_t SubtractRawDark();
    // On a kept raw buffer, the per-colour and pattern blacks above the
    // common black level.
    void SubtractColourBlack();
    // Listed bad pixels of a mosaic repaired on the library image, from
    // neighbours of their own colour, before any interpolation.
    void RepairRawBadPixels(bool mono);
    // The library's interpolation chain for methods 0..3; 256 when colours
    // were interpolated.
    int Process(int method);
    // The processed frame into the iterator's output, last row first: the
    // colours after an interpolation, else each pixel's own sample as grey.
    bool CopyOut(bool sixteenBit, bool colour);
    // n x n superpixels (binning in monochrome mode) of the cropped library
    // image into the iterator's output (DCLibRawSuperpixel.cpp); false when
    // no block fits or the output cannot be made.
    bool Superpixel(int n, bool sixteenBit);
    // The description text (DCLibRawInfo.cpp).
    void AppendInfo(int method);
    // Called by the library once it has identified the file.
    void RememberFileMargins();
    // Margins as the file states them, taken after identification and
    // before the library makes odd ones even.
    struct FileMargins {
        bool known = false;
        unsigned top = 0, left = 0;
    };

    // Bayer pattern of the library's filters (second green folded), -1
    // when there is none: 0 GB/RG, 1 BG/GR, 2 RG/GB, 3 GR/BG.
    static int PatternOf(unsigned filters);

private:
    // The description in three parts: camera to image size, raw colours
    // and decoding, pattern to colour gains and the metadata text.
    void AppendHead();
    void AppendDecoding(int method);
    void AppendLevels();
    void SaveLevels();
    // With the odd-size compatibility: a Bayer file gets back the odd top
    // and left margins of its file, its frame grows by the row or column
    // the library took off and its pattern shifts back.
    void KeepOddMargins();

    ImageFileIter* iter_;
    int32_t temperature_ = kNoTemperature;
    int32_t matrixApplied_ = 0;
    float savedMatrix_[3][4] = {};
    unsigned savedFilters_ = 0;
    int32_t savedBlack_ = 0;
    int32_t savedMaximum_ = 0;
    uint32_t state_ = 0;
    float savedDaylight_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool whiteBalanceOff_ = false;
    bool keepOddMargins_ = false;
    FileMargins fileMargins_;
};

// Decodes frame frameIndex of a camera RAW file into fileIter's output;
// on failure the iterator holds "Kann RAW-Datei nicht lesen!".
bool LoadCameraRaw(const char* name, int fd, int32_t frameIndex, bool sixteenBit, ImageFileIter* fileIter);
// With an iterator its pattern, crop and description; the number of raw
// images, 0 when the file cannot be opened.
int ReadCameraRawInfo(const char* name, int fd, ImageFileIter* fileIter);
int CountCameraRawImages(const char* name, int fd);
