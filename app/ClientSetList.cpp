// The client's commands on the list of sets (see ClientSetList.h).
#include "app/ClientSetList.h"

#include <algorithm>

#include "app/ClientCommands.h"
#include "app/ProductBoxes.h"
#include "app/Quelmo.h"
#include "base/IndexList.h"
#include "data/QuelmoData.h"
#include "data/SetListCommands.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "shell/RecentMenu.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

namespace {

// The list commands' questions as the program's dialogs over the client.
class ClientSetListHost : public SetListHost {
public:
    explicit ClientSetListHost(QWidget* owner) : owner_(owner) {}

    bool AskScroll(const char* caption, const char* prompt, int32_t& value, int32_t lo, int32_t hi,
                   int helpTopic) override
    {
        // The dialog edits a copy, so value keeps its old number when the dialog ends with
        // anything but IDOK.
        int32_t v = value;
        if (IntScrollDialog(caption, prompt, &v, lo, hi, helpTopic, owner_).Execute() != IDOK)
            return false;
        value = v;
        return true;
    }
    int32_t AskIndex(const char* caption, const char* prompt, int32_t current, int32_t count) override
    {
        // The :: picks the free function, since the bare name would find this method. Index 0 is a
        // real choice, so a refusal has to be negative, and any negative answer reaches the caller
        // as -1.
        const int n = ::AskIndex(owner_, current, count, prompt, caption, nullptr);
        return n < 0 ? -1 : n;
    }
    bool AskNewSets(NewSetsEntry& e) override
    {
        // The input items write through int32_t pointers, so the bool travels as 0 or 1 and is
        // turned back once the dialog has ended.
        int32_t many = e.allowMany ? 1 : 0;
        InputItem items[4];
        items[0].SetInt(InputItem::Int, 0, &e.count, 1, e.maxCount);
        // Positions count from 1, and the limit may lie one past the last set, as 11 does for the
        // 10 sets of the listed dialog below: that place puts the new sets at the end.
        items[1].SetInt(InputItem::Int, 0, &e.position, 1, e.maxPosition);
        items[2].SetInt(InputItem::Int, 0, &many, 0, 1);
        const AutoText texts[] = {{"&Wie viele Datensätze sollen erzeugt werden?", 0},
                                  {"&Vor welchem Datensatz sollen die neuen Datensätze eingefügt werden?", 0},
                                  {"&Mehr als 10000 neue Datensätze zulassen", 1},
                                  {"Neue Datensätze erzeugen:", 0},
                                  {nullptr, 0}};
        DialogDescr descr;
        descr.helpTopic = 7689;
        AutoNEditDialog(owner_, descr, items, texts).Execute();
        e.allowMany = many != 0;
        // AutoNEditOk takes no dialog as argument, so it has to be asked right after Execute,
        // before another dialog of this kind runs.
        return AutoNEditOk();
    }
    bool AskMoveBlock(MoveBlockEntry& e) override
    {
        InputItem items[4];
        items[0].SetInt(InputItem::Int, 0, &e.start, 1, e.setCount);
        items[1].SetInt(InputItem::Int, 0, &e.end, 1, e.setCount);
        // The block goes in front of the target, so the target reaches one further than start and
        // end: with 10 sets, 11 puts the block behind the last one.
        items[2].SetInt(InputItem::Int, 0, &e.target, 1, e.setCount + 1);
        const AutoText texts[] = {{"Datensatzblock &von Datensatz", 0},
                                  {"  bis einschließlich &Datensatz", 0},
                                  {"    verschieben vor die &Position von Datensatz:", 0},
                                  {"Datensätze verschieben:", 0},
                                  {nullptr, 0}};
        DialogDescr descr;
        descr.helpTopic = 7682;
        AutoNEditDialog(owner_, descr, items, texts).Execute();
        return AutoNEditOk();
    }
    bool AskYesNo(const char* text, const char* caption) override
    {
        return MessageBoxPadded(owner_, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void ShowWarning(const char* text, const char* caption) override
    {
        MessageBoxPadded(owner_, text, caption, MB_OK | MB_ICONWARNING);
    }
    void ShowError(const char* text) override { ShowProductError(owner_, text); }

private:
    QWidget* owner_;
};

// The dialogs of the list commands as a store of 10 sets shows them.
[[maybe_unused]] const bool kListedQuelmoSetList =
    ListDialog("sets_create",
               [](QWidget* p) {
                   // Plain numbers stand in for a store here: 11 is the place behind the last of
                   // 10 sets, and MaxNewSets(10) gives the limit for the count.
                   NewSetsEntry e;
                   e.position = 11;
                   e.maxCount = MaxNewSets(10);
                   e.maxPosition = 11;
                   ClientSetListHost(p).AskNewSets(e);
               }) &&
    ListDialog("sets_move",
               [](QWidget* p) {
                   MoveBlockEntry e;
                   e.start = 2;
                   e.end = 4;
                   e.target = 2;
                   e.setCount = 10;
                   ClientSetListHost(p).AskMoveBlock(e);
               }) &&
    ListDialog("sets_delete_start",
               [](QWidget* p) {
                   ClientSetListHost(p).AskIndex("Datensätze löschen", "Datensätze löschen ab &Datensatz:", 3, 10);
               }) &&
    ListDialog("sets_delete_count", [](QWidget* p) {
        int32_t n = 1;
        // The limit 7 fits the start dialog above: from index 3 in a store of 10 sets there are 10
        // - 3 = 7 sets up to the end.
        ClientSetListHost(p).AskScroll("Datensätze löschen", "&Wie viele Datensätze sollen gelöscht werden?", n, 1, 7,
                                       0);
    });

using SetListCmds = ClientSetList;

}  // namespace

// The four list commands share CmSetList, which tells them apart by id, so a new one needs a row
// here and a case there; without the case it would do nothing. Rows with a third argument ask that
// method whether the command is enabled.
const CommandRow<ClientSetList> ClientSetList::kRows[] = {
    Command<SetListCmds>(CM_ACTIVESET, &SetListCmds::CmSetList),
    Command<SetListCmds>(CM_NEWSETS, &SetListCmds::CmSetList),
    Command<SetListCmds>(CM_DELETESETS, &SetListCmds::CmSetList, &SetListCmds::CeMoreThanOneSet),
    Command<SetListCmds>(CM_MOVESETS, &SetListCmds::CmSetList, &SetListCmds::CeMoreThanOneSet),
    Command<SetListCmds>(CM_RESETPALETTE, &SetListCmds::CmResetPalette),
};

// Stays below kRows, because statics of one source file are initialised in the order of their
// definitions.
const CommandTable<ClientSetList> ClientSetList::kTable{ClientSetList::kRows};

void ClientSetList::CmResetPalette(int, int, QObject*)
{
    client_.ResetViewPalette();
}

// The result can be dropped because the choice has already been made active when the call returns.
void ClientSetList::ChooseActiveSet()
{
    (void)ChooseActiveSetFrom(sets_.ActiveSet());
}

int32_t ClientSetList::ChooseActiveSetFrom(int32_t start)
{
    // This host lives just as long as the call, as in the three dialog methods below. Each of them
    // leaves the work on the store to a function of the data layer and lends it the dialogs over
    // the client.
    ClientSetListHost host(&client_);
    return ::ChooseActiveSetFrom(sets_, host, start);
}

int32_t ClientSetList::CreateSetsDialog(int32_t at, int32_t count)
{
    ClientSetListHost host(&client_);
    return CreateSets(sets_, host, at, count);
}

int32_t ClientSetList::MoveSetsDialog(int32_t first, int32_t count)
{
    ClientSetListHost host(&client_);
    return MoveSetBlock(sets_, host, first, count);
}

int32_t ClientSetList::DeleteSetsDialog(int32_t start, int32_t count)
{
    ClientSetListHost host(&client_);
    return DeleteSetBlock(sets_, host, start, count);
}

void ClientSetList::CopySetArrays(int32_t dest, int32_t src, int what, int destArray, uint32_t copyMode)
{
    // Announced before the copy, while dest still holds its old arrays.
    client_.AnnounceSetData(false, dest);
    if (!::CopySetArrays(sets_, dest, src, what, destArray, copyMode)) {
        // A failed copy is reported when both numbers lead to a set. Negative numbers are tested
        // as 0, so -1 looks up set 0 here; a number past the end finds no set and the failure
        // stays silent.
        if (sets_.GetSet(static_cast<uint32_t>(std::max(dest, 0))) && sets_.GetSet(static_cast<uint32_t>(std::max(src, 0))))
            ReportSetCreationError(&client_, nullptr);
    } else if (destArray < 0 && what == 7) {
        // For a whole set the source's comment serves as its file name, the same text that
        // SetSetsFile stores; a source without one adds nothing to the recent files.
        const QuelmoData* from = sets_.GetSet(static_cast<uint32_t>(src));
        if (from && from->Comment())
            TheRecentMenus().AddFile(RL_DATA, from->Comment());
    }
    if (dest >= 0 && sets_.GetSet(static_cast<uint32_t>(dest)))
        sets_.ShowSet(dest, false);
}

void ClientSetList::ClearSet(int32_t n)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    QuelmoData* set = n >= 0 ? sets_.GetSet(static_cast<uint32_t>(n)) : nullptr;
    if (!set)
        return;
    // Announced while the set still holds its data; the change itself is reported after Reset.
    client_.AnnounceSetData(false, n);
    set->Reset();
    // The first argument is the new state and the second the flag: 0 takes the mark away, 1 would
    // set it.
    set->SetFlags(0, CSF_Modified);
    sets_.MarkChanged(n, false);
    sets_.NotifyDataChanged(true);
}

void ClientSetList::SwapSets(int32_t a, int32_t b)
{
    // The count is made signed so that it compares properly with a and b. With 10 sets, 0 to 9 are
    // taken; other numbers and a pair of equal ones leave the store as it is.
    const int32_t count = static_cast<int32_t>(sets_.SetCount());
    if (a < 0 || b < 0 || a >= count || b >= count || a == b)
        return;
    (void)sets_.MoveSets(a, b, 0);
}

void ClientSetList::SetSetsFile(const IndexList& list, const char* text)
{
    // The mark goes from every set first, so that afterwards just the listed ones carry it. In the
    // other order the listed sets would lose it again.
    for (uint32_t i = 0; i < sets_.SetCount(); ++i)
        sets_.GetSet(i)->SetFlags(0, CSF_InSavedFile);
    // Numbers without a set are skipped, and a number listed twice gets the same text and mark
    // again.
    for (int32_t n : list.Items()) {
        QuelmoData* set = n >= 0 ? sets_.GetSet(static_cast<uint32_t>(n)) : nullptr;
        if (!set)
            continue;
        set->SetComment(text);
        set->SetFlags(1, CSF_InSavedFile);
    }
    // An empty list has still taken the mark from all sets, but it ends here without a message to
    // the windows or an entry in the recent files.
    if (list.Count() == 0)
        return;
    sets_.NotifyWindows(0x20);
    if (text && *text)
        TheRecentMenus().AddFile(RL_DATA, text);
}

void ClientSetList::CmSetList(int id, int, QObject*)
{
    switch (id) {
    case CM_ACTIVESET:
        ChooseActiveSet();
        break;
    // SetCount() is one past the last index, so the proposal is to append: with 10 sets the new
    // one would get index 10.
    case CM_NEWSETS:
        (void)CreateSetsDialog(static_cast<int32_t>(sets_.SetCount()), 1);
        break;
    // The count is 1 and not 0, because 0 means deleting the start set without the dialogs for
    // start and number.
    case CM_DELETESETS:
        (void)DeleteSetsDialog(ProposedDeleteStart(sets_), 1);
        break;
    case CM_MOVESETS:
        (void)MoveSetsDialog(0, 1);
        break;
    default:
        break;
    }
}

void ClientSetList::CeMoreThanOneSet(CommandEnabler& ce)
{
    // Deleting and moving are off with one set or none; a single set has no other place to go to.
    ce.Enable(sets_.SetCount() > 1);
}
