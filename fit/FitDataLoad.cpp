/*
 * Reads an X/Y pair from a file into a fit document, choosing the reader by the detected kind:
 * stored data sets, a spreadsheet range or text. The routes meet in TakeFileData, which passes
 * compact Double copies to the document, and taken becomes true only after that succeeds. Errors
 * come back as text, and null or an empty string means no error, not that data arrived: callers
 * must look at taken. The two functions that open a file handle also call ModelModified; the
 * readers they use leave that to their caller.
 */
#include "fit/FitDataLoad.h"

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/AsciiFile.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "data/TextImportSettings.h"
#include "data/UnknownFile.h"
#include "data/XtdDataFile.h"
#include "data/d2DSet.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "spreadsheet/SheetImport.h"

namespace {

constexpr const char* kNoSuitableSets = "Die Datei enthält keine geeigneten Datensätze!";
constexpr const char* kComplex = "Komplexe Daten können nicht gelesen werden!";
constexpr const char* kUnknownKind = "Kann Dateiformat nicht erkennen!";
constexpr const char* kBadLayout = "Das gewählte Dateiformat kann hier nicht verarbeitet werden!";
constexpr const char* kChooseSet = "Welcher Datensatz soll gelesen werden?";
constexpr const char* kChooseSetCaption = "Datensatzauswahl";
constexpr uint16_t kDataLoadGridKey = 30000;

bool IsComplex(const Arry* a)
{
    return a && a->ElemType() == ArryElemType::Complex;
}

// The pair taken as data read from a file (source kind 3); Double copies of
// what the arrays show.
const char* TakeFileData(FitDocument& doc, const Arry& x, const Arry& y)
{
    Arry cx = FitCompactCopy(x);
    Arry cy = FitCompactCopy(y);
    return doc.TakeData(cx, cy, 3);
}

}  // namespace

const char* LoadFitDataSet(FitDocument& doc, xdfile& f, int arrays, int32_t index, bool* taken)
{
    // Cleared before anything can fail, so that each early return leaves a defined answer.
    if (taken)
        *taken = false;
    FitReadArrays read;
    std::string title;
    // -1 has every bit set and would pass the mask test, so it is excluded first and goes on to
    // the question below. Otherwise the marker bit selects a store set, and the remaining bits are
    // its ordinal.
    if (index != -1 && (index & kFitStoreSetIndex)) {
        const int32_t ordinal = index & ~kFitStoreSetIndex;
        if (const char* error = f.ReadStoreSet(ordinal, read.a, &title, nullptr))
            return error;
    } else {
        const uint16_t key = arrays == 2 ? 2 : kDataLoadGridKey;
        const auto count = static_cast<int32_t>(f.CountDataSets(key));
        if (count <= 0)
            return kNoSuitableSets;
        // An index outside 0 to count - 1 makes the user choose. If the answer is out of range
        // too, the function returns null with taken still false: nothing was read, but it is no
        // error.
        if (index < 0 || index >= count) {
            index = doc.Questions().AskIndex(kChooseSet, kChooseSetCaption, count, 0);
            if (index < 0 || index >= count)
                return nullptr;
        }
        if (const char* error = f.ReadDataSetArrays(index, read.a, key, -1, &title, nullptr))
            return error;
    }
    // X and Y are both required; a missing third array is accepted, since only the first two are
    // passed on.
    if (!read.a[0] || !read.a[1])
        return DataFileErrorText(DFE_UnknownObject);
    if (IsComplex(read.a[0]) || IsComplex(read.a[1]) || (arrays == 3 && IsComplex(read.a[2])))
        return kComplex;
    if (const char* error = TakeFileData(doc, *read.a[0], *read.a[1]))
        return error;
    if (taken)
        *taken = true;
    doc.SetDescription(title.c_str());
    return nullptr;
}

