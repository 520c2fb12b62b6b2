// The reordering dialog around a drag list: "Einträge neu anordnen:" with the
// list 1305, applying the model's changes on "Übernehmen", on OK and with
// every change when auto-apply is on.
#pragma once

#include <cstdint>

#include "ui/HDialog.h"

class DragListData;
class HDragList;

class DragListDialog : public HDialog {
public:
    // A plain drag list; help topic 0 = 7730.
    DragListDialog(QWidget* parent, DragListData* model, const char* caption, int helpTopic);
    // A checked drag list with the flags, in the given resource.
    DragListDialog(QWidget* parent, int resource, uint32_t listFlags, DragListData* model,
                   const char* caption, int helpTopic);

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    HDragList* List() const { return list_; }

private:
    void Build(int resource, bool checked, uint32_t listFlags, const char* caption);

    DragListData* model_;
    HDragList* list_ = nullptr;
};
