// HTML help pages (see QtHelpPort.h).
#include "platform/QtHelpPort.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"

std::string QtHelpPort::TopicPath(int topic) const
{
    std::string folder = folder_;
    if (folder.empty())
        folder = FromQ(QCoreApplication::applicationDirPath()) + "/help";
    return folder + "/" + std::to_string(topic) + ".html";
}

bool QtHelpPort::OpenTopic(QWidget* window, int topic, int command)
{
    std::string path = TopicPath(topic);
    if (!QFileInfo::exists(ToQ(path))) {
        AppPrompts().MessageBox(window, "Die Hilfedatei " + path + " ist nicht vorhanden!",
                                "Fehler beim Starten der Hilfe:", MB_ICONERROR | MB_OK);
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQ(path)));
}
