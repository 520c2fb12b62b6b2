// Loading diagrams and diagram templates from plot files (see
// DiagramTemplate.h).
#include "plotwin/DiagramTemplate.h"

#include <exception>
#include <filesystem>
#include <string>

#include "data/XFileData.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramFromFile.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagStyleDialog.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "ui/InputDialogs.h"

namespace {

// Loads one diagram from a plot file, either named beforehand or chosen in the open dialog.
// LoadDiagramTemplate prepares the file-name object with filter and start folder, lets
// LoadDiagramFromFile do the choosing and reading, and then uses the name left in that object to
// remember the folder. The new-diagram dialog reaches this through the loader installed at the
// end.
constexpr const char* kTemplateFilter = "Diagrammdateien (*.dgm)|*.dgm|Alle Dateien (*.*)|*.*|";
constexpr const char* kTemplateTitle = "Vorlage für ein Diagramm auswählen (*.dgm)";
constexpr const char* kDefaultsSection = "Diag2D";

// The filter of the file-name object as the prompts take it.
std::string FilterText(const XFileData& file)
{
    std::string text;
    // Each pair becomes two fields closed by a bar, for example "Alle Dateien (*.*)|*.*|".
    for (const auto& [description, pattern] : file.Filters())
        text += description + "|" + pattern + "|";
    return text;
}

}  // namespace

Diagram* LoadDiagramFromFile(QWidget* owner, XFileData& file, const char* title, uint32_t parts, int32_t index)
{
    std::string path = file.GetName();
    if (path.empty()) {
        FileQuestion q;
        q.caption = title ? title : "";
        q.filter = FilterText(file);
        q.filterIndex = file.FilterIndex();
        q.folder = file.InitialDirectory();
        q.defaultExt = file.DefaultExtension();
        q.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        const FileAnswer a = AppPrompts().OpenFiles(owner, q);
        if (a.files.empty())
            return nullptr;
        path = a.files.front();
        // The chosen name goes back into the caller's object; LoadDiagramTemplate relies on it
        // after the call.
        file.SetName(path.c_str(), 0);
    }
    DiagramFromFile read = ReadDiagramFromFile(path.c_str(), parts, index, [owner](int32_t count) {
        return AskIndex(owner, count - 1, count, "Welches Diagramm soll geöffnet werden?", "Diagrammauswahl",
                        nullptr);
    });
    if (!read.error.empty())
        AppPrompts().MessageBox(owner, path + " :\n\n" + read.error, "Fehler:", MB_OK | MB_ICONERROR);
    // Ownership passes to the caller. The result is null if the reader delivered no diagram.
    return read.diagram.release();
}

Diagram* LoadDiagramTemplate(QWidget* owner, const char* name, int32_t index)
{
    XFileData file;
    file.SetFilter(kTemplateFilter);
    file.SetFilterIndex(1);
    file.SetDefaultExtension("dgm");
    file.SetFileKind(XFileData::kXdf);
    if (name && *name)
        file.SetName(name, 0);
    try {
        ProfileSection section(GetProductKey(), kDefaultsSection);
        std::string dir;
        // The last template's name stands for its folder.
        if (section.ReadWorkDir(dir)) {
            // With "C:/plots/a.dgm" the start folder becomes "C:/plots". A stored folder that no
            // longer exists is cut to its parent in the same way.
            if (!std::filesystem::is_directory(dir))
                dir = std::filesystem::path(dir).parent_path().string();
            file.SetInitialDirectory(dir.c_str());
        }
    } catch (const std::exception&) {
    }
    Diagram* d = LoadDiagramFromFile(owner, file, kTemplateTitle, kTemplateParts, index);
    // The name is set once a file was chosen or passed in, so the folder is remembered even if
    // reading failed; after a cancelled choice it is empty. A profile error does not cost the
    // loaded diagram.
    if (*file.GetName()) {
        try {
            ProfileSection section(GetProductKey(), kDefaultsSection);
            section.WriteRecentDir(file.GetName());
        } catch (const std::exception&) {
        }
    }
    return d;
}

void InstallDiagramTemplateLoader()
{
    // Without a name the open dialog appears, with the style dialog as its owner.
    DiagStyleDialog::SetTemplateLoader([](DiagStyleDialog& dialog) { return LoadDiagramTemplate(&dialog, nullptr, -1); });
}
