// The data-entry dialog: a data-set grid over a copy of an owner's data,
// handed back on "Übernehmen" or OK through a typed owner interface, with the
// synchronisation state between the copy and the owner's data shown in the
// title. A captioned popup form and a captionless child form; without an
// owner the grid edits the given arrays themselves.
#pragma once

#include <QPoint>

#include <cstdint>
#include <string>

#include "ui/HDialog.h"

class Arry;
class d2DSet;
class DSetGrid;
class GridDialog;

// The owner's requests.
enum class GridRequest : int32_t {
    Transfer = 0,     // take x, y, z as the new data
    Fetch = 1,        // give the current data
    Detach = 2,       // forget the link to the dialog
    ContextMenu = 3,  // show the owner's menu at point
    Refresh = 4,      // call UpdateTitle (posted)
    Help = 5,         // show the owner's help
};

// What a request carries and what the owner answers in result.
struct GridDataRecord {
    GridDialog* dialog = nullptr;
    // Transfer: >= 0 taken (2: the owner's change report follows), -1 cannot
    // take, -2 target gone, -3 format refused, -4 cancelled by the user.
    // Fetch: 100 with x, y, z set, another value >= 0 with set given, < 0
    // failed. ContextMenu: the key flags on entry, -1 back for the grid's menu.
    int32_t result = 0;
    Arry* x = nullptr;
    Arry* y = nullptr;
    Arry* z = nullptr;
    d2DSet* set = nullptr;
    QPoint point;  // ContextMenu: the click in screen coordinates
};

class GridDialogOwner {
public:
    virtual ~GridDialogOwner() = default;
    // True when the owner handled the request.
    virtual bool ObjectRequest(GridRequest request, GridDataRecord& record) = 0;
};

// The command of the dialog's accelerator table 15410 for a key, or 0: the
// main window's shortcuts Ctrl(+Shift)+0 to 9, O and S, which the dialog
// passes on to its parent.
int GridAcceleratorCommand(int key, Qt::KeyboardModifiers mods);

// Synchronisation states.
enum GridSyncState : int32_t {
    GRID_SYNCED = 0,
    GRID_UNSYNCED_QUIET = 1,
    GRID_OWNER_REPORTS = 2,
    GRID_UNSYNCED = -1,
    GRID_RELOAD_PENDING = -9,
};

class GridDialog : public HDialog {
public:
    GridDialog(QWidget* parent, const char* title, GridDialogOwner* owner, Arry* x, Arry* y, Arry* z);
    GridDialog(QWidget* parent, const char* title, GridDialogOwner* owner, d2DSet* set);
    ~GridDialog() override;

    DSetGrid* Grid() const { return dataGrid_; }
    bool IsPopup() const { return popup_; }

    void Transfer();
    void Reload(bool ask);
    bool SetDataSet(d2DSet* set, bool ask);
    void OnOwnerDataChanged();
    // The title of window (null: the dialog) with the marks of the state.
    void UpdateTitle(QWidget* window = nullptr);
    // The title the marks surround (a child form's frame caption); the next
    // UpdateTitle shows it.
    void SetBaseTitle(const std::string& title)
    {
        baseTitle_ = title;
        titleState_ = -1;
    }
    void SetSyncState(int32_t s);
    int32_t GetSyncState() const { return syncState_; }
    int32_t TitleState() const { return titleState_; }
    bool AskTransfer(const std::string& text);
    bool AskDiscard();
    void DiscardChanges();
    void ResetAndCancel();
    void SetAllowSpecial(bool on);
    bool HasFocus() const;
    bool IsMatrixMode() const;
    bool IsRowWise() const;
    bool CommitGrid();
    bool SendToOwner(GridRequest request);
    // The button the dialog closes with (IDOK, IDCANCEL); 0 while it is open.
    int ClosingCode() const { return closingCode_; }
    int MessageBox(const std::string& text, unsigned flags);

    bool CanClose() override;
    void Destroy(int code) override;
    void SetupWindow() override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    bool PreProcessKey(QKeyEvent& event) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Build(const char* title);
    bool GridModified() const;
    GridDataRecord Record();
    void PostRefresh();
    void GridModifiedNotice(bool changed, bool modified);
    void ContextMenuAt(unsigned keys, const QPoint& screen);

    GridDialogOwner* owner_ = nullptr;
    int32_t syncState_ = GRID_SYNCED;
    int32_t titleState_ = 0;
    DSetGrid* dataGrid_ = nullptr;
    std::string baseTitle_;
    bool popup_ = false;
    bool detached_ = false;
    int closingCode_ = 0;
};
