// The edit control of the command-line window: the user types commands and
// reads the output of the programs here. Enter and Esc go to the frame as the
// control's notifications; while a program waits (a pause or a question of
// its own) only Esc gets through. Output keeps the text within 50,000
// characters by dropping the oldest 5,000 at a time.
#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "script/CmdOutputCounter.h"
#include "script/win/EditMenu.h"
#include "ui/ControlFuncs.h"

class PWindow;

// Commands of the edit control and of its context menu.
enum CmdEditCommand : int {
    CM_CMDFONT = 1140,
    CM_CMDFONTLARGER = 1141,
    CM_CMDFONTSMALLER = 1142,
    CM_CMDSELECTALL = 16218,
    CM_CMDNEWLINE = 7183,
};

class CmdEdit : public QPlainTextEdit {
public:
    static constexpr int kCtrlId = 1971;
    static constexpr int kNotifyEnter = 7263;
    static constexpr int kNotifyEscape = 7264;

    // Notifications and the frame's keys go to frame.
    explicit CmdEdit(PWindow* frame, QWidget* parent = nullptr);

    // 0 none, 1 a timed pause, 2 a question without owner window.
    int32_t WaitState() const { return wait_; }
    void SetWaitState(int32_t state) { wait_ = state; }
    // Lets the event loop show the output (the counter asks for it).
    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
    // Dropped files (with Ctrl held) go to handler.
    using DropHandler = std::function<void(const std::vector<std::string>&, bool)>;
    void SetDropHandler(DropHandler handler) { drop_ = std::move(handler); }

    // Replaces the selection by the text at the caret, then the counter.
    void AppendText(const std::string& text);
    // Empties the control; the counter starts again.
    void ClearAll();
    // The text of the caret's line and the caret's column in it.
    std::string CaretLine(int* column = nullptr) const;
    std::string Selected() const;
    int64_t Length() const;
    // Context menu 7262 with its status hints.
    static std::span<const EditMenuItem> ContextMenu();
    // The control's commands (font, select all, line break); false for others.
    bool HandleEditCommand(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    PWindow* frame_;
    CmdOutputCounter counter_;
    std::function<void()> pump_;
    DropHandler drop_;
    FontSlot font_;
    int32_t wait_ = 0;
};
