// The fit window's exchange through the clipboard and with data sets: the
// data, model or difference curve as a data set, the whole fit copied and
// pasted, and data sets pasted as the window's data. The window shows the
// errors; the diagram's own objects are pasted by the window.
#pragma once

#include <cstdint>
#include <string>

class Arry;
class ClipboardPort;
class FitDocument;

// One curve of the window as a data set.
struct FitCurveExport {
    const Arry* x = nullptr;
    const Arry* y = nullptr;
    std::string title;
    // The referenced set of the data, else -1.
    int32_t setNumber = -1;
};

// kind 0 the data, 1 the model curve (its parameter text as the title, each
// single backslash as byte 8), 2 the difference; a model curve or
// difference that is hidden or stale is evaluated first. False without a
// model (kinds 1, 2) or when the evaluation failed.
bool FitCurveForExport(FitDocument& doc, int kind, FitCurveExport& out);
// A single backslash becomes byte 8, a doubled one stays.
std::string FitTitleBackslashes(const std::string& text);
// The curve as a data-set record under the data-set format; null or the
// error.
const char* PutFitCurveOnClipboard(const FitCurveExport& curve, ClipboardPort& port);

// Model, data, weights, curve styles and diagram under the fit format; null
// or the error.
const char* CopyFitToClipboard(FitDocument& doc, ClipboardPort& port);

enum class FitPaste {
    Pasted,  // a fit or a data set became the window's
    ToView,  // the clipboard holds diagram objects: the view pastes them
    Failed,  // error says why
};
// A fit (taken with its data, without asking) or a data set (a store data
// set as such) from the clipboard.
FitPaste PasteIntoFit(FitDocument& doc, ClipboardPort& port, std::string& error);
