// The drawing surface over a QPainter on a widget, an image or a printer:
// not antialiased, runs of lines batched into one polyline, fonts and their
// metrics cached. "Arial" is drawn with Liberation Sans, its metric twin.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QPolygon>
#include <memory>
#include <vector>

#include "diagram/DrawSurface.h"

class QPainter;
class QPrinter;

class QtDrawSurface : public DrawSurface {
public:
    QtDrawSurface(QPainter& painter, SurfaceKind kind, const SurfaceMetrics& metrics = {});
    ~QtDrawSurface() override;

    // The margins and sizes of a printer's page (device units and mm).
    static SurfaceMetrics PrinterMetrics(QPrinter& printer);
    static QColor ToQColor(uint32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }
    // The family that stands for a face name of the program's fonts.
    static QString FamilyFor(const std::string& face);

    SurfaceKind Kind() const override { return kind_; }
    SurfaceMetrics Metrics() const override { return metrics_; }
    void SetPen(uint32_t color, int32_t width, bool null) override;
    void SetBrush(uint32_t color) override;
    void SetFont(const SurfaceFont& font) override;
    bool GetFontMetrics(SurfaceFontMetrics& out) override;
    bool GetTextWidth(const std::string& text, int32_t& width) override;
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
    void XorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;

    // Draws the line run collected so far (every other call does first).
    void Flush();

private:
    struct CachedFont {
        SurfaceFont key;
        QFont font;
        QFontMetrics metrics;
    };
    const CachedFont& Font();

    QPainter& p_;
    SurfaceKind kind_;
    SurfaceMetrics metrics_;
    QPen pen_;
    QColor brush_;
    SurfaceFont font_;
    const CachedFont* current_ = nullptr;
    std::vector<std::unique_ptr<CachedFont>> fonts_;
    QPolygon run_;
    QPoint position_;
};
