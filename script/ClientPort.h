// What the command language asks of the client itself, one typed operation
// per request: the user's tool buttons and event handlers, the values of the
// event whose handler runs, the sets found by name and their curve layouts,
// and the clipboard's values. The client implements it; tests put a fake in
// its place. The built-ins reach it through the running session's ports.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/UserButtonSet.h"
#include "script/SetLayoutRequests.h"

class Arry;
class Curve;
struct CmdClipboardCopy;
struct CmdMapImageBlock;
struct CmdMatchStarsBlock;
class QuelmoData;

// A change of the user buttons or handlers as TOOLBUTTON and SETEVENTLINK
// ask for it. selector 0-19 is a button, -1 asks for the next free handler,
// -3 and below is handler selector + 2; withSource tells a definition from a
// removal (-2 without it removes every handler).
struct UserButtonChange {
    int32_t selector = 0;
    bool withSource = false;
    // A button's caption, or a handler's flags.
    std::string caption;
    int32_t handlerFlags = 0;
    std::string command;
    // A button's flags.
    int32_t buttonFlags = 0;
    bool hasTriggers = false;
    TriggerDescription triggers;
};

class ClientPort {
public:
    virtual ~ClientPort() = default;
    // The answer: a button 1, a handler its link number (-number), 0 when
    // refused; the buttons are shown again after every answer of 1 or more.
    virtual int32_t ChangeUserButtons(const UserButtonChange& change) { return 0; }
    // The running handler's event values (see EventQueue::RequestValues);
    // false when no handler runs.
    virtual bool RunningEventValues(bool whole, std::vector<double>& values) { return false; }
    // The client's data-file name, or with importName the import's.
    virtual std::string DataFileName(bool importName) { return {}; }
    // The set whose name matches by the mode's bits 0-2 (0/1 equal, 2/3
    // begins with, 4/5 ends with, 6/7 contains; even modes ignore case);
    // with choose the user picks one. -1 when none.
    virtual int32_t FindSet(const std::string& name, int32_t mode, bool choose) { return -1; }
    // A change of set n's curve layout (see ApplySetLayout), noticed by the
    // windows when anything changed; 0 when there is no such set, else 1.
    virtual int32_t ChangeSetLayout(int32_t n, SetLayoutCode code, std::vector<int32_t>& entries, bool read) { return 0; }
    // Set n's colour reference given the values the mask picks (see
    // ApplySetColorRef); answered as ChangeSetLayout.
    virtual int32_t ChangeSetColorRef(int32_t n, uint32_t mask, const std::array<double, 6>& values) { return 0; }
    // Set source's curve layout copied into set n; 0 when either is missing.
    virtual int32_t CopySetLayout(int32_t n, int32_t source) { return 0; }
    // A plot curve's layout (and data-label block) copied into set n; 0 when
    // there is no such set.
    virtual int32_t TakeCurveLayout(int32_t n, const Curve& curve) { return 0; }

    // COPY of a text, a number or an array onto the clipboard: 1 when the
    // clipboard took it, else 0.
    virtual int32_t CopyToClipboard(const CmdClipboardCopy& copy) { return 0; }
    // PASTE of a value: bits (CmdPasteFlags) say what the target takes.
    // CMD_PASTE_TEXT with the clipboard's text, CMD_PASTE_ARRAY with a new
    // array, 0 when nothing applied, -1 when the clipboard could not be
    // opened.
    virtual int32_t PasteFromClipboard(int32_t bits, std::string& text, std::unique_ptr<Arry>& array) { return 0; }

    // The client's set n (a plot curve's data or style source); null when
    // there is none.
    virtual QuelmoData* DataSet(int32_t /*n*/) { return nullptr; }

    // MATCHSTARS and MAPIMAGE on arrays alone (no window), which the client
    // computes: true when the tables matched (the array was mapped) and the
    // block's result holds the transform (the mapped image); false from a
    // client that computes neither.
    virtual bool MatchTables(const CmdMatchStarsBlock& /*block*/) { return false; }
    virtual bool MapArray(const CmdMapImageBlock& /*block*/) { return false; }
};

// Applies a change to the set; the answer as ClientPort gives it.
int32_t ApplyUserButtonChange(UserButtonSet& set, const UserButtonChange& change);

// The client services of the running session's host (see CmdSessionPorts).
// A run without a client fails "Dieser Befehl ist im aktuellen Kontext nicht
// verfügbar!", as a request its host does not serve; a run without a host
// "Diese Funktion ist hier nicht erlaubt!".
ClientPort& CmdSessionClient();
