// Built-ins through which a program talks with the user while it runs:
// MSGBOX, INPUT (numbers, a text, an array or a data set), PAUSE, and the
// file dialogs OPENDLG and SAVEDLG. The host shows the dialogs.
#include <cstdint>
#include <string>
#include <vector>

#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdFileArgs.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdStrings.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdValue.h"

namespace {

// Turns the arguments of the dialog commands into form objects, has the host show them through
// CmdOnHost and puts the host's answer into the result cell. TextArg and IntArg supply fallbacks
// for optional arguments, so the handlers can read past the end of short argument lists. INPUT
// first peels off a caption, then goes to InputSingle or InputMultiple; OPENDLG and SAVEDLG share
// FileDialog. For input and file dialogs a nonzero status means the answer counts, and variables
// get change notices or new text only then. The table at the end binds command names to handlers.
constexpr int32_t kMaxInputPairs = 10;

// The fallback takes the same path as a given text, so it is also escape-converted when escapes is
// set.
std::string TextArg(CmdValue* args, int32_t count, int32_t i, const char* fallback, bool escapes)
{
    std::string text = CmdArgGiven(args, count, i) ? CmdArgString(args[i]) : std::string(fallback);
    if (escapes)
        CmdConvertEscapes(text, true);
    return text;
}

int32_t IntArg(CmdValue* args, int32_t count, int32_t i, int32_t fallback)
{
    // Preset, so the fallback survives if CmdArgOptInt writes nothing.
    int32_t v = fallback;
    CmdArgOptInt(CmdArgAt(args, count, i), &v);
    return v;
}

void MsgBox(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const std::string text = TextArg(args, count, 0, "", true);
    const std::string caption = TextArg(args, count, 1, "", false);
    const int32_t icon = IntArg(args, count, 2, 4);
    const int32_t buttons = IntArg(args, count, 3, 0);
    const int32_t keepRunning = IntArg(args, count, 4, 0);
    const int32_t owned = IntArg(args, count, 5, 1);
    CmdMessageBoxForm form;
    // The host reads the texts up to their first NUL.
    form.text = text.c_str();
    form.caption = caption.c_str();
    // Unsigned: a huge icon code wraps instead of overflowing.
    form.style = static_cast<int32_t>((uint32_t(buttons) & 0xF0Fu) + uint32_t(icon) * 16u);
    // Bit 1 carries owned and bit 0 carries keepRunning; the defaults give 2.
    form.flags = (owned != 0 ? 2 : 0) + (keepRunning != 0 ? 1 : 0);
    result.SetNumber(CmdOnHost([&](CmdHost& host) { return host.MessageBox(form); }));
}

// Both kinds hold the address of a double outside the cell, so an entered number can reach the
// variable. A plain Number is refused because its value lives only in the argument cell.
bool IsNumberTarget(const CmdValue& cell)
{
    return cell.Kind() == CmdValueKind::NumberRef || cell.Kind() == CmdValueKind::ElementRef;
}

// The texts of an input request (the host reads each up to its first NUL).
struct InputStrings {
    CmdInputForm form;
    InputStrings(const std::string& text, const std::string& caption)
    {
        form.text = text.c_str();
        form.caption = caption.c_str();
    }
    void Add(const std::string& label) { form.labels.emplace_back(label.c_str()); }
};

// Passes one input call through CmdOnHost and narrows the outcome to the int32_t status that the
// INPUT handlers test and return.
template <class Call>
int32_t SendInput(const Call& call)
{
    return CmdOnHost([&](CmdHost& host) { return call(host); });
}

// Argument order is target, label, text, option. The target's kind picks the host call; the label
// falls back to "Eingabe:" and is escape-converted, while the text is taken as written.
void InputSingle(CmdValue& result, CmdValue* args, int32_t n, const std::string& caption)
{
    CmdValue& target = args[0];
    InputStrings strings(TextArg(args, n, 2, "", false), caption);
    strings.Add(TextArg(args, n, 1, "Eingabe:", true));
    strings.form.option = IntArg(args, n, 3, 0);
    const CmdInputForm& form = strings.form;
    int32_t status = 0;
    if (target.Kind() == CmdValueKind::StringVar) {
        const std::string* current = target.StringBuffer();
        // The dialog works on a local copy that starts empty when the variable has no buffer. The
        // variable is rewritten only on a nonzero status, so a cancelled dialog leaves it as it
        // was.
        std::string text = current ? current->c_str() : "";
        status = SendInput([&](CmdHost& host) { return host.InputText(form, text); });
        if (status != 0)
            CmdMakeStringVar(target, text.c_str());
    } else if (target.Kind() == CmdValueKind::DataSet) {
        const int32_t set = static_cast<int32_t>(target.HandleNumber());
        status = SendInput([&](CmdHost& host) { return host.InputSet(form, set); });
        if (status != 0)
            CmdNotifyArgChanged(target.HandleNumber());
    } else if (target.IsArrayKind() && target.ArrayPtr()) {
        Arry& array = *target.ArrayPtr();
        status = SendInput([&](CmdHost& host) { return host.InputArray(form, array); });
        if (status != 0)
            CmdNotifyChanged(target, false);
    } else if (IsNumberTarget(target)) {
        // The host gets the address of the number itself, so nothing is copied back here; only the
        // change notice remains to be sent.
        double* value = target.Kind() == CmdValueKind::NumberRef ? target.NumberAddress() : target.ElementPtr();
        const std::vector<double*> values{value};
        status = SendInput([&](CmdHost& host) { return host.InputNumbers(form, values); });
        if (status != 0)
            CmdNotifyChanged(target, false);
    } else {
        CmdThrow("Skalare, Array- oder String-Variable erwartet!");
    }
    result.SetNumber(status);
}

// Reads variable and label pairs until an argument is not a number target; what is left is the
// text and the option. INPUT(A, "A:", B, "B:", "Text", 1) stops at i = 4, so args[4] is the text
// and args[5] the option.
void InputMultiple(CmdValue& result, CmdValue* args, int32_t n, const std::string& caption)
{
    std::vector<double*> values;
    std::vector<std::string> labels;
    int32_t i = 0;
    while (i < n) {
        if (!IsNumberTarget(args[i])) {
            // More than two arguments left cannot be just text and option, so a non-scalar target
            // must be standing among the pairs.
            CmdFailIf(n - i > 2, "Mehrfach-Eingaben sind nur für skalare Variablen möglich!");
            break;
        }
        // Tested before the push, so the tenth pair is still accepted and the eleventh is refused.
        CmdFailTooMany(static_cast<int32_t>(values.size()) >= kMaxInputPairs);
        CmdValue& target = args[i];
        values.push_back(target.Kind() == CmdValueKind::NumberRef ? target.NumberAddress() : target.ElementPtr());
        labels.push_back(TextArg(args, n, i + 1, "", true));
        // May step one past n when the last variable has no label; TextArg and IntArg then fall
        // back for label, text and option.
        i += 2;
    }
    InputStrings strings(TextArg(args, n, i, "", false), caption);
    for (const std::string& label : labels)
        strings.Add(label);
    strings.form.option = IntArg(args, n, i + 1, 0);
    const CmdInputForm& form = strings.form;
    const int32_t status = SendInput([&](CmdHost& host) { return host.InputNumbers(form, values); });
    if (status != 0)
        for (int32_t k = 0; k < i; k += 2)
            CmdNotifyChanged(args[k], false);
    result.SetNumber(status);
}

void Input(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    int32_t n = count;
    std::string caption;
    // A trailing caption follows text and option, so the text must stand two places before it.
    // INPUT(A, "A:", "Text", 0, "Titel") has n = 5 and a string in args[2], so "Titel" is taken
    // off and n becomes 4. In INPUT(A, "A:", B, "B:", "Text") args[2] is the variable B, so the
    // last string stays the text.
    if (n >= 5 && n % 2 == 1 && args[n - 1].IsStringKind() &&
        (args[n - 3].IsStringKind() || args[n - 3].Kind() == CmdValueKind::Omitted)) {
        caption = CmdArgString(args[n - 1]);
        CmdConvertEscapes(caption, true);
        --n;
    }
    // With three or four arguments, a string in third place is the dialog text of a single input;
    // a number variable there starts a second pair.
    const bool single = n <= 2 || (n <= 4 && args[2].IsStringKind());
    if (single)
        InputSingle(result, args, n, caption);
    else
        InputMultiple(result, args, n, caption);
}

void Pause(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t ms = CmdArgInt(CmdArgAt(args, count, 0));
    // NaN and negative times wait for nothing.
    const int32_t wait = ms > 0 ? ms : 0;
    CmdOnHost([&](CmdHost& host) { return host.Pause(wait); });
    result.SetNumber(0);
}

// OPENDLG and SAVEDLG: the chosen path (plain notation), or the status with
// the path moved into the variable (object notation).
void FileDialog(CmdValue& result, int32_t row, CmdValue* args, int32_t count, CmdFileDialogKind kind,
                const char* caption)
{
    // A negative row marks object notation; args[0] is then the variable itself and not merely a
    // path.
    const bool object = row < 0;
    std::string path;
    if (object) {
        CmdValue& target = args[0];
        CmdCheckStringTarget(target);
        if (target.IsStringKind())
            path = CmdArgString(target);
        else
            CmdMakeStringVar(target, "");
    } else if (CmdArgGiven(args, count, 0)) {
        path = CmdArgString(args[0]);
    }
    std::string title = TextArg(args, count, 1, "", false);
    const bool pipe = IsPipeName(path);
    // An empty caption counts as none given, and the default then depends on whether the starting
    // path names a pipe.
    if (title.empty())
        title = pipe ? "Named Pipe auswählen" : caption;
    CmdFileDialogForm form;
    // A pipe name overrides the requested kind, so both commands show the pipe dialog for it.
    form.kind = pipe ? CmdFileDialogKind::Pipe : kind;
    form.title = title.c_str();
    form.flags = IntArg(args, count, 2, 0);
    // Starts with the given path, cut at its first NUL, so the host can offer it as the initial
    // choice.
    std::string chosen = path.c_str();
    const int32_t status = CmdOnHost([&](CmdHost& host) { return host.FileDialog(form, chosen); });
    // Cuts the answer at its first NUL too, so no bytes behind it reach the result or the
    // variable.
    chosen = chosen.c_str();
    if (!object) {
        // Plain notation has no separate status: a cancelled dialog shows only as an empty string.
        result.SetStringCopy(status != 0 ? chosen : std::string());
        return;
    }
    if (status != 0)
        CmdMakeStringVar(args[0], chosen);
    result.SetNumber(status);
}

void OpenDlg(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    FileDialog(result, row, args, count, CmdFileDialogKind::Open, "Datei öffnen");
}

void SaveDlg(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    FileDialog(result, row, args, count, CmdFileDialogKind::Save, "Datei speichern");
}

constexpr CmdRowSpec kUserDialogRows[] = {
    {"OPENDLG", 3, 3, OpenDlg,
     {"path, [caption], [flags]",
      "asks the user for a file to open; the name chosen (a variable given as path receives it), empty when cancelled (as in the example)",
      "PRINT(LEN(OPENDLG(\"\", \"Datei wählen\")))",
      "0"}},
    {"SAVEDLG", 3, 3, SaveDlg,
     {"path, [caption], [flags]",
      "asks the user for a file name to save under, as OPENDLG",
      "PRINT(LEN(SAVEDLG(\"\", \"Speichern unter\")))",
      "0"}},
    {"PAUSE", 1, 1, Pause,
     {"milliseconds",
      "waits that long while the program's windows stay usable",
      "PAUSE(10); PRINT(\"weiter\")",
      "weiter"}},
    {"MSGBOX", 6, 1, MsgBox,
     {"text, [caption], [icon], [buttons], [continue], [owned]",
      "shows a message box; the number of the button pressed (1 OK; a cancel ends the program unless continue is 1)",
      "PRINT(MSGBOX(\"Fertig!\", \"Orvanex\"))",
      "1 [Fertig!]"}},
    {"INPUT", -2, 1, Input,
     {"target, [label], [text], [option], ...",
      "asks the user in a dialog for a number, text, array or data set (INPUT(variable, label, variable, label, ..., text) for several numbers); 1 after OK, 0 after Abbrechen",
      "VAR A = 3; PRINT(INPUT(A, \"A:\", \"Ein Wert\")); PRINT(FORMAT(\" %g\", A))",
      "1 7"}},
};

}  // namespace

// The table has static storage, so a returned list that refers to it stays valid after the call.
CmdRowList CmdUserDialogRows()
{
    return kUserDialogRows;
}
