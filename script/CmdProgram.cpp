// Built-ins that talk to the host about programs, tool buttons and events:
// GETVERSION, EXEC (command files, texts and other programs), TOOLBUTTON,
// SETEVENTLINK and GETEVENTINFO. The host decides what each request does;
// these handlers check the arguments and build the requests. The user
// buttons, handlers and event values are the client's (ClientPort).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/NewStr.h"
#include "data/FileNames.h"
#include "script/ClientPort.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"

namespace {

// The GETVERSION row below repeats this number in its description and its sample output, so all
// three places change together.
constexpr double kLanguageVersion = 5.56;
// Limits array arguments only: 62 elements pass, 63 stop the command.
constexpr int32_t kMaxEventSources = 62;
// Shared by the range checks made before the client is called and by the client's own refusal, so
// a program sees one text for both.
const char kBadLinkText[] = "Ungültiger Link-Index!";

// The argument at i, or an omitted cell beyond the written ones.
CmdValue& Arg(CmdValue* args, int32_t count, int32_t i)
{
    // One cell stands in for all missing arguments, so it is set back to Omitted on each call; two
    // references obtained this way name the same cell.
    static CmdValue omitted;
    omitted.SetEmpty(CmdValueKind::Omitted);
    return i < count ? args[i] : omitted;
}

// The count is tested first so that args[i] is not read past the written arguments. An argument
// left out between commas and one missing at the end count the same.
bool IsOmitted(CmdValue* args, int32_t count, int32_t i)
{
    return i >= count || args[i].Kind() == CmdValueKind::Omitted;
}

// Asks the host to load the text of a command file;
// true with the text in command when the host loaded one, else the host's
// status in status.
bool LoadCommandText(std::string& command, int32_t& status)
{
    // The host fills a separate string, so on failure command still holds the file name; it is
    // overwritten only when the status is above 0.
    std::string text;
    status = CmdOnHost([&](CmdHost& host) { return host.LoadCommandText(command, text); });
    if (status <= 0)
        return false;
    command = text;
    return true;
}

void GetVersion(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 1);
    double selector = 0;
    // The selector stays 0 without an argument, so GETVERSION() and GETVERSION(0) both give 5.56,
    // while GETVERSION(1) gives 0.
    if (!IsOmitted(args, count, 0))
        CmdArgOptNumber(args[0], &selector);
    result.SetNumber(selector == 0 ? kLanguageVersion : 0);
}

// Only checks and packs the arguments; the number the host answers becomes the result unchanged,
// without an error being raised here for a failed start.
void Exec(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 4);
    CmdValue& what = Arg(args, count, 0);
    CmdFailIf(!what.IsStringKind(), "Diese Funktion erwartet einen Dateinamen oder Befehlstext!");
    int32_t mode = 0;
    int32_t flags = 0;
    CmdArgOptInt(Arg(args, count, 1), &mode);
    CmdArgOptInt(Arg(args, count, 2), &flags);
    // A private copy, because the default extension is added to the name in place and the argument
    // itself must stay as written.
    NewStr name = NewStr::InitCopy(CmdArgString(what).c_str());
    // Programs are started by the path given: no ".exe" is added to it.
    if (mode == 0)
        AddDefaultExtension(name, "qcm");
    CmdExecForm form;
    if (mode < 4)
        Arg(args, count, 3).CheckOmitted();
    else if (!IsOmitted(args, count, 3))
        form.parameters = CmdArgString(args[3]);
    // A std::string must not be built from a null pointer, so a null text becomes an empty name.
    form.what = name.Text() ? name.Text() : "";
    form.mode = mode & 255;
    // Only the low eight bits go to the host: flags 264 (256 + 8) arrive as 8.
    form.flags = flags & 255;
    result.SetNumber(CmdOnHost([&](CmdHost& host) { return host.Exec(form); }));
}

