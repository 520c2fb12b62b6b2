// Change detection for the file a name was loaded from: file times in the
// 100 ns ticks since 1601 that stored files use, and the question before a
// changed file is overwritten.
#include "data/XFileDataTimed.h"

#include <string>
#include <sys/stat.h>

#include "data/DataFile.h"
#include "data/DataFileError.h"
#include "data/FileQuestions.h"
#include "data/xdfile.h"

namespace {

// Guards a save against overwriting a file that changed since it was loaded. OpenChecked opens
// through OpenInto and stores the write time in seen_; SaveChecked compares that time with the
// disk before it reuses the loaded name. Callers turn on loaded_ through SetLoaded, and call
// RememberTime after a finished save, or their own write counts as a change next time.
const char kChanged[] = " :\n\nDie Datei wurde seit dem letzten Zugriff geändert! Trotzdem überschreiben?";
// Seconds from 1601-01-01 to 1970-01-01.
constexpr uint64_t kEpochOffset = 11644473600ull;

bool StatTime(const char* name, int which, uint64_t& out)
{
    struct stat st;
    if (!name || ::stat(name, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    const struct timespec& t = which == 0 ? st.st_ctim : which == 1 ? st.st_atim : st.st_mtim;
    // Times before 1601 are refused, as the sum would be negative. Seconds between 1601 and 1970
    // are negative too, but wrap in uint64_t and come right once the offset is added.
    if (t.tv_sec < -int64_t(kEpochOffset))
        return false;
    // Example: 1 second and 250 ns after the start of 1970 give 11644473601 * 10000000 + 2 =
    // 116444736010000002.
    out = (uint64_t(t.tv_sec) + kEpochOffset) * 10000000ull + uint64_t(t.tv_nsec) / 100;
    return true;
}

}  // namespace

double FileTimeToSeconds(uint32_t low, uint32_t high)
{
    // One step of high is 2^32 ticks, or 429.4967296 seconds; high 1 with low 10000000 gives
    // 430.4967296.
    return high * 429.4967296 + low / 1e7;
}

bool GetFileTimeSeconds(const char* name, double& out, int which)
{
    uint64_t ticks;
    if (!StatTime(name, which, ticks))
        return false;
    out = FileTimeToSeconds(uint32_t(ticks), uint32_t(ticks >> 32));
    return true;
}

bool GetWriteTime(const char* name, uint64_t& out)
{
    return StatTime(name, 2, out);
}

void XFileDataTimed::RememberTime()
{
    // With kUnknownTime, SaveChecked skips its question.
    if (!GetWriteTime(GetName(), seen_))
        seen_ = kUnknownTime;
}

bool XFileDataTimed::OpenChecked(std::unique_ptr<DataFile>& holder, const char* name, bool asXdf,
                                 const char* caption)
{
    if (name && *name) {
        SetName(name, kSetEmpty | kDisplayBuffer);
        loaded_ = false;
    }
    if (asXdf && GetKind() == kXdf) {
        // kOpenNow is left out so that the container is opened below, where its error can be
        // examined before it is shown.
        if (!OpenInto(holder, kOpenDialog, caption))
            return false;
        const char* error = nullptr;
        if (auto* xdf = dynamic_cast<xdfile*>(holder.get()))
            error = xdf->Open(GetName(), 0);
        // Errors travel as texts, so this one is recognised by comparing texts. For an empty file
        // the call succeeds with an empty holder, which callers must expect.
        if (error && std::string(error) == DataFileErrorText(17225)) {
            // A file too short for a container: an empty one is no failure.
            DataFile plain;
            if (!plain.OpenRead(GetName(), 0) && plain.Length() == 0)
                error = nullptr;
            (void)plain.Close(false);
            holder.reset();
        }
        if (error) {
            holder.reset();
            ShowErrorCaption(error, "Fehler beim Öffnen der Datei!");
            return false;
        }
    } else {
        holder.reset();
        if (!OpenInto(holder, kOpenDialog | kOpenNow, caption))
            return false;
    }
    RememberTime();
    return true;
}

bool XFileDataTimed::SaveChecked(std::unique_ptr<DataFile>& holder, const char* name, const char* caption,
                                 CommentDialogPort* commentDialog)
{
    if (name && *name) {
        SetName(name, kDisplayOnly);
    } else if (name) {
        ClearDisplayName();
    }
    if (!name || !*name) {
        if (loaded_) {
            uint64_t now;
            // Any difference counts, an older time too. A file that has vanished is not asked
            // about.
            if (seen_ != kUnknownTime && GetWriteTime(GetName(), now) && now != seen_) {
                std::string text = std::string(GetName()) + kChanged;
                if (!Owner() || !Owner()->AskYesNo(text.c_str(), caption))
                    return false;
            }
            // With a display name set, Prompt skips the save dialog; clearing it below brings the
            // dialog up.
            SetName(Buffer().c_str(), kSetEmpty | kDisplayBuffer);
        } else {
            ClearDisplayName();
        }
    }
    return OpenInto(holder, kOpenNow | 1, caption, commentDialog);
}
