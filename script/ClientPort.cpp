// The client's own services of the command language (see ClientPort.h), and
// the request records of the old route read into them (ClientRequests.h).
#include "script/ClientPort.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/ClientRequests.h"
#include "script/CmdSession.h"
#include "script/CmdWindowRequests.h"

namespace {

// The most sources SETEVENTLINK hands over, with room for the mask.
constexpr int32_t kMaxTriggers = 0x4000;

void ServeUserButtons(CmdPanelRequest& r, ClientPort& port)
{
    UserButtonChange change;
    change.selector = r.status;
    if (r.status >= 0) {
        const char* caption = r.argA.Ref<const char>();
        change.withSource = caption != nullptr;
        if (caption)
            change.caption = caption;
        if (const char* command = r.argB.Ref<const char>())
            change.command = command;
        change.buttonFlags = static_cast<int32_t>(r.argC.value);
    } else {
        change.withSource = r.argA.value != 0;
        change.handlerFlags = static_cast<int32_t>(r.argA.value);
        if (const char* command = r.argB.Ref<const char>())
            change.command = command;
        // {count, mask, count triggers}
        if (const auto* list = r.argC.Ref<const int32_t>(); list && list[0] >= 0 && list[0] <= kMaxTriggers) {
            change.hasTriggers = true;
            change.triggers.mask = list[1];
            change.triggers.triggers.assign(list + 2, list + 2 + list[0]);
        }
    }
    r.status = port.ChangeUserButtons(change);
}

void ServeEventInfo(CmdPanelRequest& r, ClientPort& port)
{
    std::vector<double> values;
    const bool running = port.RunningEventValues(r.argB.value != 0, values);
    r.status = running ? 1 : 0;
    auto* array = r.argA.Ref<Arry>();
    if (!running || !array)
        return;
    array->Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    for (uint32_t i = 0; i < values.size(); ++i)
        std::memcpy(array->Elem1D(i), &values[i], sizeof(double));
}

enum : int32_t { kFindSet = 18, kCopyLayout = 1054 };

// The per-set codes of the client, with the records as the language makes
// them: argA the set (0 for 18: the user chooses); 18: argB the name, argC
// the mode; the layout codes: argB the i32 list of as many entries as the
// code takes, argC's value not 0 to read the colours into it (1048); 1050:
// argB the list with the mask in entry 2, argC the six doubles; 1054: argC
// {source window id, set, curve}, the window id 0 for a set. False for a
// code the client serves elsewhere.
bool ServeSetRequest(CmdPanelRequest& r, ClientPort& port)
{
    const int32_t code = r.status;
    const auto set = static_cast<int32_t>(r.argA.value);
    if (code == kFindSet) {
        const char* name = r.argB.Ref<const char>();
        r.status = port.FindSet(name ? name : "", static_cast<int32_t>(r.argC.value & 7), r.argA.value == 0);
        return true;
    }
    if (IsSetLayoutCode(code)) {
        const auto layoutCode = static_cast<SetLayoutCode>(code);
        auto* list = r.argB.Ref<int32_t>();
        std::vector<int32_t> entries;
        if (list)
            entries.assign(list, list + SetLayoutEntryCount(layoutCode));
        const bool read = layoutCode == SetLayoutCode::Colors && r.argC.value != 0;
        r.status = port.ChangeSetLayout(set, layoutCode, entries, read);
        if (read && list)
            std::copy(entries.begin(), entries.end(), list);
        return true;
    }
    if (code == kSetColorRefCode) {
        const auto* list = r.argB.Ref<const int32_t>();
        const auto* record = r.argC.Ref<const double>();
        std::array<double, 6> values{};
        if (record)
            std::copy(record, record + values.size(), values.begin());
        const uint32_t mask = list && record ? static_cast<uint32_t>(list[2]) : 0;
        r.status = port.ChangeSetColorRef(set, mask, values);
        return true;
    }
    if (code == kCopyLayout) {
        const auto* from = r.argC.Ref<const int32_t>();
        // A plot curve as the source is the plot windows' to serve.
        r.status = from && from[0] == 0 ? port.CopySetLayout(set, from[1]) : 0;
        return true;
    }
    return false;
}

}  // namespace

ClientPort& CmdSessionClient()
{
    ClientPort* client = CmdSessionPorts().client;
    if (!client)
        throw AnyError("Dieser Befehl ist im aktuellen Kontext nicht verfügbar!");
    return *client;
}

int32_t ApplyUserButtonChange(UserButtonSet& set, const UserButtonChange& c)
{
    const int32_t a4 = c.selector;
    if (a4 > UserButtonSet::kButtonCount - 1)
        return 0;
    if (a4 >= 0) {
        if (c.withSource)
            set.Define(a4, c.caption, c.command, c.buttonFlags);
        else
            set.Remove(a4);
        return 1;
    }
    const UserButtonSource source =
        c.hasTriggers ? UserButtonSource(c.triggers) : UserButtonSource(std::monostate{});
    if (c.withSource) {
        if (a4 == -2)
            return 0;
        const int32_t number = a4 == -1 ? set.NextFreeHandlerNumber() : a4 + 2;
        if (number == 0 || number < UserButtonSet::kLowestHandler)
            return 0;
        return set.Define(number, source, c.command, c.handlerFlags) ? -number : 0;
    }
    if (a4 == -2)
        set.Clear(2);
    else
        set.Remove(a4 + 2);
    return 1;
}

bool CmdServeClientRequest(CmdPanelRequest& request, ClientPort& port)
{
    switch (request.code) {
    case CMD_CLIENT_TOOLBUTTON:
        ServeUserButtons(request, port);
        return true;
    case CMD_CLIENT_EVENTINFO:
        ServeEventInfo(request, port);
        return true;
    case CMD_CLIENT_FILEDATA:
        request.status = 1;
        request.text = port.DataFileName(request.argA.value != 0);
        return true;
    case CMD_CLIENT_DATASET:
        return ServeSetRequest(request, port);
    default:
        return false;
    }
}
