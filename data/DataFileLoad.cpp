// DataLoader: loading any data file into the store, its kind told by content
// and extension; the data-set and array records of xdf files; the requests
// that load a file into a given set.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unistd.h>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/TextEncoding.h"
#include "data/AsciiFile.h"
#include "data/DataFileError.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/FileIo.h"
#include "data/SetRecord.h"
#include "data/UnknownFile.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"

// Opens a data file chosen by dialog or given by name, finds out its kind and passes the open
// handle to the reader for that kind, which puts the result into the data-set store. An
// ImportRequest travels through each load: it carries the target set, the file name and the flags
// in, and the number of sets read and a failure text out. Its fileName is a raw pointer, mostly
// into loadPath_, so that member must stay unchanged while a request is in use. After reading, the
// entry points notify the store and the data view where needed and show the failure text.
const char kLoadNoSpreadsheets[] = "Excel-Arbeitsmappen können in dieser Version noch nicht importiert werden!";

namespace {

// Also the answer for a picture where no image import is at hand.
const char kUnknownKind[] = "Kann Dateiformat nicht erkennen!";
// Used when an xdf file has no data-set entry and also when LoadIntoSet is asked for a record
// number the file does not have.
const char kNoDataSets[] = "Die Datei enthält keine geeigneten Datensätze!";
// Seams: what this program cannot load into sets yet.
const char kNoProjects[] = "Projekte können in dieser Version noch nicht geöffnet werden!";
// Covers object types that LoadObject has no reader for, and layer names or user buttons that the
// host does not accept.
const char kNoObjects[] = "Objekte dieses Typs können nicht in Datensätze geladen werden!";
// The low byte is zero because the comparison in LoadDataFile masks out the low byte of the file's
// kind.
constexpr uint32_t kProjectKind = 0x50726A00;

// ext is given without its dot and compared without regard to case. The last dot must lie behind
// the last separator of either style, so "run.xdf/data" has no extension while "dir/run.XDF"
// matches "xdf". A null path has none.
bool HasLoadExtension(const char* path, const char* ext)
{
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    const char* sep = path ? std::max(std::strrchr(path, '/'), std::strrchr(path, '\\')) : nullptr;
    return dot && dot > sep && strcasecmp(dot + 1, ext) == 0;
}

// Accepts null because a data set need not have all three arrays.
bool IsComplex(const Arry* a)
{
    return a && a->ElemType() == ArryElemType::Complex;
}

}  // namespace

// Each entry is a label and its patterns, separated by bars. The order within a set matters:
// ImportTextIntoSet selects index 1 and ImportImageIntoSet index 5, which are the text and picture
// entries of set 2 counted from 1. An entry inserted before them would shift these indexes.
const char* ImportFileFilter(int set)
{
    switch (set) {
    case 0:
        return "Daten-Files (*.xdf)|*.xdf|Diagrammdateien (*.dgm)|*.dgm|Textdateien (*.txt, *.asc, "
               "*.csv)|*.txt;*.asc;*.csv|Excel Arbeitsmappen (*.xls, *.xlsx)|*.xls;*.xlsx|ASYST-Format "
               "(*.dat)|*.dat|Alle Dateien (*.*)|*.*|";
    case 1:
        return "Daten-Files (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|";
    case 2:
        return "Textdateien (*.txt, *.asc, *.csv)|*.txt;*.asc;*.csv|ASYST-Format (*.dat)|*.dat|Transmission "
               "(*.trn)|*.trn|Excel Arbeitsmappe (*.xls, *.xlsx)|*.xls;*.xlsx|Bilddateien (*.bmp, *.png, *.jpg, "
               "*.tif, *.avi, *.qim)|*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.avi;*.qim|Daten-Files (*.xdf)|*.xdf|Alle "
               "Dateien (*.*)|*.*|";
    case 3:
        return "Projektdateien (*.qpr)|*.qpr|Alle Dateien (*.*)|*.*|";
    default:
        return "Alle Dateien (*.*)|*.*|";
    }
}

