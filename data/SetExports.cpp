// The client's exports of data sets with their file names (see
// SetExports.h).
#include "data/SetExports.h"

#include "base/IndexList.h"
#include "data/AsystExport.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/ExportMarks.h"
#include "data/FileNames.h"
#include "data/NumberedFileNames.h"
#include "data/QuelmoData.h"
#include "data/XFileData.h"
#include "data/XdfSave.h"

const char kNoSpreadsheetExport[] = "Der Export in Excel Arbeitsmappen ist in dieser Version nicht verfügbar!";
const char kNoImageExport[] = "Der Export in Bilddateien ist in dieser Version nicht verfügbar!";

namespace {

const char kTextTitle[] = "Datensatz im Textformat exportieren (*.txt)";
const char kXdfTitle[] = "Datensatz speichern (*.xdf)";
const char kImageTitle[] = "Datensätze als Bitmap-Grafik exportieren (*.bmp)";
const char kAsystTitle[] = "Datensatz nach Asyst exportieren (*.DAT)";
const char kAsystNote[] = "Hinweis: Nur der aktuelle Datenausschnitt wird gespeichert!";

// The open mode of the text writer for the mode word a prompt settled:
// action 2 adds to the file, any other writes it anew.
int32_t TextOpenMode(uint32_t mode)
{
    // Only the action bits are compared, so other bits in the mode word do not disturb the choice.
    return (mode & XFileData::kActionMask) == 2 ? 3 : 1;
}

// The text export's questions with the errors shown with the file's name.
class TextHost : public TextExportHost {
public:
    // Errors go through the file object, while the comment dialog and the recent-files list stay
    // with the export host. Both are held by reference and must outlive this adapter.
    TextHost(SetExportHost& host, XFileData& file) : host_(host), file_(file) {}
    void ShowError(const char* text) override { file_.ShowError(text); }
    bool EditComments(const char* caption, std::string lines[4], bool* tab) override
    {
        return host_.EditComments(caption, lines, tab);
    }
    void AddRecentDataFile(const char* path) override { host_.AddRecentDataFile(path); }

private:
    SetExportHost& host_;
    XFileData& file_;
};

// Splits the xdf save's calls in the same way as TextHost, with the caption passed on as well.
class XdfHost : public XdfSaveHost {
public:
    XdfHost(SetExportHost& host, XFileData& file) : host_(host), file_(file) {}
    void ShowError(const char* text, const char* caption) override { file_.ShowErrorCaption(text, caption); }
    int EditSetComment(const char* caption, std::string& line, bool& visibleOnly, bool offerAllOk) override
    {
        return host_.EditSetComment(caption, line, visibleOnly, offerAllOk);
    }

private:
    SetExportHost& host_;
    XFileData& file_;
};

// An empty name is not a pattern, so it would count as a complete one. The callers therefore test
// for an empty name before they use PresetName.
bool IsPattern(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

}  // namespace

TextExportChoice TextExportFromDialog(int radioIndex, uint32_t checkBits)
{
    static constexpr int32_t kArrangements[5] = {TextArrangeRows, TextArrangeColumns, TextArrangeMatrixXY,
                                                 TextArrangeMatrix, TextArrangeList};
    TextExportChoice choice;
    // An index outside 0 to 4 falls back to columns.
    choice.arrangement = kArrangements[radioIndex >= 0 && radioIndex < 5 ? radioIndex : 1];
    choice.flags = kTextExportEditComments | kTextExportNoCommentPreset;
    if (checkBits & 8)
        choice.flags |= kTextExportComment;
    if (checkBits & 1)
        choice.flags |= kTextExportDecimalComma;
    // With a decimal comma the separator becomes a semicolon, since a comma could not be told from
    // the one inside a number.
    if (checkBits & 2)
        choice.separator = (checkBits & 1) ? ";" : ",";
    // A tab or a space is added in every case, so the separator is never empty. Bits 1, 2 and 4
    // together give a semicolon and a tab; bit 2 alone gives a comma and a space; no bits give one
    // space.
    choice.separator += (checkBits & 4) ? '\t' : ' ';
    return choice;
}

uint32_t SaveModeOfIndex(int32_t index, bool numbered)
{
    static constexpr uint32_t kPlain[3] = {3, 1, 4};
    static constexpr uint32_t kNumbered[3] = {6, 1, 7};
    // Negative indexes take the same way as those above 2. Without numbering that is the same mode
    // as index 0; with numbering it is 5, a mode of its own that index 0 (6) does not give.
    if (index < 0 || index > 2)
        return numbered ? 5 : 3;
    return numbered ? kNumbered[index] : kPlain[index];
}

SetExports::SetExports(DataSetStore& store, XFileData& setFile, XFileData& importFile, SetExportHost& host)
    : store_(store), setFile_(setFile), importFile_(importFile), host_(host)
{
}

bool SetExports::HasSet(int32_t n) const
{
    // The sign is tested first; the count is then compared as a signed number.
    return n >= 0 && n < static_cast<int32_t>(store_.SetCount());
}

void SetExports::PresetName(XFileData& data, const std::string& name)
{
    data.SetName(name.c_str(), 0);
    if (!IsPattern(name)) {
        // The name is read back from the file object after SetName and kept in a member, so the
        // text handed to SetDisplayName is still there after this function returns.
        display_ = data.GetName();
        data.SetDisplayName(display_.c_str());
    }
}

bool SetExports::ExportText(uint32_t saveMode, const IndexList& sets, int32_t arrangement, uint32_t flags,
                            const TextFrame& frame)
{
    std::string refusal;
    // The sets are checked before the prompt, so nobody chooses a file for an export that cannot
    // take place. The display name is cleared as well, so that a preset name does not carry over
    // to the next export.
    if (RefuseTextExport(store_, sets, arrangement, refusal)) {
        host_.ShowError(refusal.c_str(), nullptr);
        importFile_.SetDisplayName(nullptr);
        return false;
    }
    importFile_.SetFilterIndex(1);
    importFile_.SetDefaultExtension("txt");
    importFile_.SetFileKind(XFileData::kText);
    (void)importFile_.DropForeignExtension();
    if (!importFile_.Prompt(saveMode | XFileData::kOpenNow, kTextTitle))
        return false;
    // The path is copied here, before the export runs and the display name is cleared.
    const std::string path = importFile_.GetName();
    TextHost textHost(host_, importFile_);
    // The open mode comes from the mode word after the prompt and not from saveMode, because the
    // prompt may have settled between replacing and adding.
    const bool done = ExportSetsAsText(path.c_str(), TextOpenMode(importFile_.Mode()), store_, sets, arrangement,
                                       flags, frame, textHost);
    importFile_.SetDisplayName(nullptr);
    return done;
}

bool SetExports::ExportSetText(int32_t n, const char* name, int32_t arrangement, uint32_t flags, int32_t modeIndex,
                               const TextFrame& frame)
{
    // The set is checked before the name is preset, so a bad number leaves no display name behind.
    if (!HasSet(n))
        return false;
    if (name && *name)
        PresetName(importFile_, name);
    IndexList sets;
    sets.Add(n);
    return ExportText(SaveModeOfIndex(modeIndex, false), sets, arrangement, flags, frame);
}

bool SetExports::SaveSetXdf(int32_t n, bool named, const char* name, int32_t modeIndex, bool ask)
{
    if (!HasSet(n))
        return false;
    // Index 3 writes no file: the set's mark is cleared and the call counts as done.
    if (modeIndex == 3) {
        (void)store_.MarkSet(n, false);
        return true;
    }
    const QuelmoData* set = store_.GetSet(uint32_t(n));
    // The file a set came from serves only when it is an xdf file.
    const std::string own = set->Comment() && HasExtension(set->Comment(), "xdf") ? set->Comment() : "";
    // A named call uses only the name it was given; a null name counts as empty and does not fall
    // back to the set's own file. With an empty result nothing is preset here and SaveXdf makes
    // its proposal from the set's comment.
    const std::string given = named ? (name ? name : "") : own;
    IndexList sets;
    sets.Add(n);
    if (!given.empty())
        PresetName(setFile_, given);
    return SaveXdf(sets, SaveModeOfIndex(modeIndex, false), ask);
}

bool SetExports::SaveSets(const IndexList& sets)
{
    // The test for an empty list must come first, because SaveXdf reads the first entry without
    // asking.
    return !sets.Items().empty() && SaveXdf(sets, 3, true);
}

bool SetExports::SaveXdf(const IndexList& sets, uint32_t saveMode, bool ask)
{
    setFile_.SetFilter(ImportFileFilter(1));
    const QuelmoData* first = store_.GetSet(uint32_t(sets.At(0)));
    // A display name that is already set takes precedence; the proposal is made only without one.
    if (!setFile_.GetDisplayName() && first && first->Comment()) {
        // The dialog proposes the first set's file as an xdf file.
        setFile_.SetName(first->Comment(), 0);
        (void)setFile_.DropForeignExtension();
    }
    const int ready = setFile_.Prompt(saveMode, kXdfTitle);
    // The filter is changed back before the result is looked at, so a cancelled prompt leaves it
    // the same as a successful one.
    setFile_.SetFilter(ImportFileFilter(0));
    if (!ready)
        return false;
    // Path and action are both taken from the file object before its display name is cleared; that
    // name is meant for one save only.
    const std::string path = setFile_.GetName();
    const bool add = (setFile_.Mode() & XFileData::kActionMask) == 2;
    setFile_.SetDisplayName(nullptr);
    XdfHost xdfHost(host_, setFile_);
    if (!WriteXdfDataSets(path.c_str(), add, store_, sets, ask, xdfHost))
        return false;
    // The sets written carry the file mark (none when the first was
    // cancelled).
    for (int32_t n : sets.Items()) {
        // One marked set is enough to show that something was written, and the loop stops there so
        // that the file is listed once.
        const QuelmoData* set = store_.GetSet(uint32_t(n));
        if (set && (set->flags & CSF_InSavedFile)) {
            host_.AddRecentDataFile(path.c_str());
            break;
        }
    }
    return true;
}

// Each set passes through three steps: its bitmap is made, a file name is confirmed, the file is
// written. A set that fails the first is skipped; a failure in either of the others ends the loop.
// Only the last error text is kept and shown once after the loop.
bool SetExports::ExportImages(const char* name, uint32_t saveMode, const IndexList& sets)
{
    if (!bitmaps_) {
        host_.ShowError(kNoImageExport, nullptr);
        return false;
    }
    if (name && *name)
        PresetName(importFile_, name);
    importFile_.SetDefaultExtension("bmp");
    importFile_.SetFilterIndex(5);
    (void)importFile_.DropForeignExtension();
    if (!importFile_.Prompt(saveMode, kImageTitle))
        return false;
    NumberedFileNames numbers(importFile_, 3);
    const char* error = nullptr;
    bool failed = false;
    for (int32_t n : sets.Items()) {
        const QuelmoData* set = n >= 0 ? store_.GetSet(uint32_t(n)) : nullptr;
        // The bitmap is made before a name is confirmed, so a set that cannot become one uses up
        // no file name.
        if (!set || !bitmaps_->Make(*set)) {
            // The text depends on what failed before. If two of three sets cannot be converted,
            // the first stores the singular text and the second replaces it with the plural one.
            error = sets.Count() == 1 ? "Der Datensatz kann nicht in eine Bitmap umgewandelt werden!"
                    : failed          ? "Mehrere Datensätze konnten nicht in Bitmaps umgewandelt werden!"
                                      : "Ein Datensatz konnte nicht in eine Bitmap umgewandelt werden!";
            failed = true;
            continue;
        }
        // A refusal with an empty text still ends the export as failed, but the test after the
        // loop then shows no error box.
        if (const char* refusal = numbers.Confirm()) {
            error = refusal;
            failed = true;
            break;
        }
        // The path is read anew for each set, after Confirm has settled the name for this file.
        const std::string path = importFile_.GetName();
        // A result other than null means failure; its text is replaced by the general one here.
        if (bitmaps_->Write(path.c_str())) {
            error = "Fehler beim Schreiben der Bitmap!";
            failed = true;
            break;
        }
        // Marking directly after each write lets the sets already on disk keep their mark when a
        // later one fails.
        MarkSetExported(store_, n, path.c_str(), [this](const char* file) { host_.AddRecentDataFile(file); });
    }
    if (error && *error)
        importFile_.ShowError(error);
    importFile_.SetDisplayName(nullptr);
    // A skipped set also makes the result false, even when all the others were written.
    return !failed;
}

bool SetExports::ExportSetImage(int32_t n, const char* name, int32_t modeIndex)
{
    if (!HasSet(n))
        return false;
    IndexList sets;
    sets.Add(n);
    // The numbered table applies here: index 0 gives mode 6, 1 gives 1 and 2 gives 7.
    return ExportImages(name, SaveModeOfIndex(modeIndex, true), sets);
}

bool SetExports::ExportAsyst(const IndexList& sets)
{
    importFile_.SetFilterIndex(2);
    importFile_.SetDefaultExtension("dat");
    importFile_.SetFileKind(XFileData::kAsyst);
    (void)importFile_.DropForeignExtension();
    // An empty list gives no first set, and the comment then starts out empty.
    const QuelmoData* first = sets.Count() > 0 ? store_.GetSet(uint32_t(sets.Items()[0])) : nullptr;
    std::string comment = first ? first->Title() : "";
    if (!importFile_.Prompt(3, kAsystTitle))
        return false;
    const std::string path = importFile_.GetName();
    // The comment dialog has the chosen path as its caption and so has to follow the prompt.
    // Cancelling it returns before anything is written.
    if (!host_.EditExportComment(path.c_str(), comment, kAsystNote))
        return false;
    const bool add = (importFile_.Mode() & XFileData::kActionMask) == 2;
    return ExportSetsAsAsyst(path.c_str(), add, store_, sets, comment.c_str(),
                             [this](const char* text, const char* caption) { host_.ShowError(text, caption); });
}

bool SetExports::ExportSpreadsheet(uint32_t saveMode, const IndexList& sets)
{
    if (!sheets_) {
        host_.ShowError(kNoSpreadsheetExport, nullptr);
        return false;
    }
    importFile_.SetFilterIndex(4);
    importFile_.SetDefaultExtension("xls");
    (void)importFile_.DropForeignExtension();
    if (!importFile_.Prompt(saveMode, "Datensätze als Excel Arbeitsmappe exportieren (*.xls)"))
        return false;
    const std::string path = importFile_.GetName();
    std::vector<SheetSetItem> items;
    for (int32_t n : sets.Items()) {
        // Numbers without a set are left out. The items keep pointers to the store's own sets, so
        // these must stay in place until Write returns.
        QuelmoData* set = n >= 0 ? store_.GetSet(uint32_t(n)) : nullptr;
        if (!set)
            continue;
        SheetSetItem item;
        item.set = set;
        // Sheet names count from 1: set 0 becomes "Datensatz1".
        item.texts[0] = "Datensatz" + std::to_string(n + 1);
        item.texts[1] = set->Title();
        item.texts[2] = set->Comment() ? set->Comment() : "";
        items.push_back(std::move(item));
    }
    const bool append = (importFile_.Mode() & XFileData::kActionMask) == 2;
    std::string error;
    const bool done = sheets_->Write(path, append, items, error);
    // The sets are marked only after the whole workbook was written, unlike the bitmaps, which are
    // marked one by one.
    if (done)
        MarkSetsExported(store_, sets, path.c_str(), [this](const char* file) { host_.AddRecentDataFile(file); });
    else if (!error.empty())  // empty: the user cancelled
        importFile_.ShowError(error.c_str());
    importFile_.SetDisplayName(nullptr);
    return done;
}

bool SetExports::ExportSetSpreadsheet(int32_t n, const char* name, int32_t modeIndex)
{
    if (!HasSet(n))
        return false;
    // The name is preset only after the set was found; an empty one leaves the choice to the
    // prompt.
    if (name && *name)
        PresetName(importFile_, name);
    IndexList sets;
    sets.Add(n);
    return ExportSpreadsheet(SaveModeOfIndex(modeIndex, false), sets);
}
