// The reordering dialog (see DragListDialog.h).
#include "ui/DragListDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/ChkDragList.h"
#include "ui/DialogCatalog.h"
#include "ui/DragListData.h"

namespace {

// Shows a list of rows to reorder, whose data and changes belong to a DragListData model. Both
// constructors hand over to Build, which makes a plain or a checked list and lays out the
// controls; SetupWindow then has the list refilled. Applying and closing both go through the
// model's Notify, while the auto-apply command switches the model's Immediate flag. The model is
// held as a plain pointer and must outlive the dialog.
constexpr int kListId = 1305;
const HelpMap kDragListHelp[] = {{kListId, 5207}, {0, 0}};

DialogDescr DragDescr(int resource, int helpTopic)
{
    DialogDescr d;
    d.resourceId = resource;
    d.helpTopic = helpTopic == 0 ? 7730 : helpTopic;
    d.helpMap = kDragListHelp;
    return d;
}

} // namespace

DragListDialog::DragListDialog(QWidget* parent, DragListData* model, const char* caption, int helpTopic)
    : HDialog(parent, DragDescr(1360, helpTopic)), model_(model)
{
    Build(1360, false, 0, caption);
}

DragListDialog::DragListDialog(QWidget* parent, int resource, uint32_t listFlags, DragListData* model,
                               const char* caption, int helpTopic)
    : HDialog(parent, DragDescr(resource, helpTopic)), model_(model)
{
    Build(resource, true, listFlags, caption);
}

void DragListDialog::Build(int resource, bool checked, uint32_t listFlags, const char* caption)
{
    setWindowTitle(ToQ(caption ? caption : "Einträge neu anordnen"));
    setMinimumSize(100, 100);
    auto* main = new QVBoxLayout(this);
    auto* label = new QLabel(ToQ("Einträge neu anordnen:"), this);
    main->addWidget(label);
    // Both kinds are kept as HDragList, so the rest of the dialog treats them alike; the list gets
    // the same model as the dialog.
    list_ = checked ? new ChkDragList(this, kListId, listFlags, model_) : new HDragList(this, kListId, model_);
    AddCtrl(list_, kListId);
    label->setBuddy(list_);
    // The stretch of 1 gives the list the extra height when the dialog grows.
    main->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = static_cast<QPushButton*>(AddButton(IDOK, "&Ok"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddButton(CM_APPLY, "&Übernehmen"));
    buttons->addWidget(AddButton(IDCANCEL, "A&bbrechen"));
    buttons->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe"));
    main->addLayout(buttons);
    auto* grip = new QSizeGrip(this);
    SetCtrlId(grip, 65534);
    main->addWidget(grip, 0, Qt::AlignRight | Qt::AlignBottom);
}

void DragListDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // Filled only after the base class has set up the window, not while Build is still making
    // controls.
    list_->Refill();
}

bool DragListDialog::CanClose()
{
    // The answer of Notify is dropped, since a list about to close needs no refill.
    if (model_)
        model_->Notify(list_);
    return true;
}

void DragListDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == CM_APPLY) {
        // The list is refilled only when the model asks for it; otherwise the rows stay as the
        // user arranged them.
        if (model_ && model_->Notify(list_))
            list_->Refill();
        return;
    }
    if (id == CM_AUTOAPPLY && model_) {
        // AutoApply() is read before the base class gets the command, and Immediate becomes the
        // opposite of what it reads: false sets the flag, true clears it. Notify then runs without
        // a list, so no refill follows.
        if (AutoApply())
            model_->flags &= ~DragListData::Immediate;
        else
            model_->flags |= DragListData::Immediate;
        model_->Notify(nullptr);
    }
    HDialog::HandleCommand(id, code, sender);
}

namespace {

// A sample model: frame names, the first special, one unchecked.
class SampleFrames : public DragListData {
public:
    void Fill(HDragList& list) override
    {
        const char* rows[] = {"Licht_001.fits", "Licht_002.fits", "Licht_003.fits", "Licht_004.fits"};
        for (int i = 0; i < 4; ++i) {
            // One model serves both sample dialogs, so the kind of list is found at run time; only
            // a checked list takes the state flags.
            if (auto* chk = dynamic_cast<ChkDragList*>(&list))
                chk->AddStringData(rows[i], i == 0 ? DLR_CHECKED | DLR_SPECIAL : i == 2 ? 0 : DLR_CHECKED);
            else
                list.addItem(ToQ(rows[i]));
        }
    }
};

[[maybe_unused]] const bool kListedPlain = ListDialog("drag_list_1360", [](QWidget* p) {
    // The model is declared first and the dialog is a temporary, so the dialog is gone before its
    // model is.
    SampleFrames model;
    DragListDialog(p, &model, nullptr, 0).Execute();
});

[[maybe_unused]] const bool kListedChecked = ListDialog("drag_list_checked", [](QWidget* p) {
    SampleFrames model;
    DragListDialog(p, 1360, DLF_ONE_SPECIAL | DLF_CHECKBOXES | DLF_DRAG | DLF_DELETE | DLF_DELETE_FILE, &model,
                   "Bildliste", 0)
        .Execute();
});

} // namespace
