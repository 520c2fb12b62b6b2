// The routing of dropped files (see ImageDrop.h): Shift drops darks, Ctrl
// adds light frames, otherwise the drop dialog decides; project files among
// light frames are taken in only when the user agrees.
#include "imagedoc/ImageDrop.h"

#include "calib/MasterFrame.h"
#include "data/DroppedFiles.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// ext must be given in lower case and without the dot, since only the name's part is lowered:
// "Scan.QCM" matches "qcm".
bool HasExtension(const std::string& name, const char* ext)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder, so "a.b/file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string e = name.substr(dot + 1);
    // The unsigned char parameter matters, because std::tolower is undefined for negative values,
    // which plain char can yield for accented letters.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e == ext;
}

// The error_code overload does not throw on a failed query; such a name simply counts as no
// folder.
bool IsFolder(const std::string& name)
{
    std::error_code ec;
    return std::filesystem::is_directory(name, ec);
}

std::vector<std::string> Expand(const std::vector<std::string>& items, const std::vector<std::string>& excluded,
                                int32_t* excludedCount)
{
    std::vector<std::string> files;
    for (const std::string& item : items) {
        std::vector<std::string> some = CollectFiles(item, DropFolderFiles, excluded, excludedCount);
        files.insert(files.end(), some.begin(), some.end());
    }
    return files;
}

} // namespace

bool HandleDrop(ImageDocument& doc, const DropRequest& drop, DropHost& host, DropOptions& options)
{
    if (drop.items.empty())
        return false;
    const std::string& first = drop.items[0];
    // Tells list handling from single-file handling, and a single folder counts as several.
    bool several = drop.items.size() > 1;
    if (!several) {
        if (first.empty()) {
            host.ShowError("Unbekannte Objekte, nicht verwertbar!");
            return false;
        }
        several = IsFolder(first);
        // A command file runs only when dropped alone and without keys; with Shift or Ctrl it
        // takes the ordinary route.
        if (!several && !drop.shift && !drop.ctrl && HasExtension(first, "qcm")) {
            host.RunCommandFile(first);
            return true;
        }
    }
    const bool empty = doc.IsEmpty();
    int action = DropCancel;
    bool settings = false;
    // Shift wins over Ctrl. With both held, ctrl still reaches BuildMasterFromFiles below as its
    // add argument and extends the present dark.
    if (drop.shift) {
        action = DropDarks;
        settings = empty && options.settingsAfterFirst && host.ReducedMenus();
    } else if (drop.ctrl) {
        action = DropAddLights;
        settings = empty;
    } else {
        // Bit 0 stands for an empty window, bit 1 for a modified list of at least two entries.
        // Five modified entries in a window that is not empty give 2.
        const unsigned mask = (empty ? 1u : 0u) | (doc.List().Count() >= 2 && host.IsModified() ? 2u : 0u);
        // Cleared before each dialog, so an earlier consent to overwrite does not carry over;
        // settingsAfterFirst keeps its value.
        options.overwriteWithoutSaving = false;
        action = host.AskDropAction(!several, mask, options);
        settings = empty && options.settingsAfterFirst;
        if (action == DropCancel)
            return false;
        // Relies on the three master actions being the last values of DropAction. Only the first
        // item is loaded, even from a larger drop.
        if (action >= DropMasterDark) {
            const int kind = action == DropMasterDark ? MasterKind::Dark
                             : action == DropMasterBias ? MasterKind::Bias
                                                        : MasterKind::Flat;
            return host.LoadMasterFile(kind, first);
        }
        // The option counts only if its box was enabled through bit 1. The mark is cleared before
        // AskSaveBeforeListChange is reached.
        if (action == DropLights && (mask & 2) && options.overwriteWithoutSaving)
            host.ClearModified();
    }
    if (action == DropDarks || action == DropFlats) {
        const std::vector<std::string> files = Expand(drop.items, {}, nullptr);
        return host.BuildMasterFromFiles(action == DropDarks ? MasterKind::Dark : MasterKind::Flat, files, drop.ctrl,
                                         settings);
    }
    // Light frames: project files only when the user wants them.
    std::vector<std::string> excluded = {"qpr", "qp~"};
    // This pass only counts the project files; the list later receives the original items with the
    // same exclusions.
    int32_t projects = 0;
    (void)Expand(drop.items, excluded, &projects);
    if (projects > 0) {
        // Yes empties the exclusions, No keeps them, and Cancel leaves before the list is touched.
        switch (host.AskYesNoCancel("Auch Projekt-Dateien in die Bilderliste aufnehmen?",
                                    "Bilder-Liste laden oder einfügen")) {
        case 1: excluded.clear(); break;
        case 0: break;
        default: return false;
        }
    }
    if (action == DropAddLights) {
        doc.List().AddPaths(drop.items, DropFolderFiles, excluded);
        doc.ActivateList();
    } else if (!several) {
        // Only result 0, an image, goes on to the settings; a session, a list or a failure ends
        // the drop here as handled.
        if (host.OpenImagePath(first) != 0)
            return true;
    } else if (host.AskSaveBeforeListChange()) {
        doc.List().SetFromPaths(drop.items, DropFolderFiles, excluded);
        doc.UseListAgain();
    }
    if (settings)
        host.OpenSettings();
    return true;
}
