// Lines in coordinates relative to the diagram box: dash patterns that
// continue across segments and restart at every move, and a steepness limit
// that draws only short stubs at the real ends of steeper segments. With a
// horizon attached, every move and line passes through it, so the dashes
// of a hidden-line surface show only where they are visible.
#pragma once

#include <cstdint>
#include <memory>

#include "diagram/Horizon.h"

class DiagramPainter;

class LineDrawer {
public:
    // The owner's box: origin at its lower left corner, scales its width
    // and the height of its vertical axis, a solid pattern, no limit.
    void Init(DiagramPainter& painter);
    // Four decimal digits dash, gap, dash, gap in proportion, each digit /
    // (digit sum x density); codes below 1, digit sums of 0 and densities of
    // 0 or less draw solid lines.
    void SetPattern(double density, int code);
    // Hundredths of a degree; 90 degrees or more: no limit.
    void SetSteepLimit(int hundredths);
    void SetOrigin(double x, double y) { originX_ = x, originY_ = y; }
    void SetScale(double x, double y) { SetScaleShear(x, y, 0); }
    void SetScaleShear(double x, double y, double shear)
    {
        scaleX_ = x, scaleY_ = y, shear_ = shear;
        lengthUnit_ = (x + y) / 2;
    }
    // Dash lengths are measured in this page length (the mean of the two
    // scales unless set after them): lines whose scales are not the box's
    // keep the box's dashes.
    void SetLengthUnit(double unit) { lengthUnit_ = unit; }
    void SetDepth(double x, double y) { depthX_ = x, depthY_ = y; }
    // Without a horizon the drawing colour := above; with one, the colours
    // of lines seen from above and from below.
    void SetColors(uint32_t above, uint32_t below);

    // A horizon of the given number of columns (see Horizon::Init); the
    // drawer owns it until Release or the next Init.
    void AttachHorizon(int columns);
    bool HasHorizon() const { return horizon_ != nullptr; }
    const Horizon* GetHorizon() const { return horizon_.get(); }
    // Everything visible again, last point (0, 0), state hidden.
    void ResetHorizon();
    void Release() { horizon_.reset(); }
    // The pen moves to the page point of (x, y); the horizon starts there.
    void MoveToThroughHorizon(double x, double y);
    // A dash (pen down) shows its visible parts; a gap (pen up) draws nothing
    // but still raises the horizon over its columns.
    void LineToThroughHorizon(double x, double y, bool penDown);

    void MoveTo(double u, double v);
    void MoveTo3(double u, double w, double v) { MoveTo(u + w * depthX_, v + w * depthY_); }
    void DashedLineTo(double u, double v);
    // ends: bit 0 the start is a real point, bit 1 the end is one.
    void LineTo(double u, double v, double slope, int ends);
    void LineTo3(double u, double w, double v, double slope, int ends)
    {
        LineTo(u + w * depthX_, v + w * depthY_, slope, ends);
    }

    double PageX(double u) const { return originX_ + u * scaleX_; }
    double PageY(double u, double v) const { return originY_ + v * scaleY_ + u * shear_; }
    bool Solid() const { return pattern_[0] >= 1e29; }
    const double* Pattern() const { return pattern_; }
    double SteepLimit() const { return steep_; }
    double PatternUnit() const { return unit_; }
    double CurU() const { return u_; }
    double CurV() const { return v_; }

private:
    // Hands the visible parts to the diagram, setting the colour of the side.
    class DiagramSink : public HorizonSink {
    public:
        DiagramPainter* d = nullptr;
        uint32_t color = 0;
        bool colorKnown = false;
        void MoveTo(double x, double y) override;
        void LineTo(double x, double y, uint32_t c) override;
    };

    void Segment(double u, double v, bool draw);
    // Makes element index (or the next one that has a length) the current one.
    void Element(int index);

    DiagramPainter* d_ = nullptr;
    double scaleX_ = 1, scaleY_ = 1, shear_ = 0;
    double steep_ = -1;
    double unit_ = 1;
    double depthX_ = 0, depthY_ = 0;
    double originX_ = 0, originY_ = 0;
    double pattern_[4] = {1e30, 0, 0, 0};
    int dash_ = 0;
    double remaining_ = 1e30;
    double u_ = 0, v_ = 0;
    double lengthUnit_ = 1;
    std::unique_ptr<Horizon> horizon_;
    DiagramSink sink_;
};
