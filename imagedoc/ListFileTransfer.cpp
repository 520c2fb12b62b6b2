// The plan and the texts of copying or moving a list's files (see
// ListFileTransfer.h).
#include "imagedoc/ListFileTransfer.h"

#include <algorithm>
#include <sys/stat.h>

#include "base/NewStr.h"
#include "data/FileIdentity.h"
#include "stack/ImageList.h"

namespace {

bool TransferFileExists(const std::string& path)
{
    struct stat st;
    // Only regular files count, so a directory of that name is treated as missing.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    // "/img/a.fit" gives "/img", "/a.fit" keeps its slash as "/", and a bare "a.fit" gives ".",
    // the current directory.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool Chosen(const ImageList& list, int32_t p, bool unmarked)
{
    // The inequality covers both choices: unmarked false takes the marked entries, unmarked true
    // the others.
    return list.GetEntry(p).IsMarked() != unmarked;
}

std::string TransferCounted(const char* format, int32_t n)
{
    NewStr s = NewStr::InitFormatCount(format, n, '|');
    return s.Text() ? s.Text() : "";
}

// "Eine [nicht ]markierte Datei" / "%d [nicht ]markierte Dateien", then rest.
std::string Files(int32_t n, bool unmarked, const char* one, const char* many)
{
    // Callers pass the wording with "nicht ", and its 6 characters are cut out for marked files: 3
    // marked ones turn "%d nicht markierte Dateien" into "3 markierte Dateien". For n = 1 the text
    // is used without a number.
    std::string text = n == 1 ? one : TransferCounted(many, n);
    if (!unmarked) {
        const size_t at = text.find("nicht ");
        if (at != std::string::npos)
            text.erase(at, 6);
    }
    return text;
}

} // namespace

int32_t FirstExistingTransferFile(const ImageList& list, bool unmarked)
{
    // Uses the same choice and file test as PlanListTransfer but knows no target, so a file
    // already in the target directory counts as well. An empty list gives -1.
    for (int32_t p = 0; p < list.Count(); ++p)
        if (Chosen(list, p, unmarked) && TransferFileExists(list.Name(p)))
            return p;
    return -1;
}

ListTransferPlan PlanListTransfer(const ImageList& list, bool unmarked, const std::string& targetDir)
{
    ListTransferPlan plan;
    for (int32_t p = 0; p < list.Count(); ++p) {
        if (!Chosen(list, p, unmarked))
            continue;
        const std::string name = list.Name(p);
        if (!TransferFileExists(name)) {
            // This counter and samePath count entries, not files: two frames of one missing file
            // add 2, because duplicates are dropped only further down.
            ++plan.missing;
            continue;
        }
        if (SameFile(DirectoryOf(name), targetDir)) {
            ++plan.samePath;
            continue;
        }
        // Another frame of a file already planned goes with it.
        if (std::any_of(plan.sources.begin(), plan.sources.end(),
                        [&name](const std::string& s) { return SameFile(s, name); }))
            continue;
        // The sources keep the list's order, each file under the name of its first chosen entry.
        plan.sources.push_back(name);
    }
    return plan;
}

std::string TransferCaption(int32_t n, bool move, bool unmarked)
{
    return Files(n, unmarked, "Eine nicht markierte Datei ", "%d nicht markierte Dateien ") +
           (move ? "verschieben:" : "kopieren:");
}

std::string TransferReport(int32_t n, bool move, bool unmarked, bool failed, bool masterKept, int32_t samePath,
                           int32_t missing)
{
    std::string text;
    // With failed set only this sentence is dropped; the notes on the master, equal paths and
    // missing files still follow, each after a blank line.
    if (!failed)
        text = Files(n, unmarked, "Eine nicht markierte Datei wurde ", "%d nicht markierte Dateien wurden ") +
               (move ? "verschoben." : "zum Kopieren angewiesen.");
    if (masterKept)
        text += "\n\nAchtung: Der Master-Eintrag wurde nicht entfernt, obwohl die Datei verschoben wurde!";
    if (samePath > 0)
        text += TransferCounted("\n\n|Eine|%d| Datei||en| wurde||n|", samePath) + " nicht " +
                (move ? "verschoben" : "kopiert") + ", weil Quell- und Zielpfad identisch waren!";
    if (missing > 0)
        text += TransferCounted("\n\n|Eine|%d| Datei||en| wurde||n|", missing) + " nicht gefunden!";
    return text;
}
