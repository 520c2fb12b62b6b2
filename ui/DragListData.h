// The model behind a drag list: it fills the rows, receives every move and
// removal as a list of results, and answers the list's requests (preview,
// context menu, commands, file deletion, editing). Free of any window, so
// the owners' models and their tests need no display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HDragList;
class PWindow;
class QMenu;

// A row moved from `from` to `to`, or removed when `to` is -1.
struct DragResult {
    int32_t from;
    int32_t to;
};

// The answer to a request to delete the file behind a row.
struct FileDeletion {
    enum Kind { Cancel, RowOnly, File } kind = Cancel;
    std::string name;  // for File: every row of this file goes
};

// What the model answers when a command is about to run.
enum class CommandAnswer { ListHandles, Handled, HandledRefill };

class DragListData {
public:
    virtual ~DragListData() = default;

    // Flag bits: 1 the owner is told after every change (immediate mode);
    // 0x10 .. 0x80 view options shown as checks of commands 1373 .. 1376.
    enum : uint32_t { Immediate = 0x1 };

    virtual void Fill(HDragList& list) = 0;
    // The recorded changes are to be applied (list may be null); true when
    // the list must be filled again.
    virtual bool Notify(HDragList* list) { return false; }

    // Shows a preview of the row (after a deletion when asked); true when
    // one is shown.
    virtual bool ShowPreview(HDragList& list, int row, bool afterDelete) { return false; }
    // Puts the context menu's items into the empty menu; returns the window
    // that handles them (the list itself, usually), null for no menu.
    virtual PWindow* FillMenu(HDragList& list, QMenu& menu) { return nullptr; }
    virtual CommandAnswer Command(HDragList& list, int id) { return CommandAnswer::ListHandles; }
    // Deletes the file behind the row, to the recycle bin or for good.
    virtual FileDeletion DeleteFile(HDragList& list, int row, bool toRecycleBin) { return {}; }
    // Edits the row; true when the list must be filled again.
    virtual bool EditRow(HDragList& list, int row) { return false; }
    // Whether the row refers to that file.
    virtual bool RowRefersTo(int row, const std::string& file) { return false; }

    void AppendResult(int32_t from, int32_t to) { results_.push_back({from, to}); }
    const std::vector<DragResult>& Results() const { return results_; }
    void ClearResults() { results_.clear(); }
    // The index row n had before all recorded changes.
    int32_t PriorIndex(int32_t n) const;

    uint32_t flags = 0;

private:
    std::vector<DragResult> results_;
};
