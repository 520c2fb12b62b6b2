// The local files of a drop on a window.
#pragma once

#include <string>
#include <vector>

class QDropEvent;

// The local files the drop carries (UTF-8 paths); the drop is accepted when
// there are any.
std::vector<std::string> DroppedLocalFiles(QDropEvent& event);

// The first local file of the drop with links followed to their target (the
// name as dropped when it has none); empty when the drop holds no file.
std::string FirstDroppedFile(QDropEvent& event);
