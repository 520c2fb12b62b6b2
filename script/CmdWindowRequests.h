// The requests of a program that the command-line window serves beyond what
// its document serves: message boxes, the input dialogs, the file dialogs on
// the client's file data and the window-kind query (the windows, the data
// sets and the clipboard are no requests: the built-ins call the client's
// ports).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/CmdRequest.h"

class Arry;
class CmdDocument;
class XFileData;

// The input of numbers as the dialog shows it.
constexpr int32_t kCmdMaxInputNumbers = 10;
// The edits' limits: a little inside the largest double.
constexpr double kCmdInputLimit = 1.797693e308;
struct CmdNumberField {
    std::string label;
    bool flagged = false;  // the label began with a single '.'
    double* value = nullptr;
};
struct CmdNumberInput {
    std::string text;
    std::string caption;
    std::vector<CmdNumberField> fields;
};
// The fields of a CRQ_INPUTNUMBERS request (at most kCmdMaxInputNumbers).
CmdNumberInput CmdNumberInputOf(const CmdRequest& request);

// Text, caption and label of an input request (argA).
struct CmdInputTexts {
    std::string text;
    std::string caption;
    std::string label;
};
CmdInputTexts CmdInputTextsOf(const CmdRequest& request);

// The dialogs and the client as the window offers them.
class CmdWindowServices {
public:
    virtual ~CmdWindowServices() = default;
    // A message box (style as the message boxes take it); owned: the window
    // owns it, else it has no owner and stays on top. The button pressed.
    virtual int32_t MessageBox(const std::string& text, const std::string& caption, int32_t style, bool owned) = 0;
    // True when the dialog was closed with OK.
    virtual bool InputNumbers(const CmdNumberInput& input) = 0;
    virtual bool InputText(const CmdInputTexts& texts, std::string& value) = 0;
    virtual bool InputArray(const CmdInputTexts& texts, Arry& array) = 0;
    virtual bool InputSet(const CmdInputTexts& texts, int32_t set) = 0;
    // The offset of a window id in the range of its kind.
    virtual int32_t WindowKindOffset(int32_t id) = 0;
    virtual void ErrorBox(const std::string& text) = 0;
    // The client's file data for data files; null when the client gives none.
    virtual XFileData* ClientFileData() = 0;
};

// Serves a request that the document passed to its window; unknown types
// get type and status -1.
void CmdServeFrameRequest(CmdRequest& request, CmdWindowServices& services, CmdDocument& document);
