// How the command document starts other programs: a program path and its
// parameter text, which the port splits into an argument list itself; no
// text ever passes through a shell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct CmdProgramStart {
    std::string program;     // the path of the program (or document)
    std::string parameters;  // the parameter text; quotes group words
    int32_t mode = 3;        // 4: search PATH and open documents; others: the path as given
    int32_t flags = 0;       // 0x02 the program's directory, 0x04 wait until ready for input, 0x08 wait for the end
};

// Status codes of a start.
enum CmdProgramStatus : int32_t {
    CMD_PROGRAM_OK = 0,
    CMD_PROGRAM_MISSING = 2,
    CMD_PROGRAM_NOT_ALLOWED = 5,
};

class CmdProcessPort {
public:
    virtual ~CmdProcessPort() = default;
    // Starts the program; with flag 0x08 waits for its end, with 0x04 until
    // it is ready for input, while keepWaiting answers true (it runs the
    // event loop and answers false on Stop).
    virtual int32_t Start(const CmdProgramStart& start, const std::function<bool()>& keepWaiting) = 0;
};
