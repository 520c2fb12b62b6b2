// Clipboard built-ins: COPY puts a number, an array, a text or an object on
// the clipboard; PASTE fills a variable, an array or an element from the
// clipboard's text or array, or lets an object paste what the clipboard
// holds. The client does the clipboard work; a failure answers 0 and leaves
// the target as it was.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/ArryElem.h"
#include "base/ArryOp.h"
#include "data/DocumentWindowPort.h"
#include "diagram/PlotPort.h"
#include "script/ClientPort.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdHostRequests.h"
#include "script/CmdImageRecords.h"
#include "script/CmdPasteText.h"
#include "script/CmdPorts.h"
#include "script/CmdSession.h"
#include "script/CmdStrings.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdWindowPorts.h"
#include "script/ImageWindowPort.h"
#include "script/SetPort.h"

namespace {

const char kCannotCopyText[] = "Dieser Datentyp kann nicht kopiert werden!";
const char kBadCopyOptionText[] = "Ungültige Copy-Option!";
const char kCannotPasteText[] = "In diesen Datentyp kann nicht eingefügt werden!";
constexpr int32_t kMaxCopyOption = 100;

// The entries of a multi-string joined into one text; between two entries
// the separators are used in turn.
std::string JoinedText(const CmdValue& text, const CmdValue& option)
{
    const std::vector<std::string> entries = CmdStringEntries(text);
    const std::vector<std::string> separators =
        CmdArgGiven(option) ? CmdStringEntries(option) : std::vector<std::string>{"\r\n"};
    std::string joined = entries.front();
    for (size_t i = 1; i < entries.size(); ++i) {
        joined += separators[(i - 1) % separators.size()];
        joined += entries[i];
    }
    return joined;
}

// COPY of a plot (its page) or an image window (with its copy option, or
// into the window the option names); a window that is not there cannot be
// copied.
int32_t CopyWindow(const CmdValue& x, CmdValue& option)
{
    if (x.Kind() == CmdValueKind::Plot) {
        PlotPort* plot = CmdPlotPortOf(x);
        CmdFailIf(!plot, kCannotCopyText);
        return CmdDocumentCall(*plot, [plot] { return plot->Copy() ? 1 : 0; });
    }
    uint32_t copyOption = 0;
    const bool intoWindow = option.IsHandleKind();
    if (intoWindow) {
        CmdFailWrongType(option.Kind() != CmdValueKind::ImageWindow);
    } else if (CmdArgGiven(option)) {
        const int32_t number = CmdArgInt(option);
        CmdFailIf(number < 0 || number > kMaxCopyOption, kBadCopyOptionText);
        copyOption = static_cast<uint32_t>(number);
    }
    // An image window that is not there cannot be copied, as a plot.
    ImageWindowPort* image = CmdImagePortOf(x);
    CmdFailIf(!image, kCannotCopyText);
    if (!intoWindow)
        return CmdDocumentCall(*image, [&] { return image->CopyToClipboard(copyOption) ? 1 : 0; });
    ImageWindowPort* target = CmdImagePortOf(option);
    return target ? CmdDocumentCall(*image, [&] { return target->TakeStateFrom(*image) ? 1 : 0; }) : 0;
}

// COPY of a data set, a plot or an image window.
int32_t CopyObject(const CmdValue& x, CmdValue& option)
{
    const CmdValueKind kind = x.Kind();
    if (kind != CmdValueKind::ImageWindow) {
        option.CheckOmitted();
        CmdFailIf(kind != CmdValueKind::DataSet && kind != CmdValueKind::Plot, kCannotCopyText);
    }
    if (kind != CmdValueKind::DataSet)
        return CopyWindow(x, option);
    const int32_t set = x.HandleNumber();
    CmdFailIf(!CmdHasDataSet(set), kCannotCopyText);
    return CmdOnSets([&](SetPort& sets) { return sets.CopySet(set) ? 1 : 0; });
}

void Copy(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& x = args[0];
    CmdValue& option = args[1];
    if (x.IsHandleKind()) {
        result.SetNumber(CopyObject(x, option));
        return;
    }
    CmdClipboardCopy copy;
    if (x.IsStringKind()) {
        copy.kind = CMD_COPY_TEXT;
        copy.text = JoinedText(x, option);
    } else if (x.IsScalarKind()) {
        option.CheckOmitted();
        const double value = CmdArgNumber(x);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.13lg", value);
        copy.kind = CMD_COPY_NUMBER;
        copy.text = buffer;
    } else if (x.IsArrayKind()) {
        option.CheckOmitted();
        copy.kind = CMD_COPY_ARRAY;
        copy.array = CmdArgArray(x);
    } else {
        CmdThrow(kCannotCopyText);
    }
    result.SetNumber(CmdSessionClient().CopyToClipboard(copy));
}

// The target's storage is replaced; element references into the old block
// stay valid until the run ends.
void Replace(CmdValue& x, Arry& replacement)
{
    Arry* target = CmdArgStaticArray(x, true);
    CmdSession::RetireStorage(*target);
    target->Swap(replacement);
}

// A pasted array as the target takes it: Double as it stands, Complex as a
// Double view of its real and imaginary parts, other types as a Double copy.
void TakePastedArray(CmdValue& x, Arry& pasted)
{
    Arry taken;
    if (pasted.RecordCount() == 0) {
        // An empty array empties the target.
    } else if (pasted.ElemType() == ArryElemType::Double) {
        taken.Swap(pasted);
    } else if (pasted.ElemType() == ArryElemType::Complex) {
        int32_t counts[Arry::kMaxRank];
        const int rank = pasted.GetCounts(counts);
        counts[rank - 1] *= 2;
        taken.InitSharedN(pasted, ArryElemType::Double, rank, counts);
    } else {
        taken.InitCopy(pasted, ArryElemType::Double, 0);
    }
    Replace(x, taken);
}

// Every element of the array target becomes the value; an empty target gets
// one element.
void FillWith(CmdValue& x, double value)
{
    Arry* target = CmdArgStaticArray(x, true);
    if (target->RecordCount() == 0) {
        Arry one;
        one.Init1D(ArryElemType::Double, 1);
        Replace(x, one);
        target = x.ArrayPtr();
    }
    alignas(double) uint8_t operand[16] = {};
    ArryElem::Convert(&value, ArryElemType::Double, operand, target->ElemType());
    target->ScalarOp(ArryOp::Assign, operand, nullptr);
}

// The clipboard's text or array into a target that takes values; the answer
// is the client's (4 array, 8 text), 1 for a single value taken as a number,
// or 0 when nothing was taken.
int32_t PasteValue(CmdValue& x)
{
    const bool takesArrays = x.IsStaticArray(true);
    const bool takesText = x.Kind() == CmdValueKind::StringVar;
    const bool takesNumber = x.Kind() == CmdValueKind::NumberRef || x.Kind() == CmdValueKind::ElementRef;
    const int32_t bits = (takesText ? CMD_PASTE_PREFER_TEXT : 0) | (takesArrays ? CMD_PASTE_TAKE_ARRAY : 0);
    std::string text;
    std::unique_ptr<Arry> owned;
    const int32_t answer = CmdSessionClient().PasteFromClipboard(bits, text, owned);
    if (answer == CMD_PASTE_ARRAY) {
        if (!owned || !takesArrays)
            return 0;
        TakePastedArray(x, *owned);
        return answer;
    }
    if (answer != CMD_PASTE_TEXT)
        return 0;
    if (takesText) {
        CmdMakeStringVar(x, text);
        return answer;
    }
    const CmdPastedNumbers numbers = CmdReadPastedNumbers(text);
    if (numbers.values.empty()) {
        if (!x.IsVariable(true))
            return 0;
        CmdMakeStringVar(x, text);
        return answer;
    }
    if (numbers.values.size() == 1) {
        if (takesNumber) {
            double* number = CmdArgNumberAddress(x);
            if (!number)
                return 0;
            *number = numbers.values.front();
        } else {
            FillWith(x, numbers.values.front());
        }
        return 1;
    }
    if (!takesArrays)
        return 0;
    Arry array;
    CmdPastedArray(numbers, array);
    Replace(x, array);
    return answer;
}

// PASTE into an object that pastes for itself (a data set, a plot, an image
// window); its type code when it did.
int32_t PasteObject(CmdValue& x)
{
    const CmdValueKind kind = x.Kind();
    int32_t status = 0;
    if (kind == CmdValueKind::DataSet) {
        const CmdSetTarget set = CmdDataSetTarget(x, false);
        if (!set.addressed)
            return 0;
        status = CmdOnSets([&](SetPort& sets) { return sets.PasteIntoSet(set.index) ? 1 : 0; });
    } else {
        CmdFailIf(kind != CmdValueKind::Plot && kind != CmdValueKind::ImageWindow, kCannotPasteText);
        if (DocumentWindowPort* port = CmdDocumentPortOf(x))
            status = CmdDocumentCall(*port, [port] { return port->PasteDocument(); });
    }
    return status > 0 ? x.TypeCode() : 0;
}

void Paste(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    CmdValue& x = args[0];
    const bool valueTarget = x.IsStaticArray(true) || x.Kind() == CmdValueKind::ElementRef;
    const int32_t answer = valueTarget ? PasteValue(x) : PasteObject(x);
    result.SetNumber(answer);
    if (answer <= 0)
        return;
    if (x.Kind() == CmdValueKind::DataSet)
        CmdNotifyArgChanged(x.HandleNumber());
    else
        CmdNotifyChanged(x, true);
}

constexpr CmdRowSpec kClipboardRows[] = {
    {"COPY", 2, 3, Copy,
     {"x, [option]",
      "puts a number, text, array, window or data set on the clipboard; the status",
      "PRINT(COPY(1 / 4))",
      "1"}},
    {"PASTE", 1, 3, Paste,
     {"x",
      "takes what the clipboard holds into the variable or data set; the status",
      "VAR A; COPY(42); PASTE(A); PRINT(A)",
      "42"}},
};

}  // namespace

CmdRowList CmdClipboardRows()
{
    return kClipboardRows;
}
