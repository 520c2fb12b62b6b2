// The image window's whole-list commands (see ListController.h).
#include "imagewin/ListController.h"

#include <algorithm>
#include <string>

#include "align/MatchSettings.h"
#include "base/NewStr.h"
#include "data/FileIdentity.h"
#include "data/XFileData.h"
#include "image/ImageFileType.h"
#include "imagedoc/FileTransferJob.h"
#include "imagedoc/ListFileTransfer.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ListCommands.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDialog.h"

namespace {

using L = ListController;

constexpr const char* kRenameTitle = "Dateinamen in der Bilderliste ändern";
constexpr const char* kRangeTitle = "Bereich aus der Bilderliste entfernen";
constexpr double kMaxMismatch = 255.99609375;

// The folder of a path, without its last separator.
std::string ListControllerFolderOf(const std::string& path)
{
    // Both separators are accepted and the later one wins: "a/b\c.fit" gives "a/b". A bare file
    // name has no folder and gives an empty string.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The button box with three answers: 1 to 3, 0 when closed.
int AskButtons(QWidget* owner, const char* caption, const std::string& text, const char* a, const char* b,
               const char* c)
{
    // The description borrows the text's pointer and the dialog writes its answer back into it, so
    // both the text and descr must live until Execute returns.
    ButtonDescr descr;
    descr.caption = caption;
    descr.text = text.c_str();
    descr.labels[0] = a;
    descr.labels[1] = b;
    descr.labels[2] = c;
    ButtonDialog(owner, descr).Execute();
    return descr.result;
}

// The rename questions as the program's button boxes.
class RenameBoxes : public RenameQuestions {
public:
    explicit RenameBoxes(QWidget* owner) : owner_(owner) {}

    NotFound AskNotFound(const std::string& part) override
    {
        // The answers follow the order of the button labels. The default branch takes both the
        // third button and a closed box (0), so closing the question stops the renaming just as
        // "Abbrechen" does.
        switch (Ask(RenameNotFoundText(part), "&Ignorieren", "I&mmer ignorieren", "&Abbrechen")) {
        case 1: return Ignore;
        case 2: return IgnoreAlways;
        default: return StopRenaming;
        }
    }
    Missing AskMissing(const std::string& newName) override
    {
        // Here the third button is a real answer, so the default branch is left with the closed
        // box alone. There is no cancel button; closing the box is the way to stop.
        switch (Ask(RenameMissingText(newName), "&Name nicht ändern", "Nie &ändern", "&Ignorieren")) {
        case 1: return KeepName;
        case 2: return NeverChange;
        case 3: return ChangeAnyway;
        default: return StopMissing;
        }
    }

private:
    int Ask(const std::string& text, const char* a, const char* b, const char* c)
    {
        return AskButtons(owner_, "Dateinamen in der Bilderliste ändern:", text, a, b, c);
    }

    QWidget* owner_;
};

// The rename dialog: the texts and the extension box, shown again while the
// texts are refused. False when cancelled.
bool AskRenameTexts(QWidget* parent, ListCommandValues& v)
{
    // Each round builds fresh edit buffers from v, so a refused round comes back with the texts
    // just typed. The loop ends when the dialog is cancelled or CheckRenameTexts returns no error.
    for (;;) {
        NewStr find = NewStr::InitCopy(v.renameFind.c_str());
        NewStr replace = NewStr::InitCopy(v.renameReplace.c_str());
        // The dialog edits these strings in place, so the room for longer input is reserved before
        // they are handed over.
        find.Reserve(255);
        replace.Reserve(255);
        InputDescr descr;
        descr.SetText(kRenameTitle, "Namensteil, der ersetzt werden soll:", nullptr,
                      "In der Datei-Erweiterung statt im Namen ersetzen", v.renameInExtension ? IDF_OPTION : 0);
        descr.secondLabel = "Ersetzen durch:";
        if (TxtInputDialog(descr, find, &replace, parent).Execute() != IDOK)
            return false;
        // The input goes into v before it is checked; the next round takes its starting texts from
        // there. Text() may be null, which a std::string must not be built from, hence the
        // replacement by "".
        v.renameFind = find.Text() ? find.Text() : "";
        v.renameReplace = replace.Text() ? replace.Text() : "";
        v.renameInExtension = (descr.flags & IDF_OPTION) != 0;
        const char* error = CheckRenameTexts(v.renameFind, v.renameReplace);
        if (!error)
            return true;
        ErrorBox(parent, error);
    }
}

// A one-value dialog with its check box; false when cancelled.
bool AskValueAndBox(QWidget* parent, const char* caption, const char* prompt, const char* box, double& value,
                    double maximum, bool& checked)
{
    // IDF_OPTION carries the check box both ways: it presets the box here and holds the user's
    // choice after Execute. The dialog writes the number through the pointer to value, while
    // checked is replaced after OK alone.
    InputDescr descr;
    descr.SetText(caption, prompt, nullptr, box, checked ? IDF_OPTION : 0);
    DblInputDialog dialog(descr, &value, 0.0, maximum, parent);
    if (dialog.Execute() != IDOK)
        return false;
    checked = (descr.flags & IDF_OPTION) != 0;
    return true;
}

// The mismatch selection's options with the block; false when cancelled.
bool AskMismatchSelection(QWidget* parent, ListCommandValues& v, BlockRangeFields& block)
{
    // The limit and the two switches are edited as copies, so a cancelled dialog leaves the values
    // in v as they were. The block's fields are edited directly in block, and the caller applies
    // them to the list after OK.
    double limit = v.maxMismatch;
    int32_t mark = v.markWithin, unmark = v.unmarkBeyond;
    // The three block fields share this id, so they switch together depending on whether the block
    // can be used.
    const int blockId = block.Enabled() ? 0 : -1;
    InputItem items[7];
    items[0].SetDouble(0, &limit, 0.0, kMaxMismatch);
    items[1].SetInt(InputItem::Int, 0, &mark, 0, 1);
    items[2].SetInt(InputItem::Int, 0, &unmark, 0, 1);
    items[3].SetInt(InputItem::Int, blockId, &block.use, 0, 1);
    // The upper bound is held at 1 or more: with a count of 0 the range would otherwise be 1 to 0.
    items[4].SetInt(InputItem::Int, blockId, &block.first, 1, block.count > 0 ? block.count : 1);
    items[5].SetInt(InputItem::Int, blockId, &block.last, 1, block.count > 0 ? block.count : 1);
    // The first six texts stand in the order of items 0 to 5, so an item added or moved above
    // needs the same change here. The null text ends the list.
    const AutoText texts[] = {
        {"&Maximal zulässige Abweichung", 0},
        {"&Einträge, die das Limit nicht überschreiten, markieren", 1},
        {"Einträge, die das &Limit überschreiten, abwählen", 1},
        {"&Nur auf einen Bilderblock anwenden:", 1},
        {" ... &von Bild:", 0},
        {" ... &bis Bild:", 0},
        {"Einträge der Bilderliste auawählen:", 0},
        {nullptr, 0},
    };
    {
        // The inner scope destroys the dialog before AutoNEditOk() is asked; the result is read
        // from that function, not from the dialog object.
        AutoNEditDialog dialog(parent, DialogDescr{}, items, texts);
        dialog.Execute();
    }
    if (!AutoNEditOk())
        return false;
    v.maxMismatch = limit;
    v.markWithin = mark != 0;
    v.unmarkBeyond = unmark != 0;
    return true;
}

// The variable exists for its initializer, which registers two dialogs by name at program start.
// They open with fresh values and a made-up block of 12 images, so the remembered settings stay
// untouched. The && means the second registration runs only if the first one returned true.
[[maybe_unused]] const bool kListedListController = ListDialog("list_select_mismatch", [](QWidget* parent) {
    ListCommandValues v;
    BlockRangeFields block;
    block.count = 12;
    block.last = 12;
    AskMismatchSelection(parent, v, block);
}) && ListDialog("list_rename", [](QWidget* parent) {
    ListCommandValues v;
    AskRenameTexts(parent, v);
});

} // namespace

// Rows made with Commands cover a span of ids, and several handlers compute with the distance from
// the first id of their span. Renumbering the command ids or putting a new one inside a span
// therefore changes what those handlers do.
const CommandRow<ListController> ListController::kRows[] = {
    Command<L>(CM_LISTRENAME, &L::CmRenameListFiles, &L::CeListActive),
    Commands<L>(CM_LISTCOPYMARKED, CM_LISTMOVEUNMARKED, &L::CmCopyMoveListFiles, &L::CeListActive),
    Commands<L>(CM_LISTREMOVEUNMARKED, CM_LISTREMOVEDOUBLE, &L::CmRemoveEntries, &L::CeListActive),
    Command<L>(CM_LISTREMOVERANGE, &L::CmRemoveRange, &L::CeListActive),
    Command<L>(CM_LISTREMOVEDEVIATION, &L::CmRemoveHighMismatch, &L::CeListActive),
    Command<L>(CM_LISTREMOVEUNALIGNED, &L::CmRemoveUnaligned, &L::CeHasUnaligned),
    Commands<L>(CM_LISTMARKALL, CM_LISTRESET, &L::CmMarkEntries, &L::CeListActive),
    Command<L>(CM_LISTBYDEVIATION, &L::CmSelectByMismatch, &L::CeListActive),
    Commands<L>(CM_LISTBYSHIFT, CM_LISTBYROTATION, &L::CmSelectByShift, &L::CeListActive),
    Commands<L>(CM_LISTINVERT, CM_LISTRESTOREORDER, &L::CmMarkEntries, &L::CeListActive),
    Command<L>(CM_LISTFIXORDER, &L::CmFixOrder, &L::CeListActive),
    Command<L>(CM_LISTAUTOALIGN, &L::CmSelectByRating, &L::CeListActive),
};

// Defined after kRows because objects within one source file are initialised in the order of their
// definitions.
const CommandTable<ListController> ListController::kTable{ListController::kRows};

void ListController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

// The list is fetched from the document at each call, so the controller holds no reference that
// could outlast it.
ImageList& ListController::List()
{
    return view_.Document().List();
}

void ListController::Changed()
{
    view_.MarkFrameModified();
    view_.UpdateTitle();
}

void ListController::CeListActive(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::ListActive, ce);
}

