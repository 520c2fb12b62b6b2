// File identity by device and inode.
#include "data/FileIdentity.h"

#include <sys/stat.h>

// Equal names return before any stat call; stat follows symbolic links, so a link matches its
// target.
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa {}, sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
