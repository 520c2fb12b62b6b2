// The client's start-up sequence: the steps it posts to itself once the main
// window is up (the files of the command line or the default template, then
// an image window and the data-view tool buttons when nothing else opened),
// and the seam through which a project or template opens.
#include "app/Quelmo.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "app/ClientCommands.h"
#include "app/ClientProjects.h"
#include "platform/PWindow.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/PrivateMessages.h"

namespace {

constexpr const char kDefaultTemplate[] = "vorlage.qpr";
// The window-specific tool buttons of the data-view range, kept once a group
// is shown.
constexpr uintptr_t kStartupToolbarGroup = 100;
constexpr intptr_t kKeepShownGroup = 1;

void PostStartupToolbar()
{
    PostMessageTo(AppMainWindow(), UM_TOOLBARCONTEXT, kStartupToolbarGroup, kKeepShownGroup);
}

}  // namespace

bool OpenProject(Quelmo& client, const std::string& file, bool asTemplate)
{
    return ClientProjects::Of(client).OpenProject(file.c_str(), asTemplate);
}

bool OpenStartupTemplate(Quelmo& client)
{
    ProfileSection section(GetProductKey(), "Client");
    const int32_t startup = section.ReadInt("StartupProject", -1);
    if (startup == 0)
        return false;
    char name[ProfileSection::kFileNameSize];
    if (!section.ReadString("DefProject", name, sizeof name, kDefaultTemplate))
        std::snprintf(name, sizeof name, "%s", kDefaultTemplate);
    if (startup < 0 && !std::ifstream(name, std::ios::binary).is_open()) {
        section.WriteInt("StartupProject", 0);
        return false;
    }
    return OpenProject(client, name, true);
}

void Quelmo::StartupStep(int id, int, QObject*)
{
    if (id == CM_STARTUPIMAGEWINDOW) {
        CreateImageWindow(-1, nullptr, false, nullptr);
        WindowsRequest(4, -1);
        return;
    }
    const int32_t stage = startupStage_;
    if ((stage == 0 || stage == 8) && StartupFilesRunning()) {
        // Files dropped before the start-up step are still loading: the step
        // takes its turn after them, with none of their files.
        PostCommand(this, CM_STARTUPSTEP);
        return;
    }
    startupStage_ = stage + 1;
    switch (stage) {
    case 0:
    case 8: {
        if (QWidget* main = AppMainWindow())
            main->activateWindow();
        const int64_t result = ProcessStartupFiles(-2);
        if (startupStage_ != 9)
            return;
        startupStage_ = 2;
        if (result >= 0)
            return;
        PostCommand(this, CM_STARTUPIMAGEWINDOW);
        PostStartupToolbar();
        return;
    }
    case 1:
        PostCommand(this, CM_STARTUPIMAGEWINDOW);
        PostStartupToolbar();
        return;
    case kStartupStageTemplateLoaded:
        PostStartupToolbar();
        return;
    case kStartupStageProjectLoaded:
        return;
    default:
        startupStage_ = stage;
        return;
    }
}
