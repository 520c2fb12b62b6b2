// What a plot window does after the left button is released: a click
// selects the diagram under it, a rectangle rescales the axes of one axis
// group, a move or resize of the marked object is applied with its undo
// step. The group question is the widget's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class DiagWindow;
struct DiagObjRef;
class Diagram;
class PlotWindow;

// The axis group a rectangle rescales: 1 + (Ctrl 1) + (Shift 2), at most the
// number of groups; with several groups, shifted by the one group that all
// curves use. -1 when the curves use two or more groups (the window asks).
int PlotZoomGroup(const Diagram& d, uint32_t keys);

// Asks for the group (1 to count); 0 when cancelled.
using AskGroup = std::function<int(int count)>;

// Fits the axes Z (3D), Y and X of group g (from 1, at most the groups
// there are) to the window's rubber band with rounding and brings the links
// up to date; false when no axis changed.
bool ZoomAxesToBand(DiagWindow& w, Diagram& d, int g);
// ZoomAxesToBand after the undo step, then the change notice.
bool ZoomAxisGroup(PlotWindow& w, Diagram& d, int g);

// The handling of a release (after the window's own)
// with the keys: state 1 selects the diagram under the last point, 2
// zooms, 5 and 6 apply the drag. Returns the tracker's state.
int PlotMouseUp(PlotWindow& w, uint32_t keys, const AskGroup& ask);

// Deletes the marked object of a plot page: a marked diagram goes into the
// undo history, a curve after its question; with ask both are asked first
// ("%s löschen?"). Other objects are deleted with an undo step. False when
// nothing is marked or nothing went.
bool PlotDeleteMarked(PlotWindow& w, bool ask);

// The settings dialogs of the objects of a plot page.
enum PlotObjectDialog : int32_t {
    POD_Legend = 1,      // index: legend entry
    POD_Labels = 2,      // arg: 128 title, 256 caption
    POD_Axis = 3,        // index: axis; arg: 1 its labels, 0 the axis
    POD_FreeTexts = 4,   // index: curve; arg: text number
    POD_Curve = 5,       // index: curve; arg: page code (32 colour coding)
    POD_Polynom = 6,     // index: curve
    POD_Layout = 7,
};

struct PlotDialogRequest {
    int32_t dialog = 0;
    int32_t index = 0;
    int32_t arg = 0;
    bool operator==(const PlotDialogRequest&) const = default;
};

// Opens a dialog of a request modally; the dialogs' library registers one.
class PlotDialogLauncher {
public:
    virtual ~PlotDialogLauncher() = default;
    virtual bool Open(PlotWindow& w, const PlotDialogRequest& request) = 0;
};
// The launcher in force (null: none); returns the previous one.
PlotDialogLauncher* SetPlotDialogLauncher(PlotDialogLauncher* launcher);

// The request for the object's dialog; false when its kind has none.
bool PlotDialogFor(const DiagObjRef& ref, PlotDialogRequest& out);
// The object's dialog through the launcher; false when the kind has no
// dialog or no launcher is registered.
bool OpenObjectDialog(PlotWindow& w, const DiagObjRef& ref);

// The dialog of a line of the marked object's description in the context
// menu (6676): the title of a diagram (its caption while the title is
// empty), an axis with its labels, the legend entry of a curve or of its
// polynomial; false for other kinds.
bool PlotDescriptionDialogFor(const DiagObjRef& ref, const Diagram& d, PlotDialogRequest& out);
// That dialog through the launcher for the window's marked object.
bool OpenDescriptionDialog(PlotWindow& w);

// The page name after a whole plot was pasted: a pasted default name
// ("Plot 7: Messung") keeps its text after the number, behind the window's
// own default name cut after its number ("Plot 4: Messung") or alone
// without leading ':' and blanks ("Messung"); other names stay. At most 80
// characters.
std::string PastedPageName(const std::string& remembered, const std::string& pasted);
