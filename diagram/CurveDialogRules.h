// The rules of the curve settings dialogs that need no window: the kind of a
// curve that decides which controls apply, the enabling of the pages, the
// symbol code of the symbol controls, the data-label and contour-label
// angles, the spreading of section positions, the level representations of
// the contour dialog, and the slot labels, error-bar tabs and field masks of
// the extra-data dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/ContourParams.h"

class Arry;
class Curve;
class Diagram;

// ---- curve kind
enum CurveKindBits : int {
    CK_Sections = 1,   // sections possible (3D grid in 2D, or 2D data in 3D/contour)
    CK_3D = 2,         // 3D data
    CK_Surface = 4,    // 3D grid (or empty curve) in a 3D or contour diagram
    CK_All = 7,        // no curve
};
int CurveKind(const Curve* c, int diagType);

// ---- page enabling
struct CurvePage0Enabling {
    bool meshChoice[4] = {true, true, false, false};
    bool edgeInterpolation = false, splineDensity = false, transparency = false, contourButton = false;
    bool surfaceColors = false, pattern = false, connection = false, slopeShown = true;
};
// meshChoice: the chosen index of the line group (0 .. 3).
CurvePage0Enabling Page0Enabling(int kind, bool withDiagram, int diagType, bool gridZ, int meshChoice);

struct CurvePage3Enabling {
    uint32_t sourceMask = 193;         // enabled choices of the colour-source group
    bool useBox[4] = {};               // lines, areas, symbols, bars
    bool yPosition = false;
};
CurvePage3Enabling Page3Enabling(int kind, int diagType, int meshChoice, int sourceChoice, bool symbolsDrawn,
                                 bool barsOn);

// The shading edit of the lights page.
bool ShadingEnabled(int meshChoice, bool transparent, bool areasColored);

struct CurvePage5Enabling {
    bool sections = false;     // edit and group; otherwise the "only for 3D" note is shown
    bool byIndex = false;      // "bei Stützstellen&index:" and "all&e Schnitte anzeigen"
    bool button = false;
    const char* buttonText = "";
};
CurvePage5Enabling Page5Enabling(int kind, bool withDiagram);

// ---- colour source: the group's choice (0 .. 7) and the extra-data slot offset
struct ColorSourceShown {
    int choice = 0;
    int slotOffset = 0;
};
ColorSourceShown ShowColorSource(int source);
int StoreColorSource(int choice, int slotOffset);

// ---- symbol
constexpr int kSymbolChoices = 12;                 // the last choice is the character symbol
extern const int kSymbolChoiceCodes[kSymbolChoices - 1];
constexpr const char* kSymbolCodeError =
    "Ein Zeichen-Symbol kann als ASCII-Code (ab 32) oder als Textzeichen angegeben werden!)";

struct SymbolControls {
    int choice = 0;          // 0 .. 11
    bool filled = false;
    bool drawn = false;
    std::string text;        // the character edit (UTF-8)
};
SymbolControls ShowSymbol(int symbol);
// The code of a character symbol edit: a character in double quotes, an
// integer, or a single character, each 32 or more (characters by their
// Windows-1252 byte); -1 when invalid.
int CharSymbolCode(std::string_view text);
// The code the controls give, -1 when the character edit is invalid.
int SymbolCode(int choice, bool filled, std::string_view text);
// The stored symbol: negative when not drawn; a drawn code 0 becomes 4.
int16_t StoredSymbol(int code, bool drawn);

// ---- label angles (data labels and contour labels)
struct AngleShown {
    int angle = 0;
    bool relative = false;
};
AngleShown ShowLabelAngle(int stored);
int StoreLabelAngle(int typed, bool relative);

// ---- sections
// The group's choice (0 absolute, 1 relative, 2 index, 3 all) for a stored mode.
int SectionChoice(int32_t mode, bool data3D);
int32_t SectionModeFor(int choice, double value);
// The range of the section edit for a choice; sectionCount <= 0: unknown.
void SectionRange(int choice, int32_t sectionCount, double& lo, double& hi);
// "2D-Kurven gleichmäßig verteilen": the 2D curves of the diagram get the
// relative positions i x 0.99999999999 / (n - 1); false with fewer than two.
bool DistributeSections(Diagram& d);
double DistributedPosition(int i, int n);
// "Für alle Kurven übernehmen": every other curve of from's dimension takes
// its section mode and position.
void ApplySectionsToAll(Diagram& d, const Curve& from);

// ---- contour levels
constexpr int kContourLevels = 20;
// The level values and count as the contour dialog edits them: a copy, so
// that Cancel leaves the block as it was.
struct ContourLevelEdit {
    double levels[kContourLevels] = {};
    int count = 0;
    int modeShown = 0;

    void Take(const ContourParams& p);
    // Converts the values to the representation of mode m (the step of
    // mode 3 is the distance of the first two levels); in mode 2 the count
    // is held to 20.
    void SetMode(int m);
    // Rows of the grid in the mode shown: the count (at most 20) in mode 2,
    // "Start" and "Abst." in mode 3, none otherwise.
    int Rows() const;
    // Writes mode, values and (for modes 2 and 3) the count into p.
    void StoreInto(ContourParams& p) const;
};
void ConvertLevels(double levels[kContourLevels], int from, int to);
// The row titles of the level grid for mode 3.
constexpr const char* kLevelStartTitle = "Start";
constexpr const char* kLevelStepTitle = "Abst.";

// The contour block of the curve, made with the default values and the Z
// range of the curve as its first two levels when the curve has none.
ContourParams& EnsureContourParams(Curve& c, const Diagram& d);

// ---- extra-data slots
// "&%d. Datenfeld {%.*s%c %c}" for a slot as displayed, " <...>" added when
// it holds an array.
std::string ExtraSlotLabel(int slot, bool holdsArray);
// "(leer)" or "[Referenz auf ]%dD Datenfeld [n]..." for the slot's array.
std::string ExtraSlotContent(const Arry* a);

// The error-bar dialog's tabs: kind 0 error bars, 1 vectors, 2 hidden.
std::vector<std::string> ErrorTabTitles(int kind, int dims);
int ErrorTabSlot(int kind, int tab);
// The tab after the kind shown changes from one kind to another.
int ErrorTabAfterKindChange(int tab, int fromKind, int toKind, int dims);
// The kind of a slot as the kind group shows it (vectors have no kind 4).
int ShownSlotKind(int kind, bool vectors);

// The fields of a source (X, Y, Z arrays, null when absent) offered for the
// slot (as displayed) of the curve: bit f when field f holds data and, with
// onlyMatching, has the shape of the curve's array of the slot's direction
// or, for an X or Y slot of a 3D curve, of its Z array.
uint32_t ExtraFieldMask(const Arry* const fields[3], const Curve& c, int slot, bool onlyMatching);
bool ExtraArrayFits(const Arry& a, const Curve& c, int slot);
