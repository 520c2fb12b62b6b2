// The request record by which the MDI client walks its document windows: one
// code, its arguments and the answer, read back by the client once every
// window has been visited (see Quelmo::VisitChildren). Also the lists the
// layer operations collect with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DMDIChild;
class IdxSel;
class QWidget;

// Request codes below 0 (window management, layers); 0 and above are the
// data-change notices.
enum VisitCode : int32_t {
    VISIT_BY_ID = -500,
    VISIT_NTH_OF_KINDS = -499,
    VISIT_Z_LIST = -498,
    VISIT_BY_TITLE = -497,
    VISIT_PLOTS = -496,
    VISIT_LIST_WINDOWS = -495,
    VISIT_MAY_CLOSE = -494,
    VISIT_PLACEMENT_CHANGED = -493,
    VISIT_SET_PLACEMENT = -492,
    VISIT_MARK_FORCED = -491,
    VISIT_DROP_CHANGES = -490,
    VISIT_OR_LAYERS = -489,
    VISIT_SET_LAYERS = -488,
    VISIT_ADD_LAYERS = -487,
    VISIT_ADD_LAYERS_ONLY = -486,
    VISIT_REMOVE_LAYERS = -485,
    VISIT_CAN_CLOSE = -484,
    VISIT_TAGS = -482,
    VISIT_DESTROY = -481,
    VISIT_CMDLINE = -480,
    VISIT_NOTIFY_FITS = -479,
    VISIT_NOTIFY_PLOTS = -478,
    VISIT_NOTIFY_IMAGES = -477,
    VISIT_PRINTER_CHANGED = -476,
    VISIT_SHOW_HIDDEN = -474,
    VISIT_SETS_CHANGED = 2,
    VISIT_SELECTION = 3,
    VISIT_SET_PENDING = 4,
    VISIT_FIND_VIEW = 5,
    VISIT_GRID_OBJECT = 6,
    VISIT_PALETTE = 7,
    VISIT_LAYOUT = 8,
    VISIT_RENUMBER = 9,
};

// One window in the layer order: its frame and the tag (its place in the Z
// order of the layer it was last seen in, 1 = top; 0 = none yet).
struct LayerTag {
    DMDIChild* window = nullptr;
    int32_t tag = 0;
};

// One child window handle in Z order (top first) and the document window it
// belongs to, when it is one of the kinds asked for.
struct ZEntry {
    QWidget* handle = nullptr;
    DMDIChild* window = nullptr;
};

struct VisitRequest {
    int32_t code = 0;
    // First argument or result; for title searches mode << 24 | kind bits.
    int32_t a4 = 0;
    // Second argument: a kind mask (-1 all), a layer mask, a count or a flag.
    int64_t a8 = 0;
    // Third argument: a window id to skip.
    int32_t a12 = 0;
    // The window found.
    DMDIChild* window = nullptr;
    // Arguments and targets that are objects.
    const std::string* name = nullptr;
    std::vector<LayerTag>* tags = nullptr;
    std::vector<ZEntry>* zlist = nullptr;
    IdxSel* target = nullptr;
    // Message parameters handed on to the windows (wParam, lParam: a number
    // or the id of a record lent as a message payload).
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// The kind filter: -1 passes every window, another mask the windows whose
// kind bit is set in it.
bool PassesKindMask(int64_t mask, int kind);
// The layer filter: 0 passes every window, another mask the windows whose
// layer mask shares a bit with it.
bool PassesLayerMask(int64_t mask, uint32_t layerWord);

// Title comparison of the window searches and the set-name searches:
// 0 equal ignoring case, 1 equal, 2 begins with (ignoring case), 3 begins
// with, 4 ends with (ignoring case), 5 ends with, 6 contains (ignoring case),
// 7 contains. Modes count bits 0-2 only.
bool TitleMatches(const std::string& title, const std::string& name, int mode);
