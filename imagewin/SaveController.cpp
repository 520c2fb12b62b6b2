// The image window's image saves (see SaveController.h): the commands, the
// save dialog's choices, the master saves and the box of a save that threw.
#include "imagewin/SaveController.h"

#include "imagewin/BitmapView.h"

#include <QApplication>
#include <new>

#include "calib/MasterFrame.h"
#include "calib/MasterText.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileType.h"
#include "imagedoc/ImageFileChoice.h"
#include "imagedoc/ImageSave.h"
#include "imagedoc/MasterFiles.h"
#include "imagedoc/ImageWeights.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/SaveDialog.h"
#include "imagewin/StackRun.h"
#include "shell/RecentMenu.h"
#include "stack/ImageList.h"

namespace {

// Carries out the image window's saves. A command collects the parameters, SaveImage asks for file
// and type and then writes, and SaveGraphics additionally prepares the picture first and may
// prepare it again once the type is known. These saves, the master saves and the stack export
// share one file-name object, so the name and type chosen in one are the starting point of the
// next. Saves running outside a command go through Guarded, which turns exceptions into an error
// box.
constexpr const char* kNoImageDataText = "Keine geeigneten Bilddaten vorhanden!";
constexpr const char* kMemoryText = "Nicht ausreichend Speicher verfügbar!";

// A wait cursor for the scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy would
    // restore twice.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// What a save or load threw, as its box says it: the writers' own texts,
// and lack of memory as such.
std::string SaveFailureText(std::exception_ptr error)
{
    // Rethrowing lets the handlers sort the error by type. bad_alloc must come before its base
    // class std::exception, or its own text would never be used.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return kMemoryText;
    } catch (const std::exception& e) {
        // An exception with an empty text is reported as lack of memory, so the box is not blank.
        return *e.what() ? e.what() : kMemoryText;
    } catch (...) {
        return "Ausnahmefehler";
    }
}

} // namespace

SaveController::SaveController(BitmapView& view) : view_(view), questions_(&view), fileQuestions_(&view)
{
    // Runs for each window. The exporter captures nothing and finds its window through the view
    // argument, so it does not depend on which window installed it.
    InstallStackExport();
}

// The second row covers a range of ids with one handler and one enabler, which tell the commands
// apart by id.
const CommandRow<SaveController> SaveController::kRows[] = {
    Command<SaveController>(CM_SAVEPROCESSING, &SaveController::CmSave),
    Commands<SaveController>(CM_SAVEIMAGEAS, CM_SAVEIMAGEBAYER, &SaveController::CmSaveImage,
                             &SaveController::CeSaveImage),
};

const CommandTable<SaveController> SaveController::kTable{SaveController::kRows};

void SaveController::InstallStackExport()
{
    // A stack's export writes its sums with the weight plane.
    SetStackExporter([](BitmapView& view, const StackAccumulator& stack, int32_t offset, double level,
                        const std::string& text) {
        SaveController& saver = view.Saver();
        saver.Guarded([&] { return ExportStackAs(saver.ImageFiles(), 0, 1, stack, offset, level, text); });
    });
}

void SaveController::ReportCommandFailure(int, std::exception_ptr error)
{
    questions_.Error(SaveFailureText(error), "Fehler:");
}

int SaveController::Guarded(const std::function<int()>& work)
{
    try {
        return work();
    } catch (const std::exception&) {
        ReportCommandFailure(0, std::current_exception());
        // The same value SaveImage returns for a cancelled save, so callers need only one test for
        // "nothing written".
        return 0;
    }
}

XFileData& SaveController::ImageFiles()
{
    // A missing owner marks the first use. The recent directory is therefore read here once, when
    // the object is first needed; later changes to the setting are not applied by this function.
    if (!imageFiles_.Owner()) {
        imageFiles_.SetOwner(&fileQuestions_);
        imageFiles_.SetInitialDirectory(view_.Settings().recentDir.c_str());
    }
    return imageFiles_;
}

int SaveController::SaveImage(XFileData& files, ImageSaveParams params,
                              const std::function<bool(int code, ImageSaveParams& params)>& chosen)
{
    ImageDocument& doc = view_.Document();
    // An empty document matters only when the displayed image is to be saved; a caller that passes
    // its own image can save without one.
    if (!params.image && doc.IsEmpty()) {
        questions_.Error(kNoImageDataText, "Fehler:");
        return 0;
    }
    const int code = ChooseImageSaveFile(files, params);
    // Remembered even if the callback refuses afterwards, because the user has already picked a
    // type.
    typeChosen_ = typeChosen_ || code != 0;
    if (code == 0 || (chosen && !chosen(code, params)))
        return 0;
    // Set after the callback, which may replace the whole request and would otherwise discard the
    // quality. The wait cursor also starts only now, when the questions are over.
    params.jpegQuality = view_.Settings().jpegQuality;
    WaitCursor wait;
    return WriteImageSave(doc, code, files.GetName(), params);
}

