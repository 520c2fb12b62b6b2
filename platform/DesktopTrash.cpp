// Moving files to the desktop's trash.
#include "platform/DesktopTrash.h"

#include <QFile>
#include <QString>

bool DesktopTrash::MoveToTrash(const std::string& path)
{
    if (path.empty())
        return false;
    return QFile::moveToTrash(QString::fromStdString(path));
}
