// The image-list dialog "Bilderliste": the window's image list as a check
// list (one row per entry in the order of the numbers, the master as the
// special row), reordered by dragging, marked with the boxes, entries
// removed (optionally with their files), a selected row previewed in the
// window. ImageListData is the model between the list and the window.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "stack/ImageListRows.h"
#include "ui/DragListData.h"
#include "ui/DragListDialog.h"

class BitmapView;
class RecycleBin;

class ImageListData : public DragListData {
public:
    // View bits of the flag word (besides Immediate).
    enum : uint32_t { FullPaths = 0x10, IndexPrefix = 0x20 };

    // The flag word comes from the window's "AutoApplyList"; bin takes the
    // files deleted into the recycle bin.
    ImageListData(BitmapView& view, RecycleBin& bin);

    void Fill(HDragList& list) override;
    bool Notify(HDragList* list) override;
    bool ShowPreview(HDragList& list, int row, bool afterDelete) override;
    PWindow* FillMenu(HDragList& list, QMenu& menu) override;
    CommandAnswer Command(HDragList& list, int id) override;
    FileDeletion DeleteFile(HDragList& list, int row, bool toRecycleBin) override;
    // The entry details dialog for the row's entry.
    bool EditRow(HDragList& list, int row) override;
    bool RowRefersTo(int row, const std::string& file) override;

private:
    // The list position of the entry a row shows; -1 when none.
    int32_t PositionOfRow(int row) const;

    BitmapView& view_;
    RecycleBin& bin_;
    std::set<std::string> deletedNames_;  // the entries of the last file deleted
};

class ImageListDialog : public DragListDialog {
public:
    ImageListDialog(QWidget* parent, uint32_t listFlags, ImageListData* model);
    // Opens wide enough for the longest row (within the screen).
    void SetupWindow() override;
    QSize sizeHint() const override;

private:
    int wantedWidth_ = 0;
};

// The list control's option word: with a master the special row is fixed.
uint32_t ImageListOptions(bool hasMaster);
