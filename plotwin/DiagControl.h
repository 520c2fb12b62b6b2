// The diagram control of dialogs: a diagram window in place of the dialog's
// control with its id, showing the diagrams of its own list (previews of
// data sets and diagrams, the histograms of the stacking dialogs). The list
// and the paint are DiagControlCore's; this adds the widget, the paint on
// the screen and the boxes of a paint's drawing error.
#pragma once

#include "plot/DiagControlCore.h"
#include "plotwin/DiagWindowWidget.h"

class DiagControl : public DiagWindowWidget, public DiagControlCore {
public:
    // Takes the place of the parent dialog's control with that id (when
    // there is one); the button face shows through the paper colour -5.
    DiagControl(QWidget* parent, int controlId);
    ~DiagControl() override;

    // The page defaults with a page font of 18 points.
    void LoadSettings() override;

    // Paints r on the surface and shows the worst drawing error: severity
    // 3 or more an error box captioned with the diagram that stopped the
    // paint, 1 and 2 a warning "Fehler bei der Datenanzeige:".
    void PaintOn(DrawSurface& surface, const DevRect& r);
    // Asks the dialog for the help on this control, as a help request for
    // its control id.
    void ShowHelp();

protected:
    void ControlSize(int32_t& cx, int32_t& cy) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Ctrl+C copies the marked object; other keys as in every diagram window.
    void keyPressEvent(QKeyEvent* event) override;
    void EndMouseAction(uint32_t keys, int state) override;
    int CoordinateIndex() const override { return -1; }
};
