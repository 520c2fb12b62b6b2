// Object and window built-ins: ISVALID tests handles, arrays and numbers;
// FIND finds windows and data sets; CLOSE, GETTITLE, SETTITLE, SHOWTOOLTIP,
// SHOW, SETPOS and SETSIZE act on any window; GETCMNT, SETCMNT and GETINFO
// read and write the texts of objects; SETCOLOR and SETCOLOR16 colour a
// window or set a channel of a colour array. Every action on a window is a
// request to the host; a window that does not exist answers 0.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "imagedoc/ImageScriptRequests.h"
#include "script/ClientPort.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdColorChannels.h"
#include "script/CmdHostRequests.h"
#include "script/CmdImageRecords.h"
#include "script/CmdSession.h"
#include "script/CmdWindowPorts.h"
#include "script/ImageWindowPort.h"

namespace {

const char kDataSetsRefusedText[] = "Dieser Befehl kann auf Datensätze nicht angewendet werden!";
const char kBadColourIndexText[] = "Ungültiger Farbindex!";
const char kBadHandleTypeText[] = "Ungültiger Handle-Typ!";

// The window operations of CRQ_DATAVIEW.
enum WindowOperation : int32_t {
    kIsValid = 1000,
    kClose = 1001,
    kGetTitle = 1002,
    kSetTitle = 1003,
    kShowToolTip = 1004,
    kShow = 1005,
    kSetPos = 1006,
    kSetSize = 1007,
    kSetColor = 1008,
    kFind = 18,
    kGetText = 1014,
    kSetText = 1015,
};

// FIND's flags beside the kind: by title, any window kind.
constexpr int64_t kFindByTitle = 0x100;
constexpr int64_t kFindAnyKind = 0x200;
constexpr int32_t kAnyWindowCode = 6;

bool IsWindowKind(CmdValueKind kind)
{
    return kind >= CmdValueKind::DataView && kind <= CmdValueKind::ImageWindow;
}

// The window handle of the first argument; data sets are refused.
const CmdValue& WindowArg(const CmdValue& cell)
{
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
        CmdRequest request;
        valid = CmdWindowQuery(request, kIsValid, x, {}, {}) != 0;
    } else if (x.Kind() == CmdValueKind::DataSet) {
        valid = CmdHasDataSet(x.HandleNumber());
    } else if (x.Kind() == CmdValueKind::UndefHandle) {
        valid = false;
    } else if (x.IsArrayKind()) {
        valid = x.ArrayPtr() && x.ArrayPtr()->RecordCount() > 0;
    } else if (x.IsScalarKind()) {
        valid = std::isfinite(CmdArgNumber(x));
    } else {
        CmdFailWrongType(true);
    }
    result.SetNumber(valid ? 1 : 0);
}

// The window operations with up to two further arguments as numbers.
template <int32_t Op>
void WindowNumbers(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const CmdValue& window = WindowArg(args[0]);
    CmdRequest request;
    result.SetNumber(CmdWindowQuery(request, Op, window, CmdNumberArg(CmdArgIntOr(args, count, 1, 0)),
                                    CmdNumberArg(CmdArgIntOr(args, count, 2, 0))));
}

void Close(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdRequest request;
    result.SetNumber(CmdWindowQuery(request, kClose, WindowArg(args[0]), {}, {}));
}

void GetTitle(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdRequest request;
    CmdWindowQuery(request, kGetTitle, WindowArg(args[0]), {}, {});
    result.SetStringCopy(request.text);
}

void SetTitle(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const CmdValue& window = WindowArg(args[0]);
    const std::string title = count > 1 && CmdArgGiven(args[1]) ? CmdArgString(args[1]) : std::string();
    CmdRequest request;
    result.SetNumber(CmdWindowQuery(request, kSetTitle, window, CmdRefArg(title.c_str()), {}));
}

void ShowToolTip(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const CmdValue& window = WindowArg(args[0]);
    const bool hasText = count > 1 && CmdArgGiven(args[1]);
    const std::string text = hasText ? CmdArgString(args[1]) : std::string();
    CmdRequest request;
    result.SetNumber(CmdWindowQuery(request, kShowToolTip, window, CmdRefArg(hasText ? text.c_str() : nullptr),
                                    CmdNumberArg(CmdArgIntOr(args, count, 2, 0))));
}

// SETCOLOR(window, colour) and SETCOLOR16 on windows; on colour arrays the
// channel c of every element.
template <bool Sixteen>
void SetColor(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    if (Sixteen && count > 3)
        args[3].CheckOmitted();
    CmdValue& target = args[0];
    if (target.IsHandleKind()) {
        CmdFailIf(target.Kind() == CmdValueKind::DataSet, kDataSetsRefusedText);
        if (count > 2)
            args[2].CheckOmitted();
        int64_t colour = 0xFFFFFF;
        if (count > 1)
            CmdArgOptInt64(args[1], &colour);
        CmdRequest request;
        result.SetNumber(CmdWindowQuery(request, kSetColor, target, CmdNumberArg(colour), {}));
        return;
    }
    Arry* array = CmdArgStaticArray(target, true);
    const int32_t channel = CmdArgIntOr(args, count, 1, 0);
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
        if (array->RecordCount() == 0)
            array->Init1D(ArryElemType::Double, 1);
        if (Sixteen) {
            SetRgb16ChannelConst(*array, static_cast<uint16_t>(std::fmax(0, std::fmin(65535, v))), channel);
        } else {
            Arry filled;
            filled.InitCopy(*array, ArryElemType::Double, 0);
            filled.FillLinear(v, v);
            SetRgbChannelFrom(*array, filled, channel);
        }
    }
    CmdNotifyChanged(target, true);
    result = target;
}