LoadRoad LoadRoadFor(uint16_t kind, const char* path)
{
    // Once one of these two bits is set, the other bits no longer matter for the choice: 0x43
    // becomes 0x40 and takes the image road, 0x81 becomes 0x80 and takes the text road.
    if (kind & 0xC0)
        kind &= 0xC0;
    switch (kind) {
    case FileKindUnknown:
    case FileKindModuleData:
        // The extension alone decides the project road.
        return HasLoadExtension(path, "qpr") ? LoadRoad::Project : LoadRoad::IVCurveThenBinary;
    case FileKindXdf:
        return LoadRoad::Xdf;
    case FileKindAsyst:
        return LoadRoad::Asyst;
    case FileKindExcel:
        return LoadRoad::Spreadsheet;
    case 0x40:
        return LoadRoad::Image;
    case 0x80:
        return LoadRoad::Text;
    default:
        return LoadRoad::Unknown;
    }
}

// Returns a handle above 0 for an open file, 0 when the user cancelled the dialog, and a negative
// number when opening failed. Only the last case fills error, which is how callers tell a failure
// from a cancelled dialog.
int32_t OpenDataFileDialog(XFileData& data, const char* title, std::string& path, std::string& error,
                           std::string& caption)
{
    caption = "Fehler";
    error.clear();
    // A display name set beforehand replaces the dialog. It is copied to path and then cleared
    // below, so it serves for one call and the next one asks the user again.
    const char* preset = data.GetDisplayName();
    if (preset && *preset) {
        path = preset;
    } else {
        if (!data.RunMultiSelect(title))
            return 0;
        path = data.GetName();
    }
    data.SetDisplayName(nullptr);
    int handle = 0;
    if (const char* text = OpenFileHandle(path.c_str(), 0, &handle)) {
        error = text;
        caption = "Fehler beim Öffnen der Datei";
        // Keeps a failure apart from the 0 of a cancelled dialog: 5 becomes -5, 0 becomes -1, and
        // a negative handle is returned as it is.
        return handle > 0 ? -handle : (handle == 0 ? -1 : handle);
    }
    return handle;
}

DataLoader::DataLoader(DataSetStore& store, ImportHost& host, TextImportUi& textUi)
    : DataImporter(store, host), textUi_(textUi)
{
    lastText_.ordinateSets = 1;
    // Three file choosers keep their names and filters apart: one for xdf data sets, one for
    // imports of other formats and one for projects.
    setFile_.SetDefaultExtension("xdf");
    setFile_.SetFileKind(XFileData::kXdf);
    setFile_.SetFilter(ImportFileFilter(0));
    importFile_.SetFilter(ImportFileFilter(2));
    projectFile_.SetDefaultExtension("qpr");
    projectFile_.SetFilter(ImportFileFilter(3));
}

// Wraps OpenDataFileDialog for the commands that just need an open file. A failure is shown here,
// so a caller that gets 0 or less simply returns; a cancelled dialog shows nothing.
int32_t DataLoader::OpenChosenFile(XFileData& data, const char* title, std::string& path, std::string& caption)
{
    std::string error;
    const int32_t handle = OpenDataFileDialog(data, title, path, error, caption);
    if (handle <= 0 && !error.empty())
        Host().FileError(path.c_str(), error.c_str(), caption.c_str());
    return handle;
}

void DataLoader::ShowResult(const ImportRequest& request, const char* name, const char* caption)
{
    // A result that holds an empty text is passed over in silence, so a request can end without
    // success and without a message box.
    if (request.result && !request.result->empty())
        Host().FileError(name ? name : "", request.result->c_str(), caption);
}

// Takes the path from loadPath_ and not from the request, so the caller must have stored it there
// first, as LoadDataFile and LoadObject do.
void DataLoader::OpenProjectFile(ImportRequest& request)
{
    if (!openProject_) {
        request.Fail(kNoProjects);
        return;
    }
    // The project shows its own errors; the load itself reads no sets.
    openProject_(loadPath_);
    request.Cancel();
}

