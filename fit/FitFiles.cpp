// The fit document's files: saving the fit to a fit-model file (a new file
// replaces the old one only once it is whole; the append mode extends it in
// place), the question to save before the model is replaced, opening and
// loading a stored fit with the choice among several, and the fit's part of
// a project.
#include <algorithm>

#include "base/TextFuncs.h"
#include "data/xdfile.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"

namespace {

const char kSaveCaption[] = "Fitmodell speichern (*.fmo)";
const char kSavePrompt[] = "Fitmodell speichern:";
const char kSaveDataCheck[] = "&Datensatz ebenfalls abspeichern";
const char kLoadCaption[] = "Fitmodell laden (*.fmo)";
const char kLoadNew[] = "Neues Fit-Modell laden: aktuelles Modell speichern?";
const char kNoFits[] = "Die Datei enthält keine Fitmodelldaten!";
const char kChooseFit[] = "Welches Fitmodell soll geladen werden?";
const char kChooseCaption[] = "Fitmodell-Auswahl";

}  // namespace

// Returns true when the fit was written and its file closed without error, or when index 3 asked
// for no writing at all. A cancelled dialog returns false and leaves modified_ alone, so the
// question to save comes up again.
bool FitDocument::SaveFit(bool saveAs, int index, bool showDialog)
{
    if (!model_)
        return false;
    if (index == 3) {
        modified_ = false;
        return true;
    }
    TakeDialogValues();
    std::string text = files_.description;
    bool checked = (display_.displayFlags & FitDisplay::kSaveData) != 0;
    // Index 1 gives action 1, index 2 gives 4, and anything else 3, such as the 0 that
    // AskSaveModel passes.
    const uint32_t action = index == 1 ? 1 : index == 2 ? 4 : 3;
    const uint32_t modeWord = action | XFileData::kOpenNow;
    bool named = false;
    // The stored name is reused without a dialog only while fileFlag is set. ReadFromProject
    // clears that flag, so the first save after loading a project prompts even if a name is
    // present.
    if (!saveAs && files_.fileFlag && files_.fitFile.GetName() && *files_.fitFile.GetName()) {
        files_.fitFile.SetMode(modeWord);
        named = files_.fitFile.ResolveMode();
    } else {
        named = files_.fitFile.Prompt(modeWord, kSaveCaption) != 0;
    }
    if (!named)
        return false;
    // The question edits the local copies text and checked, so cancelling it keeps the old
    // description and save-data flag.
    if (showDialog && !questions_.EditComment(text, checked, kSavePrompt, kSaveDataCheck, files_.fitFile.GetName()))
        return false;
    // The limit is in bytes and leaves room for a terminator; the cut may fall a little earlier so
    // as not to split a UTF-8 character.
    files_.description =
        text.substr(0, Utf8PrefixLength(text.c_str(), std::min(text.size(), FitFileState::kDescriptionSize - 1)));
    model_->SetName(files_.description.c_str());
    if (checked)
        display_.displayFlags = static_cast<int16_t>(display_.displayFlags | FitDisplay::kSaveData);
    else
        display_.displayFlags = static_cast<int16_t>(display_.displayFlags & ~FitDisplay::kSaveData);
    xdfile f;
    if (!files_.fitFile.OpenFile(f)) {
        UpdateTitle();
        return false;
    }
    // After a failed write the close result is dropped, so the first error is the one shown. After
    // a good write, Close(true) can still fail, and modified_ may be cleared only once it has
    // succeeded.
    const char* error = WriteFit(f, checked ? 1 : 0);
    if (error)
        (void)f.Close(false);
    else
        error = f.Close(true);
    if (!error) {
        modified_ = false;
        files_.fileFlag = 1;
        if (client_)
            client_->AddRecentFit(files_.fitFile.GetName());
    }
    UpdateTitle();
    if (error)
        files_.fitFile.ShowError(error);
    return error == nullptr;
}

// True means the caller may replace the model. Yes counts only if the save succeeds, so cancelling
// the file dialog also stops the load.
bool FitDocument::AskSaveModel(const char* text)
{
    if (!model_ || !modified_)
        return true;
    switch (questions_.AskYesNoCancel(text, title_.c_str())) {
    case FitQuestions::Answer::Yes: return SaveFit(false, 0, true);
    case FitQuestions::Answer::No: return true;
    default: return false;
    }
}

