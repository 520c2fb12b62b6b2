// An enhanced metafile written as a drawing surface: each call becomes its
// record (pens, brushes and fonts as objects, lines, polylines, polygons,
// ellipses, arcs, filled rectangles, text with its character advances,
// clipping, saved states), and Finish puts the header with the frame in
// 0.01 mm and the description in front and the end record behind. A
// metafile cannot measure text: the window measures through another surface,
// which this one asks too for the advances of its text records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "diagram/DrawSurface.h"

// The picture's size in metafile units for paper of width by height mm:
// high resolution 100 units per mm, fewer when a side would pass 32767
// units; otherwise the reference screen's pixels per mm.
struct MetafileSize {
    int32_t width = 0, height = 0;
    double unitsPerMmX = 0, unitsPerMmY = 0;
};
MetafileSize MetafileSizeFor(double paperWidth, double paperHeight, bool highResolution, double screenPxPerMmX,
                             double screenPxPerMmY);

class EmfSurface : public DrawSurface {
public:
    // A picture of size units showing paper of widthMM by heightMM; measure
    // (may be null) gives the advances of text.
    EmfSurface(const MetafileSize& size, double widthMM, double heightMM, DrawSurface* measure,
               const std::string& description = "Quelmo");

    // The whole file: header, the records drawn so far, end record.
    std::vector<uint8_t> Finish();

    SurfaceKind Kind() const override { return SurfaceKind::Metafile; }
    SurfaceMetrics Metrics() const override { return {}; }
    void SetPen(uint32_t color, int32_t width, bool null) override;
    void SetBrush(uint32_t color) override;
    void SetFont(const SurfaceFont& font) override;
    bool GetFontMetrics(SurfaceFontMetrics&) override { return false; }
    bool GetTextWidth(const std::string&, int32_t&) override { return false; }
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Polyline(const DevPoint* points, int n) override;
    void Polygon(const DevPoint* points, int n, bool winding) override;
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, DevPoint start, DevPoint end) override;
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    int32_t Text(int32_t x, int32_t y, const std::string& text, uint32_t color) override;
    void SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void Save() override;
    void Restore() override;
    void XorRect(int32_t, int32_t, int32_t, int32_t) override {}

    size_t RecordCount() const { return records_; }
    // Writes the run of lines collected so far (every other call does first).
    void Flush();

private:
    // What is selected into the device context.
    struct Selected {
        uint32_t pen = 0, brush = 0, font = 0;
        uint32_t textColor = 0;
        int32_t fillMode = 0;
    };
    void Begin(uint32_t type, uint32_t size);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Rect(int32_t l, int32_t t, int32_t r, int32_t b);
    void Select(uint32_t handle);
    void UsePen();
    void UseBrush();
    void UseFont();
    uint32_t NewHandle();
    // Deletes the cached objects that nothing selects (also no saved state).
    void TrimObjects();
    void Points(uint32_t type16, uint32_t type32, const DevPoint* points, int n);
    void Grow(int32_t x, int32_t y);

    MetafileSize size_;
    double widthMM_, heightMM_;
    DrawSurface* measure_;
    std::string description_;
    std::vector<uint8_t> body_;
    size_t records_ = 0;

    // The state asked for, and what the device has.
    uint32_t penColor_ = 0;
    int32_t penWidth_ = 1;
    bool penNull_ = false;
    uint32_t brushColor_ = 0xFFFFFF;
    SurfaceFont font_;
    Selected dc_;
    std::vector<Selected> saved_;

    std::map<std::tuple<uint32_t, int32_t, bool>, uint32_t> pens_;
    std::map<uint32_t, uint32_t> brushes_;
    std::vector<std::pair<SurfaceFont, uint32_t>> fonts_;
    std::vector<uint32_t> freeHandles_;
    uint32_t handleCount_ = 1;

    std::vector<DevPoint> run_;
    DevPoint position_;
    bool hasBounds_ = false;
    int32_t minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

// Writes the metafile's bytes to path through a temporary file that takes
// the old file's place only once it is whole; null, or the error's text.
const char* WriteMetafileFile(const std::string& path, const std::vector<uint8_t>& bytes);
