// The record that travels with one import run (target set, sets written,
// import flags, the file, its result), the program-wide import flags that
// remember the overwrite choice, and what an import asks of the window
// layer: the target-set question, message boxes, notices about sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/IndexList.h"

struct BinImportFormat;
class RandomFile;
class xdfile;
struct ImportRequest;

// Import flags: bit 3 overwrites the target set instead of inserting a new
// set at its place; bits 0 and 1 go to the data view after the import.
constexpr uint32_t kImportOverwrite = 8;
// Options: one of several files imported in a row; "Ok für a&lle" chosen.
constexpr uint32_t kImportSeveralFiles = 1;
constexpr uint32_t kImportOkForAll = 2;
// Marks of the sets the current import wrote (bits 1, 2 and 5).
constexpr uint32_t kImportMarks = 38;

// The program-wide import flags, 0 at start.
uint32_t& LastImportFlags();

struct ImportRequest {
    // Target -1, import flags = LastImportFlags().
    ImportRequest();

    void Fail(std::string text) { result = std::move(text); }
    // A cancel that needs no message.
    void Cancel() { result = std::string(); }
    bool Failed() const { return result.has_value(); }

    int32_t target = -1;      // -1 ask; -2 cancelled or given up
    int32_t setsRead = 0;
    int32_t windowsOpened = 0;  // image files opened in image windows
    uint32_t importFlags = 0;
    uint32_t options = 0;
    const char* fileName = nullptr;  // not owned
    std::optional<std::string> result;  // none after success
    IndexList selection;
    uint8_t readAll = 0;      // bit 1: every data-set record of an xdf file
};

// Answers of the Yes/No/Cancel boxes.
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerCancel = 2;

class ImportHost {
public:
    virtual ~ImportHost() = default;
    // A number 1 .. highest, proposed as the 0-based proposal; checkText
    // null shows no check box, else checked carries its state in and out.
    // The 0-based choice, or -1 when cancelled.
    virtual int32_t AskIndex(const char* caption, const char* prompt, int32_t highest, int32_t proposal,
                             const char* checkText, bool* checked) = 0;
    // Yes, No and Cancel with the question icon: kAnswerYes, kAnswerNo or
    // kAnswerCancel.
    virtual int AskYesNoCancel(const char* text, const char* caption) = 0;
    virtual bool AskYesNo(const char* text, const char* caption) = 0;
    // The error box (caption null: the program's "Fehler:").
    virtual void ShowError(const char* text, const char* caption) = 0;
    // The file error box "%s :\n\n%s" under the caption.
    virtual void FileError(const char* name, const char* text, const char* caption) = 0;
    // What the user is told beside an import that succeeded (how a file
    // was read, how much of it); a host without its own box shows it as
    // FileError does.
    virtual void FileNotice(const char* name, const char* text, const char* caption) { FileError(name, text, caption); }
    virtual void SetBusy(bool /*busy*/) {}
    // The file joins the recent data files.
    virtual void AddRecentDataFile(const char* /*path*/) {}
    // The format dialog of the binary import on the format, with the file
    // attached for reading: 1 OK, 0 cancelled, -1 no such dialog.
    virtual int EditBinaryFormat(BinImportFormat& /*format*/, RandomFile* /*file*/, const char* /*fileName*/)
    {
        return -1;
    }
    // The row list dialog: chosen receives the chosen rows (0-based);
    // false when cancelled.
    virtual bool ChooseRows(const char* /*caption*/, const char* /*prompt*/, const std::vector<std::string>& /*rows*/,
                            IndexList& /*chosen*/)
    {
        return false;
    }
    // The image import of the image windows into sets: the number of sets
    // read, or -1 when this program cannot do it yet.
    virtual int32_t ImportImageFile(ImportRequest& /*request*/, const char* /*path*/, uint32_t /*options*/)
    {
        return -1;
    }
    // The request's workbook (its file name) into sets by a range the user
    // marks; the result goes into the request. False when this program
    // cannot do it.
    virtual bool ImportSpreadsheet(ImportRequest& /*request*/) { return false; }
    // The layer names of a loaded record (nine fields of 32 bytes) replace
    // the program's; false when they cannot be taken.
    virtual bool ReplaceLayerNames(const std::vector<std::string>& /*names*/) { return false; }
    // A user-button record at the file's directory entry joins the program's
    // user buttons; false when they cannot be taken, else *error receives
    // the reading's error or null.
    virtual bool LoadUserButton(xdfile& /*file*/, uint32_t /*entry*/, const char** /*error*/) { return false; }
    // After an import: the data view of the sets it wrote.
    virtual void ShowInDataView(uint32_t /*importFlags*/) {}
    // The windows are told before and after a set's arrays change.
    virtual void AnnounceSetChange(int32_t /*set*/) {}
    virtual void AnnounceSetData(int32_t /*set*/) {}
};
