// The image window's image-processing files (see ProcessingController.h),
// and UM_LOADFILE, by which the file-information dialog hands the window an
// object of an xdf file or asks it to copy one to the clipboard (the use
// case in imagedoc/FileObjectLoad.h).
#include "imagewin/ProcessingController.h"

#include "imagewin/BitmapView.h"


#include "base/NewStr.h"
#include "base/TextEncoding.h"
#include "data/XdfEntryType.h"
#include "image/ImageFileType.h"
#include "imagedoc/FileObjectLoad.h"
#include "imagedoc/ListPathChange.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "platform/QtClipboardPort.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "shell/RecentMenu.h"
#include "stack/ImageList.h"
#include "ui/CmntDialog.h"
#include "ui/FileInfoOpener.h"
#include "ui/MessageBoxes.h"

namespace {

// Opens, saves and takes over the state of an image window, keeping the document, the frame's
// modified state, the recent menu and the stored settings in step. A command or the view enters
// through Open, OpenInDirectory, Save or OnLoadFile. The file paths share one lazily prepared file
// dialog, and its accepted name is what gets read or written. Loaded state ends in Loaded, which
// first resets the frame and then may repair the paths of the image list through ChangeImagePath.
// Document calls run inside the saver's Guarded, and success is the value 1.
constexpr const char* kProcessingFilter =
    "Bildbearbeitungsdateien (*.qim)|*.qim|Datensätze (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|";

// Both separators count, so "C:\pics/m31.qim" gives "C:\pics". A bare name gives an empty string,
// and so does a file directly under "/".
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

// The controller holds the view by reference, so the view must outlive it. The file dialog is not
// set up here but at the first call of Files().
ProcessingController::ProcessingController(BitmapView& view)
    : view_(view), questions_(&view), fileQuestions_(&view)
{
}

const CommandRow<ProcessingController> ProcessingController::kRows[] = {
    Command<ProcessingController>(CM_OPENPROCESSING, &ProcessingController::CmOpen),
    Command<ProcessingController>(CM_SAVEPROCESSINGAS, &ProcessingController::CmSaveAs),
    Command<ProcessingController>(CM_LISTPATHS, &ProcessingController::CmChangeImagePath,
                                  &ProcessingController::CeListActive),
    Command<ProcessingController>(CM_IMAGEFILEINFO, &ProcessingController::CmFileInfo),
};

const CommandTable<ProcessingController> ProcessingController::kTable{ProcessingController::kRows};

void ProcessingController::ReportCommandFailure(int id, std::exception_ptr error)
{
    // None of this table's commands has a special case in the view's handler, so their failures
    // end in its plain error box.
    view_.ReportCommandFailure(id, error);
}

void ProcessingController::CeListActive(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::ListActive, ce);
}

// A missing owner marks the first use. The start directory is therefore read from workDir just
// once, and later changes of that setting do not move this dialog. Reach files_ through here, or
// it may lack its owner and filter.
XFileData& ProcessingController::Files()
{
    if (!files_.Owner()) {
        files_.SetOwner(&fileQuestions_);
        files_.SetFilter(kProcessingFilter);
        files_.SetDefaultExtension("qim");
        files_.SetInitialDirectory(DirectoryOf(view_.Settings().workDir).c_str());
    }
    return files_;
}

// Returns true when the file was written, or for kind 3, which resets the frame without writing
// anything. Cancelling either dialog or a failed write gives false.
bool ProcessingController::Save(bool saveAs, int kind, bool withDescription)
{
    ImageDocument& doc = view_.Document();
    BitmapFrame* frame = view_.Frame();
    if (kind == 3) {
        if (frame)
            frame->StateRequest(0);
        return true;
    }
    XFileData& files = Files();
    if (!doc.Source().processingFile.empty()) {
        // A file the state came from or went to is written again without a dialog.
        const bool named = !saveAs && doc.Source().processingFileNamed;
        files.SetName(doc.Source().processingFile.c_str(),
                      named ? XFileData::kSetEmpty | XFileData::kDisplayBuffer : XFileData::kSetEmpty);
    }
    // The file dialog asks before an existing file is replaced.
    const uint32_t mode = kind == 2 ? 4 : 1;
    const int asked = files.Prompt(mode, "Bildbearbeitung speichern (*.qim)");
    // Cleared whether or not the prompt was accepted, so that a display name set for this call
    // does not carry over to the next one.
    files.SetDisplayName(nullptr);
    if (!asked) {
        // The dialog object outlives this call, so after a cancel it gets the document's own file
        // name back.
        files.SetName(doc.Source().processingFile.c_str(), XFileData::kSetEmpty);
        return false;
    }
    std::string generated;
    // The editor works on a copy. If it is cancelled, a default text put into the document just
    // before is taken out again, and nothing has been written yet.
    if (withDescription) {
        if (doc.CurrentDescription().empty()) {
            generated = doc.BuildDefaultDescription();
            doc.SetDescription(generated);
        }
        NewStr text;
        text.Assign(doc.CurrentDescription().c_str());
        auto editor = CmntDialog::ForComment(&view_, text, nullptr, "Bildbearbeitung speichern:");
        if (editor->Run() != CommentDialogPort::kOk) {
            if (!generated.empty())
                doc.SetDescription("");
            return false;
        }
        doc.SetDescription(text.Text() ? text.Text() : "");
    }
    const std::string path = files.GetName();
    const char* error = "";
    // A null error means success, and an empty text means failure without a message. Since error
    // starts empty, a callback that ends before the assignment shows no box here and does not
    // count as saved.
    const bool saved = view_.Saver().Guarded([&] {
        error = doc.SaveProcessingFile(path);
        return error ? 0 : 1;
    }) == 1;
    if (error && *error)
        files.ShowError(error);
    else if (saved && frame)
        frame->StateRequest(0);
    if (saved)
        TheRecentMenus().AddFile(RL_IMAGES, path);
    // The setting receives a whole file path, from which Files() cuts the directory. This happens
    // after a failed save as well.
    view_.Settings().workDir = doc.Source().processingFile;
    view_.SaveSettings(BMPSET_WORKDIR);
    view_.UpdateTitle();
    // A default text the user left unchanged goes into the file but not into the window's state,
    // so the next save builds it afresh.
    if (!generated.empty() && doc.CurrentDescription() == generated)
        doc.SetDescription("");
    return saved;
}

