// The histogram and gradation-curve control of the format and preview
// settings: a diagram control that turns the mouse into the dialog's
// actions. On the histogram a dragged range stretches the levels and a
// double click resets them; on a free gradation curve a point (or, on the
// line, a new point) is dragged. The dialog answers through HistoHost.
#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

#include "imagedoc/HistoPopup.h"
#include "plotwin/DiagControl.h"

class QMenu;

// Steps of HistoHost::HistoDrag besides a point index.
enum : int {
    kHistoDragBegin = -2,
    kHistoDragCancel = -3,
};

// What the control asks of the dialog that holds it.
class HistoHost {
public:
    virtual ~HistoHost() = default;
    // The range x0..x1 (in the order dragged) of the histogram axis was
    // chosen; ctrl: Ctrl was held at the release.
    virtual void HistoStretch(bool ctrl, double x0, double x1) = 0;
    // The double click on the histogram.
    virtual void HistoReset() = 0;
    // kHistoDragBegin saves the curve, kHistoDragCancel restores it; else
    // point (-1 for a new one) moves to the page position (px, py) with the
    // keys (CurveDragKeys). The answer is the point's index afterwards.
    virtual int HistoDrag(int point, double px, double py, uint32_t keys) = 0;
    // A command of the popup menu.
    virtual void HistoCommand(int id) = 0;
    // Whether only the total histogram is drawn (the popup's check).
    virtual bool HistoTotalOnly() const = 0;
};

class HistoControl : public DiagControl {
public:
    HistoControl(QWidget* parent, int controlId, HistoHost& host);

    // Index of the free curve in the diagram; -1 shows the histogram only.
    int curveIndex = -1;
    // The last mouse position (press, drag step, right click).
    QPoint lastPoint;
    // Set while the dialog rebuilds the diagram: no paint.
    bool noRedraw = false;

    // Index of the curve point under lastPoint, or -1.
    int HitPoint();
    bool Dragging() const { return dragging_; }
    // Esc: ends a running drag and has the curve restored; false when no
    // drag runs.
    bool CancelDrag();
    // The popup's entries for the click at lastPoint, and the menu made of
    // them (its actions carry the command ids).
    std::vector<HistoPopupItem> PopupItems();
    QMenu* MakePopup();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Esc during a drag restores the curve; otherwise the dialog has it.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The curve's points in device pixels.
    std::vector<QPoint> CurvePixels();
    bool HitsCurveLine(const QPoint& p);
    int Tolerance() const;
    static uint32_t DragKeys(Qt::KeyboardModifiers mods);

    HistoHost& host_;
    bool dragging_ = false;
    int dragPoint_ = -1;
    bool selecting_ = false;
    QPoint selectStart_;
};
