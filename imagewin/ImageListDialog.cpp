// The image-list dialog and its model (see ImageListDialog.h).
#include "imagewin/ImageListDialog.h"

#include <algorithm>
#include <cstdio>

#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>

#include "data/FileIdentity.h"
#include "data/RecycleBin.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageDescDialog.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/DesktopTrash.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "ui/ChkDragList.h"
#include "ui/HDragList.h"

namespace {

// Lets the user edit the image list of a BitmapView in a check list and carries the edits back to
// the document. CmEditImageList puts an ImageListData on the view and runs the dialog with it;
// Fill makes the rows through DragListSink, and Notify writes moves, ticks and the master mark
// back. Until Notify runs, moves are pending in the drag results, so the commands that have the
// rows filled again call it first. A row is tied to its entry by number through PriorIndex, and
// the position is looked up from that number when it is needed.
constexpr const char* kDeleteCaption = "Eintrag und Datei löschen:";

// The check list of the dialog as the image list fills it.
class DragListSink : public CheckListSink {
public:
    DragListSink(HDragList& list, uint32_t view) : list_(list), view_(view) {}
    uint32_t ViewFlags() const override { return view_; }
    void AddRow(const std::string& text, bool checked, bool master) override
    {
        // Packs the tick and the master mark into one data word; Notify takes the same two bits
        // apart again, so both places have to agree.
        const int data = (checked ? DLR_CHECKED : 0) | (master ? DLR_SPECIAL : 0);
        // A list that is not a ChkDragList gets no rows: the cast gives null and the call does
        // nothing.
        if (auto* chk = dynamic_cast<ChkDragList*>(&list_))
            chk->AddStringData(text, data);
    }

private:
    HDragList& list_;
    uint32_t view_;
};

} // namespace

// The two words differ in bit 0x04 alone, which is set when the list has a master.
uint32_t ImageListOptions(bool hasMaster)
{
    return hasMaster ? 0x1C97 : 0x1C93;
}

ImageListData::ImageListData(BitmapView& view, RecycleBin& bin) : view_(view), bin_(bin)
{
    flags = static_cast<uint32_t>(view.Settings().autoApplyList);
}

void ImageListData::Fill(HDragList& list)
{
    // Passes on the two view bits alone: flags of 0x31 reach the sink as 0x30.
    DragListSink sink(list, flags & (FullPaths | IndexPrefix));
    view_.Document().List().FillListBox(sink, 0);
}

// Stores the flag word in the settings first, even without a list; a null list ends there with
// false and leaves the pending results alone. Otherwise the moves and the row states are applied
// together, and the view is told about what really changed.
bool ImageListData::Notify(HDragList* list)
{
    view_.Settings().autoApplyList = static_cast<int32_t>(flags);
    if (!list)
        return false;
    ImageList& images = view_.Document().List();
    ImageListChanges changes;
    for (const DragResult& r : Results())
        changes.Record(r.from, r.to);
    // The moves are in changes by now; clearing the results keeps the next Notify from applying
    // them a second time.
    ClearResults();
    std::vector<ListRowState> rows(static_cast<size_t>(list->count()));
    for (int row = 0; row < list->count(); ++row) {
        const int data = list->RowData(row);
        rows[static_cast<size_t>(row)] = {(data & DLR_CHECKED) != 0, (data & DLR_SPECIAL) != 0};
    }
    const ListRowsApplied done = changes.Apply(images, rows);
    // A negative newMaster means that no new master is to be chosen; position 0 is a valid one.
    if (done.newMaster >= 0)
        view_.Document().ChooseMaster(done.newMaster);
    if (done.changed)
        view_.MarkFrameModified();
    if (done.changed || done.newMaster >= 0)
        view_.UpdateTitle();
    return true;
}

// Goes from row to number to list position, so it still finds the entry while rows are dragged but
// not yet applied. Callers have to test for a negative result.
int32_t ImageListData::PositionOfRow(int row) const
{
    return view_.Document().List().FindByNumber(PriorIndex(row));
}

