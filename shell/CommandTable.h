// One table per window routes its commands: each row holds a command id (or a
// range of ids), the handler and the enabler side by side. A row without a
// handler is a command whose handling comes with a later part of the program:
// it is shown disabled. A mistyped id then fails to compile (ids are named)
// or fails the test that holds the tables against the menus. What a handler
// throws is caught here, once per command, and shown in the program's box.
#pragma once

#include <exception>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/PWindow.h"

class QObject;

// The rows of a table as the menu check sees them.
struct CommandRange {
    int first;
    int last;
    bool handled;
};

// The row whose handler ran last, of any table: which handler a command
// reached, whatever way it came (menu, tool button, key).
inline const void* g_lastHandledRow = nullptr;
inline const void* LastHandledRow() { return g_lastHandledRow; }
inline void ForgetHandledRow() { g_lastHandledRow = nullptr; }

// The program's error box for a command that failed: the exception's text
// (or the memory text) under the error caption, over window (may be null).
void ShowCommandFailure(QObject* window, std::exception_ptr error);

template <class W>
struct CommandRow {
    int first;
    int last;  // first for a single command
    void (W::*handler)(int id, int code, QObject* sender);
    // Null: enabled (rows with a handler) or disabled (rows without).
    void (W::*enabler)(CommandEnabler& ce);
};

// A row for one command.
template <class W>
constexpr CommandRow<W> Command(int id, void (W::*handler)(int, int, QObject*) = nullptr,
                                void (W::*enabler)(CommandEnabler&) = nullptr)
{
    return {id, id, handler, enabler};
}

// A row for the ids first .. last.
template <class W>
constexpr CommandRow<W> Commands(int first, int last, void (W::*handler)(int, int, QObject*) = nullptr,
                                 void (W::*enabler)(CommandEnabler&) = nullptr)
{
    return {first, last, handler, enabler};
}

template <class W>
class CommandTable {
public:
    constexpr explicit CommandTable(std::span<const CommandRow<W>> rows) : rows_(rows) {}

    const CommandRow<W>* Find(int id) const
    {
        for (const CommandRow<W>& row : rows_)
            if (id >= row.first && id <= row.last)
                return &row;
        return nullptr;
    }

    // Runs the handler of id's row; false when the table has no row for id.
    // A handler that throws ends its command with a box: the window's own
    // ReportCommandFailure(id, error) where it has one, else the program's
    // error box. The program keeps running either way.
    bool Handle(W& window, int id, int code, QObject* sender) const
    {
        const CommandRow<W>* row = Find(id);
        if (!row)
            return false;
        if (row->handler) {
            g_lastHandledRow = row;
            try {
                (window.*row->handler)(id, code, sender);
            } catch (...) {
                Report(window, id, std::current_exception());
            }
        }
        return true;
    }

    // Runs the enabler of the command's row (a row with neither handler nor
    // enabler disables its command); false when the table has no row.
    bool Enable(W& window, CommandEnabler& ce) const
    {
        const CommandRow<W>* row = Find(ce.id);
        if (!row)
            return false;
        if (row->enabler)
            (window.*row->enabler)(ce);
        else if (!row->handler)
            ce.Enable(false);
        return true;
    }

    // Whether id's row has a handler.
    bool Handles(int id) const
    {
        const CommandRow<W>* row = Find(id);
        return row && row->handler;
    }

    // The id ranges of the rows, and whether each has a handler.
    std::vector<CommandRange> Ranges() const
    {
        std::vector<CommandRange> out;
        for (const CommandRow<W>& row : rows_)
            out.push_back({row.first, row.last, row.handler != nullptr});
        return out;
    }

private:
    static void Report(W& window, int id, std::exception_ptr error)
    {
        if constexpr (requires { window.ReportCommandFailure(id, error); })
            window.ReportCommandFailure(id, error);
        else if constexpr (std::is_convertible_v<W*, QObject*>)
            ShowCommandFailure(&window, error);
        else
            ShowCommandFailure(nullptr, error);
    }

    std::span<const CommandRow<W>> rows_;
};
