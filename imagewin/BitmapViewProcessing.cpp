// The image window's image-processing files (see ProcessingController.h),
// and UM_LOADFILE, by which the file-information dialog hands the window an
// object of an xdf file or asks it to copy one to the clipboard.
#include "imagewin/ProcessingController.h"

#include "imagewin/BitmapView.h"

#include <algorithm>
#include <memory>

#include "base/NewStr.h"
#include "data/ClipFormat.h"
#include "data/XdfEntryType.h"
#include "data/XtdClipbdFile.h"
#include "data/XtdDataFile.h"
#include "image/ImageFileType.h"
#include "imagedoc/ListPathChange.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/QtClipboardPort.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "shell/RecentMenu.h"
#include "stack/ImageList.h"
#include "ui/CmntDialog.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr const char* kProcessingFilter = "Bildbearbeitung (*.qim)|*.qim|Alle Dateien (*.*)|*.*|";

bool IsImageArray(const Arry* a)
{
    return a && !a->IsEmpty() && a->Rank() == 2 && a->GetDimSize(1) > 0;
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

ProcessingController::ProcessingController(BitmapView& view)
    : view_(view), questions_(&view), fileQuestions_(&view)
{
}

const CommandRow<ProcessingController> ProcessingController::kRows[] = {
    Command<ProcessingController>(CM_OPENPROCESSING, &ProcessingController::CmOpen),
    Command<ProcessingController>(CM_SAVEPROCESSINGAS, &ProcessingController::CmSaveAs),
    Command<ProcessingController>(CM_LISTPATHS, &ProcessingController::CmChangeImagePath,
                                  &ProcessingController::CeListActive),
};

const CommandTable<ProcessingController> ProcessingController::kTable{ProcessingController::kRows};

void ProcessingController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

void ProcessingController::CeListActive(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::ListActive, ce);
}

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
    if (!doc.processingFile.empty()) {
        // A file the state came from or went to is written again without a dialog.
        const bool named = !saveAs && doc.processingFileNamed;
        files.SetName(doc.processingFile.c_str(),
                      named ? XFileData::kSetEmpty | XFileData::kDisplayBuffer : XFileData::kSetEmpty);
    }
    // The file dialog asks before an existing file is replaced.
    const uint32_t mode = kind == 2 ? 4 : 1;
    const int asked = files.Prompt(mode, "Bildbearbeitung speichern (*.qim)");
    files.SetDisplayName(nullptr);
    if (!asked) {
        files.SetName(doc.processingFile.c_str(), XFileData::kSetEmpty);
        return false;
    }
    std::string generated;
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
    view_.Settings().workDir = doc.processingFile;
    view_.SaveSettings(BMPSET_WORKDIR);
    view_.UpdateTitle();
    if (!generated.empty() && doc.CurrentDescription() == generated)
        doc.SetDescription("");
    return saved;
}

bool ProcessingController::Open(const char* path, int32_t index, bool askFirst)
{
    ImageDocument& doc = view_.Document();
    if (askFirst && !view_.AskSave("Soll die aktuelle Bildbearbeitung vor dem Öffnen einer Datei gespeichert werden?"))
        return false;
    XFileData& files = Files();
    if (path)
        files.SetName(path, XFileData::kSetEmpty | XFileData::kDisplayBuffer);
    const int asked = files.Prompt(XFileData::kOpenDialog | 2, "Bildbearbeitung laden (*.qim)");
    files.SetDisplayName(nullptr);
    if (!asked)
        return false;
    const std::string name = files.GetName();
    const char* error = "";
    const bool loaded = view_.Saver().Guarded([&] {
        error = doc.OpenProcessingFile(name, index);
        return error ? 0 : 1;
    }) == 1;
    if (error && *error)
        files.ShowError(error);
    if (loaded)
        Loaded(name);
    view_.Settings().workDir = name;
    view_.SaveSettings(BMPSET_WORKDIR);
    view_.Saver().UpdateWeightsFlag();
    view_.Redraw(true);
    return loaded;
}

void ProcessingController::Loaded(const std::string& name)
{
    ImageDocument& doc = view_.Document();
    BitmapFrame* frame = view_.Frame();
    if (frame)
        frame->StateRequest(0);
    TheRecentMenus().AddFile(RL_IMAGES, name);
    // A record without image shows the list's master: when its file moved,
    // the folder of the loaded file or a search may move the list first.
    bool listChanged = false;
    if (!doc.GetImageArray() && doc.List().Count() > 0 &&
        CheckListMasterFile(doc.List(), name, doc.title, questions_,
                            [this] { return ChangeImagePath(-1, false); }, listChanged))
        doc.ShowLoadedMaster();
    if (listChanged)
        view_.MarkFrameModified();
}

