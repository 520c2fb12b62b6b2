// Editing the free gradation curve of the view parameters with the mouse:
// a point dragged (its neighbours following with Shift, passed neighbours
// removed with Ctrl, else swapped), points inserted and deleted, the curve
// spread on the diagonal, and the points of a new curve.
#pragma once

#include <cstdint>
#include <vector>

struct ImageViewParams;

// The points of a curve as plain values.
struct CurvePoints {
    std::vector<double> x;
    std::vector<double> y;
    int32_t Size() const { return static_cast<int32_t>(x.size()); }
};

// The parameters' curve (empty without one), and back: an empty set frees
// the curve's arrays.
CurvePoints GetCurvePoints(const ImageViewParams& params);
void PutCurvePoints(ImageViewParams& params, const CurvePoints& points);

// Inserts (x, y) and keeps the points sorted by x; the point's new index.
int32_t AddCurvePoint(CurvePoints& curve, double x, double y);
// False for an index outside the curve; a curve of one point becomes empty.
bool DeleteCurvePoint(CurvePoints& curve, int32_t index);

// Keys held during a drag step.
enum CurveDragKeys : uint32_t {
    kCurveDragShift = 0x1,
    kCurveDragCtrl = 0x2,
};

// One drag step of point p to (x0, y) on the gradation axes (y already in
// 0..1; x0 as the mouse gives it, the point takes it clamped to 0..1). A
// point index outside the curve (-1 for a new point) inserts the point.
// The answer is the point's index afterwards.
int32_t DragCurvePoint(CurvePoints& curve, int32_t p, double x0, double y, uint32_t keys);

// The points spread evenly on the diagonal (one point at 0.5).
void SpreadCurveOnDiagonal(CurvePoints& curve);

// The n points (n >= 1) of a new curve: x 0.5 for one point, else evenly
// from 0.001 to 1; y on the diagonal, or, with preset, following the
// current gradation: the old free curve when its type is in use, else the
// transfer table.
CurvePoints NewCurvePoints(int32_t n, bool preset, const ImageViewParams& params);

inline constexpr const char* kNewCurveTitle = "Freie Gradationskurve neu anlegen";
inline constexpr const char* kNewCurvePrompt =
    "Anzahl der Stützpunkte (1..255)\n (Gradationskurve löschen mit 0):";
inline constexpr const char* kNewCurvePresetBox = "&Vorgabe nach aktueller Gradations-Funktion";
inline constexpr int32_t kNewCurveFirstCount = 20;

// A drag of a curve point from the button press to its release or Esc:
// the curve is kept at the start so that Esc restores it exactly.
class GradationCurveDrag {
public:
    void Begin(const ImageViewParams& params) { saved_ = GetCurvePoints(params); }
    // One step of the drag on the parameters' curve; the point's new index.
    int32_t Step(ImageViewParams& params, int32_t p, double x0, double y, uint32_t keys);
    // Puts the saved curve back; false when nothing was saved.
    bool Cancel(ImageViewParams& params);

private:
    CurvePoints saved_;
};