// Ordinal -2 takes the last fit, 0 to count - 1 takes that fit, and other values ask the user.
// Returns 0 on cancel or error, otherwise the result ReadFit set.
int FitDocument::LoadModel(const char* name, int32_t ordinal, int dataMode)
{
    if (name) {
        files_.fitFile.SetName(name, XFileData::kSetEmpty);
    } else if (files_.fitFile.Prompt(XFileData::kOpenDialog, kLoadCaption) == 0) {
        UpdateTitle();
        return 0;
    }
    const std::string path = files_.fitFile.GetName() ? files_.fitFile.GetName() : "";
    xdfile f;
    if (const char* error = f.Open(path.c_str(), 0)) {
        files_.fitFile.ShowError(error);
        UpdateTitle();
        return 0;
    }
    const auto count = static_cast<int32_t>(f.CountEntries(XdfCurveFit));
    int result = 0;
    if (count == 0) {
        (void)f.Close(false);
        // A caller that named a certain fit gets an error; with a negative ordinal the file is
        // passed on as plain data.
        if (ordinal >= 0)
            files_.fitFile.ShowError(kNoFits);
        else if (client_)
            client_->LoadData(path.c_str());
        UpdateTitle();
        return 0;
    }
    // With three fits, -2 becomes 2, while -1 or 5 leads to the question. An answer outside 0 to 2
    // ends the load.
    if (ordinal == -2) {
        ordinal = count - 1;
    } else if (ordinal < 0 || ordinal >= count) {
        ordinal = questions_.AskIndex(kChooseFit, kChooseCaption, count, count - 1);
        if (ordinal < 0 || ordinal >= count) {
            (void)f.Close(false);
            UpdateTitle();
            return 0;
        }
    }
    // dataMode -1 reads with mode 0; 1 gives mode 2 unless dataSource is 1; everything else, such
    // as the 0 from OpenFit, gives 1.
    const int readMode = dataMode == -1 ? 0 : dataMode == 1 && data_.dataSource != 1 ? 2 : 1;
    const char* error = ReadFit(f, ordinal, readMode, &result);
    (void)f.Close(false);
    if (!error && client_)
        client_->AddRecentFit(path.c_str());
    if (error)
        files_.fitFile.ShowError(error);
    UpdateTitle();
    return error ? 0 : result;
}

int FitDocument::LoadModelAsk(const char* name, int32_t ordinal, int dataMode)
{
    if (!AskSaveModel(kLoadNew))
        return 0;
    return LoadModel(name, ordinal, dataMode);
}

void FitDocument::LoadModelCommand()
{
    LoadModelAsk(nullptr, -1, -1);
}

void FitDocument::OpenFit()
{
    if (!AskSaveModel(kLoadNew))
        return;
    // Cleared only after the question, because answering Yes there may save under this name.
    files_.fitFile.SetName("", XFileData::kSetEmpty);
    LoadModel(nullptr, -1, 0);
}

void FitDocument::OpenFile(const char* name)
{
    if (!name)
        return;
    xdfile f;
    // The file is probed before the question to save, so opening a plain data file never asks
    // about the model. LoadModel opens it again itself.
    const bool fits = f.Open(name, 0) == nullptr && f.CountEntries(XdfCurveFit) > 0;
    (void)f.Close(false);
    if (!fits) {
        if (client_)
            client_->LoadData(name);
        return;
    }
    if (!AskSaveModel(kLoadNew))
        return;
    LoadModel(name, -1, 0);
}

const char* FitDocument::WriteToProject(xdfile& f)
{
    // The fit goes first and the file reference second; ReadFromProject relies on this order.
    if (const char* error = WriteFit(f, 2))
        return error;
    return files_.fitFile.WriteToXdf(f, files_.fileFlag);
}

const char* FitDocument::ReadFromProject(xdfile& f, uint32_t viewFlags)
{
    view_.SetDisplayFlags(viewFlags);
    int result = 0;
    const char* error = ReadFit(f, -1, 5, &result);
    if (!error) {
        BuildSimulationGrid(grid_.pointMode);
        uint8_t flag = 0;
        error = files_.fitFile.ReadFromXdf(-1, f, &flag);
        if (!error)
            f.NextEntry();
        files_.fileFlag = 0;
    }
    UpdateTitle();
    return error;
}
