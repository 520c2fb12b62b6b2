// The recycle bin of the image list on the desktop's trash: a file moved
// there can be restored by the user from the file manager.
#pragma once

#include <string>

#include "data/RecycleBin.h"

class DesktopTrash : public RecycleBin {
public:
    // False when the desktop refused the file (no trash on its file system,
    // no right to move it, no such file); the file is then where it was.
    bool MoveToTrash(const std::string& path) override;
};
