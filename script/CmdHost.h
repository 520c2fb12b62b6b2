// The host of a run of the command language: what a program reaches beyond
// the interpreter (dialogs, text output, pauses, started programs, statement
// blocks, files), one typed call per request. Every call has a body that
// answers as a host that does not serve it, so a host overrides only what it
// serves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/CmdPorts.h"

class Arry;
class NewStr;
class CmdForEachState;
class CmdPixelLoopState;

// The statements the block machine follows (FOREACH and the pixel loops
// carry their loop state and have calls of their own).
enum class CmdBlockStatement { If, ElseIf, Else, While, Do, Break, Continue };

// EXEC: a command file (mode 0), a text (1, 2) or a program (4 and up) with
// its flags (bit 0: show the run) and the program's parameters.
struct CmdExecForm {
    std::string what;
    int32_t mode = 0;
    int32_t flags = 0;
    std::string parameters;
};

// MSGBOX: style as the message boxes take it (buttons, icon); flags bit 0:
// a cancel does not stop the program, bit 1: the command window owns the
// box.
struct CmdMessageBoxForm {
    std::string text;
    std::string caption;
    int32_t style = 0;
    int32_t flags = 0;
};

// INPUT: the explanatory text, the caption and a label per value; a
// non-zero option keeps the program running after a cancel.
struct CmdInputForm {
    std::string text;
    std::string caption;
    std::vector<std::string> labels;
    int32_t option = 0;
};

// OPENDLG, SAVEDLG and the pipe choice: flags bit 0 keeps the program
// running after a cancel, the bits above are the dialog's options.
enum class CmdFileDialogKind { Open, Save, Pipe };
struct CmdFileDialogForm {
    CmdFileDialogKind kind = CmdFileDialogKind::Open;
    std::string title;
    int32_t flags = 0;
};

// What a host that does not serve a request answers: AnyError "Dieser
// Befehl ist im aktuellen Kontext nicht verfügbar!".
[[noreturn]] void CmdNotServed();

class CmdHost {
public:
    virtual ~CmdHost() = default;

    // The ports the run reaches directly (the client's windows and
    // services); none by default.
    virtual CmdPorts Ports() { return {}; }

    // EXIT (the window closes after the run) and QUIT: the run stops; 1.
    virtual int32_t Exit() { CmdNotServed(); }
    virtual int32_t Quit() { CmdNotServed(); }
    // The message of a failed run; a host that shows none ignores it.
    virtual void ReportError(const std::string& /*text*/) {}
    // EXEC; the host's answer (1 for a file or text run).
    virtual int32_t Exec(const CmdExecForm&) { CmdNotServed(); }
    // The whole text of a command file, as EXEC would find it; positive when
    // loaded.
    virtual int32_t LoadCommandText(const std::string& /*name*/, std::string& /*text*/) { CmdNotServed(); }
    // ECHO: the switch before; on >= 0 sets it to on != 0.
    virtual int32_t Echo(int32_t /*on*/) { CmdNotServed(); }
    // CLS; 1.
    virtual int32_t Clear() { CmdNotServed(); }
    // The display of values: a text, or an array with a format (null: the
    // element type's default); 1.
    virtual int32_t Print(const std::string& /*text*/) { CmdNotServed(); }
    virtual int32_t PrintArray(Arry& /*array*/, const char* /*format*/) { CmdNotServed(); }
    // PAUSE for ms milliseconds; 1.
    virtual int32_t Pause(int32_t /*ms*/) { CmdNotServed(); }

    // The button pressed.
    virtual int32_t MessageBox(const CmdMessageBoxForm&) { CmdNotServed(); }
    // The input dialogs: 1 when closed with OK, else 0.
    virtual int32_t InputNumbers(const CmdInputForm&, const std::vector<double*>& /*values*/) { CmdNotServed(); }
    virtual int32_t InputText(const CmdInputForm&, std::string& /*text*/) { CmdNotServed(); }
    virtual int32_t InputArray(const CmdInputForm&, Arry& /*array*/) { CmdNotServed(); }
    virtual int32_t InputSet(const CmdInputForm&, int32_t /*set*/) { CmdNotServed(); }
    // name: the proposed name in, the chosen one out (empty after a cancel);
    // 1 when a name was chosen.
    virtual int32_t FileDialog(const CmdFileDialogForm&, std::string& /*name*/) { CmdNotServed(); }
    // The offset of a window id in the range of its kind.
    virtual int32_t WindowKindOffset(int32_t /*id*/) { CmdNotServed(); }

    // The window's file selection: name n (zero-based; left alone when out
    // of range), 1; the count; replaced by the names of the list (each ended
    // by a NUL, the list by a second), the new count.
    virtual int32_t SelectedFile(int32_t /*index*/, std::string& /*name*/) { CmdNotServed(); }
    virtual int32_t SelectedCount() { CmdNotServed(); }
    virtual int32_t SelectFiles(const std::string& /*list*/) { CmdNotServed(); }
    // GETFILEINFO's codes 1 to 8 on the name in text (see CmdFileInfo.h); 0
    // when it fails.
    virtual int32_t FileInfo(NewStr& /*text*/, int32_t /*code*/, const char** /*namePart*/) { CmdNotServed(); }
    // Text files and pipes by the sub-code (CmdTextIoCode): lines or bytes
    // of a file (range: lines or bytes to skip and to read, null: all) or
    // the replies of a pipe, appended to text; negative when it failed.
    virtual int32_t ReadText(int32_t /*code*/, const std::string& /*name*/, const int32_t* /*range*/, std::string& /*text*/)
    {
        CmdNotServed();
    }
    // A text saved into a file (mode: the save mode of the low byte) or
    // written into a pipe; 1 when done, else 0.
    virtual int32_t WriteText(int32_t /*code*/, const std::string& /*name*/, const std::string& /*text*/, int32_t /*mode*/)
    {
        CmdNotServed();
    }

    // The statement blocks (condition: IF, ELSIF and WHILE); 1, or 0 when
    // the statement is refused here. A loop's state moves into the host.
    virtual int32_t Block(CmdBlockStatement, bool /*condition*/) { CmdNotServed(); }
    virtual int32_t ForEach(CmdForEachState&) { CmdNotServed(); }
    virtual int32_t ForRgb(CmdPixelLoopState&) { CmdNotServed(); }
};
