// Files dropped on a window from the desktop: their names, and the record in
// which a window hands them to the client to be loaded as data files
// (UM_LOADDROPPEDFILES: wParam the record lent as a message payload, lParam 1).
#pragma once

#include <QList>
#include <QUrl>
#include <string>
#include <vector>

struct FileDropRecord {
    std::vector<std::string> names;
};

// The local files of a drop with links resolved; shortcuts (".lnk") and
// remote addresses are left out.
std::vector<std::string> DroppedFileNames(const QList<QUrl>& urls);