// Stricter than the other rows: with an active list whose images are all aligned the item stays
// grey, since there would be nothing to remove.
void ListController::CeHasUnaligned(CommandEnabler& ce)
{
    ce.Enable(List().Is_Active && List().CountUnaligned() > 0);
}

// The texts are asked first, then whether to look for a matching file, and then RenameListFiles
// does the work and puts its own questions through RenameBoxes. v refers to the remembered values,
// so the texts entered are offered again next time.
void ListController::CmRenameListFiles(int, int, QObject*)
{
    ListCommandValues& v = RememberedDialogs().lists.commands;
    if (!AskRenameTexts(&view_, v))
        return;
    const int check = AppPrompts().MessageBox(&view_, "Soll vor der Änderung geprüft werden, ob eine passende "
                                                      "Datei existiert?",
                                              kRenameTitle, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Yes and No both go on and differ in the checkFile-style last field of the request;
    // cancelling or closing the box stops before any entry is touched.
    if (check != IDYES && check != IDNO)
        return;
    RenameRequest request{v.renameFind, v.renameReplace, v.renameInExtension, check == IDYES};
    RenameBoxes questions(&view_);
    const RenameResult r = RenameListFiles(List(), request, questions);
    if (r.changed > 0)
        view_.MarkFrameModified();
    // The displayed master belongs to an entry whose name has just changed, so it is shown again
    // from the list and the window redrawn.
    if (r.masterRenamed) {
        view_.Document().ShowMasterImage(false);
        view_.Redraw(true);
    }
}

// One handler serves four commands. It picks a target folder, plans the transfer, runs it under a
// progress dialog, brings the list entries into line after a move and ends with one report box.
void ListController::CmCopyMoveListFiles(int id, int, QObject*)
{
    // The distance from the first id is read as two bits: bit 0 moves instead of copying, bit 1
    // takes the unmarked entries. The id three above CM_LISTCOPYMARKED gives 3, which moves the
    // unmarked files.
    const int flags = id - CM_LISTCOPYMARKED;
    const bool move = (flags & 1) != 0;
    const bool unmarked = (flags & 2) != 0;
    ImageList& list = List();
    // The first existing file serves two ends: it shows that there is something to transfer, and
    // its name presets the file dialog. A negative result skips the questions but still leads to
    // the plan and the report.
    const int32_t first = FirstExistingTransferFile(list, unmarked);
    std::string target;
    // 3 stands for leaving the entries unchanged; it stays in force for copies, where the question
    // is not asked.
    int choice = 3;
    if (first >= 0) {
        XFileData& files = view_.Saver().ImageFiles();
        files.SetFilter(kImageSaveFilter);
        files.SetName(list.Name(first).c_str(), XFileData::kSetEmpty);
        const int asked = files.Prompt(XFileData::kOpenDialog | XFileData::kNeedNotExist,
                                       "Ziel-Verzeichnis auswählen (Dateiname wird ignoriert!)");
        // Reset before the answer is looked at, so that the cancelled path leaves no display name
        // behind either.
        files.SetDisplayName(nullptr);
        if (!asked)
            return;
        target = ListControllerFolderOf(files.GetName());
        // The file data belongs to the window's saver. The name part is cleared once the folder
        // has been taken, so that the list file's name does not remain in it.
        files.SetFileNamePart("");
        if (move) {
            choice = AskButtons(&view_, "Bild-Dateien verschieben:",
                                "\nWas soll nach dem Verschieben einer Datei\n mit dem zugehörigen Listen-Eintrag "
                                "geschehen?",
                                "&Anpassen", "&Entfernen", "&Unverändert erhalten");
            if (choice < 1)
                return;
        }
    }
    // Planned after the questions, because the plan depends on the target: it also counts the
    // files already lying there and the missing ones for the report.
    const ListTransferPlan plan = PlanListTransfer(list, unmarked, target);
    int32_t n = static_cast<int32_t>(plan.sources.size());
    const std::string caption = TransferCaption(n, move, unmarked);
    bool failed = false;
    bool masterKept = false;
    if (n >= 1) {
        // The job calls this back for a file that exists in the target; any answer but Yes keeps
        // the existing file. The caption is captured by reference and has to outlive the job.
        FileTransferJob job(plan.sources, target, move, [this, &caption](const std::string& existing) {
            return AppPrompts().MessageBox(&view_,
                                           "Die Datei " + existing +
                                               "\nist im Ziel-Verzeichnis schon vorhanden.\n\nSoll sie ersetzt "
                                               "werden?",
                                           caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
        });
        {
            ProgressDialog dialog(&view_, 0, caption.c_str(), &job);
            dialog.Execute();
        }
        // Files that were not finished count as a failure too: 5 planned and 3 done sets failed
        // even if the job recorded no error.
        failed = job.AnyFailed() || job.Done().size() < plan.sources.size();
        if (move && (choice == 1 || choice == 2)) {
            // The entries of every file that left its place follow it or go.
            n = 0;
            // Walked from the end because RemoveEntry moves the later entries down: after removing
            // entry 5, entries 0 to 4 still have their indices. Entries are matched by name, so
            // two entries for the same moved file are both treated.
            for (int32_t p = list.Count() - 1; p >= 0; --p) {
                const std::string name = list.Name(p);
                const bool gone = std::any_of(job.Done().begin(), job.Done().end(),
                                              [&name](const std::string& s) { return s == name; });
                if (!gone)
                    continue;
                ++n;
                // The master's entry is kept even when the others are removed, and masterKept
                // passes this on to the report.
                if (choice == 1)
                    list.ChangeDirectory(p, target, 0);
                else if (p == list.Master_Index)
                    masterKept = true;
                else
                    list.RemoveEntry(p);
            }
            failed = false;
            Changed();
        } else if (failed && n == 1) {
            return;
        }
    }
    // n is the number of planned files, or after a move with adapted or removed entries the number
    // of entries treated. An empty report means there is nothing to tell and no box appears.
    const std::string report =
        TransferReport(n, move, unmarked, failed, masterKept, plan.samePath, plan.missing);
    if (!report.empty())
        AppPrompts().MessageBox(&view_, report, caption, MB_OK | MB_ICONINFORMATION);
}

void ListController::CmRemoveEntries(int id, int, QObject*)
{
    // The order has to match the command ids from CM_LISTREMOVEUNMARKED on: an id two above it
    // picks RemoveAllEntries. These rules do not go by mismatch, so the limit passed is 0.
    static const uint32_t kFlags[] = {RemoveUnmarked, RemoveMissingFiles, RemoveAllEntries, RemoveDuplicates};
    List().RemoveEntries(kFlags[id - CM_LISTREMOVEUNMARKED], 0.0);
    Changed();
}

void ListController::CmRemoveRange(int, int, QObject*)
{
    ImageList& list = List();
    const int32_t count = list.Count();
    // The dialogs below accept 1 to count, which would be an empty range for an empty list.
    if (count == 0)
        return;
    ListCommandValues& v = RememberedDialogs().lists.commands;
    // The remembered value may come from a longer list: 30 remembered with 12 entries starts the
    // dialog at 12.
    int32_t first = std::min(v.rangeFirst, count);
    if (IntInputDialog(kRangeTitle, "Erster Eintrag des Bereichs, der aus Bilderliste entfernt werden soll:", &first,
                       1, count, 0, &view_)
            .Execute() != IDOK)
        return;
    v.rangeFirst = first;
    // The proposal is forced into first to count: with first 5, a remembered 3 and 12 entries it
    // becomes 5. std::clamp needs first <= count, which the first dialog's range provides.
    int32_t last = std::clamp(v.rangeLast, first, count);
    if (IntInputDialog(kRangeTitle, "Letzter Eintrag des Bereichs, der aus Bilderliste entfernt werden soll:", &last,
                       first, count, 0, &view_)
            .Execute() != IDOK)
        return;
    v.rangeLast = last;
    if (AppPrompts().MessageBox(&view_, RemoveRangeText(list, first, last), kRangeTitle,
                                MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // The dialogs number entries from 1, the list from 0: entries 3 to 5 are passed as 2 and 4.
    list.RemoveNumbers(first - 1, last - 1);
    Changed();
}

void ListController::CmRemoveUnaligned(int, int, QObject*)
{
    ImageList& list = List();
    const int answer = AppPrompts().MessageBox(&view_, UnalignedQuestionText(list.CountUnaligned()),
                                               "Einträge nicht ausgerichteter Bilder aus der Liste entfernen:",
                                               MB_YESNOCANCEL | MB_ICONQUESTION);
    // Yes and No both remove the entries; Yes also sends their files to the recycle bin. Any other
    // answer leaves the list alone.
    if (answer != IDYES && answer != IDNO)
        return;
    const int32_t failed =
        list.RemoveEntries(RemoveUnaligned | (answer == IDYES ? RemoveToRecycleBin : 0u), 0.0, &Bin());
    // The window is updated before the error box, as entries may have gone even if some files
    // could not be moved.
    Changed();
    if (failed > 0)
        ErrorBox(&view_, UnalignedFailureText(failed).c_str());
}

void ListController::CmRemoveHighMismatch(int, int, QObject*)
{
    ListCommandValues& v = RememberedDialogs().lists.commands;
    if (!AskValueAndBox(&view_, "Einträge mit großer Abweichung aus der Bilderliste entfernen",
                        "Einträge entfernen, deren &Abweichung größer ist als:",
                        "Bilddateien zu entfernten Einträgen in den &Papierkorb verschieben", v.removeLimit,
                        kMaxMismatch, v.removeToBin))
        return;
    // The dialog wrote the limit and the box straight into the remembered values, and both are
    // read back here. The bin is handed over in either case, but the flag decides whether files go
    // there.
    List().RemoveEntries(RemoveByMismatch | (v.removeToBin ? RemoveToRecycleBin : 0u), v.removeLimit, &Bin());
    Changed();
}

void ListController::CmMarkEntries(int id, int, QObject*)
{
    int32_t op = MarkAll;
    // Resetting the sizes and renumbering clear this flag, so those two commands do not mark the
    // frame modified. The id switch also guards the spans in kRows: an id without a case returns
    // before the list is touched.
    bool changed = true;
    switch (id) {
    case CM_LISTMARKALL: op = MarkAll; break;
    case CM_LISTUNMARKALL: op = MarkClear; break;
    case CM_LISTRESET: op = MarkReset; break;
    case CM_LISTINVERT: op = MarkInvert; break;
    case CM_LISTRESETSIZES: op = MarkForgetSize, changed = false; break;
    case CM_LISTRESTOREORDER: op = MarkRenumber, changed = false; break;
    default: return;
    }
    List().MarkEntries(op, 0.0, false);
    if (changed)
        Changed();
}

void ListController::CmFixOrder(int, int, QObject*)
{
    List().SortByNumber();
}

void ListController::CmSelectByRating(int, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    // Has to come before the match settings are read below, so that the rating uses the criteria
    // as they stand after the dialog.
    if (!view_.Aligner().AskWeights(true))
        return;
    ImageList& list = doc.List();
    const bool deselect = (doc.Alignment().matchSettings.flags & MatchFlagUnselectBad) != 0;
    int32_t counts[kRateOutcomes] = {};
    const bool inBlock = list.IsBlockActive();
    // Bit 0 is set in both cases and bit 1 is added when bad matches are to be unselected, giving
    // 1 or 3. The outcomes are tallied in counts, which starts at zero.
    list.RateAll(inBlock, doc.Alignment().matchSettings.criteria, 1 | (deselect ? 2 : 0), counts);
    int32_t first = 0, end = 0;
    list.GetRange(first, end);
    // The range is turned into entry numbers from 1: first 4 and end 10 are reported as 5 to 10,
    // since end lies one past the last index.
    AppPrompts().MessageBox(&view_, RatingReportText(counts, deselect, inBlock, first + 1, end), "Match-Bewertung:",
                            MB_OK | MB_ICONINFORMATION);
    // Outcomes 1 and 3 are the ones taken as a change to the list; if neither occurred, the frame
    // is not marked modified.
    if (counts[1] + counts[3] > 0)
        Changed();
}

void ListController::CmSelectByMismatch(int, int, QObject*)
{
    ImageList& list = List();
    ListCommandValues& v = RememberedDialogs().lists.commands;
    BlockRangeFields block;
    block.Init(list, true);
    if (!AskMismatchSelection(&view_, v, block))
        return;
    // The block goes into the list before the marking calls, which work on the list's own state.
    // Both calls may run: with a limit of 10 an entry at 4 is marked and one at 12 unmarked.
    block.Apply(list);
    if (v.markWithin)
        list.MarkEntries(MarkByMismatch, v.maxMismatch, true);
    if (v.unmarkBeyond)
        list.MarkEntries(UnmarkByMismatch, v.maxMismatch, true);
    Changed();
}

void ListController::CmSelectByShift(int id, int, QObject*)
{
    ListCommandValues& v = RememberedDialogs().lists.commands;
    const bool shift = id == CM_LISTBYSHIFT;
    // The references choose the remembered pair for the command, so the dialog writes to the right
    // one and shift and rotation keep separate limits and boxes.
    double& limit = shift ? v.maxShift : v.maxRotation;
    bool& mark = shift ? v.markByShift : v.markByRotation;
    // The rotation is compared by its absolute value in degrees, so 180 is the largest limit that
    // makes sense.
    if (!AskValueAndBox(&view_, "Einträge der Bilderliste abwählen oder markieren",
                        shift ? "&Maximaler Abstand zum Master:" : "&Maximale Rotation (Betrag, in Grad):",
                        "&Einträge, die das Limit nicht überschreiten, markieren", limit,
                        shift ? MaxShiftLimit() : 180.0, mark))
        return;
    if (shift)
        SelectByShift(List(), limit, mark);
    else
        SelectByRotation(List(), limit, mark);
    Changed();
}
