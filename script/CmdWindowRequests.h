// The requests of a program that the command-line window serves beyond what
// its document serves: message boxes, the input dialogs, the file dialogs on
// the client's file data, the window-kind query, and the requests about data
// sets that go on to the MDI client as a CmdPanelRequest (the windows are no
// requests: the built-ins call their ports).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/CmdRequest.h"

class Arry;
class CmdDocument;
class XFileData;

// What the command window hands to the client (UM_CLIENTREQUEST, wParam 13).
struct CmdPanelRequest {
    int32_t code = 0;
    int32_t status = 0;
    CmdRequestArg argA;
    CmdRequestArg argB;
    CmdRequestArg argC;
    std::string text;  // a text the client hands back
};

// The client's service codes.
enum CmdClientCode : int32_t {
    CMD_CLIENT_DATASLOT = 0,
    CMD_CLIENT_SETASSIGN = 1,
    CMD_CLIENT_DATASET = 8,
};

// The wParam of UM_CLIENTREQUEST that carries a CmdPanelRequest.
constexpr uintptr_t kCmdPanelRequest = 13;

constexpr char kCmdNotAvailable[] = "Dieser Befehl ist im aktuellen Kontext nicht verfügbar!";

// The client code a request type is forwarded with; -1 for the types the
// window serves itself.
int32_t CmdClientCodeOf(int32_t type);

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
    // Hands the request to the client; true when the client served it.
    virtual bool SendToClient(CmdPanelRequest& request) = 0;
    virtual void ErrorBox(const std::string& text) = 0;
    // The client's file data for data files; null when the client gives none.
    virtual XFileData* ClientFileData() = 0;
};

// Serves a request that the document passed to its window; unknown types
// get type and status -1.
void CmdServeFrameRequest(CmdRequest& request, CmdWindowServices& services, CmdDocument& document);