bool ImageListData::ShowPreview(HDragList&, int row, bool afterDelete)
{
    const int32_t p = PositionOfRow(row);
    if (p < 0)
        return false;
    return view_.Document().ShowListImage(p, ImageDocument::ShowByPosition | ImageDocument::ShowShiftSection |
                                                 (afterDelete ? ImageDocument::ShowAlways : 0u));
}

// Each group ends at its first 0, so with five columns a row holds at most four ids. The list is
// the target of the items and is also returned.
PWindow* ImageListData::FillMenu(HDragList& list, QMenu& menu)
{
    const int groups[][5] = {
        {CM_DL_MARK, CM_DL_SPECIAL, CM_DL_EDIT, 0},
        {CM_DL_MARKALL, CM_DL_INVERT, CM_DL_CLEARALL, 0},
        {CM_DL_DELETE, CM_DL_DELETE_TO_BIN, CM_DL_DELETE_FILE, 0},
        {CM_DL_REMOVE_UNMARKED, CM_DL_REMOVE_ALL, 0},
        {CM_DL_PREVIEW, 0},
    };
    for (const auto& group : groups) {
        for (const int* id = group; *id; ++id)
            AddCommandItem(&menu, *id, DragListCommandText(*id), &list);
        menu.addSeparator();
    }
    AddCommandItem(&menu, CM_DL_VIEW_FIRST, "&Dateipfade anzeigen", &list);
    AddCommandItem(&menu, CM_DL_VIEW_FIRST + 1, "&Index anzeigen", &list);
    AddCommandItem(&menu, CM_LISTPATHS, "&Pfad der Bilddatei(en) ändern...", &list);
    return &list;
}

CommandAnswer ImageListData::Command(HDragList& list, int id)
{
    if (id == CM_DL_VIEW_FIRST || id == CM_DL_VIEW_FIRST + 1) {
        // Flipped before Notify, which saves the flag word, so the new view is stored along with
        // the pending edits.
        flags ^= id == CM_DL_VIEW_FIRST ? FullPaths : IndexPrefix;
        // The rows are made again from the list: what is pending goes in first.
        Notify(&list);
        return CommandAnswer::HandledRefill;
    }
    if (id == CM_LISTPATHS) {
        // The rows are filled again from the list: what is pending goes in
        // first, so the row still names its entry.
        const int row = list.CurrentRow();
        // Without a current row the number is -1. It is read before Notify, as that call clears
        // the results the rows are traced back by.
        const int32_t number = row >= 0 && row < list.count() ? PriorIndex(row) : -1;
        Notify(&list);
        view_.Processing().ChangeImagePath(number, true);
        return CommandAnswer::HandledRefill;
    }
    return CommandAnswer::ListHandles;
}

bool ImageListData::EditRow(HDragList& list, int row)
{
    const int32_t number = PriorIndex(row);
    // The rows are filled again afterwards: what is pending goes in first.
    Notify(&list);
    // Looked up after Notify, since applied moves can shift the entry to another position; an
    // entry that is gone ends the edit with false.
    const int32_t p = view_.Document().List().FindByNumber(number);
    if (p < 0)
        return false;
    ImageDescDialog dialog(list.window(), &view_, p);
    dialog.Execute();
    return true;
}