void SaveController::CmSaveImage(int id, int, QObject*)
{
    ImageSaveParams params;
    params.comment = view_.Document().CurrentDescription();
    params.withWeights = id == CM_SAVEIMAGEWEIGHTS;
    if (id == CM_SAVEIMAGEBAYER)
        params.options.flags = kImageSaveMosaic;
    SaveImage(ImageFiles(), params);
}

void SaveController::CeSaveImage(CommandEnabler& ce)
{
    const ItemRule rule = ce.id == CM_SAVEIMAGEAS        ? ItemRule::Image
                          : ce.id == CM_SAVEIMAGEWEIGHTS ? ItemRule::Weights
                                                         : ItemRule::Bayer;
    view_.ApplyItemRule(rule, ce);
}

void SaveController::UpdateWeightsFlag()
{
    // Cached here because CmSave reads the flag to decide whether the weights box is enabled; it
    // must be updated whenever the image is recomputed.
    weights_ = ImageCarriesWeights(view_.Document());
}

void SaveController::CmSave(int, int, QObject*)
{
    ImageDocument& doc = view_.Document();
    const bool dib = doc.Display().viewDib != nullptr;
    // A reference to the remembered options, so choice and ticks carry over to the next call,
    // while both enable masks are rebuilt from the document each time.
    SaveAsOptions& o = RememberedDialogs().saveAs;
    // Projects are not kept by this program: their choice stays disabled.
    o.radioEnable = 1u << kSaveProcessing;
    o.checkEnable = 0;
    if (dib) {
        o.radioEnable |= 1u << kSaveGraphics;
        o.checkEnable = kSaveRawData | kSaveBayer | kSaveReload;
        if (doc.Sections().HasActiveSubField())
            o.checkEnable |= kSaveWholeRaw;
        const uint16_t format = doc.EffectiveFormat();
        // Weights can be ticked only for an image that has them and is not in a Bayer format.
        if (!(format & kFormatBayer) && weights_)
            o.checkEnable |= kSaveWeights;
    }
    // A stretched image is proposed as its data (which holds for the types
    // that hold data); the proposal goes again with its reason.
    const bool propose = (o.checkEnable & kSaveRawData) && ShowsStretched(doc.View().ownParams);
    // Only a tick that came from an earlier proposal is withdrawn; one the user set has
    // rawProposed false and stays.
    if (o.rawProposed && !propose)
        o.checked &= ~kSaveRawData;
    // Must look at the tick before the next statement sets it. Unticked and stretched gives true;
    // already ticked by the user stays false; an earlier proposal that still applies stays true.
    o.rawProposed = propose && (o.rawProposed || !(o.checked & kSaveRawData));
    if (propose)
        o.checked |= kSaveRawData;
    if (doc.Masters().GetMaster(MasterKind::Dark).HasImage())
        o.radioEnable |= 1u << kSaveDark;
    if (doc.Masters().GetMaster(MasterKind::Flat).HasImage())
        o.radioEnable |= 1u << kSaveFlat;
    const int r = SaveDialog::Ask(&view_, o);
    // Without the tick there is no proposal left to remember.
    if (!(o.checked & kSaveRawData))
        o.rawProposed = false;
    if (r <= 0)
        return;
    switch (o.choice) {
    // The result is 1 for the plain save button and 2 for "save as", so only 2 asks for a name and
    // offers the description. The other choices ignore the difference.
    case kSaveProcessing: view_.Processing().Save(r > 1, 0, r > 1); break;
    case kSaveGraphics: SaveGraphics(o.Checks(), o.rawProposed); break;
    case kSaveDark: SaveMasterAs(MasterKind::Dark); break;
    case kSaveFlat: SaveMasterAs(MasterKind::Flat); break;
    default: break;
    }
}

