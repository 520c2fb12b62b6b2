// Data read from files into the fit document: a data set or a store data set
// of an xdf file, a text file in one of the import layouts, and a data file
// of any kind, told apart by its contents. Every loader leaves the
// document's data as they were when it fails and returns the error text.
#pragma once

#include <cstdint>
#include <string>

class AsciiFile;
class FitDocument;
class SheetImport;
class TextImportUi;
class xdfile;
struct TextImportSettings;

// What the loaders need of the window: the text-import dialog and boxes,
// and the range import of a workbook.
class FitDataLoadHost {
public:
    virtual ~FitDataLoadHost() = default;
    virtual TextImportUi* TextUi() = 0;
    // The range of the workbook the user marks (rows, columns and pairs of
    // them) into the import's set; negative when cancelled or failed, with
    // the error (empty for a cancel).
    virtual int ImportSheetRange(const std::string& path, SheetImport& sheet, std::string& error) = 0;
};

// Marks an index of LoadFitDataSet as that of a store data set.
constexpr int32_t kFitStoreSetIndex = static_cast<int32_t>(0x80000000u);

// Data set index of the file (of those with key 2 for two arrays, 30000 for
// grids), asking "Welcher Datensatz soll gelesen werden?" when the index is
// negative or too large; with kFitStoreSetIndex the store data set of that
// ordinal. Null on success and when the choice was cancelled; taken tells
// which.
const char* LoadFitDataSet(FitDocument& doc, xdfile& f, int arrays, int32_t index, bool* taken = nullptr);

// The text file read with the options (shown in the text-import dialog
// through ui) into a local set; layouts 0 and 1 as read, layout 6 with the
// abscissae 0, 1, 2, ...; other layouts are refused. Empty on success and
// for a cancelled dialog, else the error.
std::string ReadFitTextData(FitDocument& doc, AsciiFile& reader, TextImportSettings& options, TextImportUi* ui,
                            bool* taken = nullptr);

// The text file at path read by ReadFitTextData; given options (null: the
// window's own) become the window's options first. On success the model's
// parameters count as changed. Empty on success and for a cancelled
// dialog, else the error.
std::string LoadFitTextFile(FitDocument& doc, const char* path, TextImportSettings& options,
                            const TextImportSettings* given, TextImportUi* ui, bool* taken);

// The marked range of the workbook; its text cells (the last first, joined
// by " vs. "), else the range's source, describe the data.
std::string LoadFitSheetRange(FitDocument& doc, const std::string& path, FitDataLoadHost& host, bool* taken = nullptr);

// The file's kind decides: xdf data sets, workbook ranges, text files; on
// success the model's parameters count as changed. Empty on success and
// for a cancelled choice, else the error.
std::string LoadFitDataFile(FitDocument& doc, const char* path, int32_t index, TextImportSettings& options,
                            FitDataLoadHost& host);
