// The lookup tables that map 16-bit channel values in the image computation:
// the gradation formulas (power, asinh and its inverse, linear), the table
// of a gradation followed by black and white levels with edge compression,
// the free gradation curve, per-channel level tables, the composition of
// two tables and the slope table of the star-fringe moderation.
#pragma once

#include <cstdint>

class d2DSet;
struct ImageViewParams;

// The gradation formula of a set of parameters on the 0..65535 scale.
struct GradationCurve {
    // -1 sinh, 0 power, 1 linear, 2 asinh, 3 linear (the free curve has
    // its own table).
    int32_t kind = 1;
    double gamma = 1.0;
    double k = 0.0;
    double scale = 0.0;

    void Init(const ImageViewParams& params);
    // The gradation of an input x in 0..1: 0 at 0 and 65535 at 1.
    double Eval(double x) const;
};

// n entries, entry i for the input i x step, gradation then levels and edge
// compression.
void BuildGradationTable(uint16_t* table, uint32_t n, double step, const ImageViewParams& params);
// 2^bits entries from the free curve (points x, y in 0..1).
void BuildCurveTable(uint16_t* table, int bits, const d2DSet& curve);
// 2^bits entries of (i + offset) x gain; offset in 16-bit units.
void BuildLevelTable(uint16_t* table, int bits, int32_t offset, double gain);
// Each entry e of table (2^tableBits entries) becomes outer[e on the scale
// of outerBits].
void ComposeTables(const uint16_t* outer, int outerBits, uint16_t* table, int tableBits);
// 2^bits entries: the gradation's gain at each level relative to a straight
// line, in 1/256; offset in 16-bit units.
void BuildSlopeTable(uint16_t* table, int bits, const ImageViewParams& params, int32_t offset,
                     double gain);