// A request with a file name skips the dialog; otherwise mode 10 asks for an xdf file and other
// modes use the import chooser. The content of the file then decides the reader, whichever chooser
// was used. The return value is the number of sets read.
int32_t DataLoader::LoadDataFile(int mode, ImportRequest& request)
{
    const bool named = request.fileName && *request.fileName;
    XFileData& data = named || mode != 10 ? importFile_ : setFile_;
    const char* title = "Datei-Import";
    if (named) {
        importFile_.SetDisplayName(request.fileName);
    } else if (mode == 10) {
        title = "Datensatz laden (*.xdf)";
        // The dialog proposes the comment of a set as file name: that of the requested target,
        // else of the set read last, else of the active set. An index beyond the store falls back
        // to the last set, so 7 with 3 sets looks at set 2.
        int32_t t = request.target >= 0 ? request.target : LastReadIndex();
        if (t < 0)
            t = Store().ActiveSet();
        const auto count = static_cast<int32_t>(Store().SetCount());
        const QuelmoData* set = count > 0 ? Store().GetSet(uint32_t(std::min(t, count - 1))) : nullptr;
        if (set && set->Comment())
            setFile_.SetName(set->Comment(), 0);
    } else {
        importFile_.SetFilterIndex(6);
    }
    std::string path, error, caption;
    const int32_t handle = OpenDataFileDialog(data, title, path, error, caption);
    if (handle <= 0) {
        // An empty error means that the dialog was cancelled. The target -2 tells this to the
        // caller, but only when the request did not name a file itself.
        if (!error.empty())
            Host().FileError(path.c_str(), error.c_str(), caption.c_str());
        else if (!named)
            request.target = -2;
        return 0;
    }
    // The handle belongs to this guard until the function returns. The readers below only borrow
    // it and are detached when done, so that it is not closed twice.
    HandleCloser closer(handle);
    UnknownFile detector;
    const uint16_t kind = detector.DetectKind(handle, path.c_str());
    const LoadRoad road = LoadRoadFor(kind, path.c_str());
    // The path is remembered by the chooser that fits the content, so an xdf file picked in the
    // import dialog becomes the current name of the xdf chooser. Project files change neither
    // name.
    XFileData& owner = road == LoadRoad::Xdf ? setFile_ : importFile_;
    if (road != LoadRoad::Project)
        owner.SetName(path.c_str(), 0);
    // The request outlives the local path, so its pointer must refer to the member.
    loadPath_ = path;
    request.fileName = loadPath_.c_str();
    switch (road) {
    case LoadRoad::Project:
        OpenProjectFile(request);
        break;
    case LoadRoad::IVCurveThenBinary:
        ImportIVCurve(handle, request);
        // The file may still be plain binary data. The failure of the first attempt is removed
        // before the second, so that the user sees the outcome of the binary import alone.
        if (request.Failed()) {
            request.result.reset();
            ImportBinary(handle, request, nullptr);
        }
        break;
    case LoadRoad::Xdf: {
        XtdDataFile file;
        if (const char* text = file.OpenHandle(handle, 0)) {
            // A project can also be stored in an xdf container. It is then opened as a project,
            // except in mode 10, where the user asked for data sets and gets those of the file.
            request.Fail(text);
        } else if ((file.GetKind() & 0xFFFFFF00u) == kProjectKind && mode != 10) {
            (void)file.Detach();
            OpenProjectFile(request);
            break;
        } else {
            ReadXdfDataSets(file, request);
        }
        (void)file.Detach();
        break;
    }
    case LoadRoad::Asyst:
        ImportAsyst(handle, request);
        break;
    case LoadRoad::Spreadsheet:
        if (!Host().ImportSpreadsheet(request))
            request.Fail(kLoadNoSpreadsheets);
        break;
    case LoadRoad::Image:
        if (Host().ImportImageFile(request, path.c_str(), 8) < 0)
            request.Fail(kUnknownKind);
        break;
    case LoadRoad::Text: {
        AsciiFile reader;
        if (const char* text = reader.Attach(handle)) {
            request.Fail(text);
            break;
        }
        ImportTextFile(reader, request, owner, nullptr);
        (void)reader.Detach();
        break;
    }
    case LoadRoad::Unknown:
        request.Fail(kUnknownKind);
        break;
    }
    ShowResult(request, path.c_str(), "Fehler");
    return request.setsRead;
}

