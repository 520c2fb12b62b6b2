// The curve commands of a plot window without Qt: moving data between the
// curves of the current diagram and the data sets of the store (copy,
// reference, de-reference, export, move out), the set-sequence rule, blank
// curves, the template rules, the styles of all curves, the reactions to
// changes of data sets and the drop of sets on the page. The window supplies
// the client's answers and the curves' data editors through CurveHost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/WindowSetPort.h"
#include "data/d2DSet.h"

class Arry;
class Curve;
class Diagram;
class PageMapping;
class PlotWindow;

// A change of a data set of the store (UM_DATANOTIFY).
struct SetChangeNotice {
    int code = 0;   // 8 data changed, 14 deleted, 15 offered, 17 numbers changed
    const Arry* x = nullptr;
    const Arry* y = nullptr;
    const Arry* z = nullptr;
    // Code 17: the new number of an old set number.
    std::function<int32_t(int32_t)> renumber;
};

class CurveHost {
public:
    virtual ~CurveHost() = default;
    // The client's data sets; null when the window reaches no client.
    virtual WindowSetPort* Sets() = 0;
    // Once the present message is done: the set's own input window opened;
    // the set made the active one and its change published.
    virtual void OpenSetInputLater(int32_t set) = 0;
    virtual void ShowSetLater(int32_t set) = 0;

    // The curves' data editors.
    virtual bool HasEditor(const Curve& c) const = 0;
    virtual void FocusEditor(Curve& c) = 0;
    // The editor's close question; true when it may close.
    virtual bool EditorMayClose(Curve& c) = 0;
    virtual void CloseEditor(Curve& c) = 0;
    virtual bool OpenEditor(Curve& c, const std::string& title) = 0;
    // The editor's synchronisation state (2: it reports changes itself).
    virtual int EditorState(const Curve& c) const = 0;
    // After the curve's data changed: state 2 is told so, no state resets
    // the editor and shows the data again.
    virtual void EditorDataChanged(Curve& c, int state) = 0;
};

// The run-long settings of the commands, one set for all plot windows.
struct CurveCommandSettings {
    double blankX = 0;          // X offset of the next blank curve
    int32_t symbolScale = 100;  // percent
    int64_t borderColor = 0;
    bool newCurveReference = true;
    int newCurveKind = 0;       // 0 2D, 1 3D, 2 copy of a curve
};
CurveCommandSettings& CurveSettings();

// ---- curves and the data of sets
// -2, or -4 when every chosen curve refers to a set and two neighbours do
// not refer to consecutive sets (the sequence rule).
int32_t SequenceStartCode(const Diagram& d, const std::vector<int>& sortedCurves);
// Null, or the error text; the curve takes X, Y (and Z for grids and
// points) of the set read, by reference or copied, and the title.
const char* AttachSetData(Curve& c, const SetTransfer& r, bool reference);

// 6715/6716 on the chosen curves (ascending); editors are asked first.
void ReplaceByDataSets(PlotWindow& w, CurveHost& host, std::vector<int> curves, bool reference);
// 6717 on the chosen referencing curves.
void DereferenceCurves(PlotWindow& w, CurveHost& host, std::vector<int> curves);
// 6718 (moveOut) and 6719.
void ExportCurves(PlotWindow& w, CurveHost& host, std::vector<int> curves, bool moveOut);
// 6720 (withExtra false) and 6721.
void ReplaceByCurve(PlotWindow& w, CurveHost& host, bool withExtra);
// 6714.
bool ExchangeCurvesXY(Diagram& d, const std::vector<int>& curves);
// 6746: asks the editors, records undo and deletes from the highest.
bool DeleteCurves(PlotWindow& w, CurveHost& host, std::vector<int> curves);

// ---- curve editors
bool QueryCloseCurveEditors(CurveHost& host, Diagram& d);
// curve -1: all curves of the diagram.
bool CloseCurveEditors(CurveHost& host, Diagram* d, int curve);
bool CloseCurveEditorList(CurveHost& host, Diagram* d, const std::vector<int>& curves);
void CloseCurveEditorsNow(CurveHost& host, Diagram* d, int curve);
void EditCurveData(PlotWindow& w, CurveHost& host, Diagram& d, int curve);
// The editor's title: the window's title and ", Kurve n (DS m)".
std::string CurveEditorTitle(const PlotWindow& w, const Diagram& d, int curve);
// Edited data back from the editor: the request's result (-3 refused
// change of dimension of shared data, 2 the set was told).
int32_t TakeEditedData(PlotWindow& w, CurveHost& host, Curve& c, Arry* x, Arry* y, Arry* z);

// ---- new curves and templates
// Kind 0 a 2D curve at X {t, t + 1}, kind 1 a 3D curve over a 2 x 2 grid;
// t is the run's blank offset, which grows by 0.02. Null on failure.
Curve* AddBlankCurve(Diagram& d, int kind);
// The template's next style by the rule bits (1 colour, its area colour from
// the palette of the page, null: none; 2 symbol, 4 line pattern, 8 pattern
// density, 16 line width).
void ApplyTemplateRules(Diagram& d, uint16_t rules, const PageMapping* page);
// Moves {from, to} of the curve order dialog; false without a move.
bool ApplyCurveMoves(Diagram& d, const std::vector<std::pair<int32_t, int32_t>>& moves);
// The rows of the curve order dialog.
std::vector<std::string> CurveOrderRows(const Diagram& d);

// ---- styles of all curves (6785-6792; kBorderColorCommand for the picked
// border colour with value the colour, -5 none)
constexpr int kBorderColorCommand = 13586;
void StyleAllCurves(Diagram& d, int command, int64_t value);

// ---- set changes and drops
// UM_DATANOTIFY on every diagram of the page; 1 for code 15 when a curve
// shows the set, else 0.
intptr_t DataNotify(PlotWindow& w, CurveHost& host, const SetChangeNotice& notice);
// UM_DROPSETS 1: the sets as new curves of target (made when null); the
// error text, empty when all were taken; cancelled when the user cancelled.
struct DropResult {
    std::string error;
    bool cancelled = false;
    Diagram* created = nullptr;
};
DropResult DropSets(PlotWindow& w, CurveHost& host, Diagram* target, const std::vector<int32_t>& sets,
                    bool reference);

// ---- data into curves
// One request to turn data into curves of one diagram (files and imports).
class DataToCurve : public d3DSet {
public:
    // Appends new curves without limit.
    static constexpr int32_t kAppendAll = static_cast<int32_t>(0x80000001u);

    DataToCurve(Diagram* target, int32_t targetCurve) : target(target), targetCurve(targetCurve) {}
    // 2 for a 2D target, 3 for 3D or contour, else minus the wanted dimension.
    int TargetKind() const;
    // How many more curves may be filled.
    int Remaining() const;
    // Fills the next curve from the set's arrays: null, or the error.
    const char* Take(const char* title, const char* texts);
    // The dimension check: false (with error) when data of dim do not fit.
    bool CheckDimension(int dim, std::string& error);

    Diagram* target;
    int32_t wantedDimension = 0;
    int32_t targetCurve;
    int32_t curvesMade = 0;
    // The target was made for the data: later data must fit the first.
    bool madeTarget = false;
    // Makes the target diagram when there is none (set by the window).
    std::function<Diagram*(int kind)> makeDiagram;
};

constexpr const char* kDimensionError = "Die Form (Dimensionalität) der Daten passt nicht zum Diagramm!";
