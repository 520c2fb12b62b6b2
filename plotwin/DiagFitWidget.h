// The fit diagram as a widget: the printable diagram window that paints
// through the cached picture of DiagFitWin (a QImage of the client size),
// ignores the mouse while its drawing is stopped, and runs the cut, delete
// and paste commands of its marked object. The fit window derives from it.
#pragma once

#include <QImage>
#include <memory>

#include "plot/DiagFitWin.h"
#include "plotwin/DiagPrnWidget.h"

class QPainter;
class QtDrawSurface;

// The picture of the fit diagram: a QImage of the client size, drawn on
// through its own surface and copied onto the paint by drawImage.
class DiagImageCache : public DiagImagePort {
public:
    DiagImageCache();
    ~DiagImageCache() override;
    bool HasImage() const override { return !image.isNull(); }
    bool ImageSize(int32_t& w, int32_t& h) const override;
    DrawSurface* BeginImage(int32_t w, int32_t h) override;
    void EndImage() override;
    void ReleaseImage() override;
    void Blit(DrawSurface& target, const DevRect& u) override;

    QImage image;
    // The paint that blits (set while painting).
    QPainter* paintPainter = nullptr;
    QtDrawSurface* paintSurface = nullptr;

private:
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QtDrawSurface> surface_;
};

// The picture base comes before DiagFitWin, which frees it on destruction.
class DiagFitWidget : public DiagPrnWidget, private DiagImageCache, public DiagFitWin {
public:
    static constexpr int kEditCommand = kEditMarkedCommand, kCopyCommand = 6672, kCutCommand = 6673, kDeleteCommand = 6674, kPasteCommand = 6675;

    DiagFitWidget(QWidget* parent, const char* name);
    ~DiagFitWidget() override;

    // Sets the diagram up (drawing stays stopped until data are shown).
    void SetupFitDiagram() { DiagFitWin::Setup(); }

    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    // True when the id is one of the diagram's own commands.
    bool HandleFitDiagramCommand(int id);
    bool EnableFitDiagramCommand(CommandEnabler& ce);
    void DiagramChanged(DiagChange* change) override;
    void RefreshDialogs() override { DiagPrnWidget::RefreshDialogs(); }

    // The picture as it is (null image when there is none).
    const QImage& CachedImage() const { return DiagImageCache::image; }

protected:
    // One paint of the client rectangle r with the update rectangle u; the
    // base paints with the cache.
    virtual void PaintDiagram(DrawSurface& dc, const DevRect& r, const DevRect& u) { PaintCached(&dc, r, u, true); }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // DiagFitWin
    void ShowPaintError(const std::string& text, const char* caption) override;
    void ShowErrorBox(const std::string& text) override;
    void RefreshDialogFor(const DiagChange& c) override { DiagPrnWidget::RefreshDialogFor(c); }
    void ReloadLayoutDialog() override;

private:
    void Render(QPainter& painter, const QRect& area);
};