// Loads with a fresh request; a null or empty name brings up the dialog. The marks of the previous
// import are cleared first, and the store and the data view hear of the load only when at least
// one set was read.
int32_t DataLoader::LoadDataFileByName(int mode, const char* name, int32_t target)
{
    ImportRequest request;
    request.fileName = name;
    request.target = target;
    ClearImportMarks();
    const int32_t read = LoadDataFile(mode, request);
    if (read > 0) {
        Store().NotifyDataChanged(false);
        Host().ShowInDataView(request.importFlags);
    }
    return read;
}

void DataLoader::ReadXdfDataSets(xdfile& file, ImportRequest& request)
{
    const uint32_t n = file.CountEntries(XdfDataSet);
    if (n == 0) {
        request.Fail(kNoDataSets);
        return;
    }
    // Bit 2 of readAll takes every data set of the file without asking. Otherwise the user picks
    // rows, and a refused choice leaves the function with nothing read and no failure recorded.
    if (!(request.readAll & 2)) {
        std::vector<std::string> rows;
        // The labels count from 1 but the selection holds indexes from 0, so the row "Datensatz 1"
        // stands for record 0.
        for (uint32_t i = 0; i < n; ++i)
            rows.push_back("Datensatz " + std::to_string(i + 1));
        request.selection.Reset();
        if (!Host().ChooseRows(request.fileName ? request.fileName : "",
                               "Datensätze, die aus der Datei gelesen werden sollen, aus&wählen:", rows,
                               request.selection))
            return;
    } else {
        request.selection.Reset();
        for (uint32_t i = 0; i < n; ++i)
            request.selection.Add(static_cast<int32_t>(i));
    }
    Host().SetBusy(true);
    for (int32_t k : request.selection.Items()) {
        ReadXdfDataSet(file, request, k);
        // Stops at the first failure or as soon as the target has become negative. Sets read
        // before that are kept, and the busy state is still ended below.
        if (request.Failed() || request.target < 0)
            break;
    }
    Host().SetBusy(false);
    Host().AddRecentDataFile(request.fileName);
}

void DataLoader::ReadXdfDataSet(xdfile& file, ImportRequest& request, int32_t record)
{
    Arry* read[3] = {nullptr, nullptr, nullptr};
    std::string title;
    if (const char* error = file.ReadDataSetArrays(record, read, -30000, -1, &title, nullptr)) {
        request.Fail(error);
        return;
    }
    // Ownership is taken right after the successful read, so that each return below frees the
    // arrays. Entries the set does not have stay null.
    std::unique_ptr<Arry> owned[3] = {std::unique_ptr<Arry>(read[0]), std::unique_ptr<Arry>(read[1]),
                                      std::unique_ptr<Arry>(read[2])};
    // A data set already uses X, Y and Z for its own arrays, so complex data is refused here,
    // whereas ReadXdfArray can split a single complex array over X and Y.
    if (IsComplex(read[0]) || IsComplex(read[1]) || IsComplex(read[2])) {
        request.Fail("Komplexe Daten können hier nicht gelesen werden!");
        return;
    }
    // The set is registered with its title only after the arrays found a place in the store.
    if (AssignArrays(request, read[0], read[1], read[2], 1 | kTakeArrays, false, true, &request.importFlags))
        RegisterReadSet(request, title.c_str(), request.fileName);
}

