// The preview of the Bayer-artefact correction over the display image: each
// channel of each pixel scaled by the multiplier of its cell in the 2 x 2
// Bayer block, drawn into a second bitmap so the display image stays as it
// is.
#pragma once

#include <cstdint>
#include <memory>

class Dib;
struct SubFieldRange;

// Where the multipliers come from (the artefact dialog): 4 cells x 3
// channels in units of 1/1024, cell = (x and 1) + 2 (y and 1), adjusted
// to the parity of the section's origin.
class ArtefactFactorSource {
public:
    virtual ~ArtefactFactorSource() = default;
    virtual void GetFactorMatrix(uint32_t matrix[4][3], const SubFieldRange* section) = 0;
};

// A new 24-bit DIB of the display's size with min(255, byte x M >> 10) in
// every channel; null when the display is not a 24-bit DIB. Throws
// std::bad_alloc when the bitmap cannot be made.
std::unique_ptr<Dib> ArtefactPreviewDib(const Dib& display, const uint32_t matrix[4][3]);
// The same into an existing 24-bit DIB of the display's size, so that a
// burst of previews reuses one bitmap; false (out untouched) when the
// depths or sizes do not fit.
bool FillArtefactPreview(const Dib& display, const uint32_t matrix[4][3], Dib& out);
