// HTML help pages (see QtHelpPort.h).
#include "platform/QtHelpPort.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/Controls.h"

std::string QtHelpPort::PagePath(const HelpCall& call) const
{
    std::string folder = folder_;
    // Worked out at each call rather than in the constructor, so the port may be created before
    // the application object that knows the program's folder.
    if (folder.empty())
        folder = FromQ(QCoreApplication::applicationDirPath()) + "/help";
    switch (call.command) {
    case HH_DISPLAY_TOC:
        return folder + "/index.html";
    case HH_DISPLAY_TOPIC:
    case HH_HELP_CONTEXT:
    case HH_TP_HELP_CONTEXTMENU:
    case HH_TP_HELP_WM_HELP:
        // Topic 7 gives "7.html"; topic 0 names no page and leads to the contents.
        return call.topic != 0 ? folder + "/" + std::to_string(call.topic) + ".html" : folder + "/index.html";
    default:
        return {};
    }
}

bool QtHelpPort::Call(QWidget*, const HelpCall& call)
{
    if (call.system != HelpSystem::Html)
        return false;
    const std::string path = PagePath(call);
    // Checked first because openUrl cannot be relied on to report a missing page.
    if (path.empty() || !QFileInfo::exists(ToQ(path)))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQ(path)));
}
