// The data input window: an MDI child around a grid dialog that edits one
// data set of the store. It answers the grid's requests as its owner (the
// set's arrays, the transfer of the edits, detach, menu, title, help),
// follows changes of the set made elsewhere, keeps its caption in step with
// the set's number and name, and takes one dropped set. The set names its
// window by its input-window id; the frame finds its set by that id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/CommandTable.h"
#include "shell/DMDIChild.h"
#include "shell/MenuDescr.h"
#include "ui/grid/GridDialog.h"

class DataSetStore;
class QMenuBar;
class QuelmoData;
class xdfile;
struct GridViewState;

// What the input window needs of the client.
class InputWindowClient {
public:
    virtual ~InputWindowClient() = default;
    virtual DataSetStore& Sets() = 0;
    // After a transfer: the set is made active and shown, every window told.
    virtual void SetTransferred(int32_t n) = 0;
    // The client's box for set errors.
    virtual void ShowSetError(const std::string& text) = 0;
    // "Welcher Datensatz soll bearbeitet werden?": a set index, -1 cancelled.
    virtual int32_t ChooseSet(int32_t proposal) = 0;
    // The input window of that id, null when there is none.
    virtual DMDIChild* InputWindow(int32_t id) = 0;
};

// The commands of the input window's menu "&Bearbeiten  ".
enum GridFrameCommand : int {
    CM_GRIDINSERTROW = 7246,
    CM_GRIDINSERTCOLUMN = 7247,
    CM_GRIDDELETEROW = 7248,
    CM_GRIDDELETECOLUMN = 7249,
    CM_GRIDROWWISE = 7250,
    CM_GRIDFONT = 7251,
    CM_GRIDDIGITS = 7252,
    CM_GRIDUPPERLIMIT = 7253,
    CM_GRIDLOWERLIMIT = 7254,
    CM_GRIDCHOOSESET = 7255,
    CM_GRIDHELP = 11702,
};

class GridFrame : public GridDialogOwner, public DMDIChild {
public:
    static constexpr int kMenuId = 7244;
    static constexpr int kHelpTopic = 7688;
    static constexpr const char* kShapeText =
        "In Dateneingaben können entweder (eines oder mehrere) 1D-Felder, oder Datensätze mit 3D-Layout bearbeitet "
        "werden!";
    static constexpr const char* kOneSetText = "Dateneingaben können nur einen Datensatz aufnehmen!";

    // A frame of that id editing set n (or the given set, a project's copy,
    // when not null); the set names the frame as its input window.
    GridFrame(QWidget* client, InputWindowClient& owner, int32_t n, int32_t id, QuelmoData* source = nullptr);
    ~GridFrame() override;

    GridDialog* Grid() const { return grid_; }
    // Whether the set's shape can be edited in the grid.
    static bool Editable(const QuelmoData& set);
    // The index of the frame's set, -1 when none names it.
    int32_t SetIndex() const;
    const char* SwitchSet(int32_t n);
    void ShowTitle();
    // The caption's base for the set of index n (null: none).
    static std::string TitleFor(const QuelmoData* set, int32_t n);
    // Dropped sets (UM_DROPSETS code 1): null, or the text shown.
    const char* DropSets(const std::vector<int32_t>& sets);
    // UM_GRIDNOTIFY from the client: code 0 set changed elsewhere, 1 close
    // (the set goes), 2 about to be saved, 3 sets moved, 4 names changed;
    // codes 0-2 apply when arg is this window's id.
    intptr_t DataNotify(int code, intptr_t arg);
    bool Closing() const { return closing_; }

    // A project's state: the grid's view (40 bytes) with the owner word the
    // set's index; kind 1 when the frame writes data of its own (edits not
    // transferred, or modified), else 0.
    int GetProjectState(GridViewState& state);
    // The grid's arrays as a data-set record.
    const char* WriteProjectData(xdfile& f) override;
    // The view in the descriptor's first 40 bytes.
    void DescribeForProject(ProjectWindowRecord& record) override;

    bool ObjectRequest(GridRequest request, GridDataRecord& record) override;
    const MenuDescr* MenuDescriptor() const override { return &descr_; }
    bool CanClose() override;
    bool StateRequest(int code) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    bool HandlesCommand(int id) const override;
    bool KnowsCommand(int id) const override;

protected:
    // Dropped files go to the client as data files to load.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid dialog over the set, built before the frame around it.
    static GridDialog* MakeGrid(GridDialogOwner* owner, QuelmoData* set);
    void Init(int32_t n);
    QuelmoData* FindSet(int32_t* index) const;
    void Transfer(GridDataRecord& record, QuelmoData& set, int32_t n);
    void CloseQuietly();
    PWindow* MainWindow() const;

    // The menu's commands, each caught once by the table.
    void CmInsertRow(int id, int code, QObject* sender);
    void CmInsertColumn(int id, int code, QObject* sender);
    void CmDeleteRow(int id, int code, QObject* sender);
    void CmDeleteColumn(int id, int code, QObject* sender);
    void CmRowWise(int id, int code, QObject* sender);
    void CmFont(int id, int code, QObject* sender);
    void CmDigits(int id, int code, QObject* sender);
    void CmUpperLimit(int id, int code, QObject* sender);
    void CmLowerLimit(int id, int code, QObject* sender);
    void CmChooseSet(int id, int code, QObject* sender);
    void CmHelp(int id, int code, QObject* sender);
    void CeRowEdit(CommandEnabler& ce);
    void CeColumnEdit(CommandEnabler& ce);
    void CeRowWise(CommandEnabler& ce);
    static const CommandRow<GridFrame> kRows[];
    static const CommandTable<GridFrame> kTable;

    InputWindowClient& owner_;
    GridDialog* grid_ = nullptr;
    bool closing_ = false;
    // Set while the frame's own transfer is published: the notice that the
    // set changed then reports the grid's own data.
    bool transferring_ = false;
    std::unique_ptr<QMenuBar> menu_;
    MenuDescr descr_;
};

// The menu 7244 "&Bearbeiten  " of the input window into menu.
void BuildInputWindowMenu(QMenu* menu, PWindow* target);