// Asks the list what deleting the file would affect, then the user if needed, and deletes the file
// last. An early return leaves the file in place; the answer tells the list control which rows
// have to go.
FileDeletion ImageListData::DeleteFile(HDragList&, int row, bool toRecycleBin)
{
    FileDeletion answer;
    const ImageList& images = view_.Document().List();
    const int32_t p = PositionOfRow(row);
    switch (images.CheckFileDeletion(p)) {
    case FileDeletionCheck::NoEntry:
        return answer;
    case FileDeletionCheck::MasterFile:
        AppPrompts().MessageBox(&view_,
                                "Die zum Löschen ausgewählte Datei enthält auch den Master-Frame\n und kann "
                                "deshalb nicht gelöscht werden!",
                                kDeleteCaption, MB_OK | MB_ICONWARNING);
        return answer;
    case FileDeletionCheck::OtherFrames: {
        const int choice = AppPrompts().MessageBox(
            &view_,
            "Aus der zum Löschen gewählten Datei befinden sich noch weitere Frames in der Liste!\nSoll die "
            "Datei trotzdem gelöscht und die weiteren Einträge entfernt werden?",
            kDeleteCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
        // No takes the row out and keeps the file, so it returns before the deletion below.
        if (choice == IDNO) {
            answer.kind = FileDeletion::RowOnly;
            return answer;
        }
        if (choice != IDYES)
            return answer;
        answer.kind = FileDeletion::File;
        answer.name = images.Name(p);
        // The other entries are found by the file's identity, which is
        // gone with the file: their names are taken now.
        deletedNames_.clear();
        for (int32_t q = 0; q < images.Count(); ++q)
            if (SameFile(images.Name(q), answer.name))
                deletedNames_.insert(images.Name(q));
        break;
    }
    case FileDeletionCheck::Alone:
        answer.kind = FileDeletion::RowOnly;
        break;
    }
    const std::string file = images.Name(p);
    // std::remove reports success with 0, the bin with true; a failed deletion drops the prepared
    // answer so that no row is removed for a file that is still there.
    const bool deleted = toRecycleBin ? bin_.MoveToTrash(file) : std::remove(file.c_str()) == 0;
    if (!deleted)
        return {};
    return answer;
}

// Compares with the names collected in DeleteFile as well, because one file can stand in the list
// under differently written paths.
bool ImageListData::RowRefersTo(int row, const std::string& file)
{
    const int32_t p = PositionOfRow(row);
    if (p < 0)
        return false;
    const std::string name = view_.Document().List().Name(p);
    return name == file || deletedNames_.count(name) > 0;
}

ImageListDialog::ImageListDialog(QWidget* parent, uint32_t listFlags, ImageListData* model)
    : DragListDialog(parent, 18740, listFlags, model, "Bilderliste", 7652)
{
}

void ImageListDialog::SetupWindow()
{
    DragListDialog::SetupWindow();
    HDragList* rows = List();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // Measured after the base set-up. The cap uses whole numbers: a 1920 pixel wide screen allows
    // 1728.
    wantedWidth_ = rows->sizeHintForColumn(0) + 2 * rows->frameWidth() +
                   rows->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    if (const QScreen* s = screen())
        wantedWidth_ = std::min(wantedWidth_, s->availableGeometry().width() * 9 / 10);
}

// expandedTo takes the larger value per direction, so the height of 0 leaves the base height as it
// is.
QSize ImageListDialog::sizeHint() const
{
    return DragListDialog::sizeHint().expandedTo(QSize(wantedWidth_, 0));
}

void BitmapView::CmEditImageList(int, int, QObject*)
{
    ImageList& images = doc_.List();
    if (images.Count() == 0)
        return;
    if (!images.Is_Active) {
        if (AppPrompts().MessageBox(this,
                                    "Die Bilderliste enthält Dateien, ist aber deaktiviert: Soll die Liste "
                                    "aktiviert werden?",
                                    "Bilderliste bearbeiten:", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return;
        images.Is_Active = true;
        UpdateTitle();
    }
    DesktopTrash bin;
    // The model refers to bin and the dialog to the model, so they are created in this order and
    // destroyed in reverse. The inner block ends the dialog before the preview is closed with
    // EndListImage.
    ImageListData model(*this, bin);
    {
        ImageListDialog dialog(this, ImageListOptions(images.HasMaster()), &model);
        dialog.Execute();
    }
    setFocus();
    doc_.EndListImage();
    viewport()->update();
}
