// The plot window's commands that change the current diagram as a whole:
// fitting all its axes, exchanging X and Y, and the styles of all its axes
// (ticks inside, centred or outside, ticks on every axis, grid lines).
#pragma once

#include <string>

class Diagram;
class PlotWindow;

enum PlotDiagramCommand : int {
    CM_PLOT_FITAXES = 6942,
    CM_PLOT_EXCHANGEXY = 6945,
    CM_PLOT_TICKS_INSIDE = 6949,
    CM_PLOT_TICKS_CENTRED = 6950,
    CM_PLOT_TICKS_OUTSIDE = 6951,
    CM_PLOT_TICKS_ALL = 6952,
    CM_PLOT_GRID_OFF = 6954,
    CM_PLOT_GRID_ON = 6955,
    CM_PLOT_GRID_DOTTED = 6956,
    CM_PLOT_GRID_DASHED = 6957,
    CM_PLOT_GRID_SOLID = 6958,
    CM_PLOT_GRID_NOT_INTERMEDIATE = 6959,
    CM_PLOT_GRID_INTERMEDIATE = 6960,
};

// One of the axis styles 6949 to 6960 on every axis of every group of d.
void ApplyAxisStyle(Diagram& d, int id);

// Runs the command on the window's current diagram: an undo step first,
// the diagram change reported after. Nothing without a current diagram.
// Returns the axis fit's error text (empty when none).
std::string RunPlotDiagramCommand(PlotWindow& w, int id);
