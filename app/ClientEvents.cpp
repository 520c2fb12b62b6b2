// The client's user buttons and event handlers (see ClientEvents.h).
#include "app/ClientEvents.h"

#include <QPointer>
#include <exception>

#include "app/ClientClipboardService.h"
#include "app/ClientDibQuestion.h"
#include "app/FrameMessages.h"
#include "app/Quelmo.h"
#include "data/DataSetStore.h"
#include "data/MoveRecord.h"
#include "data/QuelmoData.h"
#include "diagram/Curve.h"
#include "diagram/CurveLayoutOps.h"
#include "shell/ClientVisit.h"
#include "ui/DSetSelDialog.h"
#include "platform/PWindow.h"
#include "platform/QtClipboardPort.h"
#include "script/win/CmdFrame.h"
#include "shell/PrivateMessages.h"
#include "shell/WindowKind.h"

// Answers the command language's requests about data sets, layouts and the clipboard, and runs the
// commands stored for user buttons and event handlers. Window events and changed sets enter queue_
// through QueueHandlerEvents, which posts a RunNext request to the client. ServeEventRequest hands
// that request to RunNext, which runs one handler through RunEntry and posts again while events
// remain, so handlers run from messages of their own and not inside the code that raised the
// event. A button press skips the queue and goes straight to RunEntry. Both paths share buttons_,
// which a running command may itself edit.
ClientEvents::ClientEvents(Quelmo& client) : QObject(&client), client_(client)
{
    setObjectName("ClientEvents");
}

ClientEvents* ClientEvents::Of(const QObject* client)
{
    // Relies on the constructor having made the object a direct child of the client and given it
    // this exact name; changing either there makes this return null.
    return client ? client->findChild<ClientEvents*>("ClientEvents", Qt::FindDirectChildrenOnly) : nullptr;
}

std::string ClientEvents::DataFileName(bool importName)
{
    const char* name = importName ? client_.Loader().ImportFile().GetName() : client_.Loader().SetFile().GetName();
    // GetName may give null, from which a std::string must not be built, so no name becomes an
    // empty one.
    return name ? name : "";
}

int32_t ClientEvents::FindSet(const std::string& name, int32_t mode, bool choose)
{
    DataSetStore& sets = client_.Sets();
    // With choose set, name and mode play no part, and the answer stays -1 unless the dialog
    // stores a set number in chosen.
    if (choose) {
        int32_t chosen = -1;
        DSetSmplSelDialog(client_.window(), &sets, &chosen, 1, nullptr).Execute();
        return chosen;
    }
    // The first match in store order wins when titles repeat. Just the low three bits of mode
    // reach the comparison: mode 10 compares like mode 2.
    for (uint32_t n = 0; n < sets.SetCount(); ++n)
        if (const QuelmoData* set = sets.GetSet(n); set && TitleMatches(set->Title(), name, mode & 7))
            return static_cast<int32_t>(n);
    return -1;
}

namespace {

// A change of set n's layout by apply, noticed when anything changed; 0 when
// there is no such set, else 1.
template <class Apply>
int32_t ChangeLayoutOf(Quelmo& client, int32_t n, Apply apply)
{
    // The sign is tested before the cast, since -1 would turn into 4294967295 as an unsigned set
    // number.
    QuelmoData* set = n >= 0 ? client.Sets().GetSet(static_cast<uint32_t>(n)) : nullptr;
    if (!set)
        return 0;
    // apply tells whether it altered the layout. A call that altered nothing sends no notice, yet
    // still answers 1 because the set exists.
    if (apply(static_cast<CurveLayout&>(*set)))
        client.NotifyLayoutChanged(n);
    return 1;
}

}  // namespace

int32_t ClientEvents::ChangeSetLayout(int32_t n, SetLayoutCode code, std::vector<int32_t>& entries, bool read)
{
    return ChangeLayoutOf(client_, n, [&](CurveLayout& l) { return ApplySetLayout(l, code, entries, read); });
}

int32_t ClientEvents::ChangeSetColorRef(int32_t n, uint32_t mask, const std::array<double, 6>& values)
{
    return ChangeLayoutOf(client_, n, [&](CurveLayout& l) { return ApplySetColorRef(l, mask, values); });
}

QuelmoData* ClientEvents::DataSet(int32_t n)
{
    return n >= 0 ? client_.Sets().GetSet(static_cast<uint32_t>(n)) : nullptr;
}