std::string ReadFitTextData(FitDocument& doc, AsciiFile& reader, TextImportSettings& options, TextImportUi* ui,
                            bool* taken)
{
    if (taken)
        *taken = false;
    // The settings belong to the caller, so this pointer into the document and the flags set below
    // remain in them after the return.
    options.owner = &doc.Data().dataFile;
    options.flags |= 0x3C;
    d2DSet set;
    std::string error;
    if (!ImportTextData(reader, set, options, ui, &error))
        return error;
    // The layout is judged after the import, and the document is still untouched if it is refused.
    switch (options.layout) {
    case TextRows:
    case TextColumns: break;
    case TextFree: {
        // One series: its abscissae are the point numbers.
        const std::vector<double> y = FitValues(set.Y);
        // Three values get the abscissae 0, 1 and 2.
        std::vector<double> x(y.size());
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<double>(i);
        Arry ax = FitArrayOf(x);
        Arry ay = FitArrayOf(y);
        set.X.Swap(ax);
        set.Y.Swap(ay);
        break;
    }
    default: return kBadLayout;
    }
    if (const char* e = TakeFileData(doc, set.X, set.Y))
        return e;
    if (taken)
        *taken = true;
    doc.SetDescription("");
    return {};
}

std::string LoadFitSheetRange(FitDocument& doc, const std::string& path, FitDataLoadHost& host, bool* taken)
{
    if (taken)
        *taken = false;
    // Declared before the importer that receives its address, so it is destroyed after it.
    d3DSet values;
    SheetImport sheet(&values, 0);
    std::string error;
    // The error text may be empty here; taken, still false, then tells the caller that no data
    // came.
    if (host.ImportSheetRange(path, sheet, error) < 0)
        return error;
    if (const char* e = TakeFileData(doc, values.X, values.Y))
        return e;
    if (taken)
        *taken = true;
    std::string title;
    // Without any joined texts the name of the source serves as the title; if that is empty as
    // well, the description is set to null.
    if (sheet.JoinTexts(title, " vs. ", true) == 0)
        sheet.CopySourceName(title);
    if (!title.empty())
        doc.SetDescription(title.c_str());
    else
        doc.SetDescription(nullptr);
    return {};
}

std::string LoadFitTextFile(FitDocument& doc, const char* path, TextImportSettings& options,
                            const TextImportSettings* given, TextImportUi* ui, bool* taken)
{
    if (taken)
        *taken = false;
    // Given settings replace the caller's options completely, before the reading adds its own
    // flags.
    if (given)
        options = *given;
    int handle = 0;
    if (const char* error = OpenFileHandle(path, 0, &handle))
        return error;
    // Locals are destroyed in reverse order, so the reader goes before the closer that holds the
    // handle.
    HandleCloser closer(handle);
    AsciiFile reader;
    if (const char* e = reader.Attach(handle))
        return e;
    bool read = false;
    std::string error = ReadFitTextData(doc, reader, options, ui, &read);
    (void)reader.Detach();
    // ReadFitTextData does not report the change itself; a failed read must not mark the model as
    // modified.
    if (read)
        doc.ModelModified();
    if (taken)
        *taken = read;
    return error;
}

std::string LoadFitDataFile(FitDocument& doc, const char* path, int32_t index, TextImportSettings& options,
                            FitDataLoadHost& host)
{
    int handle = 0;
    if (const char* error = OpenFileHandle(path, 0, &handle))
        return error;
    HandleCloser closer(handle);
    UnknownFile detector;
    uint16_t kind = detector.DetectKind(handle, path);
    // Reduces a kind with several bits to one value, as the switch compares for equality; 0x80
    // wins over 0x40, so 0xC0 becomes 0x80.
    if (kind & 0x80)
        kind = 0x80;
    else if (kind & 0x40)
        kind = 0x40;
    std::string error;
    bool taken = false;
    switch (kind) {
    case FileKindXdf: {
        XtdDataFile file;
        const char* e = file.OpenHandle(handle, 0);
        // Skipped when opening failed, so that the first error is kept; the file is detached in
        // either case.
        if (!e)
            e = LoadFitDataSet(doc, file, doc.Data().dataDims, index, &taken);
        error = e ? e : "";
        (void)file.Detach();
        break;
    }
    // The host works from the path, while the handle used for detection stays open until this
    // function returns.
    case FileKindExcel: error = LoadFitSheetRange(doc, path, host, &taken); break;
    case FileKindText: {
        AsciiFile reader;
        if (const char* e = reader.Attach(handle))
            error = e;
        else
            error = ReadFitTextData(doc, reader, options, host.TextUi(), &taken);
        (void)reader.Detach();
        break;
    }
    default: error = kUnknownKind; break;
    }
    // Covers all three readers at once; an abandoned choice or an error leaves taken false and the
    // model unmarked.
    if (taken)
        doc.ModelModified();
    return error;
}
