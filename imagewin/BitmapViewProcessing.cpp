// The image window's image-processing files: opening (17843) and saving
// (17845, and the save dialog's choice) of .qim files, the frame's save when
// it closes, the path change of the list's files (18130), and UM_LOADFILE,
// by which the file-information dialog hands the window an object of an xdf
// file or asks it to copy one to the clipboard.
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

XFileData& BitmapView::ProcessingFiles()
{
    if (!processingFiles_.Owner()) {
        processingFiles_.SetOwner(&fileQuestions_);
        processingFiles_.SetFilter(kProcessingFilter);
        processingFiles_.SetDefaultExtension("qim");
        processingFiles_.SetInitialDirectory(DirectoryOf(settings_.workDir).c_str());
    }
    return processingFiles_;
}

bool BitmapView::SaveProcessingFile(bool saveAs, int kind, bool withDescription)
{
    if (kind == 3) {
        if (frame_)
            frame_->StateRequest(0);
        return true;
    }
    XFileData& files = ProcessingFiles();
    if (!doc_.processingFile.empty()) {
        // A file the state came from or went to is written again without a dialog.
        const bool named = !saveAs && doc_.processingFileNamed;
        files.SetName(doc_.processingFile.c_str(),
                      named ? XFileData::kSetEmpty | XFileData::kDisplayBuffer : XFileData::kSetEmpty);
    }
    // The file dialog asks before an existing file is replaced.
    const uint32_t mode = kind == 2 ? 4 : 1;
    const int asked = files.Prompt(mode, "Bildbearbeitung speichern (*.qim)");
    files.SetDisplayName(nullptr);
    if (!asked) {
        files.SetName(doc_.processingFile.c_str(), XFileData::kSetEmpty);
        return false;
    }
    std::string generated;
    if (withDescription) {
        if (doc_.CurrentDescription().empty()) {
            generated = doc_.BuildDefaultDescription();
            doc_.SetDescription(generated);
        }
        NewStr text;
        text.Assign(doc_.CurrentDescription().c_str());
        auto editor = CmntDialog::ForComment(this, text, nullptr, "Bildbearbeitung speichern:");
        if (editor->Run() != CommentDialogPort::kOk) {
            if (!generated.empty())
                doc_.SetDescription("");
            return false;
        }
        doc_.SetDescription(text.Text() ? text.Text() : "");
    }
    const std::string path = files.GetName();
    const char* error = "";
    const bool saved = Guarded([&] {
        error = doc_.SaveProcessingFile(path);
        return error ? 0 : 1;
    }) == 1;
    if (error && *error)
        files.ShowError(error);
    else if (saved && frame_)
        frame_->StateRequest(0);
    if (saved)
        TheRecentMenus().AddFile(RL_IMAGES, path);
    settings_.workDir = doc_.processingFile;
    SaveSettings(BMPSET_WORKDIR);
    UpdateTitle();
    if (!generated.empty() && doc_.CurrentDescription() == generated)
        doc_.SetDescription("");
    return saved;
}

bool BitmapView::CmOpenProcessingFile(const char* path, int32_t index, bool askFirst)
{
    if (askFirst && !AskSave("Soll die aktuelle Bildbearbeitung vor dem Öffnen einer Datei gespeichert werden?"))
        return false;
    XFileData& files = ProcessingFiles();
    if (path)
        files.SetName(path, XFileData::kSetEmpty | XFileData::kDisplayBuffer);
    const int asked = files.Prompt(XFileData::kOpenDialog | 2, "Bildbearbeitung laden (*.qim)");
    files.SetDisplayName(nullptr);
    if (!asked)
        return false;
    const std::string name = files.GetName();
    const char* error = "";
    const bool loaded = Guarded([&] {
        error = doc_.OpenProcessingFile(name, index);
        return error ? 0 : 1;
    }) == 1;
    if (error && *error)
        files.ShowError(error);
    if (loaded)
        ProcessingLoaded(name);
    settings_.workDir = name;
    SaveSettings(BMPSET_WORKDIR);
    UpdateWeightsFlag();
    Redraw(true);
    return loaded;
}

void BitmapView::ProcessingLoaded(const std::string& name)
{
    if (frame_)
        frame_->StateRequest(0);
    TheRecentMenus().AddFile(RL_IMAGES, name);
    // A record without image shows the list's master: when its file moved,
    // the folder of the loaded file or a search may move the list first.
    bool listChanged = false;
    if (!doc_.GetImageArray() && doc_.List().Count() > 0 &&
        CheckListMasterFile(doc_.List(), name, doc_.title, questions_,
                            [this] { return ChangeImagePath(-1, false); }, listChanged))
        doc_.ShowLoadedMaster();
    if (listChanged)
        MarkFrameModified();
}

int BitmapView::ChangeImagePath(int32_t number, bool update)
{
    ImageList* list = &doc_.List();
    const int32_t p = number < 0 ? list->Master_Index : list->FindByNumber(number);
    if (p < 0 || p >= list->Count())
        return 0;
    XFileData& files = ImageFiles();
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
        MarkFrameModified();
        Redraw(true);
    }
    return changed;
}

void BitmapView::CmChangeImagePath(int, int, QObject*)
{
    ChangeImagePath(-1, true);
}

void BitmapView::CmOpenProcessing(int, int, QObject*)
{
    CmOpenProcessingFile(nullptr, -1, true);
}

void BitmapView::CmSaveProcessingAs(int, int, QObject*)
{
    SaveProcessingFile(true, 0, true);
}

int BitmapView::OnLoadFile(int what, const LoadFileRequest& request)
{
    return Guarded([&] { return LoadFileObject(what, request); });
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
                ProcessingLoaded(request.fileName);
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
    UpdateWeightsFlag();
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