int32_t ClientEvents::CopySetLayout(int32_t n, int32_t source)
{
    DataSetStore& sets = client_.Sets();
    QuelmoData* to = n >= 0 ? sets.GetSet(static_cast<uint32_t>(n)) : nullptr;
    const QuelmoData* from = source >= 0 ? sets.GetSet(static_cast<uint32_t>(source)) : nullptr;
    if (!to || !from)
        return 0;
    // Copying a set onto itself counts as done, without an assignment or a notice.
    if (to != from) {
        to->Assign(*from);
        client_.NotifyLayoutChanged(n);
    }
    return 1;
}

int32_t ClientEvents::TakeCurveLayout(int32_t n, const Curve& curve)
{
    QuelmoData* set = DataSet(n);
    if (!set)
        return 0;
    // The data label parameters are taken over in a separate step; the notice follows both, so
    // windows that react to it find the complete layout.
    LayoutFromCurve(*set, curve);
    set->SetDataLabelParams(curve.GetDataLabelParams());
    client_.NotifyLayoutChanged(n);
    return 1;
}

int32_t ClientEvents::ChangeUserButtons(const UserButtonChange& change)
{
    const int32_t answer = ApplyUserButtonChange(buttons_, change);
    // Answers below 1 go back to the caller without a toolbar update.
    if (answer >= 1)
        PostUserButtons();
    return answer;
}

bool ClientEvents::RunningEventValues(bool whole, std::vector<double>& values)
{
    const EventQueue::Event* event = queue_.Current();
    if (!event)
        return false;
    values = EventQueue::RequestValues(*event, whole);
    return true;
}

void ClientEvents::QueueHandlerEvents(const std::vector<double>* values)
{
    size_t position = 0;
    if (values) {
        // The list must hold at least three numbers: the mark that there is an event, the window
        // id and the event code.
        if (values->size() < 3 || (*values)[0] == 0)
            return;
        const double id = (*values)[1];
        const double code = (*values)[2];
        // Written as a negated range test so that NaN, which fails every comparison, is turned
        // away too. It must come before the casts, because converting a double outside the int32_t
        // range is undefined.
        if (!(id >= INT32_MIN && id <= INT32_MAX && code >= INT32_MIN && code <= INT32_MAX))
            return;
        const auto windowId = static_cast<int32_t>(id);
        // The search leaves position at the handler it found, and the increment moves past it, so
        // one event can queue several handlers. The queue names a handler by its distance below
        // Base(): key Base() - 3 is queued as 3.
        for (; const UserButtonSet::Entry* h =
                   buttons_.NextWindowEventHandler(position, windowId, WindowKindOf(windowId), static_cast<int32_t>(code));
             ++position)
            queue_.AddWindowEvent(*values, buttons_.Base() - h->key, (h->flags & 6) != 0);
    } else {
        const DataSetStore& sets = client_.Sets();
        const auto changed = [&](int32_t n) {
            // A number that no longer names a set counts as unchanged, so its handler is not
            // queued.
            const QuelmoData* set = n >= 0 ? sets.GetSet(static_cast<uint32_t>(n)) : nullptr;
            return set && (set->flags & CSF_Changed) != 0;
        };
        // A handler's own changes do not run it again while it runs.
        const EventQueue::Event* running = queue_.Current();
        int32_t setKey = 0;
        for (; const UserButtonSet::Entry* h = buttons_.NextChangedSetHandler(position, changed, setKey); ++position)
            if (!running || running->distance != buttons_.Base() - h->key)
                queue_.AddSetEvent(setKey, buttons_.Base() - h->key, (h->flags & 6) != 0);
    }
    // Posted and not called, so the code that raised the event finishes before a handler starts.
    if (!queue_.Empty())
        PostMessageTo(&client_, UM_CLIENTREQUEST, static_cast<uintptr_t>(ClientEventRequest::RunNext), 0);
}

void ClientEvents::RunNext()
{
    const auto run = [this](const UserButtonSet::Entry& h) {
        RunEntry(h);
        // The sets the handler changed are shown now, while it still counts
        // as running, so they do not queue it again; the notice its program
        // posted then finds them shown already.
        DataSetStore& sets = client_.Sets();
        bool changed = false;
        for (const QuelmoData* set = sets.First(); set && !changed; set = static_cast<const QuelmoData*>(set->next))
            changed = (set->flags & CSF_Changed) != 0;
        if (changed) {
            // The marks are cleared after the notice. If they stayed set, the next
            // QueueHandlerEvents without values would queue the handlers of these sets again.
            sets.NotifyDataChanged(false);
            sets.SetFlagsOfAllSets(0, CSF_Changed);
        }
    };
    if (!queue_.RunNext(buttons_, run))
        return;
    // One handler per message leaves room for a ClearQueue request to drop the rest in between.
    if (!queue_.Empty())
        PostMessageTo(&client_, UM_CLIENTREQUEST, static_cast<uintptr_t>(ClientEventRequest::RunNext), 0);
}