bool SaveController::SaveMasterAs(int kind)
{
    ImageDocument& doc = view_.Document();
    MasterFrame& m = doc.Masters().GetMaster(kind);
    if (!m.HasImage())
        return false;
    XFileData& files = ImageFiles();
    // The file-name object is shared with the image saves, so its name is kept and put back if the
    // user backs out.
    const std::string remembered = files.Buffer();
    // A master that is backed by a file proposes that file again; otherwise a name is derived from
    // the remembered one and the master's weight.
    const std::string preset = (m.flags & MasterFrame::kFileBacked) && !m.path.empty()
                                   ? m.path
                                   : ProposeMasterSaveName(remembered, m.weight);
    files.SetName(preset.c_str(), XFileData::kSetEmpty);
    files.SetFilter(kImageSaveFilter);
    const int code = ChooseImageFileType(files, 0, "Bild speichern als ...", kImageSaveExtensions, 8);
    typeChosen_ = typeChosen_ || code != 0;
    // The name is confirmed only once a type was chosen. After a confirmed choice the master's
    // name stays in the shared object.
    if (code == 0 || !ConfirmSaveName(files)) {
        files.SetName(remembered.c_str(), XFileData::kSetEmpty);
        return false;
    }
    WaitCursor wait;
    return MasterFiles(doc).Save(kind, files.GetName(), code) != 0;
}

void SaveController::SaveGraphics(uint32_t checks, bool rawProposed)
{
    ImageDocument& doc = view_.Document();
    GraphicsSaveParams params;
    params.rawData = checks & kSaveRawData;
    // A proposed raw save starts as the picture and becomes the data once a
    // type that holds data is chosen.
    const bool byType = params.rawData && rawProposed && !(checks & kSaveBayer);
    // The proposal is deferred: choosing FITS later switches rawData back on, while a type that
    // cannot hold data saves the picture. With the Bayer box ticked the raw request stands from
    // the start.
    if (byType)
        params.rawData = false;
    params.wholeRaw = checks & kSaveWholeRaw;
    params.bayer = checks & kSaveBayer;
    params.weights = checks & kSaveWeights;
    params.reload = checks & kSaveReload;
    GraphicsSaveImage prepared;
    // Prepared before the file dialog, so an image that cannot be produced is reported before the
    // user is asked for a name.
    PrepareGraphicsSave(doc, params, prepared);
    switch (prepared.outcome) {
    case GraphicsSaveImage::Ready: break;
    case GraphicsSaveImage::Cancelled: return;
    case GraphicsSaveImage::NoImageData: questions_.Error(kNoImageDataText, "Fehler:"); return;
    case GraphicsSaveImage::ComputeFailed: ImageFiles().ShowError("Fehler beim Berechnen des Bildes!"); return;
    case GraphicsSaveImage::NotBayerSuitable:
        questions_.Error("Die Bilddaten sind nicht für eine Bayer-Kodierung geeignet!", "Fehler:");
        return;
    }
    // The image's data, asked for before any type was chosen here, start
    // at a type that holds them (FITS), not at the first of the list.
    if ((checks & kSaveRawData) && !typeChosen_)
        ImageFiles().SetFilterIndex(ImageFileType::Fits);
    // Captures by reference on purpose: params and prepared then describe what was really written,
    // and ShowSavedImage below relies on both.
    const auto chosen = [&](int code, ImageSaveParams& request) {
        if (!byType || !HoldsImageData(code))
            return true;
        params.rawData = true;
        PrepareGraphicsSave(doc, params, prepared);
        if (prepared.outcome != GraphicsSaveImage::Ready) {
            questions_.Error(kNoImageDataText, "Fehler:");
            return false;
        }
        request = GraphicsSaveRequest(params, prepared);
        return true;
    };
    // Reloading needs a written file, so a cancelled or failed save ends here as well.
    if (SaveImage(ImageFiles(), GraphicsSaveRequest(params, prepared), chosen) == 0 || !params.reload)
        return;
    // The written file replaces an active list only when the user agrees.
    if (doc.IsImageListActive() && doc.List().Count() > 0 && !view_.AskSaveBeforeListChange())
        return;
    const std::string name = ImageFiles().GetName();
    if (ShowSavedImage(doc, name, params, prepared)) {
        TheRecentMenus().AddFile(RL_IMAGES, name);
        // The directory is the part before the last slash: "/a/b/x.fit" gives "/a/b", and a name
        // without a slash gives an empty directory.
        const size_t slash = name.find_last_of('/');
        view_.Settings().recentDir = slash == std::string::npos ? std::string() : name.substr(0, slash);
        view_.SaveSettings(BMPSET_RCNTDIR);
    }
    view_.MarkFrameModified();
    view_.Redraw(true);
}
