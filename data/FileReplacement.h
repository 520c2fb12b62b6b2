// Safe replacement of a file: the new contents go to a temporary file in the
// target's folder (the folder of a symbolic link's target), which takes the old
// file's mode and is renamed over the target only once it is whole, so a failed
// save leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>

class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Creates the temporary file for path and returns its handle in fd.
    // 0 on success, else a data-file code or run-time error number.
    // tag goes before the random part of the temporary name (".<name>.<tag>XXXXXX").
    [[nodiscard]] int32_t Begin(const char* path, int* fd, bool keepExtension = false, const char* tag = "");

    // Flushes and closes fd and renames the temporary file over the target;
    // 0 on success, else the error (the temporary file is then removed).
    [[nodiscard]] int32_t Commit(int fd);

    // Closes fd and removes the temporary file; the target is untouched.
    void Abort(int fd);

    // For libraries that create their output by name: a fresh empty
    // temporary file beside the target (with the old file's mode) whose name
    // the library writes to; a library that refuses an existing file removes
    // it first. 0 on success, else the error.
    // With keepExtension the temporary name ends in the target's extension,
    // for libraries that choose the format by the name.
    [[nodiscard]] int32_t BeginNamed(const char* path, bool keepExtension = false, const char* tag = "");
    // Gives the written temporary file the mode chosen at BeginNamed, flushes
    // it to disk and renames it over the target; 0 or the error (the
    // temporary file is then removed).
    [[nodiscard]] int32_t CommitNamed();
    // Removes the temporary file (if the library left one).
    void AbortNamed();

    // Keeps the old target as backupPath once the new file is whole: a hard
    // link to the old file (a copy where links are refused) is made now
    // beside it and renamed to backupPath just before the new file takes the
    // target's place, so the previous backup stays until then. 0 or the error.
    int32_t KeepBackup(const std::string& backupPath);

    bool Active() const { return !temp_.empty(); }
    const std::string& TempPath() const { return temp_; }
    const std::string& TargetPath() const { return target_; }

private:
    void DropHeld();

    std::string target_;
    std::string temp_;
    std::string held_;
    std::string backup_;
    uint32_t mode_ = 0;
};

// The path a write to path reaches: symbolic links followed (also a dangling
// last link), so that the file, not the link, is replaced.
std::string ResolveLinkTarget(const std::string& path);