void ToolButton(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 4);
    const int32_t button = CmdOneBasedIndex(CmdArgNumber(Arg(args, count, 0)), false);
    UserButtonChange change;
    change.selector = button;
    // Caption and command count only together. If either is left out, the change carries just the
    // selector and no source, which is the request to remove the button.
    if (!IsOmitted(args, count, 1) && !IsOmitted(args, count, 2)) {
        change.caption = CmdArgString(args[1]);
        change.command = CmdArgString(args[2]);
        int32_t mode = 0;
        CmdArgOptInt(Arg(args, count, 3), &mode);
        CmdFailIf(mode < 0 || mode > 2, "Ungültiger Modus-Parameter!");
        // Mode 1 swaps the file name in change.command for the file's text, so from here on modes
        // 1 and 2 look alike and both send buttonFlags 1.
        if (mode == 1) {
            int32_t status = 0;
            if (!LoadCommandText(change.command, status)) {
                // A failed load is answered as a number of 0 or less, not raised as an error; the
                // client has not been called yet, so the button is left as it was.
                result.SetNumber(status);
                return;
            }
        }
        change.withSource = true;
        // Bit 0 marks a command text; without it the button runs the
        // command file its command names each time it is pressed.
        change.buttonFlags = mode == 0 ? 0 : 1;
    }
    // An index no button can have reaches the client as no index at all.
    const int32_t answer = button >= 0 ? CmdSessionClient().ChangeUserButtons(change) : button;
    // Catches both a negative index, which skipped the client and became the answer itself, and a
    // refusal by the client.
    CmdFailIf(answer <= 0, "Ungültiger Tool-Button-Index!");
    result.SetNumber(answer);
}

// The event sources of SETEVENTLINK, appended to the triggers.
void EventSources(CmdValue& cell, std::vector<int32_t>& list)
{
    if (cell.Kind() == CmdValueKind::Omitted) {
        // The same entry that category 2 produces below.
        list.push_back(1);
    } else if (cell.IsHandleKind()) {
        const int32_t number = CmdArgHandle(cell);
        // Data sets are moved up by 65536 to tell them from windows in the one list: data set 1
        // becomes 65537, window 1 stays 1.
        list.push_back(cell.Kind() == CmdValueKind::DataSet ? number + 65536 : number);
    } else if (cell.IsArrayKind()) {
        const Arry* sources = CmdArgArray1D(cell);
        const uint64_t n = sources->GetElemCount();
        // Checked before the loop, so an array that is too long adds no entry; an empty array
        // passes and adds none.
        CmdFailIf(n > kMaxEventSources, "Zu viele Handles!");
        for (uint32_t i = 0; i < n; ++i)
            list.push_back(CmdTruncToInt(sources->GetDouble1D(i)));
    } else {
        const int32_t n = CmdArgInt(cell);
        // Categories are stored counted from 0: 1 to 5 become 0 to 4 and 10 becomes 9, while 6 to
        // 9 are refused.
        CmdFailIf((n < 1 || n > 5) && n != 10, "Ungültige Ereignisquellen-Kategorie!");
        list.push_back(n - 1);
    }
}

// With a command this sets a link, without one it removes it. Both go to the client through the
// same call as tool buttons, told apart by the sign of the selector.
void SetEventLink(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 5);
    int32_t link = -1;
    const bool linkOmitted = IsOmitted(args, count, 0);
    CmdArgOptInt(Arg(args, count, 0), &link);
    // Setting a link may leave the index out; removing one needs it, since the initial -1 then
    // fails the range check.
    const bool hasCommand = !IsOmitted(args, count, 2);
    if (hasCommand)
        CmdFailIf(!linkOmitted && (link < 1 || link > 127), kBadLinkText);
    else
        CmdFailIf(link < 0 || link > 127, kBadLinkText);

    UserButtonChange change;
    // Maps links to negative selectors, clear of the button indexes from 0 up: link 3 gives -5,
    // link 0 gives -2, and a link left out (-1) gives -1.
    change.selector = -link - 2;
    change.hasTriggers = true;
    CmdArgOptInt(Arg(args, count, 4), &change.triggers.mask);
    EventSources(Arg(args, count, 1), change.triggers.triggers);
    if (hasCommand) {
        change.command = CmdArgString(args[2]);
        int32_t mode = 0;
        CmdArgOptInt(Arg(args, count, 3), &mode);
        // An even mode, including the default 0, means the command names a file, whose text
        // replaces the name before the client sees it.
        if ((mode & 1) == 0) {
            int32_t status = 0;
            if (!LoadCommandText(change.command, status)) {
                result.SetNumber(status);
                return;
            }
        }
        change.withSource = true;
        // By now the command is always text, so bit 0 is set whatever the mode was; the other bits
        // pass through, so mode 2 becomes 3.
        change.handlerFlags = mode | 1;
    }
    const int32_t answer = CmdSessionClient().ChangeUserButtons(change);
    CmdFailIf(answer <= 0, kBadLinkText);
    result.SetNumber(answer);
}

