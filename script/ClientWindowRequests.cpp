// The client's window requests read into ClientWindowPort operations.
#include "script/ClientWindowRequests.h"

#include "script/CmdWindowRequests.h"

namespace {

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

std::string TextOf(const CmdRequestArg& a)
{
    const char* text = a.Ref<const char>();
    return text ? text : "";
}

// Code 17: a negative first entry only asks for a view in the background;
// invalid indices are skipped.
void ShowSets(CmdPanelRequest& r, ClientWindowPort& port)
{
    const auto* list = r.argC.Ref<const int32_t>();
    int64_t n = list ? r.argB.value : 0;
    bool background = false;
    if (n > 0 && list[0] < 0) {
        background = true;
        ++list;
        --n;
    }
    std::vector<int32_t> sets;
    for (int64_t i = 0; i < n; ++i)
        if (list[i] >= 0)
            sets.push_back(list[i]);
    r.status = port.ShowSetsInDataView(sets, n > 0, background);
}

// Code 18: the window's id with its kind code (the kind index + 1: plot
// windows are 2) in the top byte.
void FindWindow(CmdPanelRequest& r, ClientWindowPort& port)
{
    r.status = 0;
    const int32_t flags = static_cast<int32_t>(r.argA.value);
    const int32_t k = flags & 0xFF;
    if (k >= kClientWindowKindCount) {
        if (flags == -1)
            r.status = port.KindIndexOf(static_cast<int32_t>(r.argB.value));
        return;
    }
    const ClientWindowKinds kinds{k, (flags & 0x200) != 0};
    int32_t id = 0;
    if (flags & 0x100) {
        id = port.FindWindowByTitle(kinds, TextOf(r.argB), static_cast<int32_t>(r.argC.value));
    } else {
        const int32_t m = static_cast<int32_t>(r.argB.value);
        if (m >= 0 || m == -1000 || m == -999)
            id = port.FindWindow(kinds, m);
        else
            id = port.ChooseWindow(kinds, r.argC.Ref<const char>());
    }
    r.status = (id & 0xFFFFFF) | (id ? port.KindIndexOf(id) + 1 : kClientWindowOtherKind + 1) << 24;
}

// Show state s (above 10: only for a window shown in the current layer;
// 10 hides a window that is not).
bool ShowState(ClientWindowPort& port, int32_t id, int32_t s)
{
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

// The codes from 1000; status the id when done, else 0 (1001, 1044 and 1045
// answer 1 or 0).
int32_t ServeOnWindow(const CmdPanelRequest& r, ClientWindowPort& port, int32_t code, int32_t id)
{
    switch (code) {
    case 1000: return id;
    case 1001: return port.Close(id) ? 1 : 0;
    case 1003: port.SetCaption(id, TextOf(r.argB)); return id;
    case 1004: port.ShowToolTip(id, TextOf(r.argB), static_cast<int32_t>(r.argC.value)); return id;
    case 1005: return ShowState(port, id, static_cast<int32_t>(r.argB.value)) ? id : 0;
    case 1006: port.Move(id, static_cast<int32_t>(r.argB.value), static_cast<int32_t>(r.argC.value)); return id;
    case 1007: port.Resize(id, static_cast<int32_t>(r.argB.value), static_cast<int32_t>(r.argC.value)); return id;
    case 1008: port.SetBackground(id, static_cast<uint32_t>(r.argB.value), HasDiagramView(id)); return id;
    case 1010:
    case 1011:
    case 1012: {
        const auto* list = r.argC.Ref<const int32_t>();
        return port.SetShownSets(id, list, list ? static_cast<int32_t>(r.argB.value) : 0, code) ? id : 0;
    }
    case 1015: return port.SetDataViewTitle(id, TextOf(r.argB)) ? id : 0;
    case 1029:
        if (id == 5099 || id == 5100)
            port.Paste(id);
        return 0;
    case 1044:
    case 1045: {
        const auto* request = r.argB.Ref<const AxisRequest>();
        if (!request)
            return 0;
        if (code == 1045)
            return port.SetAxisText(id, *request, TextOf(r.argC)) ? 1 : 0;
        auto* values = r.argC.Ref<AxisValues>();
        return values && port.SetAxisRange(id, *request, *values) ? 1 : 0;
    }
    default: return 0;
    }
}

}  // namespace

void CmdServeClientWindowRequest(CmdPanelRequest& r, ClientWindowPort& port)
{
    const int32_t code = r.status;
    if (code == 17) {
        ShowSets(r, port);
        return;
    }
    if (code == 18) {
        FindWindow(r, port);
        return;
    }
    r.status = 0;
    if (code < 1000)
        return;
    const int32_t id = static_cast<int32_t>(r.argA.value);
    r.argA = CmdRequestArg{};
    if (!port.HasWindow(id))
        return;
    if ((code >= 1010 && code <= 1015) || code == 1044 || code == 1045 || code == 1029) {
        if (!port.HasView(id))
            return;
        if (code != 1029 && !IsDataViewId(id))
            return;
    }
    if (code == 1002) {
        r.text = port.Caption(id);
        r.status = id;
        return;
    }
    if (code == 1014) {
        std::string title;
        if (!port.DataViewTitle(id, title))
            return;
        r.text = title;
        if (auto* out = r.argB.Ref<std::string>())
            *out = r.text;
        r.status = id;
        return;
    }
    r.status = ServeOnWindow(r, port, code, id);
}
