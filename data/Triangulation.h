// Delaunay triangulation of the points of a data set (a 2-D or 3-D
// coordinate list or the nodes of a grid), interpolation of their Z values
// onto a regular grid through the triangles, and the export of the edges as
// a drawable point list. Built by divide and conquer on the points sorted by
// x, then y, with one pool of 3n edges.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class d2DSet;

class Triangulation {
public:
    struct Point {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        int32_t firstEdge = -1;  // the first edge made at the point, -1 for none
    };
    // Each end's ring runs counterclockwise: next and previous edge around it.
    struct Edge {
        uint32_t org = 0;
        uint32_t dest = 0;
        uint32_t onext = 0, oprev = 0, dnext = 0, dprev = 0;
    };

    // Null on success, else "2D- oder 3D-Koordinatenliste erwartet!" (the
    // triangulation kept as it was) or "Zu wenige Punkte für eine
    // Triangulation!". Points with a NaN or infinite coordinate are left
    // out; points closer than the tolerances in x and y are merged (a
    // tolerance of 0 asks for equal coordinates; identical points are
    // always merged). MathError "Out of memory for edges\n" when the
    // pool runs out.
    const char* FromDataSet(const d2DSet& set, double tolX, double tolY);
    // Fills the target's Z grid by interpolation in the triangles; nodes
    // outside stay NaN. Mode 0 keeps the target's axes; other modes space
    // them evenly over the points; modes 2 and above 3 also choose the grid
    // size from the point count and the aspect of the points.
    void Rasterize(d2DSet& target, int mode) const;
    // Every edge once as its two end points, with separator entries (NaN in
    // the last coordinate) between edges when asked.
    void EdgesToXY(d2DSet& target, bool separators) const;
    void EdgesToXYZ(d2DSet& target, bool separators) const;

    uint32_t PointCount() const { return static_cast<uint32_t>(points_.size()); }
    const Point& PointAt(uint32_t i) const { return points_[i]; }
    uint32_t EdgeCount() const { return static_cast<uint32_t>(pool_.size() - free_.size()); }
    bool Is3D() const { return threeD_ != 0; }
    // The triangles (counterclockwise point indices), each once.
    std::vector<std::array<uint32_t, 3>> Triangles() const;

private:
    uint32_t Other(uint32_t e, uint32_t p) const { return pool_[e].org == p ? pool_[e].dest : pool_[e].org; }
    uint32_t Next(uint32_t e, uint32_t p) const { return pool_[e].org == p ? pool_[e].onext : pool_[e].dnext; }
    uint32_t Prev(uint32_t e, uint32_t p) const { return pool_[e].org == p ? pool_[e].oprev : pool_[e].dprev; }
    double Cross(uint32_t a, uint32_t b, uint32_t c) const;

    uint32_t MakeEdge(uint32_t u, uint32_t v);
    void Splice(uint32_t a, uint32_t b, uint32_t v);
    uint32_t Join(uint32_t a, uint32_t u, uint32_t b, uint32_t v, bool left);
    void DeleteEdge(uint32_t e);
    void Divide(uint32_t l, uint32_t r, uint32_t& lccw, uint32_t& rcw);
    uint32_t Split(uint32_t l, uint32_t r) const;
    uint32_t Merge(uint32_t rcwL, uint32_t s, uint32_t lccwR, uint32_t u);
    void Build();
    // Z at (x, y) from the first triangle holding it; NaN outside.
    double ValueAt(double x, double y) const;
    void Export(d2DSet& target, bool separators, bool withZ) const;

    std::vector<Point> points_;  // sorted by x, then y
    std::vector<Edge> pool_;
    std::vector<uint32_t> free_;
    double yMin_ = 0.0;
    double yMax_ = 0.0;
    uint8_t threeD_ = 0;
};