void GetEventInfo(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 1);
    int32_t selector = 0;
    if (!IsOmitted(args, count, 0))
        CmdArgOptInt(args[0], &selector);
    auto info = std::make_unique<Arry>();
    // Ownership moves into the result on the next line, so this pointer is what the code fills the
    // array through afterwards; the result must keep this same object alive.
    Arry* array = info.get();
    CmdSetTempResult(result, std::move(info));
    // The array stays empty while no handler runs.
    std::vector<double> values;
    if (!CmdSessionClient().RunningEventValues(selector != 0, values))
        return;
    // The elements must exist as doubles before the loop copies eight bytes into each.
    array->Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    for (uint32_t i = 0; i < values.size(); ++i)
        std::memcpy(array->Elem1D(i), &values[i], sizeof(double));
}

// The first number in each row equals the argument limit its handler passes to CmdFailTooMany;
// change the two together. The last two strings are a sample program and what it prints.
constexpr CmdRowSpec kProgramRows[] = {
    {"GETVERSION", 1, 1, GetVersion,
     {"[n]",
      "the version of the language (5.56) for n left out or 0, else 0",
      "PRINT(GETVERSION())",
      "5.56"}},
    {"EXEC", 4, 1, Exec,
     {"name, [mode], [flags], [parameters]",
      "runs a command file (mode 0; \".qcm\" is added to a name without an extension) or a text (mode 1) in the command window, or starts a program: mode 3 the program at the path given, without parameters (a fourth argument stops with \"Zu viele Parameter!\"), mode 5 the same with the parameters, mode 4 a document or program as the desktop opens it, with the parameters; flags 1 hidden, 2 in its folder, 4 wait until it is ready, 8 wait for its end; answers 1 for a file or text, for a program 0 or the system's error code (2: not found)",
      "PRINT(EXEC(\"/bin/true\", 3, 8))",
      "0"}},
    {"TOOLBUTTON", 4, 1, ToolButton,
     {"index, [caption], [command], [mode]",
      "gives tool button index (from 1) a caption and the command it runs: mode 0 (the default) names a command file run each time the button is pressed (one not found is looked for in the dialog and the button keeps the file chosen there), mode 1 names a command file whose text is read now and becomes the button's command, mode 2 gives the command text itself; without a command the button is removed; answers the button's number, 0 or less when refused",
      "PRINT(TOOLBUTTON(1, \"Hallo\", \"PRINT(1)\", 2))",
      "1"}},
    {"SETEVENTLINK", 5, 1, SetEventLink,
     {"link, [sources], [command], [mode], [flags]",
      "links a command to the events of windows or data sets (sources: a handle, a category 1 to 5 or 10, or an array of them; an even mode names a command file); without a command the link is removed; answers the link's number",
      "PRINT(SETEVENTLINK(3, DS(1), \"PRINT(1)\", 1)); SETEVENTLINK(3)",
      "3"}},
    {"GETEVENTINFO", 1, 1, GetEventInfo,
     {"[selector]",
      "a new array with what is known of the event whose command runs now (an empty array outside one)",
      "PRINT(DIMS(GETEVENTINFO()))",
      "-1"}},
};

}  // namespace

// The handlers are local to this file, so other code reaches them only through the table handed
// out here.
CmdRowList CmdProgramRows()
{
    return kProgramRows;
}
