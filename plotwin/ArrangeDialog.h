// "Diagramme anordnen:" (2200): the automatic arrangement of a page's
// diagrams, with its settings kept for the program's run (the margin is
// shared with the fit of the layout dialog).
#pragma once

#include <cstdint>

class PlotWidget;
class QWidget;

struct ArrangeSettings {
    double margin = 0;     // mm
    double distance = 2;   // mm
    int32_t count = 2;     // rows or columns
    int32_t options = 28;
};
// The settings of this run.
ArrangeSettings& KeptArrangeSettings();

// Runs the dialog for the window's page and arranges on "Diagramme
// an&ordnen"; false when nothing was arranged.
bool RunArrangeDialog(PlotWidget& view);
