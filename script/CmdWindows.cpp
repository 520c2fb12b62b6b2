// Object and window built-ins: ISVALID tests handles, arrays and numbers;
// FIND finds windows and data sets; CLOSE, GETTITLE, SETTITLE, SHOWTOOLTIP,
// SHOW, SETPOS and SETSIZE act on any window; GETCMNT, SETCMNT and GETINFO
// read and write the texts of objects; SETCOLOR and SETCOLOR16 colour a
// window or set a channel of a colour array. An action on a window is a call
// of the client's window operations or of the window's document port; a
// window that does not exist answers 0.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/ScriptInfoAnswer.h"
#include "data/DocumentWindowPort.h"
#include "script/ClientPort.h"
#include "script/ClientWindowRequests.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdColorChannels.h"
#include "script/CmdHostRequests.h"
#include "script/CmdImageRecords.h"
#include "script/CmdSession.h"
#include "script/CmdWindowPorts.h"
#include "script/ImageWindowPort.h"
#include "script/SetPort.h"

namespace {

const char kDataSetsRefusedText[] = "Dieser Befehl kann auf Datensätze nicht angewendet werden!";
const char kBadColourIndexText[] = "Ungültiger Farbindex!";
const char kBadHandleTypeText[] = "Ungültiger Handle-Typ!";

// FIND's flags beside the kind: by title, any window kind.
constexpr int64_t kFindByTitle = 0x100;
constexpr int64_t kFindAnyKind = 0x200;
// One above the last window kind's code (5, image windows), so it also serves as the upper bound
// of the codes FIND accepts.
constexpr int32_t kAnyWindowCode = 6;

bool IsWindowKind(CmdValueKind kind)
{
    // This relies on the order of the enumerators: a kind inserted between DataView and
    // ImageWindow would count as a window everywhere in this file.
    return kind >= CmdValueKind::DataView && kind <= CmdValueKind::ImageWindow;
}

// The window handle of the first argument; data sets are refused.
const CmdValue& WindowArg(const CmdValue& cell)
{
    // Data sets are handles too, so they are sorted out first and get their own message. The
    // reference returned is the argument itself, which lets the callers read its number directly.
    CmdFailIf(cell.Kind() == CmdValueKind::DataSet, kDataSetsRefusedText);
    CmdArgHandle(cell);
    return cell;
}

// ISVALID(x).
void IsValid(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& x = args[0];
    bool valid = false;
    if (IsWindowKind(x.Kind())) {
        // The handle may name a window closed long ago, so the client is asked by id; in a run
        // without a client the answer is 0 and the handle counts as invalid.
        const int32_t id = x.HandleNumber();
        valid = CmdOnClientWindows([id](ClientWindowOps& w) { return w.Test(id); }) != 0;
    } else if (x.Kind() == CmdValueKind::DataSet) {
        valid = CmdHasDataSet(x.HandleNumber());
    } else if (x.Kind() == CmdValueKind::UndefHandle) {
        valid = false;
    } else if (x.IsArrayKind()) {
        // An array is judged by its record count alone: one element makes it valid, whatever its
        // value, and a missing or empty array gives 0.
        valid = x.ArrayPtr() && x.ArrayPtr()->RecordCount() > 0;
    } else if (x.IsScalarKind()) {
        // Infinite numbers give 0 just as NAN does.
        valid = std::isfinite(CmdArgNumber(x));
    } else {
        CmdFailWrongType(true);
    }
    result.SetNumber(valid ? 1 : 0);
}

// SHOW(window, state), SETPOS(window, x, y), SETSIZE(window, w, h).
void Show(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t id = WindowArg(args[0]).HandleNumber();
    // An omitted state counts as 0, the mode that hides the window.
    const int32_t state = CmdArgIntOr(args, count, 1, 0);
    // A third argument is read (and refused when it is no number) but unused.
    (void)CmdArgIntOr(args, count, 2, 0);
    result.SetNumber(CmdOnClientWindows([&](ClientWindowOps& w) { return w.Show(id, state); }));
}

// The window operation is a template argument, so SETPOS and SETSIZE share this body and differ
// only in their table rows (Move and Resize). Both need the signature of three int32_t; an omitted
// number is passed as 0.
template <int32_t (ClientWindowOps::*Operation)(int32_t, int32_t, int32_t)>
void WindowPair(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t id = WindowArg(args[0]).HandleNumber();
    const int32_t a = CmdArgIntOr(args, count, 1, 0);
    const int32_t b = CmdArgIntOr(args, count, 2, 0);
    result.SetNumber(CmdOnClientWindows([&](ClientWindowOps& w) { return (w.*Operation)(id, a, b); }));
}

void Close(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    // The handle variable is not changed here. It goes on naming the closed window's id, which is
    // why ISVALID has to ask the client each time.
    const int32_t id = WindowArg(args[0]).HandleNumber();
    result.SetNumber(CmdOnClientWindows([id](ClientWindowOps& w) { return w.Close(id); }));
}

void GetTitle(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const int32_t id = WindowArg(args[0]).HandleNumber();
    std::string caption;
    // The status is dropped on purpose of the result type: GETTITLE answers a string, and a window
    // that is gone, or a run without a client, gives the empty one.
    CmdOnClientWindows([&](ClientWindowOps& w) { return w.Caption(id, caption) ? 1 : 0; });
    result.SetStringCopy(caption);
}

void SetTitle(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t id = WindowArg(args[0]).HandleNumber();
    // The title is read before the client is called, so an argument that fails leaves the window
    // untouched. An omitted title is set as an empty caption.
    const std::string title = count > 1 && CmdArgGiven(args[1]) ? CmdArgString(args[1]) : std::string();
    result.SetNumber(CmdOnClientWindows([&](ClientWindowOps& w) { return w.SetCaption(id, title); }));
}

void ShowToolTip(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const int32_t id = WindowArg(args[0]).HandleNumber();
    // An omitted text still reaches the window, as an empty string, and an omitted third argument
    // as 0.
    const bool hasText = count > 1 && CmdArgGiven(args[1]);
    const std::string text = hasText ? CmdArgString(args[1]) : std::string();
    const int32_t width = CmdArgIntOr(args, count, 2, 0);
    result.SetNumber(CmdOnClientWindows([&](ClientWindowOps& w) { return w.ShowToolTip(id, text, width); }));
}

// SETCOLOR(window, colour) and SETCOLOR16 on windows; on colour arrays the
// channel c of every element.
template <bool Sixteen>
void SetColor(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    // SETCOLOR16's row allows a fourth argument that neither branch uses, so it is checked for
    // being left out before anything is changed.
    if (Sixteen && count > 3)
        args[3].CheckOmitted();
    CmdValue& target = args[0];
    // Handles and colour arrays share the name but not the arguments: on a window the second
    // argument is the colour itself and a third must be left out, on an array the second is a
    // channel and the third its value.
    if (target.IsHandleKind()) {
        CmdFailIf(target.Kind() == CmdValueKind::DataSet, kDataSetsRefusedText);
        if (count > 2)
            args[2].CheckOmitted();
        // White is the colour when there is no second argument. The number is read with 64 bits
        // and cut to its low 32 for the window, so 0x1000000FF arrives as 0xFF.
        int64_t colour = 0xFFFFFF;
        if (count > 1)
            CmdArgOptInt64(args[1], &colour);
        const int32_t id = target.HandleNumber();
        result.SetNumber(CmdOnClientWindows([&](ClientWindowOps& w) { return w.SetBackground(id, static_cast<uint32_t>(colour)); }));
        return;
    }
    Arry* array = CmdArgStaticArray(target, true);
    const int32_t channel = CmdArgIntOr(args, count, 1, 0);
    // The channel is checked before the array is touched, so a bad index leaves the array as it
    // was.
    CmdFailIf(channel < 0 || channel > 3, kBadColourIndexText);
    CmdValue& value = args[2];
    if (value.IsArrayKind()) {
        const Arry* values = CmdArgArray(value);
        if (Sixteen)
            SetRgb16ChannelFrom(*array, *values, channel);
        else
            SetRgbChannelFrom(*array, *values, channel);
    } else {
        const double v = count > 2 && CmdArgGiven(value) ? CmdArgNumber(value) : 0;
        // An empty array first becomes one double element, so that a constant has an element to go
        // into.
        if (array->RecordCount() == 0)
            array->Init1D(ArryElemType::Double, 1);
        if (Sixteen) {
            // The value is clamped before the cast, because converting a double outside the range
            // of uint16_t is undefined: 70000 becomes 65535 and -5 becomes 0. NAN becomes 65535,
            // as fmin returns its other operand. Fractions are cut off.
            SetRgb16ChannelConst(*array, static_cast<uint16_t>(std::fmax(0, std::fmin(65535, v))), channel);
        } else {
            // For 8-bit colours a constant takes the same way as an array of values: a temporary
            // double array is made from the target, filled from v to v and so constant, and handed
            // to the array setter.
            Arry filled;
            filled.InitCopy(*array, ArryElemType::Double, 0);
            filled.FillLinear(v, v);
            SetRgbChannelFrom(*array, filled, channel);
        }
    }
    // The change is announced once the channel is written. The result is the target itself, so the
    // call can be used further in an expression.
    CmdNotifyChanged(target, true);
    result = target;
}

// GETCMNT(object): the title of a data set or a data view, the comment of a
// fit, the name of a plot, the description of an image window.
void GetComment(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& object = args[0];
    std::string text;
    if (object.Kind() == CmdValueKind::DataSet) {
        const int32_t set = CmdDataSetTarget(object, true).index;
        text = CmdOnSets([&](SetPort& sets) { return sets.Title(set); });
    } else if (object.Kind() == CmdValueKind::DataView) {
        // A data view has to be caught before the general window test: it is a window kind as
        // well, but its document port is null, so it would answer an empty text there.
        const int32_t id = object.HandleNumber();
        CmdOnClientWindows([&](ClientWindowOps& w) { return w.DataViewTitle(id, text) ? 1 : 0; });
    } else if (IsWindowKind(object.Kind())) {
        if (DocumentWindowPort* port = CmdDocumentPortOf(object))
            CmdDocumentCall(*port, [&] {
                // CmdDocumentCall passes on an int32_t, so the text leaves through the capture and
                // the 0 is only a filler. If the port throws, text stays empty and the program
                // gets an empty string.
                text = port->DocumentComment();
                return 0;
            });
    }
    result.SetStringCopy(text);
}

void SetComment(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    const std::string text = count > 1 && CmdArgGiven(args[1]) ? CmdArgString(args[1]) : std::string();
    // This stays 0 for a set that is not addressed, a window that is gone and an argument of a
    // kind not handled below.
    int32_t status = 0;
    if (object.Kind() == CmdValueKind::DataSet) {
        const CmdSetTarget set = CmdDataSetTarget(object, false);
        if (set.addressed)
            status = CmdOnSets([&](SetPort& sets) { return sets.Rename(set.index, text); });
    } else if (object.Kind() == CmdValueKind::DataView) {
        const int32_t id = object.HandleNumber();
        status = CmdOnClientWindows([&](ClientWindowOps& w) { return w.SetDataViewTitle(id, text); });
    } else if (IsWindowKind(object.Kind())) {
        // The status is the port's own answer and differs by window: a fit gives 1 when it has a
        // model, while an image window answers 0 even though its description was passed on.
        if (DocumentWindowPort* port = CmdDocumentPortOf(object))
            status = CmdDocumentCall(*port, [&] { return port->SetDocumentComment(text); });
    }
    result.SetNumber(status);
}

// GETINFO(object, code, entry): the handle's text, or an item of an image
// window's information.
void GetInfo(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    // Either argument is enough to leave the plain form. With an entry but no code, the code is
    // taken as 0 and the question goes to the image window.
    const bool plain = !(count > 1 && CmdArgGiven(args[1])) && !(count > 2 && CmdArgGiven(args[2]));
    if (plain) {
        CmdFailWrongType(!object.IsHandleKind());
        std::string text;
        object.HandleText(text);
        result.SetStringCopy(text);
        return;
    }
    // Fetching the port checks the handle's kind, so a handle of the wrong kind is reported before
    // the code and entry are read.
    ImageWindowPort* port = CmdImagePortOf(object);
    const int32_t item = CmdArgIntOr(args, count, 1, 0);
    const int32_t entry = CmdArgIntOr(args, count, 2, 0);
    if (item == 10) {
        auto* array = new Arry;
        // The array is attached to the result before the window is asked, so it has its place even
        // when the window fails or is gone; the program then gets it without region data.
        result.SetTempArray(array);
        ImageWindowAnswer(port, [&](ImageWindowPort& p) {
            p.RegionInfo(*array);
            return 1;
        });
        return;
    }
    std::string text;
    // These defaults are the answer when the window is gone: an empty text, and therefore the
    // number 0.
    double number = 0;
    ImageWindowAnswer(port, [&](ImageWindowPort& p) {
        const ScriptInfoAnswer answer = p.Information(item, entry);
        if (answer.isText)
            text = answer.text;
        // An answer can be a text, a number or both, and a text alone must not overwrite number
        // with a field that was not meant.
        if (!answer.isText || answer.numberToo)
            number = answer.number;
        return 1;
    });
    // A text wins only when it is not empty. An empty text that comes with the number 7 gives 7,
    // and an empty text alone gives 0.
    if (!text.empty())
        result.SetStringCopy(text);
    else
        result.SetNumber(number);
}

// FIND(kind, title or number, mode or caption). The program counts the
// windows of a kind from 1, the client from 0; the negative numbers name the
// topmost window or the user's choice. Only object notation (k.FIND(...))
// writes the window found back into the handle variable.
void Find(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdValue& kind = args[0];
    // The program's codes are 0 for data sets, 1 to 5 for the window kinds and 6 for any window.
    // An omitted kind searches all windows, and a handle stands for its own kind, whichever window
    // it names.
    int32_t code = kAnyWindowCode;
    if (kind.IsHandleKind())
        code = CmdWindowCodeOfKind(kind.Kind());
    else if (CmdArgGiven(kind))
        code = CmdArgInt(kind);
    // The check comes after both ways of getting a code, so it covers numbers from the program as
    // well as the code of a handle's kind.
    CmdFailIf(code < 0 || code > kAnyWindowCode, kBadHandleTypeText);
    // The type of the second argument decides the search: a string is a title and makes the third
    // argument a mode; otherwise a string in third place is the caption of the prompt.
    const bool byTitle = count > 1 && args[1].IsStringKind();
    const std::string title = byTitle ? CmdArgString(args[1]) : std::string();
    const bool captioned = !byTitle && count > 2 && args[2].IsStringKind();
    const std::string caption = captioned ? CmdArgString(args[2]) : std::string();
    CmdValue found;
    if (code == 0) {
        // A set by its title, or without one the set the user chooses.
        const int32_t mode = byTitle ? CmdArgIntOr(args, count, 2, 0) & 7 : 0;
        // Only a title matters for sets: a number in second place is not read, so FIND(0, 3) leads
        // to the user's choice too. The mode keeps its low three bits, so 9 acts as 1; the window
        // search below gets it whole.
        found.SetHandle(CmdValueKind::DataSet, CmdSessionClient().FindSet(title, mode, !byTitle));
    } else {
        ClientWindowSearch search;
        bool none = false;
        // The client counts the kinds from 0, so fits, 3 to the program, are 2 here. For any
        // window this becomes 5 and anyKind carries the meaning.
        search.kind = code - 1;
        search.anyKind = code == kAnyWindowCode;
        search.byTitle = byTitle;
        if (byTitle) {
            search.title = title;
            search.mode = CmdArgIntOr(args, count, 2, 0);
        } else {
            // Without a number the first window.
            const int32_t n = CmdArgIntOr(args, count, 1, 1);
            // Zero must be held back: 3 becomes 2 and -1 stays -1, but a 0 passed on would name
            // the client's first window. It gives an undefined handle without a search.
            none = n == 0;
            search.n = n > 0 ? n - 1 : n;
            // The search keeps only a pointer into caption, which therefore has to live until Find
            // has returned.
            search.prompt = captioned ? caption.c_str() : nullptr;
        }
        const auto answer =
            none ? 0u : static_cast<uint32_t>(CmdOnClientWindows([&](ClientWindowOps& w) { return w.Find(search); }));
        // The answer packs the id into the low 24 bits and the kind's code, counted from 1, into
        // the high 8. 0x03000012 is window 18 with code 3, a fit. The unsigned type keeps the
        // shift from dragging a sign along.
        const int32_t id = static_cast<int32_t>(answer & 0xFFFFFF);
        const int32_t foundCode = static_cast<int32_t>(answer >> 24);
        found.SetHandle(id ? CmdKindOfWindowCode(foundCode - 1) : CmdValueKind::UndefHandle, id);
    }
    // A negative row marks object notation, and a positive VarRow a handle that lives in a
    // variable. The write happens for a failed search as well, so the variable then loses its old
    // handle.
    if (row < 0 && kind.IsHandleKind() && kind.VarRow() > 0)
        CmdSetHandle(kind, found);
    result = found;
}

// Each row ties a name to its handler and its help: arguments, description, an example and the
// text that example prints. The first number agrees with the arguments the help lists. The plot
// examples call SETDIRTY(0) before CLOSE, which would otherwise ask about unsaved changes. Keep
// help and handler in step when changing either.
constexpr CmdRowSpec kWindowRows[] = {
    {"ISVALID", 1, 3, IsValid,
     {"x",
      "1 when the window or data set x exists (a number or array: when it is not NAN), else 0",
      "PRINT(FORMAT(\"%g %g\", ISVALID(DS(1)), ISVALID(DS(999))))",
      "1 0"}},
    {"SETCMNT", 2, 2, SetComment,
     {"object, text",
      "gives a window or data set its comment (a set's name)",
      "DS(1).SETCMNT(\"Messung\"); PRINT(DS(1).GETCMNT())",
      "Messung"}},
    {"GETCMNT", 1, 2, GetComment,
     {"object",
      "the comment of a window or data set",
      "DS(2).SETCMNT(\"Referenz\"); PRINT(DS(2).GETCMNT())",
      "Referenz"}},
    {"GETINFO", 3, 2, GetInfo,
     {"object, [code], [entry]",
      "without code the object's description; with a code, what an image window answers about its picture",
      "PRINT(DS(3).GETINFO())",
      "Datensatz 3"}},
    {"FIND", 3, 3, Find,
     {"kind, what, [mode]",
      "the handle of the first window or data set of the kind (0 data sets, 1 data views, 2 plots, 3 fits, 5 image windows) whose title or name matches what (mode 0: equal ignoring case, 2 its start, 6 contained), or the n-th window of the kind; a set not found has the number 0",
      "DS(2).SETCMNT(\"Spektrum Vega\"); PRINT(FIND(0, \"spektrum\", 2).HANDLE())",
      "2"}},
    {"SHOW", 3, 2, Show,
     {"window, [mode], [extra]",
      "hides (0), shows (1), minimises without activating (2), maximises (3), gives the keyboard focus to (8) or brings to the top (9) the window; 11, 12, 13, 18 and 19 do the same as 1, 2, 3, 8 and 9 for a window shown in the current layer only, 10 hides a window not shown there; any other mode does nothing and answers 0; otherwise the window's number",
      "HANDLE P; P = PLOT(); PRINT(P.SHOW(2) != 0); PRINT(FORMAT(\" %g\", P.SHOW(6))); P.SETDIRTY(0); P.CLOSE()",
      "1 0"}},
    {"CLOSE", 1, 2, Close,
     {"window",
      "closes the window (asking first when it has unsaved changes); the status",
      "HANDLE P; P = PLOT(); P.SETDIRTY(0); PRINT(P.CLOSE()); PRINT(FORMAT(\" %g\", ISVALID(P)))",
      "1 0"}},
    {"GETTITLE", 1, 2, GetTitle,
     {"window",
      "the window's title",
      "HANDLE P; P = PLOT(); P.SETTITLE(\"Lichtkurve\"); PRINT(P.GETTITLE()); P.SETDIRTY(0); P.CLOSE()",
      "Lichtkurve"}},
    {"SETTITLE", 2, 2, SetTitle,
     {"window, title",
      "gives the window a title; the status",
      "HANDLE P; P = PLOT(); P.SETTITLE(\"Spektrum\"); PRINT(P.GETTITLE()); P.SETDIRTY(0); P.CLOSE()",
      "Spektrum"}},
    {"SHOWTOOLTIP", 3, 2, ShowToolTip,
     {"window, text, [time]",
      "shows a tool tip over the window for the time in milliseconds; the status",
      "HANDLE P; P = PLOT(); PRINT(P.SHOWTOOLTIP(\"Fertig\", 10) != 0); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETPOS", 3, 2, WindowPair<&ClientWindowOps::Move>,
     {"window, x, y",
      "moves the window to x, y in the main window; the status",
      "HANDLE P; P = PLOT(); PRINT(P.SETPOS(10, 20) != 0); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETSIZE", 3, 2, WindowPair<&ClientWindowOps::Resize>,
     {"window, width, height",
      "gives the window that size; the status",
      "HANDLE P; P = PLOT(); PRINT(P.SETSIZE(400, 300) != 0); P.SETDIRTY(0); P.CLOSE()",
      "1"}},
    {"SETCOLOR", 3, 2, SetColor<false>,
     {"target, colour, [value]",
      "sets a window's colour, or on an array of 8-bit colours sets channel colour (0 to 2) to value; answers the status or the array",
      "VAR A; A = VECTOR(RGB(1, 2, 3)); A.SETCOLOR(0, 200); PRINT(RED(A))",
      "200  "}},
    {"SETCOLOR16", 4, 2, SetColor<true>,
     {"target, channel, value, [extra]",
      "as SETCOLOR for 16-bit colours",
      "VAR A; A = VECTOR(RGB16(1, 2, 3)); A.SETCOLOR16(2, 5000); PRINT(BLUE16(A))",
      "5000  "}},
};

}  // namespace

CmdRowList CmdWindowRows()
{
    // The table has static storage, so the list stays valid after the call.
    return kWindowRows;
}