// Makes a data set from a single stored array. Complex values fill X and Y, an array of more than
// one dimension becomes Z, and a plain vector becomes X. Elements of other types are converted to
// double on the way.
void DataLoader::ReadXdfArray(xdfile& file, ImportRequest& request, int32_t record)
{
    Arry* read = nullptr;
    if (const char* error = file.ReadArray(record, read, 0, -1)) {
        request.Fail(error);
        return;
    }
    std::unique_ptr<Arry> owned(read);
    Arry x, y, z;
    try {
        if (read->ElemType() == ArryElemType::Complex) {
            // Real parts as X, imaginary parts as Y.
            x.InitCopy(*read, ArryElemType::Double, ArryCopyMode::RealPart);
            y.InitCopy(*read, ArryElemType::Double, ArryCopyMode::RealPart | ArryCopyMode::ImagPart);
        } else {
            Arry& target = read->Rank() > 1 ? z : x;
            // An array that already holds doubles is swapped into place, which saves a converted
            // copy.
            if (read->ElemType() == ArryElemType::Double)
                target.Swap(*read);
            else
                target.InitCopy(*read, ArryElemType::Double, 0);
        }
    } catch (const AnyError& e) {
        request.Fail(ExceptionFileMessage(e));
        return;
    }
    // Arrays left empty are passed as null, so that AssignArrays sees just those the record
    // supplied.
    if (AssignArrays(request, x.IsEmpty() ? nullptr : &x, y.IsEmpty() ? nullptr : &y, z.IsEmpty() ? nullptr : &z,
                     1 | kTakeArrays, false, true, &request.importFlags))
        RegisterReadSet(request, nullptr, request.fileName);
}

void DataLoader::ReadLayerNames(xdfile& file, ImportRequest& request, int32_t record)
{
    constexpr uint32_t kField = 32;
    // Nine fields of 32 bytes make 288 bytes; the third name, for example, starts at byte 64.
    char block[9 * kField];
    if (const char* error = file.ReadBlock(record, XdfLayerNames, block, sizeof block, nullptr)) {
        request.Fail(error);
        return;
    }
    std::vector<std::string> names;
    for (uint32_t k = 0; k < 9; ++k) {
        const char* field = block + k * kField;
        // A name that fills its field has no terminating zero, so the length is limited to the 32
        // bytes of the field.
        names.push_back(DecodeStoredText(std::string_view(field, strnlen(field, kField))));
    }
    if (!Host().ReplaceLayerNames(names))
        request.Fail(kNoObjects);
}

// A false return means the host does not take buttons at all; a true return can still come with an
// error text from reading. Unlike the other readers, this one gets the position in the file's
// directory and not a number among entries of the same type.
void DataLoader::ReadUserButton(xdfile& file, ImportRequest& request, uint32_t entry)
{
    const char* error = nullptr;
    if (!Host().LoadUserButton(file, entry, &error))
        request.Fail(kNoObjects);
    else if (error)
        request.Fail(error);
}

void DataLoader::ReadStoreSetObject(xdfile& file, ImportRequest& request, int32_t record)
{
    // Any negative target is passed on as -1, which leaves the choice of the set to ReadSetRecord.
    int32_t index = request.target >= 0 ? request.target : -1;
    const char* error = ReadSetRecord(*this, file, record, index, false);
    // kSetRecordNoTarget is recognised by its address, not by its text, so ReadSetRecord has to
    // return that very constant. An index still negative after a call without error is treated in
    // the same way.
    if (error == kSetRecordNoTarget || (!error && index < 0)) {
        // The target choice has already said why, or was cancelled.
        request.Cancel();
        return;
    }
    if (error) {
        request.Fail(error);
        return;
    }
    request.target = index;
    RegisterReadSet(request, nullptr, nullptr);
}

