// The arithmetic behind the layout dialogs of a diagram: the fit of the box
// into the plot area or the printable area, the recognised paper sizes of a
// plot page and the width rule of the size edits. The dialogs only show and
// store what these give.
#pragma once

#include "diagram/DiagRect.h"

class Diagram;

// ---- box width: a stored width of at most 1e-8 reads as 0, and a typed
// width of at most 1e-8 is stored as 1e-8 (a box is never flat).
double BoxWidthShown(double stored);
double BoxWidthStored(double typed);

// ---- paper sizes of the page dialog
enum PaperChoice : int {
    PC_A4Portrait = 0,
    PC_A4Landscape = 1,
    PC_Free = 2,
};
// a nearly equals b: |a - b| < 0.00005 |a + b|.
bool NearlyEqualSize(double a, double b);
PaperChoice ChoosePaper(double width, double height);
// The size a choice stands for; false for PC_Free.
bool PaperSizeOf(PaperChoice choice, double& width, double& height);

// ---- the fit into the plot area (mode 0) or the printable area (mode 1)
const char* PageFitTitle(int mode);
// The largest margin (mm) that leaves a page: min(W - 2 mx, H - 2 my) / 2 - 1;
// negative when the page is too small for any margin.
double PageFitMarginMaximum(double paperWidth, double paperHeight, double mx, double my);
constexpr const char* kPageTooSmallForMargin = "Die Seite ist für einen Randbereich zu klein!";
constexpr const char* kPageFitQuestion =
    "Soll das geänderte Layout als Grundlage für die Anpassung übernommen werden?";

struct PageFitInput {
    double paperWidth = 297, paperHeight = 210;   // mm
    double mx = 0, my = 0;                        // unprintable margins, mm
    double margin = 0;                            // mm
    DiagRect extent;                              // drawn extent, page fractions, y up
    double descent = 0;                           // of the diagram font
    int layout = 2;                               // the type chosen in the dialog
    double x = 0, y = 0, width = 0, height = 0;   // the box
    double spaceLength = 0;                       // L
    double cosA = 1, sinA = 0;                    // of the effective space-axis angle
};

// What the edits show after the fit; the length edit only when
// lengthChanged, the height edit only when heightChanged.
struct PageFitResult {
    double x = 0, y = 0, width = 0, height = 0, spaceLength = 0;
    bool heightChanged = false, lengthChanged = false;
    // The free space of the fit (before the 3D projection), for reading.
    double sl = 0, sx = 0, sb = 0, sy = 0;
};

PageFitResult ComputePageFit(const PageFitInput& in);
// The input from a drawn diagram: its box, extent, descent and projection,
// with the layout, paper and margins given.
PageFitInput PageFitInputFor(Diagram& d, int layout, double paperWidth, double paperHeight, double mx, double my,
                             double margin);
