// The state of one run of the command language: its program text, the host
// that serves its requests, its temporary arrays and parse-tree nodes. One
// session is the running one; nested runs save and restore that pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/CmdPorts.h"
#include "script/CmdValue.h"

class Arry;
class CmdContext;
class CmdHost;
struct CmdNode;

class CmdSession {
public:
    // Binds the column rows of the symbol table to the context's arguments;
    // the destructor gives them back the binding they had before.
    CmdSession(CmdContext* context, const char* text);
    ~CmdSession();
    CmdSession(const CmdSession&) = delete;
    CmdSession& operator=(const CmdSession&) = delete;

    // The running session, or null.
    static CmdSession* Current();
    // Makes session the running one and returns the previous one.
    static CmdSession* SetCurrent(CmdSession* session);

    CmdContext* Context() const { return context_; }
    const char* Text() const { return text_; }
    // The program text of the running session, or null.
    static const char* CurrentText();
    // Its length in bytes (0 without a running session), measured once per
    // text: a literal is read many times in a run.
    static int32_t CurrentTextLength();
    // Replaces the program text and returns the previous one.
    const char* SetText(const char* text);
    // Binds the column rows anew for another context and text.
    void Rebind(CmdContext* context, const char* text);
    void SetHost(CmdHost* host) { host_ = host; }
    CmdHost* Host() const { return host_; }

    // Registers a temporary array (once); the session deletes it at its end
    // unless FreeTemp deleted it before.
    void AddTemp(Arry* array);
    // Deletes a listed array and removes its entry; an array not listed is
    // left alone.
    void FreeTemp(Arry* array);
    int32_t TempCount() const { return static_cast<int32_t>(temps_.size()); }

    // Storage of a variable that a running program freed (UNDEF, CLRVARS, a
    // change of the variable's type). Cells of the run may still point to
    // it, so it is deleted only when the outermost running session ends;
    // without a running session it is deleted at once.
    static void Retire(Arry* array);
    static void Retire(std::string* text);
    static int32_t RetiredCount();
    // Element references (x[i]) point into an array's element block. The
    // indexing notes each block it refers into; a handler about to replace
    // the block of an array (DIM, REFER, a pixel loop's load) calls
    // RetireStorage first, which keeps a noted block like Retire does and
    // always leaves the array empty with its element type.
    static void NoteReferenced(const Arry& array);
    static void RetireStorage(Arry& array);
    // Whether the array's block was noted by an element reference.
    static bool IsNoted(const Arry& array);

    // A new node (kind 0, Number 0, no operands) from the run's pool; nodes
    // are freed together when the session ends.
    CmdNode* NewNode();
    int32_t NodeCount() const;

private:
    CmdContext* context_ = nullptr;
    const char* text_ = nullptr;
    int32_t textLength_ = -1; // not measured yet
    CmdHost* host_ = nullptr;
    std::vector<Arry*> temps_;
    static constexpr int kNodeBlockSize = 20;
    std::vector<std::unique_ptr<CmdNode[]>> nodeBlocks_;
    int lastBlockUsed_ = kNodeBlockSize;

    struct SavedColumn {
        std::string name;
        CmdValue value;
    };
    std::vector<SavedColumn> savedColumns_;
};

// Names the six column rows after the context's argument columns (argument 0
// column 0, argument 0 column 1, ...): the given names, else AX<n>, AY<n>,
// AZ<n>; rows left over lose their names.
void CmdColumnNames(const CmdContext* context);

// Makes a session the running one for the scope's lifetime and restores the
// previous running session afterwards.
class CmdSessionScope {
public:
    explicit CmdSessionScope(CmdSession* session) : previous_(CmdSession::SetCurrent(session)) {}
    ~CmdSessionScope() { CmdSession::SetCurrent(previous_); }
    CmdSessionScope(const CmdSessionScope&) = delete;
    CmdSessionScope& operator=(const CmdSessionScope&) = delete;

private:
    CmdSession* previous_;
};

// The host of the running session. Without a host: AnyError "Diese
// Funktion ist hier nicht erlaubt!".
CmdHost& CmdSessionHost();
// A request to the host of the running session; the running session is
// restored afterwards (the host may run nested programs, and may end with an
// exception). A host that does not serve it raises "Dieser Befehl ist im
// aktuellen Kontext nicht verfügbar!" (CmdNotServed).
template <class Call>
auto CmdOnHost(Call call)
{
    CmdHost& host = CmdSessionHost();
    CmdSessionScope restore(CmdSession::Current());
    return call(host);
}
// The ports of the running session's host (see CmdPorts.h); AnyError "Diese
// Funktion ist hier nicht erlaubt!" without a host.
CmdPorts CmdSessionPorts();
// AnyError "Diese Funktion ist hier nicht erlaubt!" without a host.
void CmdRequireHost();
