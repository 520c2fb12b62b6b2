// The requests of a program that the command-line window serves beyond what
// its document serves: message boxes, the input dialogs and the file dialogs
// on the client's file data (the windows, the data sets and the clipboard
// are no requests: the built-ins call the client's ports).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/CmdHost.h"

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
// The fields of a number input (at most kCmdMaxInputNumbers).
CmdNumberInput CmdNumberInputOf(const CmdInputForm& form, const std::vector<double*>& values);

// Text, caption and label of an input request.
struct CmdInputTexts {
    std::string text;
    std::string caption;
    std::string label;
};
CmdInputTexts CmdInputTextsOf(const CmdInputForm& form);

// The dialogs and the client as the window offers them. Each call's body is
// its "nothing done" answer (no button, a dialog not closed with OK, no
// file data), so a fake overrides only what its test uses.
class CmdWindowServices {
public:
    virtual ~CmdWindowServices() = default;
    // A message box (style as the message boxes take it); owned: the window
    // owns it, else it has no owner and stays on top. The button pressed.
    virtual int32_t MessageBox(const std::string& /*text*/, const std::string& /*caption*/, int32_t /*style*/,
                               bool /*owned*/)
    {
        return 0;
    }
    // True when the dialog was closed with OK.
    virtual bool InputNumbers(const CmdNumberInput& /*input*/) { return false; }
    virtual bool InputText(const CmdInputTexts& /*texts*/, std::string& /*value*/) { return false; }
    virtual bool InputArray(const CmdInputTexts& /*texts*/, Arry& /*array*/) { return false; }
    virtual bool InputSet(const CmdInputTexts& /*texts*/, int32_t /*set*/) { return false; }
    // The offset of a window id in the range of its kind.
    virtual int32_t WindowKindOffset(int32_t /*id*/) { return 0; }
    virtual void ErrorBox(const std::string& /*text*/) {}
    // The client's file data for data files; null when the client gives none.
    virtual XFileData* ClientFileData() { return nullptr; }
};

// The requests as the window serves them; a cancel stops the document's
// run unless the request asked otherwise. The answers are CmdHost's.
int32_t CmdServeMessageBox(const CmdMessageBoxForm& form, CmdWindowServices& services, CmdDocument& document);
int32_t CmdServeInputNumbers(const CmdInputForm& form, const std::vector<double*>& values,
                             CmdWindowServices& services, CmdDocument& document);
int32_t CmdServeInputText(const CmdInputForm& form, std::string& text, CmdWindowServices& services,
                          CmdDocument& document);
int32_t CmdServeInputArray(const CmdInputForm& form, Arry& array, CmdWindowServices& services,
                           CmdDocument& document);
int32_t CmdServeInputSet(const CmdInputForm& form, int32_t set, CmdWindowServices& services, CmdDocument& document);
// OPENDLG and SAVEDLG on the client's file data.
int32_t CmdServeFileDialog(const CmdFileDialogForm& form, std::string& name, CmdWindowServices& services,
                           CmdDocument& document);
