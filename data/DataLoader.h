// The imports of the data-set store without windows: text files into one or
// several sets (with titles from a header line), and the reading jobs they
// run. The client window owns one loader and answers its questions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/DataImporter.h"
#include "data/RandomFile.h"
#include "data/TextImportSettings.h"

#include "data/XFileData.h"

class AsciiFile;
class SteppedJob;
class xdfile;

// The header line of a text file: its fields name the sets.
class HeaderFields {
public:
    // Splits the line by the separator that gives the most fields (tab,
    // ';', ',' unless it is the decimal character), else by blanks.
    void Set(const std::string& line, char decimal);
    // Prepares the titles when the header has at least max(x, y) fields.
    bool SelectXY(int32_t x, int32_t y);
    bool Prepared() const { return prepared_; }
    // "<field n> vs. <X field>" (n 1-based; empty beyond the fields).
    std::string Title(int32_t n) const;
    const std::string& Line() const { return line_; }
    int32_t Count() const { return static_cast<int32_t>(fields_.size()); }
    char Separator() const { return separator_; }

private:
    std::string line_;
    std::vector<std::string> fields_;
    char separator_ = ' ';
    bool prepared_ = false;
    std::string xField_;
};

// What this program cannot load into sets yet (the error text).
extern const char kLoadNoSpreadsheets[];

// The filter lists of the client's file-name objects: 0 data-set files,
// 1 xdf only, 2 import files, 3 projects, any other all files.
const char* ImportFileFilter(int set);

// Where the automatic import sends a file of the detected kind.
enum class LoadRoad { Project, IVCurveThenBinary, Xdf, Asyst, Spreadsheet, Image, Text, Unknown };
LoadRoad LoadRoadFor(uint16_t kind, const char* path);

// The open dialog of an import: a preset display name is taken without
// dialog. A handle (> 0), 0 when no file was chosen, less on failure (error
// and caption say why); path receives the file's name.
int32_t OpenDataFileDialog(XFileData& data, const char* title, std::string& path, std::string& error,
                           std::string& caption);

// Whether the 8 bytes at the offset read as a time "hh:mm:ss".
bool IsTimeAt(RandomImport& reader, uint32_t offset);

class DataLoader : public DataImporter {
public:
    DataLoader(DataSetStore& store, ImportHost& host, TextImportUi& textUi);

    // The client's last-used text import settings.
    TextImportSettings& LastTextSettings() { return lastText_; }
    // Runs a reading job over a file of that many bytes (default: in a
    // plain loop); the window layer runs large ones under its progress
    // dialog. Returns the job's end code.
    void SetJobRunner(std::function<int(SteppedJob&, int64_t)> runner) { runJob_ = std::move(runner); }
    // Opens a project file that a load meets (the client's projects); it
    // shows its own errors. Without one such a file cannot be loaded.
    void SetProjectOpener(std::function<void(const std::string&)> opener) { openProject_ = std::move(opener); }

    // The import command pattern: filter index and default extension of the
    // import file data, its dialog with the title, then with a file the
    // import marks cleared, the reader on the handle, the notices, the data
    // view and the result under the dialog's caption. The sets read.
    int32_t RunImportCommand(int filterIndex, const char* extension, const char* title,
                             const std::function<void(int32_t, ImportRequest&)>& reader);

    // A text file into one or several sets; the reader is on the file,
    // fileData names it. Settings null: the last-used ones. The result goes
    // into the request (none: success); a cancel sets the target to -2.
    void ImportTextFile(AsciiFile& reader, ImportRequest& request, XFileData& fileData,
                        TextImportSettings* settings);

    // An ASYST data file on the handle (adopted and given back).
    void ImportAsyst(int32_t handle, ImportRequest& request);
    // Raw values by the format (null: the client's own, with its dialog).
    void ImportBinary(int32_t handle, ImportRequest& request, const BinImportFormat* format);
    BinImportFormat& BinaryFormat() { return binaryFormat_; }
    // An I-V curve file (module file or "DATA" file) into one set.
    void ImportIVCurve(int32_t handle, ImportRequest& request);

