// The extra-data slots of a curve prepared for one drawing run: error-bar
// ends with their caps and vectors with their arrowheads, per point, in
// coordinates relative to the box (slot = direction x 2 + side, 0 minus).
#pragma once

#include <cstdint>
#include <vector>

#include "diagram/DiagError.h"

class Curve;
class Diagram;

// Shortens offset (ox, oy) from the relative point (x, y) so that its end
// stays within [-1e-6, 1.000001], scaling the other component alike; the
// number of components shortened.
int ClipOffsetToBox2D(double x, double y, double& ox, double& oy);
// The same along one direction and in three (an end outside in one
// coordinate scales all three components).
int ClipOffsetToBox1D(double x, double& ox);
int ClipOffsetToBox3D(double x, double y, double z, double& ox, double& oy, double& oz);
// n components of an offset from the point at.
int ClipOffsetToBoxN(const double* at, double* offset, int n);

class ExtraGeometry {
public:
    // Step, present mask and cap sizes; with the coordinates (data values of
    // X and Y per data index) also the slots' values. The last slot looked at.
    // The caps are sized by the digit width of the font and the aspect of
    // the page drawn on (without a font, the model's last digit width).
    int Prepare(const Curve& c, const Diagram& d, uint32_t logMask, const std::vector<double>* data, double aspect);
    int Prepare(const Curve& c, const Diagram& d, uint32_t logMask, const std::vector<double>* data,
                double digitWidth, double aspect);
    // The end of the current slot at point i (relative position rel, data
    // index k); false when it has none.
    bool BarEnd(double relX, double relY, int32_t k);
    // The vector of point i from the plus slots, times fx and fy.
    bool VectorEnd(double relX, double relY, int32_t k, double fx, double fy);
    // Barb, notch, barb, tip of the current vector's head from (x, y).
    bool ArrowHead(double x, double y, double aspect, double out[8]) const;
    // The legend's arm of the current slot: length in its direction
    // (negative for minus slots; diagonal for the receding slots of 3D).
    bool LegendArm(double length);
    // The signed length of slot s at a point (its relative coordinate rel
    // in the slot's direction, data index k), not yet shortened.
    bool SlotLength(int s, double rel, int32_t k, double& out) const { return Length(s, rel, k, out); }
    void SetVector(double dx, double dy) { end[0] = dx, end[1] = dy, end[2] = 0, clipped = 0; }
    double CapX() const { return slot < static_cast<uint32_t>(slotCount - 2) ? 0 : capX; }
    double CapY() const { return slot < static_cast<uint32_t>(slotCount - 2) ? capY : 0; }

    uint32_t slot = 0;
    int32_t slotCount = 4;
    int32_t step = 0;   // 0 none, 1 error bars, 2 vectors
    double capX = 0, capY = 0;
    double headLength = 0, headHalfWidth = 0, headBack = 0;
    uint32_t present = 0;
    double end[3] = {};
    double capOffset[2] = {};
    int32_t clipped = 0;

private:
    // The length of slot s at the point (relative, before clipping).
    bool Length(int s, double rel, int32_t k, double& out) const;

    struct Slot {
        int kind = 0;
        double constant = 0;       // kinds 1, 102: relative length; 2: factor
        double zero = 0;           // kind 2: relative position of 0
        double scale = 1;
        std::vector<double> values;   // kinds 3, 103 per data index
    };
    Slot slots_[6];
    const std::vector<double>* data_ = nullptr;
    const Diagram* d_ = nullptr;
    // Where the converters would report a missing axis: Prepare fills only
    // the slots of axes it found, so nothing arrives here.
    mutable DiagError axisError_;
    const Curve* c_ = nullptr;
    uint32_t logMask_ = 0;
};
