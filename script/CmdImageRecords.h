// The records that the image and clipboard built-ins hand to the client and
// the image window: the operation codes of the requests that remain, the
// forms of IMAGE and OPTICS, the blocks of MATCHSTARS, MAPIMAGE and SETRANGE,
// and what COPY and PASTE of a value hand to the client's clipboard.
#pragma once

#include <cstdint>
#include <string>

class Arry;

// Operations of the requests that still go to the client (the operation in
// status, argA the window id, argB and argC the request's two values): OPTICS.
enum CmdImageOperation : int32_t {
    CMD_IMG_OPEN = 17,
};

// The form of IMAGE and OPTICS (operation 17) in argC: argB holds the window
// number (1), the data-set index (3) or a file name (0).
enum CmdOpenForm : int32_t {
    CMD_OPEN_TEXT = 0,
    CMD_OPEN_NUMBER = 1,
    CMD_OPEN_NONE = 2,
    CMD_OPEN_DATASET = 3,
};

// IMAGE(source): a new empty image window (CMD_OPEN_NONE), one showing data
// set value (CMD_OPEN_DATASET), or only the id of image window value
// (CMD_OPEN_NUMBER).
struct ImageWindowOpenForm {
    CmdOpenForm form = CMD_OPEN_NONE;
    int32_t value = 0;
};

// First ids of the optics and image windows: window n has id base + n.
constexpr int32_t kCmdOpticsIdBase = 5302;
constexpr int32_t kCmdImageIdBase = 20302;

// FINDSTARS's eight search values, ADDSTARS's three {colours, FWHM factor,
// size}.
constexpr int kCmdFindStarsValues = 8;
constexpr int kCmdAddStarsValues = 3;

// MATCHSTARS: the table to match (null when the window's own master
// stars are matched), the reference table, the array that receives the 23
// numbers of the transform, then the colour bits, the option bits (bits 0-1
// the scaling mode, bit 3 flag 0x800 of the match settings) and the match
// radius. Without a window the client matches the two tables alone.
struct CmdMatchStarsBlock {
    Arry* stars = nullptr;
    Arry* reference = nullptr;
    Arry* result = nullptr;
    int32_t colours = 0;
    int32_t options = 1;
    double radius = 5.0;
};

// MAPIMAGE: the result array, the 2-D array to map (null when the
// window maps its own image), the transform (23 numbers or 4), the mode and
// the option bits (bit 0 keeps the size, bit 1 maps with the inverse).
struct CmdMapImageBlock {
    Arry* result = nullptr;
    Arry* source = nullptr;
    Arry* transform = nullptr;
    int32_t mode = 0;
    int32_t options = 0;
};

// MAPIMAGE's option bit for the inverse mapping.
constexpr int32_t kCmdMapInverse = 0x2;

// SETRANGE: these four integers, and four doubles {x, width, y, height} or
// the region array when the section is -2.
struct CmdSetRangeRecord {
    int32_t selection = 0;  // the handle's selection; not read by the window
    int32_t section = 0;    // 0 marked area, 1 to 3 sections, -1 none, -2 regions
    int32_t given = 0;      // CmdSetRangeGiven bits
    int32_t mode = 0;
};
enum CmdSetRangeGiven : int32_t {
    CMD_RANGE_MODE = 0x1,
    CMD_RANGE_X = 0x2,
    CMD_RANGE_WIDTH = 0x4,
    CMD_RANGE_Y = 0x8,
    CMD_RANGE_HEIGHT = 0x10,
};
struct CmdSetRangeValues {
    double x = 0;
    double width = 0;
    double y = 0;
    double height = 0;
};
constexpr int32_t kCmdRegionSection = -2;

// COPY of a value (ClientPort::CopyToClipboard): a text, a number as the
// text COPY wrote of it, or an array.
enum CmdCopyKind : int32_t {
    CMD_COPY_TEXT = 0,
    CMD_COPY_ARRAY = 2,
    CMD_COPY_NUMBER = 3,
};
struct CmdClipboardCopy {
    CmdCopyKind kind = CMD_COPY_TEXT;
    std::string text;             // kinds text and number
    const Arry* array = nullptr;  // kind array
};

// PASTE of a value (ClientPort::PasteFromClipboard): what the target takes,
// and the kind of what the clipboard gave.
enum CmdPasteFlags : int32_t {
    CMD_PASTE_PREFER_TEXT = 0x1,
    CMD_PASTE_TAKE_ARRAY = 0x4,
};
enum CmdPasteAnswer : int32_t {
    CMD_PASTE_ARRAY = 4,
    CMD_PASTE_TEXT = 8,
};
