// A plot window's page as a stream of plot records: the page record and its
// diagrams written into a project or a plot file, a diagram file of chosen
// diagrams, and a page loaded back. Saving a file writes a temporary file
// beside it that replaces the old one only once it is whole.
#pragma once

#include <cstdint>
#include <vector>

class DiagList;
class DiagWindow;
class xdfile;

// The questions before a page is replaced by a plot file's page or by a
// pasted plot.
inline constexpr const char* kPlotLoadQuestion = "Plot-Datei laden: sollen die Plotdaten zuvor gesichert werden?";
inline constexpr const char* kPlotInsertQuestion = "Plot einfügen: sollen die Plotdaten zuvor gesichert werden?";

// The page and each diagram of the list in page order (a project's plot
// window; the stream stays open).
const char* WritePlot(xdfile& f, const DiagWindow& window, const DiagList& diagrams);
// A plot file of the page at path.
const char* SavePlotFile(const char* path, const DiagWindow& window, const DiagList& diagrams);
// A diagram file (no page record) of the diagrams at the list's indices,
// each written with the key.
const char* SaveDiagramFile(const char* path, const DiagList& diagrams, const std::vector<int>& indices,
                            uint16_t key);

// Appends count diagrams read from the first-th diagram record on (owned,
// named as stored, shown by the window); the first failure ends the reading
// with its text, the diagrams read before it stay.
const char* ReadDiagrams(xdfile& f, DiagWindow& window, DiagList& list, int32_t first, int32_t count, bool link);
// The same for the diagram records at the indices of a selection (negative
// indices skipped).
const char* ReadSelectedDiagrams(xdfile& f, DiagWindow& window, DiagList& list, const std::vector<int32_t>& indices,
                                 bool link);

struct PlotLoadResult {
    const char* error = nullptr;
    // The page settings came from the stream (the window is named by it).
    bool pageRead = false;
    // The page was cleared and then a diagram failed: the page keeps what
    // was read, is marked modified and must not stay bound to the file.
    bool damaged = false;
};

// The page LoadPlot loads of count pages when index is asked for; ask tells
// whether the user chooses (the result being the default answer).
int32_t PlotPageToLoad(int32_t count, int32_t index, bool* ask);
// Loads page index (0 .. pages - 1) into the window, or only its settings;
// a stream without page records gives all its diagrams as one page.
PlotLoadResult LoadPlotPage(xdfile& f, DiagWindow& window, DiagList& list, bool settingsOnly, int32_t index,
                            bool link);
