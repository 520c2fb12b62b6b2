// Per-pixel correction of a frame by the master dark and flat: two cursors
// walk the masters in step with the frame's pixels, and each pixel is
// corrected in place by dark subtraction, flat division through a table of
// factors per flat value, or both. Three pixel forms: 16-bit channel words,
// signed integers, and grey Bayer-mosaic samples.
#pragma once

#include "base/Arr2DIter.h"

#include <cstdint>
#include <vector>

class Arry;
struct SubFieldRange;

// What CorrIter applies: 0 nothing, 1 dark, 2 flat, 3 dark then flat.
using CorrMode = uint8_t;

class CorrIter {
public:
    CorrIter();
    virtual ~CorrIter() = default;

    // Kind 1 sets the flat cursor, any other kind the dark cursor, over the
    // image or its section (x range, y range); nothing for a null image.
    virtual void SetFrame(int kind, const Arry* image, const SubFieldRange* section);
    // 65536 factors per flat value; not owned.
    virtual void SetFlatTable(const float* table);

    void Reset();
    // Returns the previous mode; a negative m switches everything off.
    int SetMode(int m);
    // mode = 2 x hasFlat + hasDark; allowNegative needs a dark. True when
    // anything is applied.
    bool UpdateMode();
    // Zero offsets of the three channels and of a grey value from the zero
    // level and the channel multipliers; null multipliers give 0.
    void SetOffsets(int32_t zero, const float* multipliers);
    // Positions lane 0 (columns) or 1 (rows) of the cursors in use.
    bool SetLanePos(int lane, uint32_t index);
    // Whether the cursor to be applied has the frame's column and row count.
    bool MatchesFrame(const Arr2DIter& frame) const;

    // Formula of 16-bit words: the three channel words of a packed pixel.
    void Apply(double* pixel);
    // Formula of signed integers.
    void ApplyInt(int32_t v[3]);
    // With allowNegative the channels are corrected as integers and stored
    // with the negative marks; else Apply.
    void ApplySigned(double* pixel);
    // Formula of one mosaic sample: the dark from word 0, the flat factor
    // from word 3 (the flat's Bayer colour) of the masters' pixels under
    // the cursors, which are advanced. With allowNegative the result may be
    // below 0.
    int32_t ApplySample(int32_t v);
    // Every pixel of a grey mosaic image (or its section); false in mode 0.
    bool ApplyToMosaic(Arry& image, const SubFieldRange* section);

    Arr2DIter flatIter;
    Arr2DIter darkIter;
    bool hasFlat = false;
    bool hasDark = false;
    bool allowNegative = false;
    CorrMode mode = 0;
    const float* flatTable = nullptr;
    int32_t offset[4] = {0, 0, 0, 0};

protected:
    float Factor(uint32_t flatValue) const;
    bool CursorsReady() const;
};

// Flat values below this fraction of the median of the flat's non-zero
// values are dead pixels: one near-dead pixel would otherwise scale every
// corrected frame down to a few levels.
inline constexpr double kDeadFlatFraction = 0.1;

// The flat factor table: entry i = m / i in single precision, m the smallest
// channel value of the flat that is not dead (65535 when every value is 0);
// entry 0 and the entries of dead values are 1.0 (the frame's pixel is kept).
// The table is resized to 65536 entries.
void BuildFlatFactorTable(const Arry& flat, std::vector<float>& table);
