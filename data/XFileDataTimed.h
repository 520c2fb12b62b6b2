// A file name that remembers the last-write time of the file it was loaded
// from, so that saving over a file changed on disk since is asked about first.
#pragma once

#include <cstdint>
#include <memory>

#include "data/XFileData.h"

class CommentDialogPort;
class DataFile;

// Seconds since 1601-01-01 of a file time (100 ns ticks in two words).
double FileTimeToSeconds(uint32_t low, uint32_t high);
// The file's time as seconds since 1601: which 0 creation (the last status
// change here), 1 last access, 2 or more last write; false when the file
// cannot be opened.
bool GetFileTimeSeconds(const char* name, double& out, int which);
// The last-write time of name as 100 ns ticks since 1601; false when the file
// cannot be opened.
bool GetWriteTime(const char* name, uint64_t& out);

class XFileDataTimed : public XFileData {
public:
    static constexpr uint64_t kUnknownTime = uint64_t(0xFFFFFFFFu) << 32;

    // Opens the named file (or asks for one) and remembers its time.
    bool OpenChecked(std::unique_ptr<DataFile>& holder, const char* name, bool asXdf, const char* caption);
    // Creates the file to save into: a given name, the loaded file (asking
    // first when it changed on disk) or a name from the save dialog.
    // The comment dialog, when given, runs once the name is known.
    bool SaveChecked(std::unique_ptr<DataFile>& holder, const char* name, const char* caption,
                     CommentDialogPort* commentDialog = nullptr);
    // Takes the file's current time as the one last seen.
    void RememberTime();

    bool Loaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }
    uint64_t SeenTime() const { return seen_; }

private:
    bool loaded_ = false;
    uint64_t seen_ = kUnknownTime;
};
