// The client's user buttons and event handlers at work: the set the command
// language edits, the queue of handler runs fed by window events and data
// changes, the handlers run one at a time in the command window, and the
// buttons shown in the general toolbar. Owned by the client as its child
// object and found through it.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/EventQueue.h"
#include "data/UserButtonSet.h"
#include "script/ClientPort.h"

class Quelmo;
struct MoveRecord;

// The request types of the event handlers.
enum class ClientEventRequest : uintptr_t {
    RunNext = 19,
    // Empties the queue. The command window sends it when Esc stops a run
    // (its tool-bar update request), so no handler waiting behind the
    // stopped run starts.
    ClearQueue = 20,
};

class ClientEvents : public QObject, public ClientPort {
public:
    explicit ClientEvents(Quelmo& client);

    // The client's controller; null when it has none.
    static ClientEvents* Of(const QObject* client);

    UserButtonSet& Buttons() { return buttons_; }
    const EventQueue& Queue() const { return queue_; }

    // ClientPort
    int32_t ChangeUserButtons(const UserButtonChange& change) override;
    bool RunningEventValues(bool whole, std::vector<double>& values) override;
    std::string DataFileName(bool importName) override;
    int32_t FindSet(const std::string& name, int32_t mode, bool choose) override;
    int32_t ChangeSetLayout(int32_t n, SetLayoutCode code, std::vector<int32_t>& entries, bool read) override;
    int32_t ChangeSetColorRef(int32_t n, uint32_t mask, const std::array<double, 6>& values) override;
    int32_t CopySetLayout(int32_t n, int32_t source) override;
    int32_t TakeCurveLayout(int32_t n, const Curve& curve) override;
    int32_t CopyToClipboard(const CmdClipboardCopy& copy) override;
    int32_t PasteFromClipboard(int32_t bits, std::string& text, std::unique_ptr<Arry>& array) override;
    QuelmoData* DataSet(int32_t n) override;
    bool MatchTables(const CmdMatchStarsBlock& block) override;
    bool MapArray(const CmdMapImageBlock& block) override;

    // Queues a run for every handler the event or change concerns: with
    // values a window event (nothing when values[0] is 0), without them the
    // sets that carry their changed mark; then asks for the next run.
    void QueueHandlerEvents(const std::vector<double>* values);
    // Runs the next queued handler; asks again while events remain.
    void RunNext();
    void ClearEvents() { queue_.Clear(); }

    // Tells the main window to show the buttons again.
    void PostUserButtons();
    // The buttons as the general toolbar shows them: (number, text).
    std::vector<std::pair<int, std::string>> ButtonList() const;
    // Runs the command of the button with that command id (nothing while
    // the previous button is still being started); false when the id is no
    // defined button.
    bool PressButton(int id);
    bool ButtonDefined(int id) const;

    // Upkeep of the handlers' triggers.
    void WindowGone(int32_t id) { buttons_.DropTrigger(id); }
    void SetRemoved(int32_t n) { buttons_.DropTrigger(n + UserButtonSet::kSetTrigger); }
    void SetsMoved(const MoveRecord& move);

private:
    // Runs a button's or handler's command in the command window without
    // showing its statements, as a handed-over file runs: a text when bit 0
    // of its flags is set, else the command file it names (one chosen in the
    // dialog is stored in the entry). A window made for it comes up
    // minimised and the active window stays active; a failed run leaves one
    // line there, never a box.
    void RunEntry(const UserButtonSet::Entry& entry);

    Quelmo& client_;
    UserButtonSet buttons_{UserButtonSet::kClientBase};
    EventQueue queue_;
};

// UM_CLIENTREQUEST 19 and 20: the next handler run, the queue emptied. 1000
// for these, 0 for other types. Windows report their events (18) through
// ClientServices.
intptr_t ServeEventRequest(ClientEvents& events, uintptr_t type);