// The question about unsaved changes comes first, so a refusal leaves the file dialog untouched. A
// null path keeps the name the dialog already holds.
bool ProcessingController::Open(const char* path, int32_t index, bool askFirst)
{
    if (askFirst && !AskSaveBeforeOpen(path))
        return false;
    XFileData& files = Files();
    if (path)
        files.SetName(path, XFileData::kSetEmpty | XFileData::kDisplayBuffer);
    const int asked = files.Prompt(XFileData::kOpenDialog | 2, "Bildbearbeitung laden (*.qim)");
    files.SetDisplayName(nullptr);
    return asked && LoadChosen(index);
}

// Reads the name from the shared dialog, so callers must have had a prompt accepted just before.
bool ProcessingController::LoadChosen(int32_t index)
{
    ImageDocument& doc = view_.Document();
    XFileData& files = Files();
    const std::string name = files.GetName();
    const char* error = "";
    const bool loaded = view_.Saver().Guarded([&] {
        error = doc.OpenProcessingFile(name, index);
        return error ? 0 : 1;
    }) == 1;
    if (error && *error)
        files.ShowError(error);
    // Runs ahead of the redraw below, because it may still replace the list's paths and show the
    // master image.
    if (loaded)
        Loaded(name);
    view_.Settings().workDir = name;
    view_.SaveSettings(BMPSET_WORKDIR);
    view_.Saver().UpdateWeightsFlag();
    view_.Redraw(true);
    return loaded;
}

bool ProcessingController::AskSaveBeforeOpen(const char* name)
{
    BitmapFrame* frame = view_.Frame();
    const ImageSources& source = view_.Document().Source();
    const bool modified = frame && frame->StateRequest(-1);
    // Reopening the very file that has unsaved changes is a special case: saving first would
    // overwrite what is to be read again, so the user is asked only whether to drop the changes.
    // The names are compared without regard to case. A true modified also guarantees a frame for
    // the window title.
    if (name && *name && modified && source.processingFileNamed && NamesEqualNoCase(name, source.processingFile))
        return AppPrompts().MessageBox(&view_, "Aktuelle Bildbearbeitung unter Verlust aller Änderungen erneut öffnen?",
                                       FromQ(frame->windowTitle()), MB_YESNO | MB_ICONQUESTION) == IDYES;
    return view_.AskSave("Bildbearbeitungsdatei öffnen: Aktuelle Bildbearbeitung speichern?");
}

