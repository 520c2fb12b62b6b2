// The floating horizon of hidden-line surfaces: per device pixel column of
// the page x range [0, 1] the lowest and highest y drawn so far. Lines
// drawn front to back show only where they rise above, or sink below,
// everything before them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the visible parts go.
class HorizonSink {
public:
    virtual ~HorizonSink() = default;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y, uint32_t color) = 0;
};

class Horizon {
public:
    // The column count is bounded whatever the page scale: a finer page
    // shares columns (a hidden-line view never needs more resolution than
    // this across the data area).
    static constexpr int kMaxColumns = 16384;

    // columns = N + 1 device pixel columns (at least 2, at most kMaxColumns);
    // the colours of lines seen from above and from below.
    void Init(int columns, uint32_t above, uint32_t below);
    // Everything visible again: L = 1, U = 0, last point (0, 0), hidden.
    void Reset();
    void SetColors(uint32_t above, uint32_t below) { above_ = above, below_ = below; }
    int Columns() const { return static_cast<int>(lower_.size()); }
    int Column(double x) const;

    // The window moves to the point; the state becomes hidden.
    void MoveTo(double px, double py, HorizonSink& sink);
    // The visible parts of the segment from the last point.
    void DrawVisible(double px, double py, HorizonSink& sink);
    // A gap of a dash pattern: nothing drawn, the horizon still covers it.
    void Record(double px, double py, HorizonSink& sink);

    double Lower(int c) const { return lower_[static_cast<size_t>(c)]; }
    double Upper(int c) const { return upper_[static_cast<size_t>(c)]; }

private:
    int Visibility(int c, double y) const;
    void Update(int c, double y, int side);

    std::vector<double> lower_, upper_;
    double n_ = 1;
    double lastX_ = 0, lastY_ = 0;
    int state_ = 0;
    uint32_t above_ = 0, below_ = 0;
};