// Loads one entry of an xdf file, with ordinal as its position in the directory counted from 0.
// The entry's type selects the reader. The store and the data view are informed here in each case,
// also after a failure.
int32_t DataLoader::LoadObject(const char* path, int32_t ordinal)
{
    ImportRequest request;
    request.fileName = path;
    ClearImportMarks();
    XtdDataFile file;
    if (const char* error = file.Open(path, 0)) {
        // LastEntry is itself a valid position, hence the comparison with greater than. A free
        // entry holds no object and is refused like a position out of range.
        request.Fail(error);
    } else if (ordinal < 0 || uint32_t(ordinal) > file.LastEntry() || file.GetEntryType(uint32_t(ordinal)) == XdfFree) {
        request.Fail("Ungültiger Objektindex!");
    } else {
        const uint16_t type = file.GetEntryType(uint32_t(ordinal));
        // The object's number among the entries of its type.
        int32_t number = 0;
        // With the types array, data set, array, ordinal 2 gives number 1: the second array of the
        // file. The readers called with number look up records by type and count from 0.
        for (int32_t i = 0; i < ordinal; ++i)
            if (file.GetEntryType(uint32_t(i)) == type)
                ++number;
        if (type == XdfArray)
            ReadXdfArray(file, request, number);
        else if (type == XdfDataSet)
            ReadXdfDataSet(file, request, number);
        else if (type == XdfStoreSet)
            ReadStoreSetObject(file, request, number);
        else if (type == XdfProject) {
            // A project's entry opens the whole project, as the file does.
            (void)file.Close(false);
            // OpenProjectFile reads the path from this member, and the file has been closed just
            // before so that the project can open it itself.
            loadPath_ = path;
            OpenProjectFile(request);
        }
        else if (type == XdfLayerNames)
            ReadLayerNames(file, request, number);
        else if (type == XdfUserButton)
            ReadUserButton(file, request, static_cast<uint32_t>(ordinal));
        else
            request.Fail(kNoObjects);
    }
    ShowResult(request, path, "Fehler");
    Store().NotifyDataChanged(false);
    Host().ShowInDataView(request.importFlags);
    return request.setsRead;
}

// Prepares a chooser with the given name or, without one, with the comment of set n. A comment
// that names an xdf file is not used, as the callers import other formats. False means that there
// was nothing to propose.
bool DataLoader::PresetName(XFileData& data, const char* name, int32_t n)
{
    std::string chosen = name ? name : "";
    // ChooseImportFile passes -1, which becomes 4294967295 here and so matches no set.
    const QuelmoData* set = Store().GetSet(static_cast<uint32_t>(n));
    if (chosen.empty() && set && set->Comment() && !HasLoadExtension(set->Comment(), "xdf"))
        chosen = set->Comment();
    if (chosen.empty())
        return false;
    data.SetName(chosen.c_str(), 0);
    // A complete name needs no dialog; a pattern is the dialog's proposal.
    if (chosen.find_first_of("*?") == std::string::npos) {
        // "run1.txt" is stored as display name, so OpenDataFileDialog opens it at once, while
        // "run*.txt" only presets the dialog. The name is taken back from the chooser after
        // SetName and kept in the member, so the pointer handed over stays valid.
        loadPath_ = data.GetName();
        data.SetDisplayName(loadPath_.c_str());
    }
    return true;
}

bool DataLoader::ChooseImportFile(const char* name, int filterIndex, const char* title, std::string& path)
{
    importFile_.SetFilterIndex(filterIndex);
    (void)PresetName(importFile_, name, -1);
    std::string caption;
    const int32_t handle = OpenChosenFile(importFile_, title, path, caption);
    if (handle <= 0)
        return false;
    // The file was opened only to prove that it can be read. The handle is closed on return, and
    // the caller goes on with the path.
    HandleCloser closer(handle);
    importFile_.SetName(path.c_str(), 0);
    return true;
}

