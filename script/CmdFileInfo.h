// The facts about a file that GETFILEINFO asks the host for (CmdHost::FileInfo):
// the full path and its file-name part, the size, the times as day numbers
// counted from 1899-12-30 UTC, the attribute bits and the file type.
#pragma once

#include <cstdint>

class NewStr;

// Codes of CmdHost::FileInfo.
enum CmdFileInfoCode : int32_t {
    CMD_INFO_FULLPATH = 1,
    CMD_INFO_NAMEPART = 2,
    CMD_INFO_SIZE = 3,
    CMD_INFO_CREATED = 4,
    CMD_INFO_ACCESSED = 5,
    CMD_INFO_WRITTEN = 6,
    CMD_INFO_ATTRIBUTES = 7,
    CMD_INFO_TYPE = 8,
};

// Attribute bits of code 7.
enum CmdFileAttribute : uint32_t {
    CMD_ATTR_READONLY = 0x01,
    CMD_ATTR_HIDDEN = 0x02,     // the name starts with '.'
    CMD_ATTR_DIRECTORY = 0x10,
    CMD_ATTR_NORMAL = 0x80,     // none of the others
    CMD_ATTR_LINK = 0x400,
};

// Serves the request on the name in text ('/' and '\' both separate).
// Codes 1 and 2: text becomes the full path and *namePart points to its
// file-name part inside it. Codes 3 to 8: the value is stored as a double in
// the first 8 bytes of text's buffer. Returns 1, or 0 when the path cannot
// be formed, the file cannot be examined or the code lies outside 1 to 8.
// The birth time (code 4) is the last write where the file system keeps
// none. A FIFO is never opened.
int32_t CmdFileInfo(NewStr& text, int32_t code, const char** namePart);

// Unix seconds as a day number from 1899-12-30 (days / 86400 + 25569).
double CmdUnixTimeToFileDay(double seconds);
