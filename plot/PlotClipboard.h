// The plot window's clipboard: the marked object cut, the whole page copied
// as a plot, and the clipboard's content pasted as a plot, a diagram, or an
// object into the marked object's diagram.
#pragma once

#include <cstdint>

class ClipboardPort;
class PlotWindow;
class xdfile;

// The plot reader's adding mode (insert) and its loading mode: after the
// question whether the page is to be saved first, page record index of the
// stream (without page records: all its diagrams) replaces the window's
// page, which becomes modified and no longer the plot file's when inserted.
// 1 read, 0 the question declined, -1 failed (the page keeps what was read).
int InsertPlot(PlotWindow& w, xdfile& f, int32_t index, bool insert);

// Copies the marked object, then deletes it with an undo step (a diagram
// goes into the undo history). The copy's error text, else null.
const char* PlotCutMarked(PlotWindow& w, ClipboardPort& port);
// The page with its diagrams under the format "Plot"; false when either
// writing or the clipboard failed.
bool CopyPlotToClipboard(PlotWindow& w, ClipboardPort& port);
// "Plot" replaces the page by the pasted one (InsertPlot; its name by
// PastedPageName), "Diagramm" appends the diagram and marks it, anything
// else goes into the marked object's diagram with an undo step. With
// showErrors a failure is shown as "Fehler beim Zugriff auf die
// Zwischenablage!"; a page the user kept is no failure.
bool PlotPaste(PlotWindow& w, ClipboardPort& port, bool showErrors);
// The enabler of the paste: the diagram windows' test, or a plot or
// diagram on the clipboard.
bool PlotCanPaste(PlotWindow& w, ClipboardPort& port);
// Makes diagram i current and marks it as a whole, shown at once or (a
// diagram not drawn yet) by the next paint.
bool PlotMarkDiagram(PlotWindow& w, int i, bool show = true);