// GETCMNT(object): the title of a data set, the comment of a plot or data
// view, the description of an image window.
void GetComment(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdRequest request;
    std::string text;
    if (CmdObjectTarget(request, args[0], true, 0)) {
        request.status = kGetText;
        request.argB = CmdRefArg(&text);
        CmdHostCall(request);
    }
    result.SetStringCopy(text);
}

void SetComment(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    const std::string text = count > 1 && CmdArgGiven(args[1]) ? CmdArgString(args[1]) : std::string();
    CmdRequest request;
    int32_t status = 0;
    if (CmdObjectTarget(request, args[0], false, 0)) {
        request.status = kSetText;
        request.argB = CmdRefArg(text.c_str());
        CmdHostCall(request);
        status = request.status;
    }
    result.SetNumber(status);
}

// GETINFO(object, code, entry): the handle's text, or an item of an image
// window's information.
void GetInfo(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& object = args[0];
    const bool plain = !(count > 1 && CmdArgGiven(args[1])) && !(count > 2 && CmdArgGiven(args[2]));
    if (plain) {
        CmdFailWrongType(!object.IsHandleKind());
        std::string text;
        object.HandleText(text);
        result.SetStringCopy(text);
        return;
    }
    ImageWindowPort* port = CmdImagePortOf(object);
    const int32_t item = CmdArgIntOr(args, count, 1, 0);
    const int32_t entry = CmdArgIntOr(args, count, 2, 0);
    if (item == 10) {
        auto* array = new Arry;
        result.SetTempArray(array);
        ImageWindowAnswer(port, [&](ImageWindowPort& p) {
            p.RegionInfo(*array);
            return 1;
        });
        return;
    }
    std::string text;
    double number = 0;
    ImageWindowAnswer(port, [&](ImageWindowPort& p) {
        const ScriptInfoAnswer answer = p.Information(item, entry);
        if (answer.isText)
            text = answer.text;
        if (!answer.isText || answer.numberToo)
            number = answer.number;
        return 1;
    });
    if (!text.empty())
        result.SetStringCopy(text);
    else
        result.SetNumber(number);
}

// FIND(kind, title or number, mode or caption).
void Find(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdValue& kind = args[0];
    int32_t code = kAnyWindowCode;
    if (kind.IsHandleKind())
        code = CmdWindowCodeOfKind(kind.Kind());
    else if (CmdArgGiven(kind))
        code = CmdArgInt(kind);
    CmdFailIf(code < 0 || code > kAnyWindowCode, kBadHandleTypeText);
    const bool byTitle = count > 1 && args[1].IsStringKind();
    const std::string title = byTitle ? CmdArgString(args[1]) : std::string();
    const bool captioned = !byTitle && count > 2 && args[2].IsStringKind();
    const std::string caption = captioned ? CmdArgString(args[2]) : std::string();
    CmdValue found;
    if (code == 0) {
        // A set by its title, or without one the set the user chooses.
        const int32_t mode = byTitle ? CmdArgIntOr(args, count, 2, 0) & 7 : 0;
        found.SetHandle(CmdValueKind::DataSet, CmdSessionClient().FindSet(title, mode, !byTitle));
    } else {
        CmdRequest request;
        request.status = kFind;
        request.type = CRQ_DATAVIEW;
        request.argA = CmdNumberArg((code - 1) | (byTitle ? kFindByTitle : 0) | (code == kAnyWindowCode ? kFindAnyKind : 0));
        if (byTitle) {
            request.argB = CmdRefArg(title.c_str());
            request.argC = CmdNumberArg(CmdArgIntOr(args, count, 2, 0));
        } else {
            request.argB = CmdNumberArg(CmdArgIntOr(args, count, 1, 0));
            request.argC = CmdRefArg(captioned ? caption.c_str() : nullptr);
        }
        CmdHostCall(request);
        const auto answer = static_cast<uint32_t>(request.status);
        const int32_t id = static_cast<int32_t>(answer & 0xFFFFFF);
        const int32_t foundCode = static_cast<int32_t>(answer >> 24);
        found.SetHandle(id ? CmdKindOfWindowCode(foundCode - 1) : CmdValueKind::UndefHandle, id);
    }
    if (kind.IsHandleKind() && kind.VarRow() > 0)
        CmdSetHandle(kind, found);
    result = found;
}

}  // namespace

void CmdInstallWindows()
{
    CmdBindHandler("ISVALID", IsValid);
    CmdBindHandler("FIND", Find);
    CmdBindHandler("SHOW", WindowNumbers<kShow>);
    CmdBindHandler("CLOSE", Close);
    CmdBindHandler("GETTITLE", GetTitle);
    CmdBindHandler("SETTITLE", SetTitle);
    CmdBindHandler("SHOWTOOLTIP", ShowToolTip);
    CmdBindHandler("SETPOS", WindowNumbers<kSetPos>);
    CmdBindHandler("SETSIZE", WindowNumbers<kSetSize>);
    CmdBindHandler("SETCOLOR", SetColor<false>);
    CmdBindHandler("SETCOLOR16", SetColor<true>);
    CmdBindHandler("GETCMNT", GetComment);
    CmdBindHandler("SETCMNT", SetComment);
    CmdBindHandler("GETINFO", GetInfo);
}
