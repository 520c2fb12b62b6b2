// The 8-bit previews the manual alignment compares: the master's sections
// and the whole current frame, mapped from 16-bit pixels by the dialog's
// per-channel levels and backgrounds, and the comparison of a master section
// with the frame at a position in 1/256 pixel (search value C, display
// value V, centroid).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/BayerPhase.h"

class Arry;
class Dib;

// Pixels top row first, four bytes each: red, green, blue and a mark whose
// bit 7 flags a valid pixel.
struct AlignPreview {
    static constexpr uint8_t kValid = 0x80;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> px;

    void Resize(int32_t w, int32_t h);
    uint8_t* At(int32_t x, int32_t y) { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* At(int32_t x, int32_t y) const { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
};

// The channel mapping: a 16-bit value p at gain g becomes
// e = min(255, p·g·d / 256) with d the smallest set level, then
// (e + d·background) · level / d in 16.16 fixed point, clipped to 0..255.
class PreviewMapping {
public:
    PreviewMapping(const uint16_t levels[3], const int16_t backgrounds[3], double gain);
    // The smallest non-zero level (0 and 0xFFFF count as 65535).
    static uint32_t SmallestLevel(const uint16_t levels[3]);
    uint8_t Map(int channel, uint32_t value) const;

private:
    double scale_ = 0.0;       // g·d / 256
    int64_t offset_[3] = {0, 0, 0};
    int64_t factor_[3] = {0, 0, 0};
};

// The preview of the w x h block at (x0, y0) of a 16-bit image (packed
// colour pixels, or grey values); with a Bayer phase each channel is kept on
// the pixels of its site only. Pixels beyond the image are invalid.
void BuildPreview(const Arry& image, int32_t x0, int32_t y0, int32_t w, int32_t h, const PreviewMapping& mapping,
                  BayerPhase phase, AlignPreview& out);

// Sums over the valid pixels of a master section against the frame sampled
// at a position (bilinear in 1/256 pixel; a pixel whose sampled neighbours
// are not all valid and inside is skipped).
struct CompareSums {
    int64_t valid = 0;
    uint64_t ms = 0, mm = 0, ss = 0;  // Σ m·s, Σ m², Σ s²
    uint64_t absDiff = 0, sqDiff = 0; // Σ |s - m|, Σ (s - m)²
    double product = 0.0;             // Σ over pixels of Π over channels |s - m|
};

// The frame sampled at the section's place: posX, posY the section's top
// left corner in the frame in 1/256 pixel. Each row of w pixels is written
// to out (4 bytes a pixel as in AlignPreview).
class FrameSampler {
public:
    FrameSampler(const AlignPreview& frame, int32_t posX, int32_t posY);
    void Row(int32_t row, int32_t w, uint8_t* out) const;

private:
    const AlignPreview& frame_;
    int32_t ix_, iy_;
    uint32_t fx_, fy_;
    mutable std::vector<uint32_t> blend_;
};

// Sums over the channels whose mask bit is set (bit c for channel c); the
// sum of products only when asked (method 3).
CompareSums CompareSections(const AlignPreview& master, const AlignPreview& frame, int32_t posX, int32_t posY,
                            unsigned channelMask, bool product = true);

// Search value C of a method (0..4) from sums over the enabled channels.
double SearchValue(int method, const CompareSums& sums);

// Display value V over all three channels; fills picture 1 with the frame
// section and picture 2 with |s - m| (invalid pixels: black and the master).
// Method 4 needs the master quality and uses FrameQuality of picture 1.
double DisplayValue(int method, const AlignPreview& master, const AlignPreview& frame, int32_t posX, int32_t posY,
                    double masterQuality, Dib* picture1, Dib* picture2);

// Centroid (x, y) in pixels from the centre of the section, weight r + g + b
// raised to 2 for method 2 and 3 for method 3; frame null: the master's.
void SectionCentroid(int method, const AlignPreview& master, const AlignPreview* frame, int32_t posX, int32_t posY,
                     double out[2]);

// A 24-bit DIB of the preview's pixels (bottom-up rows).
void PreviewToDib(const AlignPreview& preview, Dib& dib);
