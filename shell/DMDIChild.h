// The base of every document window: an MDI sub-window around one view with a
// window id whose range gives its kind, a state word, a layer membership with
// a tag, and the messages by which the client, the frame and the view talk to
// it. Activation and destruction are reported to the client and the frame.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <cstdint>
#include <string>

#include "shell/ChildPlacement.h"
#include "shell/CommandTable.h"
#include "shell/WindowKind.h"
#include "platform/PWindow.h"

struct MenuDescr;
struct ProjectWindowRecord;
struct VisitRequest;
class xdfile;

// State bits of a document window.
enum : uint32_t {
    CHILD_PLACEMENT_CHANGED = 0x01,
    CHILD_FORCED_CLOSE = 0x02,
    CHILD_MODIFIED = 0x04,
    CHILD_REPORT_LAYOUT = 0x08,
    CHILD_BACKGROUND = 0x10,
    CHILD_TOOLTIP = 0x20,
};

// Codes of DMDIChild::StateRequest.
enum : int {
    STATE_FORCED_QUERY = -5,
    STATE_MARK_FORCED = -4,
    STATE_PLACEMENT_QUERY = -3,
    STATE_CAN_CLOSE = -2,
};


class DMDIChild : public QMdiSubWindow, public PWindow {
public:
    // A window with a fixed id.
    DMDIChild(QWidget* client, const std::string& title, int32_t id, QWidget* view);
    // A window whose id is drawn from the counter of its kind (null: the
    // counter of windows of no listed kind).
    DMDIChild(QWidget* client, const std::string& title, int32_t* counter, QWidget* view);
    ~DMDIChild() override;

    int32_t WindowId() const { return id_; }
    WindowKind Kind() const { return WindowKindOf(id_); }
    uint32_t State() const { return state_; }
    uint32_t LayerWord() const { return layer_; }
    uint16_t LayerMask() const { return static_cast<uint16_t>(layer_ & 0xFFFF); }
    void SetLayerMask(uint16_t mask) { layer_ = (layer_ & 0xFFFF0000u) | mask; }
    QWidget* View() const { return view_; }
    QWidget* Client() const { return client_; }

    // How a new window comes up: as the active one, or minimised without
    // taking the activation from the window the user works in.
    enum class ShowAs { Active, MinimisedQuietly };
    // Sizes the window, joins layer index layer (k - 1; -1: none) and shows it;
    // the position is taken when both coordinates are at least 0, else the
    // window opens cascaded from the last one. It never passes the client.
    void CreateInLayer(int w, int h, int layer, const int* pos = nullptr, ShowAs as = ShowAs::Active);
    // Moves the window up and left, then shrinks it, until it lies inside the
    // visible client area (nothing while the client has no size).
    void KeepInsideClient();
    // Minimises the window (showing it when hidden) without taking the
    // activation: the window active before, if any, stays the active one.
    void MinimiseQuietly();
    // Restores a stored placement (may be null) and layer word, then shows.
    void CreateWithPlacement(const ChildPlacement* placement, uint32_t layerWord);

    int32_t GetRecentList() const { return RecentListOf(id_); }
    bool IsVisibleInLayer();
    // Shows text as the view's tooltip (maxWidth > 0 limits its width);
    // false for an empty text, which takes a shown tooltip away.
    bool ShowToolTip(const std::string& text, int maxWidth);

    // Commands of the recent-file menus.
    virtual void OpenRecent(int command);
    virtual void OpenRecentDir(int command);
    // Passes a show command (1 show, 0 hide) to the view; false without view.
    virtual bool ShowHook(int show);
    virtual bool StateRequest(int code);

    // True without asking when marked for forced close, else the view's check.
    virtual bool CanClose();
    // The window's part of its project record: the content flag (non-zero
    // when WriteProjectData follows), the window-defined words and the
    // descriptor, all cleared beforehand. The base leaves them so.
    virtual void DescribeForProject(ProjectWindowRecord& record);
    // The window's own records after its project record; null or the error
    // text. The base writes nothing.
    virtual const char* WriteProjectData(xdfile& f);
    // The data-change notices of the client (codes 2 to 9 of VisitRequest)
    // that a data view answers itself; other windows take them as messages.
    virtual void DataRequest(VisitRequest&) {}

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    // The rows of the command table every document window shares.
    static std::vector<CommandRange> CommandRanges();
    // Whether the window's own tables run a handler for the command; the
    // main window gives it such commands from its tool buttons and keys.
    virtual bool HandlesCommand(int id) const;
    // Whether the window's tables hold the command at all (a row without
    // handler shows it disabled).
    virtual bool KnowsCommand(int id) const;

    // The window's menu for the main frame to merge while it is active; null
    // when the window brings none.
    virtual const MenuDescr* MenuDescriptor() const { return nullptr; }

    // Called by the client when this window became the active one.
    void Activated();
    // Gives the keyboard to the window's view (or the first control in it that
    // takes the focus), unless the focus is inside the view already: the
    // window's keys and commands then reach it without a click into it.
    void FocusView();

    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Init(const std::string& title);
    // Handlers and enablers of the command table.
    void CmMakeTargetPlot(int id, int code, QObject* sender);
    void CmRecentFile(int id, int code, QObject* sender);
    void CmRecentDir(int id, int code, QObject* sender);
    void CeEnabled(CommandEnabler& ce);
    static const CommandRow<DMDIChild> kCommands[];
    static const CommandTable<DMDIChild> kCommandTable;
    // The notices of a window going away (once); wasActive: it was the
    // client's active window.
    void ReportDestroyed(bool wasActive);
    // A free place for a new window: below and right of the last one opened
    // (by a title bar's height), back at the top left where it would pass
    // the client's edge.
    QPoint CascadePosition() const;
    // Shows or hides the frame for layer requests without activating it.
    void ShowQuietly(bool show);
    bool IsLayerMember(intptr_t layerIndex) const;

    QPointer<QWidget> client_;
    QPointer<QWidget> view_;
    int32_t id_ = 0;
    uint32_t state_ = CHILD_PLACEMENT_CHANGED;
    uint32_t layer_ = 0;
    bool reported_ = false;
};

// The DMDIChild behind a widget, or null.
DMDIChild* AsDMDIChild(QWidget* w);