void ProcessingController::OpenInDirectory(const std::string& dir)
{
    if (!view_.AskSave("Soll die aktuelle Bildbearbeitung vor dem Öffnen einer Datei gespeichert werden?"))
        return;
    XFileData& files = Files();
    // Name and folder are remembered because both are overwritten for this prompt. They return
    // only on a cancel; once a file is chosen, the new folder stays, even if loading fails.
    const std::string previous = files.Buffer();
    const std::string folder = files.InitialDirectory();
    files.SetName("", XFileData::kSetEmpty);
    files.SetInitialDirectory(dir.c_str());
    if (files.Prompt(XFileData::kOpenDialog | 2, "Bildbearbeitungsdatei laden (*.qim)")) {
        (void)LoadChosen(-1);
        return;
    }
    files.SetName(previous.c_str(), XFileData::kSetEmpty);
    files.SetInitialDirectory(folder.c_str());
    if (AppPrompts().MessageBox(&view_, "Soll das aus der Liste gewählte Verzeichnis als Bilderverzeichnis verwendet werden?",
                                "Verzeichnisauswahl", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        view_.Settings().recentDir = dir;
        view_.SaveSettings(BMPSET_RCNTDIR);
    }
}

void ProcessingController::Loaded(const std::string& name)
{
    ImageDocument& doc = view_.Document();
    BitmapFrame* frame = view_.Frame();
    // The reset must precede the marking at the end; the other way round, a list changed during
    // loading would lose its modified mark.
    if (frame)
        frame->StateRequest(0);
    TheRecentMenus().AddFile(RL_IMAGES, name);
    // A record without image shows the list's master: when its file moved,
    // the folder of the loaded file or a search may move the list first.
    bool listChanged = false;
    // The path change is called with update false, since the mark is set below through listChanged
    // and both callers of this method redraw afterwards.
    if (!doc.GetImageArray() && doc.List().Count() > 0 &&
        CheckListMasterFile(doc.List(), name, doc.View().title, questions_,
                            [this] { return ChangeImagePath(-1, false); }, listChanged))
        doc.ShowLoadedMaster();
    if (listChanged)
        view_.MarkFrameModified();
}

// A negative number means the list's master, any other is looked up in the list. Returns 0 when no
// such entry exists or the dialog is cancelled, otherwise the result of the change, which is 1 for
// a list of one.
int ProcessingController::ChangeImagePath(int32_t number, bool update)
{
    ImageDocument& doc = view_.Document();
    ImageList* list = &doc.List();
    const int32_t p = number < 0 ? list->Master_Index : list->FindByNumber(number);
    if (p < 0 || p >= list->Count())
        return 0;
    // This dialog belongs to the saver, not to Files(), so the name of the processing file
    // survives when the call comes from Loaded.
    XFileData& files = view_.Saver().ImageFiles();
    files.SetFilter(kImageSaveFilter);
    files.SetName(list->Name(p).c_str(), XFileData::kSetEmpty);
    const bool one = list->Count() == 1;
    const int asked = one ? files.Prompt(XFileData::kOpenDialog, "Neues Verzeichnis / Datei suchen")
                          : files.Prompt(XFileData::kOpenDialog | XFileData::kNeedNotExist,
                                         "Neues Verzeichnis suchen (Dateiname wird ignoriert!)");
    files.SetDisplayName(nullptr);
    if (!asked)
        return 0;
    int changed = 1;
    // With a single entry the chosen file replaces it whole. With several, the old and new paths
    // of entry p go to ReplaceListPath, which is why that prompt accepts a file name that does not
    // exist.
    if (one)
        list->SetEntry(p, files.GetName());
    else
        changed = ReplaceListPath(*list, list->Name(p), files.GetName(), questions_);
    files.SetFileNamePart("");
    if (changed > 0 && update) {
        view_.MarkFrameModified();
        view_.Redraw(true);
    }
    return changed;
}

void ProcessingController::CmChangeImagePath(int, int, QObject*)
{
    ChangeImagePath(-1, true);
}

void ProcessingController::CmOpen(int, int, QObject*)
{
    Open(nullptr, -1, true);
}

// The file information on the file the window shows, whose objects of
// images, lists and data the window takes through UM_LOADFILE.
void ProcessingController::CmFileInfo(int, int, QObject*)
{
    FileInfoRequest request;
    request.owner = &view_;
    // With an image that did not come from a file, the request goes out without a file name.
    if (const FileImageState& shown = view_.Document().FileImage(); shown.fromFile)
        request.fileName = shown.name;
    request.loadableTypes = {XdfImageSession, XdfColorSettings, XdfImageFileList, XdfArray, XdfStoreSet, XdfDataSet};
    request.section = "BmpView";
    request.mode = 4;
    OpenFileInfo(request);
}

void ProcessingController::CmSaveAs(int, int, QObject*)
{
    // The first argument rules out the silent rewrite, even for a file that is already named.
    Save(true, 0, true);
}

int ProcessingController::OnLoadFile(int what, const LoadFileRequest& request)
{
    return view_.Saver().Guarded([&] {
        FileObjectParams params;
        params.what = what;
        params.kind = request.kind;
        params.index = request.index;
        params.fileName = request.fileName;
        QtClipboardPort clipboard(&view_);
        const FileObjectResult r = LoadFileObject(view_.Document(), params, clipboard, questions_);
        // For kinds other than 2, just a loaded image matters, and the answer is 0.
        if (request.kind != 2) {
            if (r.imageLoaded)
                view_.Redraw(true);
            return 0;
        }
        // Has to come before the modified mark, because Loaded resets the frame's state.
        if (r.sessionLoaded)
            Loaded(request.fileName);
        if (r.modified)
            view_.MarkFrameModified();
        if (r.paramsTaken)
            view_.TellSettingsDialog();
        if (r.error && *r.error)
            FileErrorBox(&view_, request.fileName.c_str(), r.error, nullptr, 0);
        view_.Saver().UpdateWeightsFlag();
        view_.Redraw(true);
        return r.answer;
    });
}
