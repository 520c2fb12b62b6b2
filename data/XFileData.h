// The program's file-name object: the name with its dialog data, an optional
// display name that stands for it, the data-file kind, the mode word saying
// how the file is to be created or opened, the owner that is asked and told,
// and the backup extension. Names may use '/' or '\' as separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CommentDialogPort;
class DataFile;
class FileQuestions;
class xdfile;

class XFileData {
public:
    // Data-file kinds.
    static constexpr uint32_t kXdf = 0, kAsyst = 1, kText = 2, kBinary = 3;
    // Mode word: the action in bits 0-2 and the flags.
    static constexpr uint32_t kActionMask = 7;
    static constexpr uint32_t kOpenDialog = 0x20, kOpenNow = 0x40, kMultiSelect = 0x80,
                              kNeedNotExist = 0x100, kNameAsIs = 0x200;
    // SetName flags.
    static constexpr uint32_t kSetEmpty = 1, kDisplayGiven = 2, kDisplayBuffer = 4,
                              kDisplayOnly = 8, kCompletePlain = 0x10, kCompleteAny = 0x20;
    // Dialog flags (explorer style, long names, directory not changed) and
    // the bits that the dialogs act on.
    static constexpr uint32_t kDialogBaseFlags = 0x280008;
    static constexpr uint32_t kDlgOverwritePrompt = 0x2, kDlgHideReadOnly = 0x4,
                              kDlgMultiSelect = 0x200, kDlgMustExist = 0x1000;
    // Room of the name buffer for a multiple selection, in bytes.
    static constexpr size_t kMultiSelectRoom = 105000;

    XFileData() = default;
    XFileData(const XFileData&) = delete;
    XFileData& operator=(const XFileData&) = delete;
    virtual ~XFileData() = default;

    // The effective name: the display name when one is set, else the buffer.
    const char* GetName() const;
    const char* GetDisplayName() const;
    const char* GetFileNamePart() const;
    const char* GetExtension() const;
    const std::string& Buffer() const { return buffer_; }
    uint32_t GetKind() const { return kind_; }
    void SetFileKind(uint32_t kind) { kind_ = kind; }
    uint32_t Mode() const { return mode_; }
    void SetMode(uint32_t mode) { mode_ = mode; }
    FileQuestions* Owner() const { return owner_; }
    void SetOwner(FileQuestions* owner) { owner_ = owner; }
    uint32_t DialogFlags() const { return dialogFlags_; }
    // The dialog flags for the next dialogs (the base flags are added).
    void SetDialogFlags(uint32_t flags);

    // True when the name buffer was written (see the flag constants).
    bool SetName(const char* name, uint32_t flags);
    void SetDisplayName(const char* name) { SetName(name, kDisplayOnly); }
    void SetNameOrCurrent(const char* name, const char* fallback);
    // name completed to a full path; a bare name takes the folder of the
    // current name unless system is set.
    std::string FullPath(const char* name, bool system) const;

    // Each returns false, changing nothing, when the name has no file-name
    // part (it is empty or ends in a separator).
    bool SetExtension(const char* ext);
    void SetFileNamePart(const char* name);
    void SetDirectory(const char* dir);
    // Replaces the buffer's tail from pos by text (null cuts it, with a
    // separator right before pos); sep goes before a text appended to a
    // non-empty name that does not already end in it.
    void ReplaceTail(size_t pos, const char* text, char sep);
    // Cuts an extension that is neither the default extension nor one of the
    // selected filter's patterns; true when it was cut.
    bool DropForeignExtension();

    // "Text (*.txt)|*.txt|Alle (*.*)|*.*|": pairs of description and pattern.
    void SetFilter(const char* filter);
    const std::vector<std::pair<std::string, std::string>>& Filters() const { return filters_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    int FilterIndex() const { return filterIndex_; }
    void SetDefaultExtension(const char* ext) { defaultExt_ = ext ? ext : ""; }
    const std::string& DefaultExtension() const { return defaultExt_; }
    void SetInitialDirectory(const char* dir) { initialDir_ = dir ? dir : ""; }
    const std::string& InitialDirectory() const { return initialDir_; }

    // At most 7 characters; empty: no backup.
    void SetBackupExtension(const char* ext);
    const std::string& BackupExtension() const { return backupExt_; }
    // The name the old file of name is kept under.
    static std::string BackupName(const std::string& name, const std::string& ext);

    // Sets the mode, asks for a name unless a display name is preset, and
    // resolves the mode; non-zero when a name is ready.
    int Prompt(uint32_t mode, const char* caption);
    // The save dialog with the present dialog flags; true when confirmed.
    bool RunSaveDialog(const char* caption);
    // The open dialog with the present dialog flags: 0 when cancelled, else
    // 1, or with multiple selection the position of the first file name in
    // the buffer, which then holds the first full path and the further file
    // names, each zero-terminated, the list ended by an empty text.
    int RunMultiSelect(const char* caption);
    // Settles actions 3, 4, 6 and 7 by the file's existence and the owner's
    // answer; false (mode word 0) when the question was cancelled.
    bool ResolveMode();

    // Creates or opens the data file by the mode word (file is of the
    // object's kind); failures are reported to the owner once.
    bool OpenFile(DataFile& file);
    // Prompt, then (when given) the comment dialog, captioned with the name
    // unless it has a caption, which must end with OK; then a data-file
    // object of the kind, opened with mode bit 0x40.
    std::unique_ptr<DataFile> OpenNew(uint32_t mode, const char* caption,
                                      CommentDialogPort* commentDialog = nullptr);
    bool OpenInto(std::unique_ptr<DataFile>& holder, uint32_t mode, const char* caption,
                  CommentDialogPort* commentDialog = nullptr);
    // The data-file object for the name already set, opened with 0x40.
    bool MakeDataFile(std::unique_ptr<DataFile>& holder);
    // A new, unopened data-file object of kind (null for an unknown kind).
    static std::unique_ptr<DataFile> NewDataFile(uint32_t kind);
    // Numbers the name (field of width digits) until it names no file; null,
    // the overflow text, or "" when a question was cancelled.
    const char* NextFreeNumberedName(uint32_t width);

    // Reports text about the name to the owner, with the default caption
    // when caption is null.
    void ShowError(const char* text) { ShowErrorCaption(text, nullptr); }
    void ShowErrorCaption(const char* text, const char* caption);

    // The name as a file-name record of the container (flag marks it); the
    // record of ordinal key read back sets the name. Null or an error text.
    [[nodiscard]] const char* WriteToXdf(xdfile& file, uint8_t flag) const;
    [[nodiscard]] const char* ReadFromXdf(int32_t key, xdfile& file, uint8_t* flag);

protected:
    void ClearDisplayName();
    char Separator() const;

private:
    friend class NumberedFileNames;

    bool CreateByKind(DataFile& file);
    bool OpenByKind(DataFile& file);

    uint32_t dialogFlags_ = 0;
    std::string buffer_;
    std::vector<std::pair<std::string, std::string>> filters_;
    int filterIndex_ = 1;
    std::string initialDir_;
    std::string defaultExt_;
    // Not owned; displayIsBuffer_ makes the buffer itself the display name.
    const char* display_ = nullptr;
    bool displayIsBuffer_ = false;
    uint32_t kind_ = kXdf;
    uint32_t mode_ = 0;
    FileQuestions* owner_ = nullptr;
    std::string backupExt_;
};

// Stores flags with the base dialog flags added.
void SetFileDialogFlags(uint32_t& out, uint32_t flags);