// Reads a file into the existing set n. For xdf files a selects the record: 0 lets the user
// choose, a positive value counts from 1, and a negative value takes the last record. Text files,
// workbooks and projects are answered as an unknown kind.
int32_t DataLoader::LoadIntoSet(const char* name, int32_t n, int32_t a)
{
    if (n < 0 || n >= static_cast<int32_t>(Store().SetCount()))
        return 0;
    // The name is sought in three steps: the argument, then the comment of the set, then the name
    // the xdf chooser holds. Only when all are empty is the error shown.
    std::string chosen = name ? name : "";
    if (chosen.empty() && Store().GetSet(uint32_t(n))->Comment())
        chosen = Store().GetSet(uint32_t(n))->Comment();
    if (chosen.empty())
        chosen = setFile_.GetName() ? setFile_.GetName() : "";
    if (chosen.empty()) {
        Host().FileError("", "Kein Dateiname angegeben!", "Fehler beim Öffnen der Datei");
        return 0;
    }
    setFile_.SetName(chosen.c_str(), 0);
    if (chosen.find_first_of("*?") == std::string::npos) {
        loadPath_ = setFile_.GetName();
        setFile_.SetDisplayName(loadPath_.c_str());
    }
    std::string path, caption;
    const int32_t handle = OpenChosenFile(setFile_, "Datensatz aus Datei lesen (*.xdf)", path, caption);
    if (handle <= 0)
        return 0;
    HandleCloser closer(handle);
    ImportRequest request;
    loadPath_ = path;
    request.fileName = loadPath_.c_str();
    request.target = n;
    request.importFlags = kImportOverwrite;
    UnknownFile detector;
    const uint16_t kind = detector.DetectKind(handle, path.c_str());
    const LoadRoad road = LoadRoadFor(kind, path.c_str());
    if (road == LoadRoad::IVCurveThenBinary) {
        ImportIVCurve(handle, request);
    } else if (road == LoadRoad::Xdf) {
        XtdDataFile file;
        if (const char* text = file.OpenHandle(handle, 0)) {
            request.Fail(text);
        } else if (a != 0) {
            const int32_t count = static_cast<int32_t>(file.CountEntries(XdfDataSet));
            // With 4 records, a = 1 gives 0, a = -1 gives 3, and a = 5 gives 4, which fails the
            // check. In a file without data sets a = -1 gives -1 and fails as well.
            const int32_t record = a < 0 ? count - 1 : a - 1;
            if (record < 0 || record >= count)
                request.Fail(kNoDataSets);
            else
                ReadXdfDataSet(file, request, record);
        } else {
            ReadXdfDataSets(file, request);
        }
        (void)file.Detach();
        Store().NotifyDataChanged(false);
        Host().ShowInDataView(kImportOverwrite);
    } else if (road == LoadRoad::Asyst) {
        ImportAsyst(handle, request);
    } else if (road == LoadRoad::Image) {
        if (Host().ImportImageFile(request, path.c_str(), 8) < 0)
            request.Fail(kUnknownKind);
    } else {
        request.Fail(kUnknownKind);
    }
    ShowResult(request, path.c_str(), caption.c_str());
    return request.setsRead;
}

// Checks the set number before any dialog appears, so a bad n returns 0 without troubling the
// user.
int32_t DataLoader::ImportTextIntoSet(const char* name, int32_t n, TextImportSettings* settings)
{
    if (n < 0 || n >= static_cast<int32_t>(Store().SetCount()))
        return 0;
    importFile_.SetFilterIndex(1);
    (void)PresetName(importFile_, name, n);
    std::string path, caption;
    const int32_t handle = OpenChosenFile(importFile_, "Text-Datei importieren (*.txt)", path, caption);
    if (handle <= 0)
        return 0;
    HandleCloser closer(handle);
    ImportRequest request;
    // Must come before the target and flags are set and the reader runs, since it clears the marks
    // of the last import and gives the request its file name.
    TakeChosenFile(path, request);
    request.target = n;
    request.importFlags = kImportOverwrite;
    AsciiFile reader;
    if (const char* text = reader.Attach(handle)) {
        request.Fail(text);
    } else {
        ImportTextFile(reader, request, importFile_, settings);
        (void)reader.Detach();
    }
    Store().NotifyDataChanged(false);
    ShowResult(request, path.c_str(), caption.c_str());
    return request.setsRead;
}

