// The checked drag list: rows drawn with a check box and a tick, one special
// row in colours of its own, keys (Space checks, Del removes, Ctrl/Shift+Del
// with the file), and the commands 1361 .. 1377 of its context menu.
#pragma once

#include <string>

#include "ui/HDragList.h"

// Commands of the drag lists' context menus.
enum : int {
    CM_DL_SPECIAL = 1361,
    CM_DL_MARK = 1362,
    CM_DL_MARKALL = 1363,
    CM_DL_INVERT = 1364,
    CM_DL_CLEARALL = 1365,
    CM_DL_DELETE = 1366,
    CM_DL_REMOVE_UNMARKED = 1367,
    CM_DL_NOTHING = 1368,
    CM_DL_REMOVE_ALL = 1369,
    CM_DL_DELETE_TO_BIN = 1370,
    CM_DL_DELETE_FILE = 1371,
    CM_DL_PREVIEW = 1372,
    CM_DL_VIEW_FIRST = 1373,  // .. 1376: the model's view options
    CM_DL_VIEW_LAST = 1376,
    CM_DL_EDIT = 1377,
    CM_DL_HELP = 11702,
};

// The menu text of a command as the image list shows it; null for none.
const char* DragListCommandText(int id);

class ChkDragList : public HDragList {
public:
    ChkDragList(QWidget* parent, int ctrlId, uint32_t flags, DragListData* model);

    // Rows added this way start checked.
    int AddString(const std::string& text);
    int InsertString(const std::string& text, int index);
    int AddStringData(const std::string& text, int data);
    int InsertStringData(const std::string& text, int index, int data);
    // With a text the row is made again with it; without, only the data
    // (unless -1). False beyond the end.
    bool SetItem(const char* text, int index, int data);

    void ToggleMark(int row);
    // mode 0 clears, 1 sets, other inverts; row -1 = every row.
    void SetMarks(int row, int mode);
    // The row, -1 beyond the end, -2 refused.
    virtual int ToggleSpecial(int row);

    bool IsOnCheckArea(QPoint point) const override;
    void Dropped(int row, QPoint point, bool overList) override;
    int CheckWidth() const;

    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void RedrawRow(int row);
};
