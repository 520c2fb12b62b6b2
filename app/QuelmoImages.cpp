// The client's image windows: creating them (also for the window-factory
// registry and for image windows that open new ones), the command for an
// empty one, and the files of the command line or of a drop that open in
// image windows.
#include "app/Quelmo.h"

#include "shell/ProjectWindowRecord.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include <QPointer>

#include "app/ClientCommands.h"
#include "platform/MessagePayload.h"
#include "app/CmdLineFiles.h"
#include "app/FrameMessages.h"
#include "app/ProcessHooks.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "shell/PrivateMessages.h"
#include "shell/WindowFactory.h"

namespace {

// Type codes of the "Links" settings that open a file in an image window.
const char kNoFileNameText[] = "Kein Dateiname angegeben!";
const char kOpenErrorCaption[] = "Fehler beim Öffnen der Datei";

constexpr int32_t kLinkImageWindow = 70;
constexpr int32_t kLinkImageWindowAlt = 80;
// Plot files open in a new plot window.
constexpr int32_t kLinkPlotWindow = 40;
// Fit files open in a new fit window.
constexpr int32_t kLinkFitWindow = 50;
// Command files run in the command-line window.
constexpr int32_t kLinkCmdFile = 60;
constexpr int32_t kLinkCmdFileAlt = 61;

// The name made absolute; as delivered when that fails.
std::string AbsoluteFileName(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(name, error);
    return error ? name : full.string();
}

bool HasExtension(const std::string& name, const char* wanted)
{
    std::string ext = FileExtension(name);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == wanted;
}

// The extensions of the image window's open filter, which open in an image
// window when the "Links" settings name no type for them.
constexpr const char* kImageExtensions[] = {"bmp", "png", "jpg", "jpeg", "tif", "fits", "fit", "fts", "mlv",
                                            "avi", "cr2", "cr3", "nef", "arw", "dng", "orf", "qim"};

bool HasImageExtension(const std::string& name)
{
    std::string ext = FileExtension(name);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find_if(std::begin(kImageExtensions), std::end(kImageExtensions),
                        [&](const char* e) { return ext == e; }) != std::end(kImageExtensions);
}

// A command-line image file joins the image list of the window the first
// such file opened.
void AddCommandLineImage(BitmapFrame* frame, const std::string& name)
{
    if (frame && frame->ImageView())
        frame->ImageView()->OwnList()->AddStrings(name.c_str(), 1);
}

} // namespace

const char* Quelmo::RestoreImageWindow(const ProjectWindowRecord& record, xdfile& f, int32_t id, const char* name)
{
    auto* view = new BitmapView(this, -1, "");
    auto* frame = new BitmapFrame(this, id, view);
    frame->SetupWindow();
    frame->CreateWithPlacement(&record.placement, record.layerWord);
    return record.contentFlag ? frame->ReadFromProject(f, name) : nullptr;
}

BitmapFrame* Quelmo::CreateImageWindow(int32_t dataSet, const char* fileName, bool hidden, QWidget*)
{
    auto* view = new BitmapView(this, dataSet, fileName ? fileName : "");
    auto* frame = new BitmapFrame(this, IdCounter(WK_IMAGE), view);
    if (hidden)
        SendMessageTo(frame, UM_BACKGROUND, 1, 0);
    frame->SetupWindow();
    // A file that could not be read leaves no window behind (its error has
    // been shown).
    if (fileName && *fileName && view->Document().IsEmpty()) {
        delete frame;
        return nullptr;
    }
    frame->CreateInLayer(640, 480, CurrentLayerIndex());
    return frame;
}

void Quelmo::RegisterImageWindows()
{
    // The data sets of the image windows, while this client lives.
    ProcessHooks::ConnectImageDataSets(sets_, importHost_, *this);
    TheWindowFactory().Register(WK_IMAGE, [](QWidget* client, const WindowOpenRequest& request) -> DMDIChild* {
        Quelmo* quelmo = TheClient();
        if (!quelmo || client != quelmo)
            return nullptr;
        if (request.newWindow)
            return quelmo->CreateImageWindow(request.dataSet, request.file.empty() ? nullptr : request.file.c_str(),
                                             request.hidden, client);
        auto* view = new BitmapView(quelmo, -1, std::string());
        BitmapFrame* frame = request.id != 0 ? new BitmapFrame(quelmo, request.id, view)
                                             : new BitmapFrame(quelmo, quelmo->IdCounter(WK_IMAGE), view);
        frame->SetupWindow();
        return frame;
    });
}

