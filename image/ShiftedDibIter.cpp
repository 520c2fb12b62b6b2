// The shifted window over a 24-bit DIB (see ShiftedDibIter.h).
#include "image/ShiftedDibIter.h"

#include "image/Dib.h"

// Another depth is treated like no DIB: sizes become 0 and the position outside, so the colour is
// black and Step returns false.
bool ShiftedDibIter::Init(const Dib* dib)
{
    dib_ = dib && dib->BitCount() == 24 ? dib : nullptr;
    width_ = dib_ ? dib_->Width() : 0;
    height_ = dib_ ? dib_->Height() : 0;
    offset_[0] = offset_[1] = 0;
    counter_[0] = counter_[1] = 0;
    size_[0] = static_cast<uint32_t>(width_);
    size_[1] = static_cast<uint32_t>(height_);
    lane_ = 0;
    pos_ = dib_ ? kPosInside : kPosOutside;
    fractionFlags_ = 0;
    fx_ = fy_ = 0;
    Current();
    return dib_ != nullptr;
}

// Flag bit 0 marks a column fraction, bit 1 a row fraction. The current colour is not recomputed;
// that takes a following SetWindow or Current. SetWindow keeps the fractions, Init clears them.
void ShiftedDibIter::SetFraction(const uint32_t frac[2])
{
    fx_ = static_cast<uint16_t>(frac[0] & 0xFF);
    fy_ = static_cast<uint16_t>(frac[1] & 0xFF);
    fractionFlags_ = static_cast<uint8_t>(2 * (fy_ != 0) + (fx_ != 0));
}

// Does no range check; Current calls it only for positions inside the DIB.
const uint8_t* ShiftedDibIter::Pixel(int32_t col, int32_t row) const
{
    return dib_->Row(row) + 3 * static_cast<int64_t>(col);
}

void ShiftedDibIter::SetWindow(const ShiftWindowRange ranges[2])
{
    const int32_t extent[2] = {width_, height_};
    lane_ = 0;
    bool outside = dib_ == nullptr;
    for (int k = 0; k < 2; ++k) {
        offset_[k] = ranges[k].offset;
        size_[k] = ranges[k].size;
        counter_[k] = 0;
        if (outside)
            continue;
        // 64-bit, as a 32-bit offset plus an unsigned size can exceed int32_t.
        const int64_t end = static_cast<int64_t>(offset_[k]) + size_[k];
        if (size_[k] == 0 || end <= 0 || offset_[k] >= extent[k])
            outside = true;
        else if (offset_[k] >= 0 && end <= extent[k])
            lane_ |= static_cast<uint8_t>(1 << k);
    }
    if (outside) {
        lane_ = 0;
        pos_ = kPosOutside;
        colour_[0] = colour_[1] = colour_[2] = 0;
        return;
    }
    if (lane_ == 3)
        lane_ = kLaneInside;
    StartRow();
    Current();
}

// Classifies the first pixel of the current window row. Left-of-row is chosen only if the row
// exists and the window reaches column 0 later; Step relies on this to switch to inside.
void ShiftedDibIter::StartRow()
{
    const int64_t row = static_cast<int64_t>(offset_[1]) + counter_[1];
    if (row < 0 || row >= height_ || static_cast<int64_t>(offset_[0]) >= width_ ||
        static_cast<int64_t>(offset_[0]) + size_[0] <= 0)
        pos_ = kPosOutside;
    else if (offset_[0] < 0)
        pos_ = kPosLeftOfRow;
    else
        pos_ = kPosInside;
}

bool ShiftedDibIter::Step()
{
    if (!dib_)
        return false;
    if (static_cast<uint32_t>(counter_[0]) + 1 < size_[0]) {
        ++counter_[0];
        // Within a row the state changes only at the DIB's edges. With offset -2, size 5 and width
        // 2, the columns run -2, -1 (left), 0, 1 (inside), 2 (outside).
        const int64_t col = static_cast<int64_t>(offset_[0]) + counter_[0];
        if (pos_ == kPosInside && col >= width_)
            pos_ = kPosOutside;
        else if (pos_ == kPosLeftOfRow && col == 0)
            pos_ = kPosInside;
    } else {
        if (static_cast<uint32_t>(counter_[1]) + 1 >= size_[1])
            return false;
        ++counter_[1];
        counter_[0] = 0;
        StartRow();
    }
    Current();
    return true;
}

void ShiftedDibIter::Current()
{
    // Of the position states only kPosInside has the top bit, so this one test rejects both
    // others.
    if (!(pos_ & 0x80) || !dib_) {
        colour_[0] = colour_[1] = colour_[2] = 0;
        return;
    }
    const int32_t col = offset_[0] + counter_[0];
    const int32_t row = offset_[1] + counter_[1];
    const uint8_t* c = Pixel(col, row);
    if (!fractionFlags_) {
        colour_[0] = c[0];
        colour_[1] = c[1];
        colour_[2] = c[2];
        return;
    }
    // A neighbour must exist in the DIB and, unless the window is wholly inside, in the window
    // too. A wholly inside window may therefore blend its last column or row with DIB pixels just
    // beyond it.
    const bool inside = lane_ == kLaneInside;
    const bool useR = (fractionFlags_ & 1) && (inside || static_cast<uint32_t>(counter_[0]) + 1 < size_[0]) &&
                      col + 1 < width_;
    const bool useN = (fractionFlags_ & 2) && (inside || static_cast<uint32_t>(counter_[1]) + 1 < size_[1]) &&
                      row + 1 < height_;
    const uint32_t fx = fx_, fy = fy_;
    // Blends vertically in both columns, then horizontally; the weights total 65536. Each half is
    // truncated on its own, so four values of 255 with both fractions 128 give 127 + 127 = 254.
    if (useR && useN) {
        const uint8_t* r = c + 3;
        const uint8_t* n = Pixel(col, row + 1);
        const uint8_t* d = n + 3;
        for (int i = 0; i < 3; ++i)
            colour_[i] = static_cast<uint8_t>((((fy * n[i] + (256 - fy) * c[i]) * (256 - fx)) >> 16) +
                                              (((fy * d[i] + (256 - fy) * r[i]) * fx) >> 16));
    } else if (useR) {
        // Weights total 256: fx = 64 with c = 100 and r = 200 gives 32000 >> 8 = 125.
        const uint8_t* r = c + 3;
        for (int i = 0; i < 3; ++i)
            colour_[i] = static_cast<uint8_t>((fx * r[i] + (256 - fx) * c[i]) >> 8);
    } else if (useN) {
        const uint8_t* n = Pixel(col, row + 1);
        for (int i = 0; i < 3; ++i)
            colour_[i] = static_cast<uint8_t>((fy * n[i] + (256 - fy) * c[i]) >> 8);
    } else {
        // At an edge without a usable neighbour the pixel stays unblended instead of fading to
        // black.
        colour_[0] = c[0];
        colour_[1] = c[1];
        colour_[2] = c[2];
    }
}
