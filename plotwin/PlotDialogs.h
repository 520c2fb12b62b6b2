// The plot window's settings dialogs opened by its commands and by a
// double-click on a diagram object, and the dialogs of the printable
// diagram window's family. InstallPlotDialogs registers both at start-up.
#pragma once

#include <string>

class Curve;
class PlotWidget;
class QWidget;

// "&Größe, Layout..." (also a diagram object), "&Beschriftung..." (focus 0
// the title, 1 the caption), "&Legende..." (start: a legend line, or -1 ..
// -9 the first curve, <= -10 curve -start - 10), "&Layout..." and
// "Sch&riftart...". Each does nothing without a current diagram.
void OpenLayoutDialog(PlotWidget& view);
void OpenLabelsDialog(PlotWidget& view, int focus);
void OpenLegendDialog(PlotWidget& view, int start);
void OpenPageLayoutDialog(PlotWidget& view);
void OpenPageFontDialog(PlotWidget& view);
// The axis dialog on its scale page (an axis index, -1 the first axis) or
// its labels page, the axis management and the curve assignment.
void EditAxis(PlotWidget& view, int index);
void EditAxisLabels(PlotWidget& view, int index);
void ManageAxes(PlotWidget& view);
void AssignCurvesToAxes(PlotWidget& view);

// "&Texte...": the free texts of the curve of that index, the focus in the
// edit of text focusText (0 .. 2).
void OpenFreeTextsDialog(PlotWidget& view, int curve, int focusText);
// "&Polynome...": the polynomial of the curve of that index.
void OpenPolynomDialog(PlotWidget& view, int curve);
// "&Zusatz-/Fehler-/Vektor-Daten verwalten..." and "&Fehlerbalken,
// Vektoren...": the extra-data slots and the error bars of the current
// diagram's curves.
void OpenExtraDataDialog(PlotWidget& view);
void OpenErrorBarDialog(PlotWidget& view);
// "Darstellung..." and "&Farbskalen...": the curves of the current diagram,
// starting at that curve on the page of the page code (1 and 2 symbols, 32
// colour coding, 16 the contour dialog at once).
void ShowCurveDialog(PlotWidget& view, int curve, int pageCode);
// The curve dialog on a curve that belongs to no diagram (the curve-fit
// window's own curves), modally; returns the dialog's close code (IDOK when
// the curve was changed).
int EditLoneCurve(QWidget* parent, Curve& curve, const std::string& caption);

// The launcher of object dialogs and the factory of the printable window's
// layout, legend and axis dialogs; UninstallPlotDialogs removes both.
void InstallPlotDialogs();
void UninstallPlotDialogs();
