// Whether two names lead to the same file: the same device and inode, so
// links and other spellings of one file count as one.
#pragma once

#include <string>

// True when both exist and are one file; when either cannot be found, true
// only for equal names.
bool SameFile(const std::string& a, const std::string& b);
