// The programs' operations on any of the client's windows by id: showing
// data sets in a data view, finding a window of a kind, and testing,
// closing, captions, tooltips, show states, positions, sizes and background
// colours of windows, the shown sets, title and axes of a data view. The
// window built-ins call ClientWindowOps, which keeps the rules; the client
// does each operation through a ClientWindowPort.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AxisRequest;
struct AxisValues;

// The kind indices of a window search: data view, plot, fit, optics, image, data
// input, editor, command line, project description, other.
constexpr int32_t kClientWindowKindCount = 10;
constexpr int32_t kClientWindowOtherKind = 9;

// How a window search names its kinds: one kind index, or (diagrams) data
// views, plots, optics, curve fits and images together.
struct ClientWindowKinds {
    int32_t index = 0;
    bool diagrams = false;
};

class ClientWindowPort {
public:
    virtual ~ClientWindowPort() = default;

    // The sets (valid indices) marked for a data view, then one
    // shown: with reuse one that shows exactly them, else a new one; with
    // background hidden. The view's id, 0 when none could be made.
    virtual int32_t ShowSetsInDataView(const std::vector<int32_t>& sets, bool reuse, bool background) { return 0; }

    // The kind index of a window id (kClientWindowOtherKind for
    // none); the n-th window of the kinds (-1000 the focused, -999 the
    // topmost), the one whose title matches by mode, or the one the user
    // picks (prompt may be null). Each answers a window id, 0 for none.
    virtual int32_t KindIndexOf(int32_t id) { return 0; }
    virtual int32_t FindWindow(ClientWindowKinds kinds, int32_t n) { return 0; }
    virtual int32_t FindWindowByTitle(ClientWindowKinds kinds, const std::string& title, int32_t mode) { return 0; }
    virtual int32_t ChooseWindow(ClientWindowKinds kinds, const char* prompt) { return 0; }

    // The operations on an existing window.
    virtual bool HasWindow(int32_t id) { return false; }
    // True when the window has a view (or a client widget of its own).
    virtual bool HasView(int32_t id) { return false; }
    // True when the window was closed (or went away while closing).
    virtual bool Close(int32_t id) { return false; }
    virtual std::string Caption(int32_t id) { return {}; }
    virtual void SetCaption(int32_t id, const std::string& text) {}
    virtual void ShowToolTip(int32_t id, const std::string& text, int32_t maxWidth) {}
    virtual bool IsVisibleInLayer(int32_t id) { return false; }
    // state 0 hide, 1 normal, 2 minimised, 3 maximised, 8 focus, 9 raise.
    virtual void SetShowState(int32_t id, int32_t state) {}
    virtual void Move(int32_t id, int32_t x, int32_t y) {}
    virtual void Resize(int32_t id, int32_t width, int32_t height) {}
    // The paper of a diagram view, else the frame's background (0xBBGGRR).
    virtual void SetBackground(int32_t id, uint32_t color, bool diagramView) {}
    // A data view's shown sets, title and axes; false when the window has
    // no data view (or no axes).
    virtual bool SetShownSets(int32_t id, const int32_t* list, int32_t count, int32_t code) { return false; }
    virtual bool DataViewTitle(int32_t id, std::string& title) { return false; }
    virtual bool SetDataViewTitle(int32_t id, const std::string& title) { return false; }
    virtual bool SetAxisRange(int32_t id, const AxisRequest& request, AxisValues& values) { return false; }
    virtual bool SetAxisText(int32_t id, const AxisRequest& request, const std::string& text) { return false; }
};

// The change of a data view's shown sets (the view's own codes).
enum class DataViewSetChange : int32_t {
    Add = 1010,
    Remove = 1011,
    Show = 1012,
};

// What a FIND asks of the client's windows: the kinds (index, and with
// anyKind every diagram kind), then by title (with mode) or the n-th window
// (-1000 the focused, -999 the topmost, another negative n: the user picks
// one, prompt may be null).
struct ClientWindowSearch {
    int32_t kind = 0;
    bool anyKind = false;
    bool byTitle = false;
    std::string title;
    int32_t mode = 0;
    int32_t n = 0;
    const char* prompt = nullptr;
};

// The window operations of the programs on any window, with their rules: an
// operation on a window that is not there (or a
// data-view operation on a window without a data view) does nothing and
// answers 0; otherwise each answers the window's id unless it says another
// answer.
class ClientWindowOps {
public:
    explicit ClientWindowOps(ClientWindowPort& port) : port_(port) {}

    int32_t Test(int32_t id);
    // 1 when the window was closed.
    int32_t Close(int32_t id);
    // False (and the caption untouched) for a window that is not there.
    bool Caption(int32_t id, std::string& caption);
    int32_t SetCaption(int32_t id, const std::string& text);
    int32_t ShowToolTip(int32_t id, const std::string& text, int32_t maxWidth);
    // State as ClientWindowPort::SetShowState; above 10 only for a window
    // shown in the current layer, 10 hides a window that is not.
    int32_t Show(int32_t id, int32_t state);
    int32_t Move(int32_t id, int32_t x, int32_t y);
    int32_t Resize(int32_t id, int32_t width, int32_t height);
    int32_t SetBackground(int32_t id, uint32_t color);
    // A data view's title; false for another window.
    bool DataViewTitle(int32_t id, std::string& title);
    int32_t SetDataViewTitle(int32_t id, const std::string& title);
    // The window found, its id with its kind code (the kind index + 1) in
    // the top byte; nothing found: the other kind's code and id 0.
    int32_t Find(const ClientWindowSearch& search);
    // VIEW of sets: the sets (valid indices) shown in a data view, a new one
    // or (given sets) one that shows exactly them; a negative first entry
    // asks for it in the background. The view's id, 0 when none could be
    // made.
    int32_t ShowSetsInDataView(const std::vector<int32_t>& list);
    // The sets added to, removed from or shown alone in data view id.
    int32_t ChangeShownSets(int32_t id, const std::vector<int32_t>& list, DataViewSetChange change);
    // SETAXIS and SETAXISTEXT on data view id: 1 when done (the limits not
    // taken written back), else 0.
    int32_t SetAxisRange(int32_t id, const AxisRequest& request, AxisValues& values);
    int32_t SetAxisText(int32_t id, const AxisRequest& request, const std::string& text);
    // The kind index of a window id (kClientWindowOtherKind for none).
    int32_t KindIndexOf(int32_t id) { return port_.KindIndexOf(id); }

private:
    // True when the window exists and, for a data-view operation, is a data
    // view with a view.
    bool Has(int32_t id, bool dataView);

    ClientWindowPort& port_;
};
