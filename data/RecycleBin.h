// The recycle bin as the image list sees it: removing entries can move their
// files there. The platform layer implements it (with the desktop's trash);
// tests record the calls.
#pragma once

#include <string>

class RecycleBin {
public:
    virtual ~RecycleBin() = default;
    // Moves the file to the recycle bin, silently and without confirmation;
    // false when that failed.
    virtual bool MoveToTrash(const std::string& path) = 0;
};
