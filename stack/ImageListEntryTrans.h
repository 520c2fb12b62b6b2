// The alignment transform of an image-list entry: its similarity form taken
// from the matcher's transform, the result of a star match stored and rated,
// and the point, section and size queries of the resampler, the accumulator
// and the region list.
#pragma once

#include <cstdint>

#include "stack/ImageListEntry.h"

class Arry;
struct MatchSettings;
class StarList;
struct SubFieldRange;

// Shift, rotation and scale from the linear part of trans (any order);
// aspect, preamp and the entry's own transform stay.
void SetFromTrans(ImageListEntry& entry, const TRANS& trans);
inline void TakeLinearPart(ImageListEntry& entry, const TRANS& trans)
{
    SetFromTrans(entry, trans);
}
// SetFromTrans, then the transform merged (MergeTrans): a linear result
// keeps an order-4 distortion of the entry, a higher order replaces all.
void StoreTrans(ImageListEntry& entry, const TRANS& trans);

// From a number vector: 4 numbers are x and y shift in pixels,
// magnification (scale = 1/m, 1 for 0) and rotation; any other length is the
// 23-number transform vector (TransToArray), taking the similarity form from
// its linear part. invert: the inverse mapping. ArryError 7 for an array that
// is not one-dimensional; false (entry unchanged) when the inverse does not
// exist.
bool SetFromArray(ImageListEntry& entry, const Arry& array, bool invert);
inline bool LoadTrans(ImageListEntry& entry, const Arry& array, bool invert)
{
    return SetFromArray(entry, array, invert);
}

// Result codes of the rating.
enum RateResult : int {
    RateNone = 0,        // no usable transform: nothing changed
    RateSelected = 1,
    RateWasSelected = 2,
    RateDeselected = 3,
    RateWasUnselected = 4,
    RateKept = 5,
};
constexpr int kRateOutcomes = 6;
// weights: limit, then the coefficients of sigma, drift, the share of master
// stars without a partner, FWHM - 1 and the deviation of the scale from 1.
// mode bit 0 selects entries rated below the limit, bit 1 deselects the
// others. Stores the rating (1/256) as the mismatch.
int RateMismatch(ImageListEntry& entry, const double weights[6], int mode);
inline int Rate(ImageListEntry& entry, const double criteria[6], int options)
{
    return RateMismatch(entry, criteria, options);
}

// The star properties of an entry from a star list: the stars inside its
// section filter, their number, and their mean shape.
void SetStarProperties(ImageListEntry& entry, const StarList& stars);

// The settings' match result and the image's star properties into the
// entry, flagged as matched and rated; true when the entry has a usable
// transform.
bool StoreMatchResult(const StarList& imageStars, ImageListEntry& entry,
                      const MatchSettings& settings, uint16_t select, uint16_t mismatch);

// Whole-pixel shifts, no rotation, scale 1 and no higher-order transform:
// the accumulator can copy the frame.
bool IsWholePixelShift(const ImageListEntry& entry);
// A point in 1/256 pixel through rotation, scale and shift (truncated).
void MapPoint(const ImageListEntry& entry, int32_t& px, int32_t& py);
// Moves each range start by the whole pixels of the shift (floor for
// negative shifts), not below 0.
void ShiftSection(const ImageListEntry& entry, SubFieldRange* section);
// Both ranges: the whole axis (start 0, count -1, step 1).
void ResetSection(SubFieldRange* section);
// The offset of the range's centre from the centre of an axis of that
// length, in 1/256 pixel; 0 for a whole axis.
int64_t CenterOffset(const SubFieldRange& range, uint32_t length);
// v (1/256 pixel) rounded to steps of 2^(8 - b) (b = 0..8), ties down.
int32_t RoundToSubpixel(int32_t v, int b);
// Width and height of the bounding box of the frame mapped through the
// inverse linear part, plus margin times the inverse shift. False (size
// unchanged) when the linear part has no inverse.
bool TransformedSize(const ImageListEntry& entry, int32_t size[2], double margin);
