// The local files of a drop (see DroppedFiles.h).
#include "platform/DroppedFiles.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

// Collects the local files of a drop in the order of its URLs, skipping other links, and accepts
// the drop only when at least one is found. FirstDroppedFile builds on this list, so it accepts
// the drop as well.
std::vector<std::string> DroppedLocalFiles(QDropEvent& event)
{
    std::vector<std::string> files;
    if (!event.mimeData()->hasUrls())
        return files;
    for (const QUrl& url : event.mimeData()->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    if (!files.empty())
        event.acceptProposedAction();
    return files;
}

std::string FirstDroppedFile(QDropEvent& event)
{
    const std::vector<std::string> files = DroppedLocalFiles(event);
    if (files.empty())
        return std::string();
    // canonicalFilePath is empty for a missing file or a dangling link.
    const QString target = QFileInfo(QString::fromStdString(files.front())).canonicalFilePath();
    return target.isEmpty() ? files.front() : target.toStdString();
}
