// The names of files dropped from the desktop (see FileDrop.h).
#include "shell/FileDrop.h"

#include <QFileInfo>

#include "platform/Controls.h"

// Filters each URL before resolving it and keeps the order of the drop; a path that does not exist
// resolves to an empty string and is passed on as dropped.
std::vector<std::string> DroppedFileNames(const QList<QUrl>& urls)
{
    std::vector<std::string> names;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        QString path = url.toLocalFile();
        if (path.endsWith(".lnk", Qt::CaseInsensitive))
            continue;
        const QString target = QFileInfo(path).canonicalFilePath();
        names.push_back(FromQ(target.isEmpty() ? path : target));
    }
    return names;
}
