// The path change of an image list's files (see ListPathChange.h).
#include "imagedoc/ListPathChange.h"

#include "calib/MasterQuestions.h"
#include "data/FileNames.h"
#include "stack/ImageList.h"

#include <algorithm>
#include <cctype>

namespace {

// The directory of a name with its closing separator; empty without one.
std::string DirectoryPart(const std::string& name)
{
    // Both separators count and the last one wins: "a\b/c.fit" gives "a\b/".
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

bool StartsWithNoCase(const std::string& text, const std::string& start)
{
    // The length test has to come first, as std::equal reads start.size() characters of text. The
    // characters are compared as unsigned because tolower is undefined for negative values.
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](unsigned char a, unsigned char b) {
               return std::tolower(a) == std::tolower(b);
           });
}

} // namespace

// Goes through the list once and changes names in place. With "/a/x.fit" replaced by "/b/x.fit",
// "/a/sub/y.fit" becomes "/b/sub/y.fit", while "/c/z.fit" becomes "/b/z.fit" if the user agrees to
// include other directories.
int ReplaceListPath(ImageList& list, const std::string& oldName, const std::string& newName,
                    MasterQuestions& questions)
{
    const std::string oldDir = DirectoryPart(oldName);
    std::string newDir = DirectoryPart(newName);
    if (newDir.empty())
        newDir = "./";
    // Both answers start as Unasked and are remembered for the rest of the loop, so neither
    // question appears twice.
    enum { Unasked, Change, Skip } others = Unasked, missing = Unasked;
    int changed = 0;
    for (int32_t p = 0; p < list.Count(); ++p) {
        const std::string name = list.Name(p);
        // An empty oldDir would match every name as a prefix; the test makes such entries count as
        // lying elsewhere, which leads to the first question.
        const bool inOld = !oldDir.empty() && StartsWithNoCase(name, oldDir);
        if (!inOld) {
            if (others == Unasked)
                others = questions.Ask("Die Bilderliste enthält auch Dateien aus anderen Verzeichnissen.\n"
                                       "Sollen auch abweichende Dateipfade ersetzt werden?",
                                       oldDir, MasterQuestions::YesNo) == MasterQuestions::Yes
                             ? Change
                             : Skip;
            if (others == Skip)
                continue;
        }
        const std::string rest = inOld ? name.substr(oldDir.size()) : std::string(FileNamePart(name.c_str()));
        // After a Yes the file check is skipped for the remaining entries. After a No it still
        // runs, so files present at the new place are changed and the missing ones keep their old
        // path.
        if (missing != Change && !CanOpenFile((newDir + rest).c_str())) {
            if (missing == Unasked) {
                const MasterQuestions::Answer a =
                    questions.Ask("Mindestens eines der Bilder ist im neuen Verzeichnisse nicht vorhanden!\n\n"
                                  "Soll auch für am Zielort fehlende Dateien der Pfad ersetzt werden?",
                                  "Dateipfad ersetzen:", MasterQuestions::YesNoCancel);
                if (a == MasterQuestions::Cancel)
                    return changed;
                missing = a == MasterQuestions::Yes ? Change : Skip;
            }
            if (missing == Skip)
                continue;
        }
        list.SetEntry(p, newDir + rest);
        ++changed;
    }
    return changed;
}

// Tries the least intrusive way first: the master where the list says it is, then the folder of
// sourcePath, then the search.
bool CheckListMasterFile(ImageList& list, const std::string& sourcePath, const std::string& caption,
                         MasterQuestions& questions, const std::function<int()>& search, bool& modified)
{
    modified = false;
    const std::optional<std::string> master = list.GetMasterName();
    if (!master)
        return false;
    if (CanOpenFile(master->c_str()))
        return true;
    const std::string part = FileNamePart(master->c_str());
    const std::string here = DirectoryPart(sourcePath) + part;
    // Without a sourcePath, here would be a bare file name and would be looked up in the working
    // directory, so this offer is left out.
    if (!sourcePath.empty() && CanOpenFile(here.c_str()) &&
        questions.Ask("Die Bilddatei\n\n" + *master +
                          "\n\nist im eingetragenen Verzeichnis nicht vorhanden,\nsie konnte aber im aktuellen "
                          "Verzeichnis lokalisiert werden!\n\nSoll der Pfad der Bilddateien durch das aktuelle "
                          "Verzeichnis ersetzt werden?",
                      caption, MasterQuestions::YesNo) == MasterQuestions::Yes) {
        ReplaceListPath(list, *master, here, questions);
        modified = true;
        return true;
    }
    // Also reached when the user declined the folder offered above. An empty search function or
    // one that changed no entry ends in false with modified still false.
    if (questions.Ask("Die Bilddatei\n\n" + *master +
                          "\n\nist im eingetragenen Verzeichnis nicht vorhanden!\nMöchten Sie jetzt den Pfad der "
                          "Bilddateien suchen und ersetzen?",
                      caption, MasterQuestions::YesNo) == MasterQuestions::Yes &&
        search && search() > 0) {
        modified = true;
        return true;
    }
    return false;
}