void Quelmo::CmNewImageWindow(int, int, QObject*)
{
    if (BitmapFrame* frame = CreateImageWindow(-1, nullptr, false, nullptr))
        ActivateChild(frame);
}

namespace {

// Runs of files in progress; the questions of a run let posted steps in.
int g_startupFileRuns = 0;

struct StartupFileRun {
    StartupFileRun() { ++g_startupFileRuns; }
    ~StartupFileRun() { --g_startupFileRuns; }
    StartupFileRun(const StartupFileRun&) = delete;
    StartupFileRun& operator=(const StartupFileRun&) = delete;
};

}  // namespace

bool StartupFilesRunning()
{
    return g_startupFileRuns > 0;
}

int64_t Quelmo::ProcessStartupFiles(int32_t mode)
{
    const StartupFileRun running;
    QWidget* frame = window();
    frame->raise();
    frame->activateWindow();
    sets_.SetFlagsOfAllSets(0, CSF_Changed | CSF_Imported);
    // One request serves the run: a drop (-1) asks for the target set, and
    // "Ok für a&lle" of the text dialog holds for the following files.
    ImportRequest request;
    request.target = mode == -2 ? 0 : mode;
    request.importFlags = mode >= 0 ? 2 : 0;
    request.options = kImportSeveralFiles;
    loader_.ClearImportMarks();
    QPointer<BitmapFrame> listWindow;
    bool firstPass = mode == -2;
    bool projectNamed = false;
    bool delivered = false;
    for (;;) {
        NextFileRecord record;
        SendPayloadTo(frame, UM_NEXTCMDLINEFILE, 0, record);
        const bool got = record.filesLeft > 0 && record.name;
        if (firstPass) {
            firstPass = false;
            if (got && HasExtension(record.name, "qpr"))
                projectNamed = true;
            else if (OpenStartupTemplate(*this) && (startupStage_ == 1 || startupStage_ == 9))
                startupStage_ = kStartupStageTemplateLoaded;
        }
        if (!got)
            break;
        delivered = true;
        if (!*record.name) {
            // An empty argument names no file: said as for a file that
            // cannot be opened, and the run goes on with the next one.
            importHost_.FileError("", kNoFileNameText, kOpenErrorCaption);
            continue;
        }
        const std::string name = AbsoluteFileName(record.name);
        const bool image = record.type == kLinkImageWindow || record.type == kLinkImageWindowAlt ||
                           (record.type == 0 && HasImageExtension(name));
        if (image) {
            // Type 80: the first file opens a window, the others join its list.
            if (record.type == kLinkImageWindowAlt && listWindow) {
                AddCommandLineImage(listWindow, name);
                continue;
            }
            BitmapFrame* made = CreateImageWindow(-1, name.c_str(), false, nullptr);
            if (made && record.type == kLinkImageWindowAlt)
                listWindow = made;
            continue;
        }
        if (record.type == kLinkPlotWindow || (record.type == 0 && HasExtension(name, "dgm"))) {
            OpenPlotFile(name);
            continue;
        }
        if (record.type == kLinkCmdFile || record.type == kLinkCmdFileAlt ||
            (record.type == 0 && HasExtension(name, "qcm"))) {
            RunCommandFile(name);
            continue;
        }
        if (record.type == kLinkFitWindow || (record.type == 0 && HasExtension(name, "fmo"))) {
            NewFitWindow(name.c_str());
            continue;
        }
        // Skipped, optics files, and the files of windows built elsewhere.
        if (record.type == -1 || (record.type >= 1 && record.type <= 9))
            continue;
        if (!LoadFileOfRun(12, name, request))
            break;
    }
    int64_t result = delivered ? 0 : -1;
    if (request.setsRead > 0) {
        sets_.NotifyDataChanged(false);
        importHost_.ShowInDataView(request.importFlags);
        result = request.setsRead;
    }
    if (projectNamed) {
        startupStage_ = kStartupStageProjectLoaded;
        PostCommand(this, CM_STARTUPSTEP);
    }
    return result;
}
