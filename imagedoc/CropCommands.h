// The crop commands without their dialogs: the dialog's start values and
// limits, the size check of an input, the format bits a crop change toggles,
// and the adaptation of what depends on the margins (masters cut to the old
// margins, the image list's sizes and rotated shifts, the sections).
#pragma once

#include <cstdint>

#include "image/BadPixelMap.h"

class Arry;
class ImageList;
class SectionSet;
struct SubFieldRange;

// Start values of the crop dialog: the current margins, with a section
// (x then y ranges) over an image of w x h pixels the margins that leave
// just that section (array rows run bottom-up: y start is the bottom).
CropMargins CropStartValues(const CropMargins& current, const SubFieldRange* section, uint32_t w, uint32_t h);

// The largest margin + 1 the fields take: the raw size while the image list
// is active and has a master, otherwise 0 (the fields then take only 0).
struct CropLimits {
    uint32_t width = 0;
    uint32_t height = 0;
};
CropLimits CropEditLimits(bool listMasterActive, uint32_t rawWidth, uint32_t rawHeight, uint32_t imageWidth,
                          uint32_t imageHeight);
// The largest value a field takes: limit - 1, or with no limit (0) the
// largest margin the bad-pixel map stores, so the fields never hold the user
// in an empty range.
int32_t CropFieldMaximum(uint32_t limit);

// The error of an input, null when it is taken. Without the automatic
// minimum size the margins must leave at least one pixel in each direction.
const char* CheckCropSize(const CropMargins& m, const CropLimits& limits, bool keepMinimum);

// The window's own format word after a crop change: an odd change of the
// top and bottom total toggles the height-parity bit; unless the frame comes
// from raw sensor data, a Bayer format toggles its row phase on an odd
// change of the bottom and its column phase on an odd change of the left.
uint16_t FormatAfterCrop(uint16_t format, const CropMargins& old, const CropMargins& now, bool rawSensor);

// Differences of a crop change: the origin moves by dx, dy; the picture
// grows by dw, dh.
struct CropChange {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dw = 0;
    int32_t dh = 0;
    CropMargins old;
    CropMargins now;

    static CropChange Between(const CropMargins& old, const CropMargins& now);
    bool IsNone() const { return dx == 0 && dy == 0 && dw == 0 && dh == 0; }
};

// Which choices of the adaptation dialog apply to a change.
struct CropAdaptOffer {
    bool adaptAlignments = false;
    bool shiftSections = false;
    bool clipSections = false;
    // The dialog is needed at all.
    bool Any() const { return adaptAlignments || shiftSections || clipSections; }
};
CropAdaptOffer OfferCropAdaptation(const CropChange& c, bool anySection, bool listHasAligned);

// The choices of the adaptation dialog, remembered for the session.
struct CropAdaptChoices {
    bool adaptAlignments = true;
    bool shiftSections = true;
    bool clipSections = true;
};

// Widens a master cut exactly to the old margins (step 1, x from old left
// over rawWidth - left - right, y from old bottom over rawHeight - bottom -
// top) to its full extent; true when it did.
bool WidenCutMaster(Arry& image, const CropMargins& old, uint32_t rawWidth, uint32_t rawHeight);

// Every entry's stored size grows by dw, dh (at least 1); with adaptAlign,
// each aligned, rotated entry other than the master gets the shift that
// keeps its rotation about the new centre.
void AdaptListToCrop(ImageList& list, const CropChange& c, bool adaptAlign);

// With shift, sections 0..2 with positive counts move by dx, dy; with clip
// as well they are cut at the picture of newWidth x newHeight, and one that
// starts at or beyond its edge is cleared.
void AdaptSectionsToCrop(SectionSet& sections, const CropChange& c, bool shift, bool clip, uint32_t newWidth,
                         uint32_t newHeight);