int ProcessingController::ChangeImagePath(int32_t number, bool update)
{
    ImageDocument& doc = view_.Document();
    ImageList* list = &doc.List();
    const int32_t p = number < 0 ? list->Master_Index : list->FindByNumber(number);
    if (p < 0 || p >= list->Count())
        return 0;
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

void ProcessingController::CmSaveAs(int, int, QObject*)
{
    Save(true, 0, true);
}

int BitmapView::OnLoadFile(int what, const LoadFileRequest& request)
{
    return controllers_.saver.Guarded([&] { return LoadFileObject(what, request); });
}

int BitmapView::LoadFileObject(int what, const LoadFileRequest& request)
{
    if (request.kind != 2) {
        if (what == 0 && doc_.LoadImageFile(request.fileName.c_str(), 0))
            Redraw(true);
        return 0;
    }
    XtdDataFile file;
    const char* error = file.Open(request.fileName.c_str(), 0);
    const uint16_t type = error ? 0 : file.GetEntryType(static_cast<uint32_t>(std::max(request.index, 0)));
    const int32_t ordinal = error || request.index < 0 ? -1 : file.GetOrdinal(request.index, 0);
    if (!error && ordinal < 0)
        error = "Ungültiger Objektindex!";
    int answer = 0;
    if (!error && what == 2) {
        error = CopyFileObject(file, type, ordinal, request.fileName);
        answer = error || !IsCopiedType(type) ? 0 : 1;
    } else if (!error && what == 0) {
        if (type == XdfImageSession) {
            (void)file.Close(false);
            error = doc_.OpenProcessingFile(request.fileName, ordinal);
            if (!error)
                controllers_.processing.Loaded(request.fileName);
        } else if (type == XdfImageFileList) {
            error = doc_.LoadImageListRecord(file, ordinal);
            MarkFrameModified();
        } else {
            error = TakeFileObject(file, type, ordinal, request.fileName);
        }
    }
    if (file.IsOpen())
        (void)file.Close(false);
    if (error && *error)
        FileErrorBox(this, request.fileName.c_str(), error, nullptr, 0);
    controllers_.saver.UpdateWeightsFlag();
    Redraw(true);
    return answer;
}

bool BitmapView::IsCopiedType(uint16_t type)
{
    return type == XdfImageSession || type == XdfImageFileList || type == XdfColorSettings;
}

const char* BitmapView::TakeFileObject(xdfile& file, uint16_t type, int32_t ordinal, const std::string& name)
{
    Arry* arrays[3] = {nullptr, nullptr, nullptr};
    const char* error = nullptr;
    switch (type) {
    case XdfArray:
        error = file.ReadArray(ordinal, arrays[0], 0, static_cast<int32_t>(ArryElemType::Double));
        if (!error && !IsImageArray(arrays[0]))
            error = "Nur 2D-Felder können als Bild verwendet werden!";
        break;
    case XdfDataSet:
    case XdfStoreSet:
        error = type == XdfDataSet
                    ? file.ReadDataSetArrays(ordinal, arrays, 3, static_cast<int32_t>(ArryElemType::Double), nullptr,
                                             nullptr)
                    : file.ReadStoreSet(ordinal, arrays, nullptr, nullptr);
        // The last two-dimensional array: Z, then Y, then X.
        for (int i = 2; i > 0 && !IsImageArray(arrays[0]); --i)
            if (IsImageArray(arrays[i]))
                std::swap(arrays[0], arrays[i]);
        if (!error && !IsImageArray(arrays[0]))
            error = "Kein 2D-Feld gefunden!";
        break;
    case XdfColorSettings: {
        ImageViewParams params;
        error = params.Read(file, ordinal);
        if (!error) {
            doc_.currentParams->Assign(params);
            MarkFrameModified();
            if (histoDialog_)
                PostMessageTo(histoDialog_, UM_HISTOREFRESH, 0, 0);
        }
        return error;
    }
    default:
        return "Objekte dieses Typs können nicht in Bildbearbeitungen aufgenommen werden!";
    }
    std::unique_ptr<Arry> owned[3] = {std::unique_ptr<Arry>(arrays[0]), std::unique_ptr<Arry>(arrays[1]),
                                      std::unique_ptr<Arry>(arrays[2])};
    if (error)
        return error;
    if (doc_.CurrentDescription().empty())
        doc_.SetDescription(name);
    doc_.SetLocalImage(std::move(*owned[0]), false);
    MarkFrameModified();
    return nullptr;
}

const char* BitmapView::CopyFileObject(xdfile& file, uint16_t type, int32_t ordinal, const std::string& name)
{
    XtdClipbdFile clip;
    const char* error = nullptr;
    int32_t format = 0;
    if (type == XdfImageSession) {
        // Read into a document of its own and written anew, so that masters
        // held in files of their own come along.
        ImageDocument temporary(questions_);
        error = temporary.ReadProcessing(file, ordinal, 2, name.c_str());
        if (!error)
            error = temporary.WriteProcessing(clip, false);
        format = ClipBitmapView;
    } else if (type == XdfImageFileList) {
        ImageList list;
        error = list.ReadRecord(file, ordinal, nullptr);
        if (!error)
            error = list.WriteRecord(clip, 0);
        format = ClipImageList;
    } else if (type == XdfColorSettings) {
        ImageViewParams params;
        error = params.Read(file, ordinal);
        if (!error)
            error = params.Write(clip);
        format = ClipColorSettings;
    } else {
        return nullptr;
    }
    QtClipboardPort port(this);
    return error ? error : clip.PutOnClipboard(port, nullptr, format);
}
