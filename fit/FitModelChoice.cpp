/*
 * Replaces a fit window's model and lets the user edit its function. A new model is built and
 * given its parameter count before the document is touched, so a cancelled list or prompt leaves
 * the current model in place. Both ways of setting a model end in Install, which swaps it into the
 * document and, on a reset, runs the window's resets before the naming. The editor works on the
 * function of the document's current model, so it runs after the installation.
 */
#include "fit/FitModelChoice.h"

#include <string>

#include "base/Errors.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"

namespace {

const char kSaveQuestion[] = "Neues Fit-Modell wählen: aktuelles Modell speichern?";
const char kChoiceFailed[] = "Fehler bei der Fitmodellauswahl!";

void Install(FitDocument& doc, FitModelChoicePort& port, std::unique_ptr<FitModel> model, bool reset)
{
    // Must be decided before SetModel: the test compares the description with the name of the
    // outgoing model.
    const bool follows = reset && DescriptionFollowsModel(doc);
    doc.SetModel(std::move(model));
    if (!reset)
        return;
    port.SwitchMenu();
    doc.ResetAfterModelChange(true);
    NameNewModel(doc, follows);
}

// The editor on the model's function; a changed function is taken over.
void RunEditor(FitDocument& doc, FitModelChoicePort& port)
{
    UserFitFunction& function = doc.Model()->Function();
    // Cleared first, so that bit 0 after the editor tells of a change made in this session and not
    // of an earlier one.
    function.ClearStateFlags();
    if (!port.EditFunction(function) || !(function.StateFlags() & 1))
        return;
    doc.ModelModified();
    doc.ModelChanged();
    if (!port.FitDialogOpen())
        port.ShowFitDialog();
}

}  // namespace

bool DescriptionFollowsModel(const FitDocument& doc)
{
    if (doc.Files().description.empty())
        return true;
    const FitModelDesc* old = doc.Model() ? doc.Model()->Desc() : nullptr;
    return old && old->name && doc.Files().description == old->name;
}

void NameNewModel(FitDocument& doc, bool follows)
{
    FitModel& m = *doc.Model();
    if (follows) {
        const FitModelDesc* desc = m.Desc();
        doc.SetDescription(desc && desc->name ? desc->name : "");
    } else {
        m.SetName(doc.Files().description.c_str());
    }
}

bool ChooseFitModel(FitDocument& doc, FitModelChoicePort& port, bool edit)
{
    try {
        if (!doc.AskSaveModel(kSaveQuestion))
            return false;
        const int position = port.ChooseFromList(doc.Model() ? doc.Model()->Id() : 0);
        int count = 0;
        while (FitModelTable[count])
            ++count;
        // The position becomes an index into FitModelTable, so it must lie before the closing
        // null; -1 from a cancelled list ends here too.
        if (position < 0 || position >= count)
            return false;
        const FitModelDesc* desc = FitModelTable[position];
        auto model = std::make_unique<FitModel>(desc);
        // Repeats until the model needs no further count. The prompt starts at the model's present
        // count, and cancelling drops the unfinished model with its unique_ptr.
        while (model->ResetToDefaults()) {
            int32_t value = model->Count();
            if (!port.AskCount(desc->name, desc->countPrompt, value, desc->minCount, desc->maxCount))
                return false;
            model->SetCount(value);
        }
        Install(doc, port, std::move(model), true);
        if (desc->id == FitModelUser || edit)
            RunEditor(doc, port);
        return true;
    } catch (const AnyError& e) {
        port.ShowErrorCaption(e.What() ? e.What() : "", kChoiceFailed);
        return false;
    }
}

void SetFitModel(FitDocument& doc, FitModelChoicePort& port, std::unique_ptr<FitModel> model, bool reset)
{
    Install(doc, port, std::move(model), reset);
}

void EditFitFunction(FitDocument& doc, FitModelChoicePort& port)
{
    if (!doc.Model()) {
        ChooseFitModel(doc, port, true);
        return;
    }
    RunEditor(doc, port);
}