namespace {

// Set while a user button's run is being started: a press meanwhile (from a
// dialog that looks for its file, say) is ignored.
bool buttonStarting = false;

}  // namespace

void ClientEvents::RunEntry(const UserButtonSet::Entry& entry)
{
    // Held by a QPointer because the window may be gone when Run comes back; the error lines below
    // are then left out.
    const QPointer<CmdFrame> frame = CmdFrame::OpenOrCreate(&client_, client_.ScriptSets(), true);
    if (!frame)
        return;
    // Bit 0 marks a command text; without it the text names a command file.
    const bool isFile = (entry.flags & 1) == 0;
    std::string chosen;
    // The run may also end this object's life, so self is checked before buttons_ is touched
    // again.
    const QPointer<ClientEvents> self(this);
    // Exceptions end here and become a line in the command window; otherwise they would pass on
    // into the message handling or the button press that started the run.
    try {
        frame->Run(entry.command, isFile, true, CmdFileSearch::RunDialog, &chosen);
    } catch (const std::exception& e) {
        if (frame)
            frame->WriteText(std::string("\n") + e.what());
    } catch (...) {
        if (frame)
            frame->WriteText("\nAusnahmefehler");
    }
    // The file chosen in the dialog is the one the entry runs from now on,
    // unless its run gave the entry a new command meanwhile.
    if (!self || chosen.empty())
        return;
    // Looked up anew by key, since the command may have removed or redefined its own entry.
    const UserButtonSet::Entry* now = buttons_.Find(entry.key);
    if (now && now->command == entry.command)
        buttons_.Define(entry.key - buttons_.Base(), std::monostate{}, chosen, now->flags);
}

void ClientEvents::PostUserButtons()
{
    PostMessageTo(AppMainWindow(), UM_USERBUTTONS, 0, 0);
}

std::vector<std::pair<int, std::string>> ClientEvents::ButtonList() const
{
    std::vector<std::pair<int, std::string>> list;
    // Keys below Base() belong to handlers and are left out; a button with key Base() + 4 is
    // listed as number 4.
    for (const UserButtonSet::Entry& e : buttons_.Entries())
        if (e.key >= buttons_.Base())
            list.emplace_back(e.key - buttons_.Base(), e.Text());
    return list;
}

bool ClientEvents::ButtonDefined(int id) const
{
    return id >= buttons_.Base() && id < buttons_.Base() + UserButtonSet::kButtonCount && buttons_.Find(id);
}

bool ClientEvents::PressButton(int id)
{
    if (!ButtonDefined(id))
        return false;
    // Answers true although nothing runs, so the caller takes the command as dealt with.
    if (buttonStarting)
        return true;
    // The destructor resets the flag on every way out, an exception included; a flag left set
    // would make all later presses do nothing.
    const struct Starting {
        Starting() { buttonStarting = true; }
        ~Starting() { buttonStarting = false; }
    } starting;
    // A copy, because the command may edit buttons_ while RunEntry still needs the entry's key and
    // text after the run.
    const UserButtonSet::Entry entry = *buttons_.Find(id);
    RunEntry(entry);
    return true;
}

void ClientEvents::SetsMoved(const MoveRecord& move)
{
    buttons_.RenumberSets(move);
}

intptr_t ServeEventRequest(ClientEvents& events, uintptr_t type)
{
    switch (static_cast<ClientEventRequest>(type)) {
    case ClientEventRequest::RunNext:
        events.RunNext();
        return kMessageHandled;
    case ClientEventRequest::ClearQueue:
        events.ClearEvents();
        return kMessageHandled;
    }
    return 0;
}

int32_t ClientEvents::CopyToClipboard(const CmdClipboardCopy& copy)
{
    QtClipboardPort port(client_.window());
    return ServeClipboardCopy(port, copy);
}

int32_t ClientEvents::PasteFromClipboard(int32_t bits, std::string& text, std::unique_ptr<Arry>& array)
{
    QtClipboardPort port(client_.window());
    ClientDibQuestion question(client_.window());
    return ServeClipboardPaste(port, &question, bits, text, array);
}

bool ClientEvents::MatchTables(const CmdMatchStarsBlock& block)
{
    // The same call as in MapArray; the type of the block decides which request is served.
    return RouteImageRequest(client_, block);
}

bool ClientEvents::MapArray(const CmdMapImageBlock& block)
{
    return RouteImageRequest(client_, block);
}
