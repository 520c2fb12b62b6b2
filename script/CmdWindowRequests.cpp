// The requests the command-line window serves with its dialogs and the
// client's file data (see CmdWindowRequests.h).
#include "script/CmdWindowRequests.h"

#include <algorithm>
#include <utility>

#include "base/Arry.h"
#include "data/XFileData.h"
#include "script/CmdDocument.h"

namespace {

// A cancelled dialog stops the program unless the caller asked otherwise.
void StopUnless(bool keepRunning, CmdDocument& document)
{
    if (!keepRunning)
        document.Stop();
}

// A form may carry fewer labels than values. The static empty string outlives the call, so a
// missing label can be returned by reference too.
const std::string& LabelAt(const CmdInputForm& form, size_t index)
{
    static const std::string none;
    return index < form.labels.size() ? form.labels[index] : none;
}

// The answer of an input dialog: 1 when closed with OK, else 0 (and the run
// stops unless the option asked otherwise).
int32_t InputAnswer(bool ok, const CmdInputForm& form, CmdDocument& document)
{
    if (!ok)
        StopUnless(form.option != 0, document);
    return ok ? 1 : 0;
}

}  // namespace

int32_t CmdServeMessageBox(const CmdMessageBoxForm& form, CmdWindowServices& services, CmdDocument& document)
{
    // Bit 1 of the flags (value 2) asks for an owned box and bit 0 for going on after a cancel, so
    // flags 3 give an owned box that does not stop the program. Answer 2 is the Windows message
    // box's Cancel; the base class's 0 stops nothing.
    const int32_t answer = services.MessageBox(form.text, form.caption, form.style, (form.flags & 2) != 0);
    if (answer == 2)
        StopUnless((form.flags & 1) != 0, document);
    return answer;
}

int32_t CmdServeFileDialog(const CmdFileDialogForm& form, std::string& name, CmdWindowServices& services,
                           CmdDocument& document)
{
    const int32_t entry = form.flags;
    // Bit 0 of entry keeps the program running after a cancel; the bits above it move down to
    // become the dialog options. Flags 5 give options 2: an open dialog for several files that
    // must exist, with a cancel that stops nothing.
    const int32_t options = entry >> 1;
    XFileData* data = services.ClientFileData();
    if (!data) {
        services.ErrorBox(kCmdNotAvailable);
        StopUnless((entry & 1) != 0, document);
        return 0;
    }
    if (!name.empty())
        data->SetName(name.c_str(), XFileData::kSetEmpty);
    // The file data is the client's, so its dialog flags are put back once the dialog has run. A
    // return added before that step would leave this request's flags behind.
    const uint32_t savedFlags = data->DialogFlags();
    std::string chosen;
    if (form.kind == CmdFileDialogKind::Save) {
        data->SetDialogFlags((options & 1) ? 6u : 4u);
        if (data->RunSaveDialog(form.title.c_str()))
            chosen = data->GetName() ? data->GetName() : "";
    } else {
        const bool multiple = (options & 2) != 0;
        uint32_t flags = multiple ? 516u : 4u;
        if (!(options & 1))
            flags |= XFileData::kDlgMustExist;
        data->SetDialogFlags(flags);
        const int first = data->RunMultiSelect(form.title.c_str());
        if (first > 0 && multiple) {
            // The whole choice goes into the document's selection and name receives its first
            // entry; a single choice leaves the selection alone.
            DroppedFiles& selection = document.Selection();
            selection.SetFromOpenDialog(data->Buffer(), static_cast<size_t>(first));
            chosen = selection.Name(0);
        } else if (first > 0) {
            chosen = data->GetName() ? data->GetName() : "";
        }
    }
    data->SetDialogFlags(savedFlags);
    // A cancel empties the caller's name. A dialog that ends without a name counts as a cancel
    // too, since the tests below look at chosen alone.
    name = chosen;
    if (chosen.empty())
        StopUnless((entry & 1) != 0, document);
    return chosen.empty() ? 0 : 1;
}

int32_t CmdServeInputNumbers(const CmdInputForm& form, const std::vector<double*>& values,
                             CmdWindowServices& services, CmdDocument& document)
{
    return InputAnswer(services.InputNumbers(CmdNumberInputOf(form, values)), form, document);
}

int32_t CmdServeInputText(const CmdInputForm& form, std::string& text, CmdWindowServices& services,
                          CmdDocument& document)
{
    // The dialog edits a copy, so a cancel leaves the caller's text as it was.
    std::string value = text;
    const bool ok = services.InputText(CmdInputTextsOf(form), value);
    if (ok)
        text = value;
    return InputAnswer(ok, form, document);
}

int32_t CmdServeInputArray(const CmdInputForm& form, Arry& array, CmdWindowServices& services,
                           CmdDocument& document)
{
    return InputAnswer(services.InputArray(CmdInputTextsOf(form), array), form, document);
}

int32_t CmdServeInputSet(const CmdInputForm& form, int32_t set, CmdWindowServices& services, CmdDocument& document)
{
    return InputAnswer(services.InputSet(CmdInputTextsOf(form), set), form, document);
}

CmdInputTexts CmdInputTextsOf(const CmdInputForm& form)
{
    return {form.text, form.caption, LabelAt(form, 0)};
}

CmdNumberInput CmdNumberInputOf(const CmdInputForm& form, const std::vector<double*>& values)
{
    CmdNumberInput input;
    input.text = form.text;
    input.caption = form.caption;
    const size_t count = std::min<size_t>(values.size(), kCmdMaxInputNumbers);
    for (size_t k = 0; k < count; ++k) {
        CmdNumberField field;
        field.label = LabelAt(form, k);
        // One leading dot is a mark and not part of the label: ".Log" becomes "Log" with flagged
        // set, while "..Log" stays as it is and unflagged.
        if (field.label.size() >= 1 && field.label[0] == '.' && (field.label.size() < 2 || field.label[1] != '.')) {
            field.label.erase(0, 1);
            field.flagged = true;
        }
        // The field holds the caller's pointer, so the input must not outlive the numbers it
        // points to.
        field.value = values[k];
        input.fields.push_back(std::move(field));
    }
    return input;
}
