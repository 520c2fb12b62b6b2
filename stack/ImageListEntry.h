// One entry of the image list: the 264-byte fixed part stored in front of
// every frame's file name (alignment to the master, the matcher's transform,
// mark flags, rating, frame size and star properties), its stored layout and
// the conversion of the shorter layouts of older files.
#pragma once

#include <cmath>
#include <cstdint>

#include "align/Trans.h"

struct ImageListEntry {
    // Stored size of the fixed part, and of its alignment part (X .. reserved)
    // that some operations copy as a whole.
    static constexpr int32_t kSize = 264;
    static constexpr int32_t kAlignmentSize = 200;

    // Select flags.
    static constexpr uint16_t kMarked = 0x1;   // selected for stacking
    static constexpr uint16_t kStacked = 0x2;  // added to a sum by a stacking run
    static constexpr uint16_t kMatched = 0x4;  // alignment comes from star-field matching

    float X = 0.0f;        // x shift in 1/256 pixel
    float Y = 0.0f;        // y shift in 1/256 pixel
    float Angle = 0.0f;    // rotation in radians
    float Scaling = 1.0f;  // scale, exactly 1.0 within 1e-7 of 1
    float Aspect = 1.0f;
    float Preamp = 1.0f;   // gain applied to the pixels when stacked
    int32_t Format = 0;    // image-format code of the frame, 0 = none
    TRANS Trans = ZeroTrans();  // the matcher's record; order 0 = none
    uint32_t Reserved = 0;
    uint16_t Select = 0;
    uint16_t Mismatch = 0;  // 1/256, 0 = not rated
    int32_t Number = 0;     // order number, 0-based
    uint32_t Frameindex = 0;
    uint16_t Width = 0;     // 0 = not known yet
    uint16_t Height = 0;
    int32_t Nsub = 0;       // stars identified inside the master section
    int32_t N = 0;          // stars identified in the frame
    double FWHM = 0.0;
    double Ex = 0.0;        // eccentricity sqrt(1-(b/a)^2)
    double phi = 0.0;
    double Chi2 = 0.0;
    double Drift = 0.0;

    // The TRANS record of a new entry: every field 0.
    static TRANS ZeroTrans();

    // The stored form: kSize bytes, little-endian and packed.
    void Encode(uint8_t* out) const;
    static ImageListEntry Decode(const uint8_t* in);

    // Converts an entry stored by an older version in place: the buffer holds
    // the stored bytes at its start and has room for kSize bytes; missing is
    // the number of bytes the old layout lacks. False for an unknown count
    // (the buffer is then unchanged).
    static bool UpgradeLayout(uint8_t* buffer, int32_t missing);

    // Every field (not the name) from the default entry.
    void ResetToDefault();
    // Shifts 0, rotation 0, scale and aspect 1; preamp, format and Trans kept.
    void ResetAlignment();
    // Shifts and rotation exactly 0 and scale exactly 1 (NaN gives false).
    bool IsIdentity() const;
    // Has a rating or a similarity transform other than the identity.
    bool IsAligned() const { return Mismatch != 0 || !IsIdentity(); }
    bool IsMarked() const { return (Select & kMarked) != 0; }
    void SetRotation(double r);
    void SetScale(double s);
    // The scales an entry can hold: a list's transforms stay within them,
    // so neither an entry nor its re-expression against a master goes
    // beyond what its text file and the resampler take.
    static constexpr double kMinScale = 1e-6;
    static constexpr double kMaxScale = 1e6;
    // (compared with the bounds as a float field holds them).
    static bool ScaleInRange(double s)
    {
        return s >= double(static_cast<float>(kMinScale)) && s <= double(static_cast<float>(kMaxScale));
    }
    // The rotations and shifts an entry can hold: a full turn either way,
    // and ten times the frame's width and height (of the largest frame an
    // entry records while its size is not known). Beyond them an entry is
    // damaged, as beyond the scales.
    static constexpr double kMaxTurn = 6.283185307179586;
    static constexpr double kMaxShiftFrames = 10.0;
    static bool AngleInRange(double radians)
    {
        return std::fabs(radians) <= double(static_cast<float>(kMaxTurn));
    }
    // The shift x, y in 1/256 pixel.
    bool ShiftInRange(double x, double y) const;
    void ScaleShift(double f);
    double CosAngle() const;
    double SinAngle() const;
    // Trans := order 1 built from shift, rotation and scale; id, nm, sig,
    // sx and sy kept; any distortion dropped.
    void UpdateTrans();
};

// The entry every new or reset entry copies.
const ImageListEntry& GetDefaultEntry();

// 0 below 1e-7 in magnitude, +-1 within 1e-7 of +-1 (or beyond), v otherwise.
double SnapToUnit(double v);
