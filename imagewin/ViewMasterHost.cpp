// The image window's answers to its masters (see ViewMasterHost.h).
#include "imagewin/ViewMasterHost.h"

#include "image/ImageGeometry.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/MasterFiles.h"
#include "imagewin/BitmapView.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"

namespace {

// Passes each request of a master on to the view, its document or the crop callback and hands the
// outcome back as a plain bool or path. Nothing is kept here but a reference to the view and the
// callback, so the view must outlive the host. Only the question for a master file has logic of
// its own: it picks the start folder and takes the first file of the answer.
constexpr const char* kMasterFileFilter =
    "Bilddateien (*.bmp, *.png, *.jpg, *.tif, *.fits)|*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.fits;*.fit;*.fts|"
    "Alle Dateien (*.*)|*.*|";

std::string FolderOfMaster(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    // "darks/m.fits" gives "darks"; a bare "m.fits" gives an empty string, and so does "/m.fits",
    // so that the question then starts in the caller's folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string AskMasterFile(QWidget* owner, const std::string& title, const std::string& preset,
                          const std::string& folder, const char* filter)
{
    FileQuestion q;
    q.caption = title;
    q.filter = filter ? filter : kMasterFileFilter;
    q.fileName = preset;
    q.folder = !preset.empty() && !FolderOfMaster(preset).empty() ? FolderOfMaster(preset) : folder;
    q.flags = OFN_FILEMUSTEXIST;
    const FileAnswer a = AppPrompts().OpenFiles(owner, q);
    return a.files.empty() ? std::string() : a.files.front();
}

void ViewMasterHost::MarkModified()
{
    view_.Document().MarkModified();
}

void ViewMasterHost::RefreshImage(bool reload)
{
    // The result of a reload is dropped: the master is not told when it fails.
    if (reload)
        (void)view_.Document().ReloadImage();
    else
        view_.Document().Redraw(false);
}

bool ViewMasterHost::ScaleImage(const Arry& source, double factor, Arry& out)
{
    // ScaleImageArray returns null on success.
    return ScaleImageArray(source, out, factor) == nullptr;
}

bool ViewMasterHost::DecodeBayerDark(int method)
{
    return view_.DecodeBayerDark(method);
}

bool ViewMasterHost::SaveMaster(int kind)
{
    return view_.SaveMasterCmd(kind);
}

bool ViewMasterHost::LoadMasterFile(int kind)
{
    return MasterFiles(view_.Document()).Load(kind, nullptr, false);
}

bool ViewMasterHost::AdaptToCropChange(int left, int right, int top, int bottom)
{
    // Without a callback the answer is false; calling an empty std::function would throw.
    return cropAdapter_ && cropAdapter_(left, right, top, bottom);
}

std::string ViewMasterHost::ChooseMasterFile(const std::string& title, const std::string& preset)
{
    return AskMasterFile(&view_, title, preset, view_.Settings().corrDir);
}
