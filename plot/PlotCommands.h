// The plot window's commands that act on the page's view and settings
// alone, and the enabling rules of all its commands as one function of the
// page's state.
#pragma once

#include <cstdint>
#include <vector>

class PlotWindow;

enum PlotCommand : int {
    CM_PLOT_PORTRAIT = 6913,
    CM_PLOT_LANDSCAPE = 6914,
    CM_PLOT_FNAME_LOWERLEFT = 6917,
    CM_PLOT_FNAME_LOWERRIGHT = 6918,
    CM_PLOT_FNAME_UPPERLEFT = 6919,
    CM_PLOT_FNAME_UPPERRIGHT = 6920,
    CM_PLOT_OUTLINE = 6881,
    CM_PLOT_OUTLINE_ALL = 6882,
    CM_PLOT_ASPECT_FRAME = 6884,
    CM_PLOT_ASPECT_FIT = 6885,
    CM_PLOT_ASPECT_CLIP = 6886,
    CM_PLOT_ASPECT_IGNORE = 6887,
    CM_PLOT_ZOOM = 6888,
    CM_PLOT_PRINTABLE = 6889,
    CM_PLOT_RULE_COLORS = 6775,
    CM_PLOT_RULE_LINEWIDTH = 6779,
    CM_PLOT_INDEXING = 6782,
};

// The enabling rules of the command tables.
enum class PlotRule {
    Always,
    A,     // at least one diagram
    B,     // two or more diagrams
    M,     // an object is marked
    P,     // the clipboard holds something the page can take
    U,     // undo
    R,     // redo
    C1,    // the current diagram has a curve
    C2,    // two or more curves
    CT,    // a curve or a curve template
    CR,    // a curve refers to a data set of the store
    T,     // a curve template
    CT2,   // curves and a curve template
    IX,    // 2D with a curve; checked while indices are shown
    Check, // always enabled, checked by the command's condition
};

// What the rules look at besides the window: the mouse tracker, the
// clipboard and the data-set store.
struct PlotRuleInputs {
    bool marked = false;
    bool canPaste = false;
    bool refersToSet = false;
};

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// The state of a command of that rule (the check of Check and IX rows by
// the command id).
CommandState PlotCommandState(const PlotWindow& w, int id, PlotRule rule, const PlotRuleInputs& in);

// A fixed item of the context menu; id 0 is a separator.
struct PlotMenuItem {
    int id;
    const char* text;
};
// The fixed items of the page's context menu (after the items of an
// object under the mouse); choosing and outlining diagrams only with two
// or more diagrams.
std::vector<PlotMenuItem> PlotContextItems(const PlotWindow& w);

// The view and page commands handled by the window itself; false for other
// ids. A change of the page is reported as a diagram change, a change of
// the view repaints.
bool RunPlotViewCommand(PlotWindow& w, int id);
