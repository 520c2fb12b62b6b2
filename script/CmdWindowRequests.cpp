// The requests the command-line window serves with its dialogs and the
// client's file data (see CmdWindowRequests.h).
#include "script/CmdWindowRequests.h"

#include <utility>

#include "base/Arry.h"
#include "base/NewStr.h"
#include "data/XFileData.h"
#include "script/CmdDocument.h"

namespace {

const char* TextAt(const CmdRequest& request, size_t index)
{
    const auto* strings = request.argA.Ref<const NewStr>();
    if (!strings)
        return "";
    const char* text = strings[index].Text();
    return text ? text : "";
}

// A cancelled dialog stops the program unless the caller asked otherwise.
void StopUnless(bool keepRunning, CmdDocument& document)
{
    if (!keepRunning)
        document.Stop();
}

void ServeMessageBox(CmdRequest& request, CmdWindowServices& services, CmdDocument& document)
{
    const auto* text = request.argA.Ref<const char>();
    const auto* caption = request.argB.Ref<const char>();
    const int32_t entry = request.status;
    const int32_t answer = services.MessageBox(text ? text : "", caption ? caption : "",
                                               static_cast<int32_t>(request.argC.value), (entry & 2) != 0);
    request.status = answer;
    if (answer == 2)
        StopUnless((entry & 1) != 0, document);
}

// OPENDLG and SAVEDLG on the client's file data.
void ServeFileDialog(CmdRequest& request, CmdWindowServices& services, CmdDocument& document)
{
    const int32_t entry = request.status;
    const int32_t options = entry >> 1;
    auto* name = request.argA.Ref<NewStr>();
    const auto* title = request.argB.Ref<const char>();
    request.status = 0;
    XFileData* data = services.ClientFileData();
    if (!data) {
        services.ErrorBox(kCmdNotAvailable);
        StopUnless((entry & 1) != 0, document);
        return;
    }
    if (name && name->Text() && *name->Text())
        data->SetName(name->Text(), XFileData::kSetEmpty);
    const uint32_t savedFlags = data->DialogFlags();
    std::string chosen;
    if (request.type == CRQ_SAVEDLG) {
        data->SetDialogFlags((options & 1) ? 6u : 4u);
        if (data->RunSaveDialog(title ? title : ""))
            chosen = data->GetName() ? data->GetName() : "";
    } else {
        const bool multiple = (options & 2) != 0;
        uint32_t flags = multiple ? 516u : 4u;
        if (!(options & 1))
            flags |= XFileData::kDlgMustExist;
        data->SetDialogFlags(flags);
        const int first = data->RunMultiSelect(title ? title : "");
        if (first > 0 && multiple) {
            DroppedFiles& selection = document.Selection();
            selection.SetFromOpenDialog(data->Buffer(), static_cast<size_t>(first));
            chosen = selection.Name(0);
        } else if (first > 0) {
            chosen = data->GetName() ? data->GetName() : "";
        }
    }
    data->SetDialogFlags(savedFlags);
    if (name)
        name->Assign(chosen.c_str());
    request.status = chosen.empty() ? 0 : 1;
    if (chosen.empty())
        StopUnless((entry & 1) != 0, document);
}

void ServeInput(CmdRequest& request, CmdWindowServices& services, CmdDocument& document)
{
    const int32_t entry = request.status;
    bool ok = false;
    if (request.type == CRQ_INPUTNUMBERS) {
        ok = services.InputNumbers(CmdNumberInputOf(request));
    } else if (request.type == CRQ_INPUTTEXT) {
        auto* text = request.argC.Ref<NewStr>();
        std::string value = text && text->Text() ? text->Text() : "";
        ok = services.InputText(CmdInputTextsOf(request), value);
        if (ok && text)
            text->Assign(value.c_str());
    } else if (request.type == CRQ_INPUTARRAY) {
        auto* array = request.argC.Ref<Arry>();
        ok = array && services.InputArray(CmdInputTextsOf(request), *array);
    } else {
        ok = services.InputSet(CmdInputTextsOf(request), static_cast<int32_t>(request.argC.value));
    }
    request.status = ok ? 1 : 0;
    if (!ok)
        StopUnless(entry != 0, document);
}

}  // namespace

CmdInputTexts CmdInputTextsOf(const CmdRequest& request)
{
    return {TextAt(request, 0), TextAt(request, 1), TextAt(request, 2)};
}

CmdNumberInput CmdNumberInputOf(const CmdRequest& request)
{
    CmdNumberInput input;
    input.text = TextAt(request, 0);
    input.caption = TextAt(request, 1);
    const auto* values = request.argB.Ref<double* const>();
    int64_t count = request.argC.value;
    if (!values || count < 0)
        count = 0;
    if (count > kCmdMaxInputNumbers)
        count = kCmdMaxInputNumbers;
    for (int64_t k = 0; k < count; ++k) {
        CmdNumberField field;
        field.label = TextAt(request, static_cast<size_t>(k + 2));
        if (field.label.size() >= 1 && field.label[0] == '.' && (field.label.size() < 2 || field.label[1] != '.')) {
            field.label.erase(0, 1);
            field.flagged = true;
        }
        field.value = values[k];
        input.fields.push_back(std::move(field));
    }
    return input;
}

void CmdServeFrameRequest(CmdRequest& request, CmdWindowServices& services, CmdDocument& document)
{
    switch (request.type) {
    case CRQ_MSGBOX:
        ServeMessageBox(request, services, document);
        return;
    case CRQ_INPUTNUMBERS:
    case CRQ_INPUTARRAY:
    case CRQ_INPUTSET:
    case CRQ_INPUTTEXT:
        ServeInput(request, services, document);
        return;
    case CRQ_OPENDLG:
    case CRQ_SAVEDLG:
        ServeFileDialog(request, services, document);
        return;
    case CRQ_WINDOWKIND:
        request.status = services.WindowKindOffset(static_cast<int32_t>(request.argA.value));
        return;
    default:
        request.type = -1;
        request.status = -1;
        return;
    }
}
