// The image windows' recent files and directories (see BitmapView.h): an
// opened image file goes to the top of the list, a recent file opens as the
// window's image (an image-processing file as such), and a recent directory
// offers its image-processing files or may become the image directory.
#include "imagewin/BitmapView.h"

#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "shell/ChildCommands.h"
#include "shell/RecentMenu.h"

bool BitmapView::OpenImage(const std::string& name)
{
    if (!doc_.LoadImageFile(name.c_str(), 0))
        return false;
    DetectImageFormat();
    const size_t slash = name.find_last_of('/');
    settings_.recentDir = slash == std::string::npos ? std::string() : name.substr(0, slash);
    TheRecentMenus().AddFile(RL_IMAGES, name);
    recomputeLevel_ = 3;
    viewport()->update();
    return true;
}

intptr_t BitmapView::OnOpenRecent(uintptr_t code)
{
    const int list = static_cast<int>(code >> 8);
    const int id = static_cast<int>(code & 0xFF) + CM_RECENTFILE_FIRST;
    std::string name;
    if (!TheRecentMenus().HandleCommand(this, list, id, name) || name.empty())
        return 1;
    if (IsRecentDirCmd(id)) {
        controllers_.processing.OpenInDirectory(name);
        return 1;
    }
    // An image-processing file opens as such, the one shown asking first
    // whether its changes may go.
    if (GetFileKind(name.c_str(), nullptr) == FileKindXdf) {
        if (controllers_.processing.AskSaveBeforeOpen(name.c_str()))
            OpenImagePath(name);
    } else
        OpenImage(name);
    return 1;
}
