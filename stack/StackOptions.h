// The option word of stacking (StackOptions of the image list): its bits with
// the check-box labels of the stacking dialog, the dialog-only bits above the
// stored word, and the table of output scale factors (StackScaling 0 .. 7).
#pragma once

#include <cstdint>

enum StackOptionBits : uint32_t {
    StackOptCurrentSection = 0x1,    // compute only the current section
    StackOptSelectLimit = 0x2,       // only frames whose Mismatch is at most SelectLimit
    StackOptUnmarked = 0x4,          // also take unmarked frames
    StackOptFullArea = 0x8,          // the sum covers all frame areas completely
    StackOptMasterTemplate = 0x10,   // the master is only the template, not added
    StackOptCombineMaster = 0x20,    // combine the master with the sum
    StackOptNegativeSums = 0x40,     // allow negative intermediate sums, add ZeroOffset
    StackOptLimitInterpolation = 0x80,
    StackOptBayerDrizzle = 0x100,
    StackOptExportSum = 0x200,       // export the sum in high resolution and/or with weights
    StackOptAlphaWeights = 0x400,    // weight the frames by their alpha channel
    StackOptBlock = 0x800,           // only the block RangeFirst .. RangeLast
    StackOptUnaligned = 0x1000,      // with 0x4, also frames that are not aligned
    StackOptSigmaClip = 0x2000,      // sigma clipping with SigmaKappa
    StackOptVarianceClip = 0x4000,   // deviation limited by VarianceClipHigh / VarianceClipLow
    StackOptNoInterpolation = 0x8000,
    // Bits of the dialog's word that are not stored.
    StackOptAutoAlign = 0x10000,     // align frames not yet aligned automatically
    StackOptShowFirst = 0x20000,     // also show the first intermediate result
    StackOptStartImage = 0x40000,    // an existing image is the start value of the mean
};

// The stored word's value for "never set".
constexpr uint16_t kStackOptionsUnset = 0xFFFF;
// The default when nothing else applies (StackOptLimitInterpolation).
constexpr uint16_t kStackOptionsDefault = 0x80;

struct StackOptionLabel {
    uint32_t bit;
    const char* label;  // the check box's German label
};

// The nineteen bits in ascending order with their labels (null for the two
// dialog bits whose labels the dialog gives itself).
extern const StackOptionLabel kStackOptionLabels[19];

// Number of output scales and the factor of index i (1, 2, 4, 8, 1/2, 1/3,
// 1/4, 3); an index outside 0 .. 7 gives the factor of index 0.
constexpr int kStackScalingCount = 8;
double StackScaleFactor(int index);