    // The client's file-name objects: data-set files, import files, projects.
    XFileData& SetFile() { return setFile_; }
    XFileData& ImportFile() { return importFile_; }
    XFileData& ProjectFile() { return projectFile_; }
    // Mode 10 loads data sets (xdf), any other the automatic import; a file
    // name in the request is used without dialog. The number of sets read.
    int32_t LoadDataFile(int mode, ImportRequest& request);
    // A request on the stack with the target, the import marks cleared, then
    // LoadDataFile and, when sets were read, the notices and the data view.
    int32_t LoadDataFileByName(int mode, const char* name, int32_t target);
    // An object of an xdf file by its ordinal in the directory (the load
    // message of the windows); the number of sets read.
    int32_t LoadObject(const char* path, int32_t ordinal);
    // The data-set records chosen from the file (all with readAll bit 1).
    void ReadXdfDataSets(xdfile& file, ImportRequest& request);
    // The project of the file being loaded opens in place of data sets.
    void OpenProjectFile(ImportRequest& request);
    void ReadXdfDataSet(xdfile& file, ImportRequest& request, int32_t record);
    void ReadXdfArray(xdfile& file, ImportRequest& request, int32_t record);
    // A store-set record into the request's target (asked for when none).
    void ReadStoreSetObject(xdfile& file, ImportRequest& request, int32_t record);
    // The layer names of record k (type 42) handed to the host.
    void ReadLayerNames(xdfile& file, ImportRequest& request, int32_t record);
    void ReadUserButton(xdfile& file, ImportRequest& request, uint32_t entry);
    // Request 1017: an xdf file (or another kind) into set n; a: data-set
    // record a - 1 (negative: the last one), 0: the record choice.
    int32_t LoadIntoSet(const char* name, int32_t n, int32_t a);
    // Request 1018: a text file into set n with the settings (or none).
    int32_t ImportTextIntoSet(const char* name, int32_t n, TextImportSettings* settings);
    // Request 1019: a raw binary file into set n by the format (none: the
    // client's own with its dialog); true when no result text came back.
    bool ImportBinaryIntoSet(const char* name, int32_t n, const BinImportFormat* format);
    // Request 1021: a picture (a frame of a multi-image file or a video the
    // user picks) into set n through the host's image import with its
    // option flags; the number of sets read.
    int32_t ImportImageIntoSet(const char* name, int32_t n, uint32_t options);
    // The file of an import that others read: the filter index, the name
    // (a complete one needs no dialog, a pattern is the dialog's proposal),
    // else the dialog with the title; the chosen file must open. False
    // without a file (a failure to open shown); path receives the name.
    bool ChooseImportFile(const char* name, int filterIndex, const char* title, std::string& path);

private:
    // Shows the request's result (none or empty: nothing) with the name.
    void ShowResult(const ImportRequest& request, const char* name, const char* caption);
    // The dialog and the opening of the chosen file; a failure to open is
    // shown. The handle, or 0 or less when there is none.
    int32_t OpenChosenFile(XFileData& data, const char* title, std::string& path, std::string& caption);
    // The chosen file becomes the import's: its name in the file data, the
    // marks of the import before cleared, and the request reading it.
    void TakeChosenFile(const std::string& path, ImportRequest& request);
    // Names a file for a request into set n (its comment when none given).
    bool PresetName(XFileData& data, const char* name, int32_t n);
    int RunJob(SteppedJob& job, int64_t bytes);
    void ReadTextColumns(ImportRequest& request, std::vector<Arry>& columns, const TextImportSettings& s,
                     const HeaderFields& header, bool interactive);
    void ReadTextRows(AsciiFile& reader, ImportRequest& request, const TextImportSettings& s, const HeaderFields& header,
                  bool interactive);
    void ReadTextTriples(AsciiFile& reader, ImportRequest& request, const TextImportSettings& s,
                     std::vector<Arry>& columns, const HeaderFields& header, bool interactive);
    void ReadTextSingle(AsciiFile& reader, ImportRequest& request, const TextImportSettings& s,
                    const HeaderFields& header, bool interactive);
    bool StoreSet(ImportRequest& request, Arry* x, Arry* y, Arry* z, uint32_t mode, bool interactive);

    TextImportUi& textUi_;
    TextImportSettings lastText_;
    std::function<int(SteppedJob&, int64_t)> runJob_;
    std::function<void(const std::string&)> openProject_;
    BinImportFormat binaryFormat_;
    XFileData setFile_;
    XFileData importFile_;
    XFileData projectFile_;
    std::string loadPath_;
};