// Common frame of the import commands: it chooses and opens the file, lets reader fill the request
// and then reports. The reader gets a handle that it must not close, because the guard in the
// inner block does so.
int32_t DataLoader::RunImportCommand(int filterIndex, const char* extension, const char* title,
                                     const std::function<void(int32_t, ImportRequest&)>& reader)
{
    importFile_.SetFilterIndex(filterIndex);
    importFile_.SetDefaultExtension(extension);
    (void)importFile_.DropForeignExtension();
    std::string path, caption;
    const int32_t handle = OpenChosenFile(importFile_, title, path, caption);
    if (handle <= 0)
        return 0;
    ImportRequest request;
    {
        // The block ends before the notifications, so the file is already closed when the view is
        // updated or a message is shown.
        HandleCloser closer(handle);
        TakeChosenFile(path, request);
        reader(handle, request);
    }
    Store().NotifyDataChanged(false);
    // An import that read nothing (cancelled, failed) opens no data view.
    if (request.setsRead > 0)
        Host().ShowInDataView(request.importFlags);
    ShowResult(request, path.c_str(), caption.c_str());
    return request.setsRead;
}

int32_t DataLoader::ImportImageIntoSet(const char* name, int32_t n, uint32_t options)
{
    if (n < 0 || n >= static_cast<int32_t>(Store().SetCount()))
        return 0;
    importFile_.SetFilterIndex(5);
    importFile_.SetDefaultExtension("bmp");
    (void)importFile_.DropForeignExtension();
    (void)PresetName(importFile_, name, n);
    std::string path, caption;
    const int32_t handle =
        OpenChosenFile(importFile_, "Bitmap-Grafik importieren (*.bmp, *.png, *.jpg, *.tif, *.avi)", path, caption);
    if (handle <= 0)
        return 0;
    ImportRequest request;
    {
        // The handle only shows that the file can be opened; the host reads the picture by its
        // path, after this block has closed the handle again.
        HandleCloser closer(handle);
        TakeChosenFile(path, request);
        request.target = n;
        // Set 0 goes by the flags of the last import, while any later set is overwritten.
        request.importFlags = n > 0 ? kImportOverwrite : LastImportFlags();
    }
    // A text the host has already stored in the request is more precise and is kept; the general
    // one is added only when there is none.
    if (Host().ImportImageFile(request, path.c_str(), options) < 0 && !request.Failed())
        request.Fail(kUnknownKind);
    Store().NotifyDataChanged(false);
    Host().ShowInDataView(request.importFlags);
    ShowResult(request, path.c_str(), caption.c_str());
    return request.setsRead;
}

bool DataLoader::ImportBinaryIntoSet(const char* name, int32_t n, const BinImportFormat* format)
{
    if (n < 0 || n >= static_cast<int32_t>(Store().SetCount()))
        return false;
    importFile_.SetFilterIndex(6);
    (void)PresetName(importFile_, name, n);
    std::string path, caption;
    const int32_t handle = OpenChosenFile(importFile_, "Datei im Binärformat importieren", path, caption);
    if (handle <= 0)
        return false;
    ImportRequest request;
    {
        HandleCloser closer(handle);
        TakeChosenFile(path, request);
        request.target = n;
        request.importFlags = n > 0 ? kImportOverwrite : LastImportFlags();
        ImportBinary(handle, request, format);
    }
    Store().NotifyDataChanged(false);
    Host().ShowInDataView(request.importFlags);
    ShowResult(request, path.c_str(), caption.c_str());
    // Even an empty result, which ShowResult does not display, counts as no success here.
    return !request.result.has_value();
}

// Records the chosen path for the chooser and the request at the start of an import and clears the
// marks left by the one before. The text is copied to loadPath_ so that the request does not
// depend on the lifetime of the caller's string.
void DataLoader::TakeChosenFile(const std::string& path, ImportRequest& request)
{
    importFile_.SetName(path.c_str(), 0);
    ClearImportMarks();
    loadPath_ = path;
    request.fileName = loadPath_.c_str();
}
