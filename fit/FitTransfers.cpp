/*
 * Moves curves and whole fits between a fit document and the clipboard. For export, one function
 * picks the arrays and title of a curve, evaluating the model first if needed, and another writes
 * that description as a record. Pasting goes by the clipboard format: a fit replaces the
 * document's contents, a data set is loaded into it, and anything else is left to the caller.
 * Functions returning text use null for success.
 */
#include "fit/FitTransfers.h"

#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "data/XtdClipbdFile.h"
#include "fit/FitDataLoad.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"

namespace {

constexpr const char* kNoFormat = "Kein geeignetes Datenformat!";
constexpr size_t kTitleSize = 80;

}  // namespace

std::string FitTitleBackslashes(const std::string& text)
{
    // The output never grows beyond the input: "a\b" becomes a, byte 8, b, while a doubled
    // backslash is consumed as a pair so its second half is not converted.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += "\\\\";
            ++i;
        } else {
            out += '\b';
        }
    }
    return out;
}

bool FitCurveForExport(FitDocument& doc, int kind, FitCurveExport& out)
{
    // Clears leftovers from an earlier call. The array pointers set below are borrowed from the
    // document, so the export is usable only while those arrays exist.
    out = FitCurveExport{};
    if (kind == 0) {
        out.x = &doc.Data().dataX;
        out.y = &doc.Data().dataY;
        out.title = doc.Files().description;
        out.setNumber = doc.Data().dataSource == 1 ? doc.Data().setNumber : -1;
        return true;
    }
    if (!doc.Model() || (kind != 1 && kind != 2))
        return false;
    const int16_t shown = kind == 1 ? FitDisplay::kShowModel : FitDisplay::kShowDiff;
    // A curve that is shown and has no update flags set is used as it stands; otherwise a failed
    // evaluation ends the export.
    if ((!(doc.Display().displayFlags & shown) || doc.Curves().updateFlags != 0) && !doc.EvaluateModel(kind == 2))
        return false;
    if (kind == 1) {
        out.x = &doc.Curves().modelX;
        out.y = &doc.Curves().modelY;
        std::string text;
        doc.Model()->FormatParametersInto(text, nullptr);
        if (text.size() >= kTitleSize)
            text.resize(kTitleSize - 1);
        out.title = FitTitleBackslashes(text);
    } else {
        out.x = &doc.Data().dataX;
        out.y = &doc.Curves().diffY;
        out.title = doc.Files().description;
    }
    return true;
}

const char* PutFitCurveOnClipboard(const FitCurveExport& curve, ClipboardPort& port)
{
    XtdClipbdFile clip;
    const Arry* arrays[2] = {curve.x, curve.y};
    // Without a referenced set, the -1 becomes 65535 in the 16-bit argument.
    if (const char* error = clip.WriteArrays(arrays, 2, 0, curve.title.c_str(), static_cast<uint16_t>(curve.setNumber)))
        return error;
    return clip.PutOnClipboard(port, nullptr, ClipDataSet);
}

const char* CopyFitToClipboard(FitDocument& doc, ClipboardPort& port)
{
    XtdClipbdFile clip;
    if (const char* error = doc.WriteFit(clip, 3))
        return error;
    return clip.PutOnClipboard(port, nullptr, ClipCurveFit);
}

FitPaste PasteIntoFit(FitDocument& doc, ClipboardPort& port, std::string& error)
{
    const int32_t format = GetPastableClipFormat(port);
    if (format < 0) {
        error = kNoFormat;
        return FitPaste::Failed;
    }
    if (format != ClipCurveFit && format != ClipStoreSet && !ClipFormatAccepts(format, ClipDataSet))
        return FitPaste::ToView;
    XtdClipbdFile clip(port, format);
    if (!clip.HasClipboardData()) {
        error = kNoFormat;
        return FitPaste::Failed;
    }
    const char* e = nullptr;
    bool taken = false;
    if (format == ClipCurveFit) {
        int result = 0;
        e = doc.ReadFit(clip, 0, 1, &result);
        taken = e == nullptr;
        if (taken)
            doc.Files().fileFlag = 0;
    } else {
        const int32_t index = format == ClipStoreSet ? kFitStoreSetIndex : 0;
        e = LoadFitDataSet(doc, clip, 2, index, &taken);
    }
    // Released before the error check, so failure and success both let go of the clipboard data.
    clip.Release();
    if (e) {
        error = e;
        return FitPaste::Failed;
    }
    if (taken)
        doc.SetModified(true);
    return FitPaste::Pasted;
}
