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
// The list of a request: argB.value entries at argC.ref.
std::vector<int32_t> ListOf(const CmdPanelRequest& r)
{
    const auto* list = r.argC.Ref<const int32_t>();
    const int64_t n = list ? r.argB.value : 0;
    return n > 0 ? std::vector<int32_t>(list, list + n) : std::vector<int32_t>();
}

// Code 18: flags -1 ask for the kind index of the id in argB; else the
// kind index in the low byte, 0x100 by title, 0x200 any diagram kind.
void FindWindow(CmdPanelRequest& r, ClientWindowOps& ops)
{
    r.status = 0;
    const int32_t flags = static_cast<int32_t>(r.argA.value);
    const int32_t k = flags & 0xFF;
    if (k >= kClientWindowKindCount) {
        if (flags == -1)
            r.status = ops.KindIndexOf(static_cast<int32_t>(r.argB.value));
        return;
    }
    ClientWindowSearch search;
    search.kind = k;
    search.anyKind = (flags & 0x200) != 0;
    search.byTitle = (flags & 0x100) != 0;
    if (search.byTitle) {
        search.title = TextOf(r.argB);
        search.mode = static_cast<int32_t>(r.argC.value);
    } else {
        search.n = static_cast<int32_t>(r.argB.value);
        search.prompt = r.argC.Ref<const char>();
    }
    r.status = ops.Find(search);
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

// The axes of a data view: 1044 with argB.ref the request and argC.ref the
// values, 1045 with argC.ref the text; a missing record answers 0.
int32_t ServeAxis(const CmdPanelRequest& r, ClientWindowOps& ops, int32_t code, int32_t id)
{
    const auto* request = r.argB.Ref<const AxisRequest>();
    if (!request)
        return 0;
    if (code == 1045)
        return ops.SetAxisText(id, *request, TextOf(r.argC));
    auto* values = r.argC.Ref<AxisValues>();
    return values ? ops.SetAxisRange(id, *request, *values) : 0;
}

// The codes from 1000 on the window of id.
int32_t ServeWindowCode(CmdPanelRequest& r, ClientWindowPort& port, int32_t code, int32_t id)
{
    ClientWindowOps ops(port);
    const auto b = static_cast<int32_t>(r.argB.value);
    const auto c = static_cast<int32_t>(r.argC.value);
    switch (code) {
    case 1000: return ops.Test(id);
    case 1001: return ops.Close(id);
    case 1002: return ops.Caption(id, r.text) ? id : 0;
    case 1003: return ops.SetCaption(id, TextOf(r.argB));
    case 1004: return ops.ShowToolTip(id, TextOf(r.argB), c);
    case 1005: return ops.Show(id, b);
    case 1006: return ops.Move(id, b, c);
    case 1007: return ops.Resize(id, b, c);
    case 1008: return ops.SetBackground(id, static_cast<uint32_t>(r.argB.value));
    case 1014: {
        std::string title;
        if (!ops.DataViewTitle(id, title))
            return 0;
        r.text = title;
        if (auto* out = r.argB.Ref<std::string>())
            *out = r.text;
        return id;
    }
    case 1015: return ops.SetDataViewTitle(id, TextOf(r.argB));
    case 1010:
    case 1011:
    case 1012: return ops.ChangeShownSets(id, ListOf(r), static_cast<DataViewSetChange>(code));
    case 1044:
    case 1045: return ServeAxis(r, ops, code, id);
    // The editor windows paste the clipboard's text.
    case 1029:
        if (port.HasWindow(id) && port.HasView(id) && (id == 5099 || id == 5100))
            port.Paste(id);
        return 0;
    default: return 0;
    }
}

}  // namespace

bool ClientWindowOps::Has(int32_t id, bool dataView)
{
    if (!port_.HasWindow(id))
        return false;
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
        if (m >= 0 || m == -1000 || m == -999)
            id = port_.FindWindow(kinds, m);
        else
            id = port_.ChooseWindow(kinds, search.prompt);
    }
    return (id & 0xFFFFFF) | (id ? port_.KindIndexOf(id) + 1 : kClientWindowOtherKind + 1) << 24;
}

void CmdServeClientWindowRequest(CmdPanelRequest& r, ClientWindowPort& port)
{
    const int32_t code = r.status;
    if (code == 17) {
        r.status = ClientWindowOps(port).ShowSetsInDataView(ListOf(r));
        return;
    }
    if (code == 18) {
        ClientWindowOps ops(port);
        FindWindow(r, ops);
        return;
    }
    r.status = 0;
    if (code < 1000)
        return;
    const int32_t id = static_cast<int32_t>(r.argA.value);
    r.argA = CmdRequestArg{};
    r.status = ServeWindowCode(r, port, code, id);
}
