// The entry details dialog (see ImageDescDialog.h).
#include "imagewin/ImageDescDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <sys/stat.h>

#include "image/ImageFileType.h"
#include "imagewin/AlignMessages.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"
#include "ui/DialogCatalog.h"
#include "ui/FileComboBox.h"
#include "ui/RadioGroup.h"
#include "ui/grid/DblGrid.h"

namespace {

// Shows one entry of an image window's list and lets the user change its file name, alignment type
// and transformation polynomial. The list is not kept: AskList requests it by message each time it
// is needed. SetupWindow fills the controls from a copy of the entry, and CanClose writes a
// changed copy back and tells the window to show it. The grid and the radio group work on table_
// and choice_, which have to be up to date before CanClose reads them. Without a window or a valid
// position the dialog opens empty and stores nothing.
constexpr int kBrowseCode = 2;

DialogDescr DescDescr()
{
    DialogDescr d;
    d.resourceId = 19370;
    d.helpTopic = 7649;
    return d;
}

// The texts keep the program's line ends; a text box shows them as one.
QString Shown(const std::string& text)
{
    return ToQ(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QPlainTextEdit* ReadOnlyText(QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    return box;
}

bool FileExists(const std::string& path)
{
    // Success of stat is enough, so a directory counts as existing too.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

ImageDescDialog::ImageDescDialog(QWidget* parent, QWidget* window, int32_t position)
    : HDialog(parent, DescDescr()), window_(window), position_(position)
{
    setWindowTitle(ToQ("Bildausrichtung bearbeiten"));
    files_.SetOwner(&fileQuestions_);
    files_.SetFilter(kImageSaveFilter);
    // This concerns names picked with the browse button; a name typed into the box may be missing,
    // and CanClose asks about it.
    files_.SetDialogFlags(XFileData::kDlgMustExist);

    auto* main = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(ToQ("&Bilddatei:"), this);
    fileBox_ = new FileComboBox(this, kFileId, kBrowseCode);
    fileBox_->setEditable(true);
    AddCtrl(fileBox_, kFileId);
    fileLabel->setBuddy(fileBox_);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(fileBox_, 1);
    if (fileBox_->BrowseButton()) {
        fileBox_->BrowseButton()->setText(ToQ("&. . . ."));
        fileRow->addWidget(fileBox_->BrowseButton());
    }
    main->addLayout(fileRow);

    auto* entryText = ReadOnlyText(this);
    AddCtrl(entryText, kEntryTextId);
    entryText->setFixedHeight(entryText->fontMetrics().lineSpacing() * 3 + 12);
    main->addWidget(entryText);

    auto* middle = new QHBoxLayout;
    // The group is tied to choice_, which receives the selected button when TransferOut is called
    // in CanClose.
    radios_ = new RadioGroup(this, kRadioId, 4, true, &choice_);
    radios_->setTitle(ToQ("Ausrichtung / Korrektur-Typ:"));
    // The order of the labels is the meaning of choice_: 0 is not aligned, 3 the distortion
    // correction.
    const char* labels[] = {"&Nicht ausgerichtet", "&1. Ordnung", "&3. Ordnung",
                            "&Verzeichnungskorrektur\nmit linearer Ausrichtung"};
    for (int i = 0; i < 4; ++i)
        radios_->Button(i)->setText(ToQ(labels[i]));
    middle->addWidget(radios_);
    auto* matchText = ReadOnlyText(this);
    AddCtrl(matchText, kMatchTextId);
    middle->addWidget(matchText, 1);
    main->addLayout(middle);

    auto* gridLabel = new QLabel(ToQ("&Transformationspolynom:"), this);
    main->addWidget(gridLabel);
    // The grid is given table_ itself with two columns, X and Y, and kDetailRows rows, so the
    // array has to live as long as the grid.
    grid_ = new DblGrid(this, kGridId, table_, 2, kDetailRows, true, "", "");
    AddCtrl(grid_, kGridId);
    gridLabel->setBuddy(grid_);
    grid_->setMinimumSize(360, 230);
    main->addWidget(grid_, 1);
    main->addLayout(AddButtonRow({{IDOK, "&OK"}, {IDCANCEL, "Abbrechen"}, {CM_HELPBUTTON, "&Hilfe"}}));
}

ImageList* ImageDescDialog::AskList() const
{
    AlignListRequest request;
    // The window answers by filling in request.list. Any answer but ALIGN_ANSWER_GOON counts as no
    // list, and callers have to expect null.
    if (!window_ || SendPayloadTo(window_, UM_ALIGNIMAGE, ALIGN_LIST, request) != ALIGN_ANSWER_GOON)
        return nullptr;
    return request.list;
}

void ImageDescDialog::SetupWindow()
{
    // Zeros and choice 0 are what the dialog shows when there is no entry to load.
    for (double& v : table_)
        v = 0.0;
    choice_ = 0;
    ImageList* list = AskList();
    // The position comes from the caller and may be -1 or past the end of the list; GetEntry is
    // called only after this test.
    const bool hasEntry = list && position_ >= 0 && position_ < list->Count();
    ImageListEntry entry;
    if (hasEntry) {
        entry = list->GetEntry(position_);
        files_.SetName(list->Name(position_).c_str(), XFileData::kSetEmpty);
        TransToTable(entry.Trans, table_);
        choice_ = static_cast<int16_t>(ChoiceOfOrder(entry.Trans.order));
    }
    // The table is handed over again now that the entry's numbers are in it; the titles, digits
    // and layout follow on that basis.
    grid_->SetTable(table_, 2, kDetailRows, true, "", "");
    grid_->SetColumnTitleList({"X", "Y"});
    grid_->SetRowTitleList(
        {"<--  --> ", "cos | sin", "sin | cos", "x²  ", "x y ", "y²  ", "r² x ", "r² y "});
    grid_->SetDigits(8);
    grid_->Relayout(true);
    radios_->SetValue(choice_, false);
    HDialog::SetupWindow();
    fileBox_->setEditText(ToQ(files_.GetName()));
    if (!hasEntry)
        return;
    // The casts rely on the constructor having registered read-only text boxes under these two
    // ids.
    static_cast<QPlainTextEdit*>(Item(kMatchTextId))->setPlainText(Shown(MatchResultText(entry)));
    static_cast<QPlainTextEdit*>(Item(kEntryTextId))->setPlainText(Shown(EntryLineText(entry, position_)));
}

void ImageDescDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == kFileId && code == kBrowseCode) {
        Browse();
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

void ImageDescDialog::Browse()
{
    // The typed name goes in first, so that the file selection starts from what the box shows.
    files_.SetName(fileBox_->currentText().toStdString().c_str(), XFileData::kSetEmpty);
    files_.RunMultiSelect("Datei für Info auswählen");
    fileBox_->AddToHistory(files_.GetName());
    fileBox_->setEditText(ToQ(files_.GetName()));
}

bool ImageDescDialog::CanClose()
{
    // Asked for anew, since the list may have changed while the dialog was open. If the entry is
    // gone, the dialog closes without storing anything.
    ImageList* list = AskList();
    if (!list || position_ < 0 || position_ >= list->Count())
        return true;
    // The grid must accept its contents before table_ is read below; otherwise the dialog stays
    // open.
    if (!grid_->CanClose())
        return false;
    ImageListEntry entry = list->GetEntry(position_);
    const std::string oldName = list->Name(position_);
    const std::string typed = fileBox_->currentText().toStdString();
    bool nameChanged = false;
    // An emptied box counts as unchanged, so an entry cannot lose its name here.
    if (!typed.empty() && typed != oldName) {
        // An existing file is taken without a question. For a missing one, No keeps the old name
        // but still stores the transformation, while Cancel returns to the dialog before anything
        // was written.
        int answer = IDYES;
        if (!FileExists(typed))
            answer = AppPrompts().MessageBox(this,
                                             "Die angegebene Bilddatei ist nicht vorhanden!\n\nSoll sie trotzdem "
                                             "eingetragen werden?",
                                             "Bildausrichtung bearbeiten:", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            list->SetEntry(position_, typed);
            nameChanged = true;
        }
    }
    radios_->TransferOut();
    // The table is written into the local copy's Trans; the result tells whether that changed
    // anything.
    const bool transChanged = TableToTrans(table_, choice_, entry.Trans);
    if (nameChanged || transChanged) {
        // The copy is brought into line with its new Trans before PutEntry stores it; until then
        // the list holds the old transformation.
        SetFromTrans(entry, entry.Trans);
        list->PutEntry(position_, entry);
        // The window gets the position only when the name changed: entry 3 renamed sends 3, a new
        // polynomial alone sends -1.
        SendMessageTo(window_, UM_ALIGNIMAGE, ALIGN_SHOW, nameChanged ? position_ : -1);
    }
    return true;
}

namespace {

// Initialising this constant enters the dialog in the catalog. Opened from there it has no window
// and position -1, so it appears empty.
[[maybe_unused]] const bool kListedImageDesc = ListDialog("image_desc", [](QWidget* parent) {
    ImageDescDialog(parent, nullptr, -1).Execute();
});

} // namespace
