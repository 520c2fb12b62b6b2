// The plot widget's part in taking objects of files: the file
// information's load requests and the questions they ask (the group of an
// axis, the diagrams of a file), new diagrams from the stored defaults.
#include <memory>

#include "base/IndexList.h"
#include "diagram/DiagramDefaults.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagProfileSection.h"
#include "plotwin/PlotWidget.h"
#include "settings/ProfileSection.h"
#include "shell/LoadFileRequest.h"
#include "ui/InputDialogs.h"
#include "ui/ListSelDialog.h"
#include "ui/MessageBoxes.h"

intptr_t PlotWidget::OnLoadFile(int what, const LoadFileRequest& request)
{
    LoadObject(what, request.kind, request.index, request.fileName);
    return 0;
}

int32_t PlotWidget::AskAxisGroup(int32_t groups, int32_t proposal)
{
    return AskIndex(this, proposal, groups, "In welche Gruppe soll die Achse geladen werden?", "Achse laden",
                    "&Neue Gruppe");
}

std::vector<int32_t> PlotWidget::ChooseFileDiagrams(int32_t count, const std::string& caption)
{
    IndexList chosen;
    EnumListGenerator rows("Diagramm %d", count, 0);
    ListSelDialog dialog(this, chosen, rows, caption.c_str(),
                         "Diagramme, die aus der Datei geladen werden sollen, aus&wählen:", 0, 0);
    if (dialog.Execute() != IDOK)
        return {};
    return std::vector<int32_t>(chosen.Items().begin(), chosen.Items().end());
}

void PlotWidget::ShowFileError(const std::string& path, const char* text)
{
    FileErrorBox(this, path.c_str(), text, nullptr, 0);
}

Diagram* PlotWidget::NewDefaultDiagram(int type)
{
    std::unique_ptr<ProfileSection> section = OpenDiagramSection(this, DiagramSectionName(type));
    if (!section)
        return NewDiagramFromProfile(type, ND_Standard, nullptr);
    const DiagProfileSection values(*section);
    return NewDiagramFromProfile(type, ND_Standard, &values);
}
