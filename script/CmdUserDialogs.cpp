// Built-ins through which a program talks with the user while it runs:
// MSGBOX, INPUT (numbers, a text, an array or a data set), PAUSE, and the
// file dialogs OPENDLG and SAVEDLG. The host shows the dialogs.
#include <cstdint>
#include <string>
#include <vector>

#include "base/NewStr.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdFileArgs.h"
#include "script/CmdRequest.h"
#include "script/CmdSession.h"
#include "script/CmdStrings.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdValue.h"

namespace {

constexpr int32_t kMaxInputPairs = 10;

std::string TextArg(CmdValue* args, int32_t count, int32_t i, const char* fallback, bool escapes)
{
    std::string text = CmdArgGiven(args, count, i) ? CmdArgString(args[i]) : std::string(fallback);
    if (escapes)
        CmdConvertEscapes(text, true);
    return text;
}

int32_t IntArg(CmdValue* args, int32_t count, int32_t i, int32_t fallback)
{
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
    CmdRequest request;
    request.type = CRQ_MSGBOX;
    request.argA.ref = text.c_str();
    request.argB.ref = caption.c_str();
    // Unsigned: a huge icon code wraps instead of overflowing.
    request.argC.value = static_cast<int32_t>((uint32_t(buttons) & 0xF0Fu) + uint32_t(icon) * 16u);
    request.status = (owned != 0 ? 2 : 0) + (keepRunning != 0 ? 1 : 0);
    CmdHostCall(request);
    result.SetNumber(request.status);
}

bool IsNumberTarget(const CmdValue& cell)
{
    return cell.Kind() == CmdValueKind::NumberRef || cell.Kind() == CmdValueKind::ElementRef;
}

// The strings of an input request: text, caption, then the labels.
struct InputStrings {
    std::vector<NewStr> strings;
    void Add(const std::string& text) { strings.push_back(NewStr::InitCopy(text.c_str())); }
};

int32_t SendInput(int32_t type, InputStrings& strings, CmdRequestArg b, CmdRequestArg c, int32_t option)
{
    CmdRequest request;
    request.type = type;
    request.argA.ref = strings.strings.data();
    request.argB = b;
    request.argC = c;
    request.status = option;
    CmdHostCall(request);
    return request.status;
}

void InputSingle(CmdValue& result, CmdValue* args, int32_t n, const std::string& caption)
{
    CmdValue& target = args[0];
    InputStrings strings;
    strings.Add(TextArg(args, n, 2, "", false));
    strings.Add(caption);
    strings.Add(TextArg(args, n, 1, "Eingabe:", true));
    const int32_t option = IntArg(args, n, 3, 0);
    CmdRequestArg b, c;
    int32_t status = 0;
    if (target.Kind() == CmdValueKind::StringVar) {
        const std::string* current = target.StringBuffer();
        NewStr text = NewStr::InitCopy(current ? current->c_str() : "");
        c.ref = &text;
        status = SendInput(CRQ_INPUTTEXT, strings, b, c, option);
        if (status != 0)
            CmdMakeStringVar(target, text.Text() ? text.Text() : "");
    } else if (target.Kind() == CmdValueKind::DataSet) {
        c.value = target.HandleNumber();
        status = SendInput(CRQ_INPUTSET, strings, b, c, option);
        if (status != 0)
            CmdNotifyArgChanged(target.HandleNumber());
    } else if (target.IsArrayKind() && target.ArrayPtr()) {
        c.ref = target.ArrayPtr();
        status = SendInput(CRQ_INPUTARRAY, strings, b, c, option);
        if (status != 0)
            CmdNotifyChanged(target, false);
    } else if (IsNumberTarget(target)) {
        double* value = target.Kind() == CmdValueKind::NumberRef ? target.NumberAddress() : target.ElementPtr();
        double* values[1] = {value};
        b.ref = values;
        c.value = 1;
        status = SendInput(CRQ_INPUTNUMBERS, strings, b, c, option);
        if (status != 0)
            CmdNotifyChanged(target, false);
    } else {
        CmdThrow("Skalare, Array- oder String-Variable erwartet!");
    }
    result.SetNumber(status);
}

void InputMultiple(CmdValue& result, CmdValue* args, int32_t n, const std::string& caption)
{
    std::vector<double*> values;
    std::vector<std::string> labels;
    int32_t i = 0;
    while (i < n) {
        if (!IsNumberTarget(args[i])) {
            CmdFailIf(n - i > 2, "Mehrfach-Eingaben sind nur für skalare Variablen möglich!");
            break;
        }
        CmdFailTooMany(static_cast<int32_t>(values.size()) >= kMaxInputPairs);
        CmdValue& target = args[i];
        values.push_back(target.Kind() == CmdValueKind::NumberRef ? target.NumberAddress() : target.ElementPtr());
        labels.push_back(TextArg(args, n, i + 1, "", true));
        i += 2;
    }
    InputStrings strings;
    strings.Add(TextArg(args, n, i, "", false));
    strings.Add(caption);
    for (const std::string& label : labels)
        strings.Add(label);
    const int32_t option = IntArg(args, n, i + 1, 0);
    CmdRequestArg b, c;
    b.ref = values.data();
    c.value = static_cast<int64_t>(values.size());
    const int32_t status = SendInput(CRQ_INPUTNUMBERS, strings, b, c, option);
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
    if (n >= 5 && n % 2 == 1 && args[n - 1].IsStringKind() &&
        (args[n - 3].IsStringKind() || args[n - 3].Kind() == CmdValueKind::Omitted)) {
        caption = CmdArgString(args[n - 1]);
        CmdConvertEscapes(caption, true);
        --n;
    }
    const bool single = n <= 2 || (n <= 4 && args[2].IsStringKind());
    if (single)
        InputSingle(result, args, n, caption);
    else
        InputMultiple(result, args, n, caption);
}

void Pause(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t ms = CmdArgInt(CmdArgAt(args, count, 0));
    CmdRequest request;
    request.type = CRQ_PAUSE;
    // NaN and negative times wait for nothing.
    request.argA.value = ms > 0 ? ms : 0;
    CmdHostCall(request);
    result.SetNumber(0);
}

// OPENDLG and SAVEDLG: the chosen path (plain notation), or the status with
// the path moved into the variable (object notation).
void FileDialog(CmdValue& result, int32_t row, CmdValue* args, int32_t count, int32_t type, const char* caption)
{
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
    if (title.empty())
        title = pipe ? "Named Pipe auswählen" : caption;
    NewStr buffer = NewStr::InitCopy(path.c_str());
    CmdRequest request;
    request.type = pipe ? CRQ_PIPEDLG : type;
    request.argA.ref = &buffer;
    request.argB.ref = title.c_str();
    request.status = IntArg(args, count, 2, 0);
    CmdHostCall(request);
    const std::string chosen = buffer.Text() ? buffer.Text() : "";
    if (!object) {
        result.SetStringCopy(request.status != 0 ? chosen : std::string());
        return;
    }
    if (request.status != 0)
        CmdMakeStringVar(args[0], chosen);
    result.SetNumber(request.status);
}

void OpenDlg(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    FileDialog(result, row, args, count, CRQ_OPENDLG, "Datei öffnen");
}

void SaveDlg(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    FileDialog(result, row, args, count, CRQ_SAVEDLG, "Datei speichern");
}

constexpr CmdRowSpec kUserDialogRows[] = {
    {"OPENDLG", 3, 3, OpenDlg},
    {"SAVEDLG", 3, 3, SaveDlg},
    {"PAUSE", 1, 1, Pause},
    {"MSGBOX", 6, 1, MsgBox},
    {"INPUT", -2, 1, Input},
};

}  // namespace

CmdRowList CmdUserDialogRows()
{
    return kUserDialogRows;
}
