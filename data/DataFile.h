// The base of every data-file stream: one POSIX file handle (0 or less = no
// file), positioning, length, checked reads and writes through virtual
// operations that memory streams replace, the four open modes, and the two
// process-wide compression settings of the xdf container.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class FileReplacement;

class DataFile {
public:
    // Size of the staging buffer of deflate and inflate.
    static constexpr uint32_t kCompressionBufferSize = 65472;

    DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    virtual ~DataFile();

    virtual bool IsOpen() const;
    // New position, or -1 on failure.
    [[nodiscard]] virtual int64_t SeekTo(uint32_t offset);
    // Moves by distance from the current position (0 tells the position).
    [[nodiscard]] virtual int64_t SeekBy(int32_t distance);
    // Length of the open file, -1 when it cannot be told.
    [[nodiscard]] virtual int64_t Length();
    // 0 when all bytes were written, else 17220 or the run time's error number.
    [[nodiscard]] virtual int32_t WriteCode(const void* bytes, uint32_t count);
    [[nodiscard]] virtual const char* WriteChecked(const void* bytes, uint32_t count);
    // 0 when all bytes were read, 17225 at the end of the file, else the error.
    [[nodiscard]] virtual int32_t ReadCode(void* buffer, uint32_t count);
    [[nodiscard]] virtual const char* ReadChecked(void* buffer, uint32_t count);
    // True when count is at least the compression limit and the level is not 0.
    virtual bool ShouldCompress(uint32_t count) const;
    // Finishes (when asked) and closes the open file; the text of a failure.
    // A file being replaced is renamed over its target here, unless a write
    // or the finish failed: then it is dropped and the old file stays.
    [[nodiscard]] virtual const char* Close(bool finish);
    // Writes what a format keeps for the end (header, directory); 0 here.
    [[nodiscard]] virtual int32_t Finish();

    // Opens an existing file read-only or (readWrite = 1) read-write. The
    // file open before is closed first (finished when it is modified); when
    // that fails, its failure is returned and no file is opened.
    [[nodiscard]] const char* OpenRead(const char* path, uint8_t readWrite);
    // Mode 0 creates a new file (fails when it exists), 1 replaces the file,
    // 2 appends (creating a missing file), 3 appends to an existing file only.
    // The file open before is closed first, as by OpenRead.
    [[nodiscard]] const char* OpenWrite(const char* path, int32_t mode);
    // While a file is being replaced: the old file becomes backupPath when
    // the new one takes its place (FileReplacement::KeepBackup); 0 or the
    // error (ENOENT when no replacement is under way).
    int32_t KeepBackup(const char* backupPath);
    // Closes the file open before as OpenRead does (its failure is returned
    // and nothing is attached), then adopts the handle.
    [[nodiscard]] const char* Attach(int32_t handle);
    [[nodiscard]] const char* Detach();
    // The target's own file is closed first (finished when modified); the
    // handle is handed over in any case, and the failure of closing the
    // target's file is returned.
    [[nodiscard]] const char* HandOver(DataFile& target);

    int32_t Handle() const { return handle_; }
    bool Modified() const { return modified_ != 0; }
    void SetModified(bool modified) { modified_ = modified ? 1 : 0; }
    // The first write failure since the file was opened (0 = none).
    int32_t WriteError() const { return writeError_; }
    // The name the open (or last) file was opened by; empty for a handle
    // that was attached.
    const std::string& Path() const { return path_; }

    // Failures of closing a file where no caller can receive them (a file
    // finished by its destructor) go to the reporter with the file's name;
    // without one they are written to the standard error. Returns the
    // reporter set before.
    using CloseFailureReporter = void (*)(const std::string& path, const char* text);
    static CloseFailureReporter SetCloseFailureReporter(CloseFailureReporter reporter);

    // Each setter returns the value stored before.
    static int32_t SetCompressionLevel(int32_t level);
    static uint32_t SetCompressionLimit(uint32_t bytes);
    static int32_t CompressionLevel();
    static uint32_t CompressionLimit();

protected:
    // Closes the file held now, finishing it when it is marked modified;
    // the text of a failure.
    [[nodiscard]] const char* CloseCurrent();
    // For destructors: closes the open file as CloseCurrent does and hands a
    // failure to the close-failure reporter.
    void CloseOnDestruction();
    // Hands a failure no caller can receive to the close-failure reporter.
    void ReportLostFailure(const char* text) const;
    // Remembers the first failed write of the open file.
    void NoteWriteError(int32_t code);

    int32_t handle_ = 0;
    uint8_t modified_ = 0;

private:
    [[nodiscard]] const char* OpenCreate(const char* path, int32_t mode);

    int32_t writeError_ = 0;
    std::string path_;
    std::unique_ptr<FileReplacement> replacement_;
};
