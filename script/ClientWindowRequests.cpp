// The programs' window operations on the client's windows (see
// ClientWindowRequests.h).
#include "script/ClientWindowRequests.h"

namespace {

// Checks and translates window requests before passing them to the ClientWindowPort, which does
// the actual work. Nearly all operations on an id first go through Has, so a missing window is
// answered with 0 or false without the port's operation being called. Window kinds are told apart
// here by fixed id ranges, while Find asks the port for the kind and packs it into its answer.
bool IsDataViewId(int32_t id)
{
    return id >= 100 && id <= 5098;
}

// Windows whose view is a diagram window: data views, plots, optics and
// curve fits.
bool HasDiagramView(int32_t id)
{
    return IsDataViewId(id) || (id >= 5302 && id <= 20301);
}

// Show state s (above 10: only for a window shown in the current layer;
// 10 hides a window that is not).
bool ShowState(ClientWindowPort& port, int32_t id, int32_t s)
{
    // Values above 10 carry a visibility condition: 13 maximises, as 3 does, but only a window
    // visible in the layer. 20 is reduced to 10, which then demands the opposite, so it is
    // refused.
    if (s > 10) {
        if (!port.IsVisibleInLayer(id))
            return false;
        s -= 10;
    }
    if (s == 10) {
        if (port.IsVisibleInLayer(id))
            return false;
        s = 0;
    }
    switch (s) {
    case 0: case 1: case 2: case 3: case 8: case 9: port.SetShowState(id, s); return true;
    default: return false;
    }
}

}  // namespace

bool ClientWindowOps::Has(int32_t id, bool dataView)
{
    if (!port_.HasWindow(id))
        return false;
    // A data view needs both a view and an id in the data-view range; the port's answer alone is
    // not enough.
    return !dataView || (port_.HasView(id) && IsDataViewId(id));
}

int32_t ClientWindowOps::Test(int32_t id)
{
    return Has(id, false) ? id : 0;
}

int32_t ClientWindowOps::Close(int32_t id)
{
    return Has(id, false) && port_.Close(id) ? 1 : 0;
}

bool ClientWindowOps::Caption(int32_t id, std::string& caption)
{
    if (!Has(id, false))
        return false;
    caption = port_.Caption(id);
    return true;
}

int32_t ClientWindowOps::SetCaption(int32_t id, const std::string& text)
{
    if (!Has(id, false))
        return 0;
    port_.SetCaption(id, text);
    return id;
}

int32_t ClientWindowOps::ShowToolTip(int32_t id, const std::string& text, int32_t maxWidth)
{
    if (!Has(id, false))
        return 0;
    port_.ShowToolTip(id, text, maxWidth);
    return id;
}

int32_t ClientWindowOps::Show(int32_t id, int32_t state)
{
    return Has(id, false) && ShowState(port_, id, state) ? id : 0;
}

int32_t ClientWindowOps::Move(int32_t id, int32_t x, int32_t y)
{
    if (!Has(id, false))
        return 0;
    port_.Move(id, x, y);
    return id;
}

int32_t ClientWindowOps::Resize(int32_t id, int32_t width, int32_t height)
{
    if (!Has(id, false))
        return 0;
    port_.Resize(id, width, height);
    return id;
}

int32_t ClientWindowOps::SetBackground(int32_t id, uint32_t color)
{
    if (!Has(id, false))
        return 0;
    // The id range alone decides whether the port is told to colour a diagram view; HasView is not
    // asked.
    port_.SetBackground(id, color, HasDiagramView(id));
    return id;
}

bool ClientWindowOps::DataViewTitle(int32_t id, std::string& title)
{
    return Has(id, true) && port_.DataViewTitle(id, title);
}

int32_t ClientWindowOps::SetDataViewTitle(int32_t id, const std::string& title)
{
    return Has(id, true) && port_.SetDataViewTitle(id, title) ? id : 0;
}

int32_t ClientWindowOps::ShowSetsInDataView(const std::vector<int32_t>& list)
{
    size_t first = 0;
    bool background = false;
    // A negative first entry is a flag and not a set: {-1, 3, -2, 5} asks for sets 3 and 5 in the
    // background, later negatives being dropped.
    if (!list.empty() && list[0] < 0) {
        background = true;
        first = 1;
    }
    std::vector<int32_t> sets;
    for (size_t i = first; i < list.size(); ++i)
        if (list[i] >= 0)
            sets.push_back(list[i]);
    return port_.ShowSetsInDataView(sets, list.size() > first, background);
}

int32_t ClientWindowOps::ChangeShownSets(int32_t id, const std::vector<int32_t>& list, DataViewSetChange change)
{
    if (!Has(id, true))
        return 0;
    // An empty list reaches the port as a null pointer with count 0.
    const int32_t* data = list.empty() ? nullptr : list.data();
    return port_.SetShownSets(id, data, static_cast<int32_t>(list.size()), static_cast<int32_t>(change)) ? id : 0;
}

int32_t ClientWindowOps::SetAxisRange(int32_t id, const AxisRequest& request, AxisValues& values)
{
    return Has(id, true) && port_.SetAxisRange(id, request, values) ? 1 : 0;
}

int32_t ClientWindowOps::SetAxisText(int32_t id, const AxisRequest& request, const std::string& text)
{
    return Has(id, true) && port_.SetAxisText(id, request, text) ? 1 : 0;
}

int32_t ClientWindowOps::Find(const ClientWindowSearch& search)
{
    const ClientWindowKinds kinds{search.kind, search.anyKind};
    int32_t id = 0;
    if (search.byTitle) {
        id = port_.FindWindowByTitle(kinds, search.title, search.mode);
    } else {
        const int32_t m = search.n;
        // -1000 and -999 are passed on as special positions; other negative numbers let the user
        // choose.
        if (m >= 0 || m == -1000 || m == -999)
            id = port_.FindWindow(kinds, m);
        else
            id = port_.ChooseWindow(kinds, search.prompt);
    }
    // The low 24 bits hold the id and the top byte the kind index plus 1. Window 5310 of kind 1
    // gives 2 * 16777216 + 5310 = 33559742; nothing found gives 10 in the top byte and id 0.
    return (id & 0xFFFFFF) | (id ? port_.KindIndexOf(id) + 1 : kClientWindowOtherKind + 1) << 24;
}
