// Choosing the model of a fit window: the save question, the model list,
// the count prompt, the naming of the new model, its installation with the
// window's resets, and the function editor for the user-defined model. The
// window answers the questions through the port; tests from a script.
#pragma once

#include <cstdint>
#include <memory>

class FitDocument;
class FitModel;
class UserFitFunction;

class FitModelChoicePort {
public:
    virtual ~FitModelChoicePort() = default;
    // The model list with the current model's id (0: none); the position
    // of the chosen model in FitModelTable, or -1.
    virtual int ChooseFromList(int currentId) = 0;
    // The count prompt; false when cancelled.
    virtual bool AskCount(const char* caption, const char* prompt, int32_t& value, int32_t min, int32_t max) = 0;
    // The function editor; true when it ended with OK.
    virtual bool EditFunction(UserFitFunction& function) = 0;
    virtual void ShowErrorCaption(const char* text, const char* caption) = 0;
    // The window's menu for a model.
    virtual void SwitchMenu() = 0;
    virtual bool FitDialogOpen() const = 0;
    virtual void ShowFitDialog() = 0;
};

// The description follows the next model when it is empty or the current
// model's name (without a model: only when empty).
bool DescriptionFollowsModel(const FitDocument& doc);
// Names the model just installed: the description becomes its name when it
// follows, else the model takes the description.
void NameNewModel(FitDocument& doc, bool follows);
// Asks and installs a new model (edit: open the function editor for any
// model); true when one was installed.
bool ChooseFitModel(FitDocument& doc, FitModelChoicePort& port, bool edit);
// Installs a model built elsewhere; reset gives the window's resets and
// the naming.
void SetFitModel(FitDocument& doc, FitModelChoicePort& port, std::unique_ptr<FitModel> model, bool reset);
// Edits the model's function (without a model: chooses one first).
void EditFitFunction(FitDocument& doc, FitModelChoicePort& port);
