// The record a built-in of the command language hands to the host of its run
// (dialogs, output, pauses, statement blocks, windows and data sets), the
// numbering of the request types, and the interface a host implements.
#pragma once

#include <cstdint>
#include <string>

// The request types, numbered as the host and the built-ins share them.
enum CmdRequestType : int32_t {
    CRQ_EXIT = 1,
    CRQ_REPORTERROR = 2,
    CRQ_EXEC = 3,
    CRQ_TOOLBUTTON = 4,
    CRQ_QUIT = 5,
    CRQ_ECHO = 6,
    CRQ_CLEAR = 7,
    CRQ_MSGBOX = 8,
    CRQ_DATASLOT = 9,
    CRQ_SETASSIGN = 10,
    CRQ_DATAVIEW = 11,
    CRQ_PLOT = 12,
    CRQ_FIT = 13,
    CRQ_OPTICS = 14,
    CRQ_IMAGEWIN = 15,
    CRQ_DATASET = 16,
    CRQ_WINDOWKIND = 17,
    CRQ_TEXTIO = 18,
    CRQ_EVENTINFO = 19,
    CRQ_PAUSE = 20,
    CRQ_INPUTNUMBERS = 21,
    CRQ_INPUTARRAY = 22,
    CRQ_INPUTSET = 23,
    CRQ_INPUTTEXT = 24,
    CRQ_SELECTEDFILE = 25,
    CRQ_SELECTEDCOUNT = 26,
    CRQ_SELECTFILES = 27,
    CRQ_PRINT = 28,
    CRQ_PRINTARRAY = 29,
    CRQ_OPENDLG = 30,
    CRQ_SAVEDLG = 31,
    CRQ_PIPEDLG = 32,
    CRQ_COPY = 33,
    CRQ_PASTE = 34,
    CRQ_IF = 35,
    CRQ_ELSIF = 36,
    CRQ_ELSE = 37,
    CRQ_WHILE = 38,
    CRQ_DO = 39,
    CRQ_BREAK = 40,
    CRQ_CONTINUE = 41,
    CRQ_FOREACH = 42,
    CRQ_FORRGB = 43,
    CRQ_FILEINFO = 44,
};

constexpr int32_t kCmdRequestTypeCount = 44;

// One argument word of a request: a pointer or an integer, as the request
// type defines. Both are kept apart so reading one never reinterprets the
// other.
struct CmdRequestArg {
    void* ptr = nullptr;
    int64_t value = 0;
};

struct CmdRequest {
    int32_t type = 0;       // a CmdRequestType; -1 after the host met an unknown type
    CmdRequestArg argA;
    CmdRequestArg argB;
    CmdRequestArg argC;
    int32_t status = 0;     // in: flags, sub-code or operation; out: the host's answer
    std::string text;       // out: a text the host hands back (a window's caption)
};

// True for the codes 1 to 44.
bool CmdIsRequestType(int32_t type);

// The host of a run: the command-line window, or a test. Serve() answers an
// unknown type with type and status -1 and hands every other request to
// HandleRequest(), which may run nested programs. A host that does not serve
// a known type leaves type and status at -1 (see CmdHostCall).
class CmdHost {
public:
    virtual ~CmdHost() = default;

    void Serve(CmdRequest& request);

protected:
    virtual void HandleRequest(CmdRequest& request) = 0;
};
