// The image window's master-creation commands (see MasterController.h).
#include "imagewin/MasterController.h"

#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"

#include "calib/MasterText.h"
#include "data/DroppedFiles.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/MasterCreation.h"
#include "imagedoc/MasterSetup.h"
#include "imagedoc/MasterSumJob.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/MasterDialogs.h"
#include "imagewin/VideoFrameDialog.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDialog.h"
#include "ui/SimpleProgressDialog.h"

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Ties a command id to the arguments of CreateMaster: selectFiles asks the user for files instead
// of taking the list or the current image, and add extends the master already there instead of
// starting a new one.
struct CreateCommand {
    int id;
    int kind;
    bool selectFiles;
    bool add;
};

constexpr CreateCommand kCreateCommands[] = {
    {CM_DARKCREATE, MasterKind::Dark, true, false},      {CM_DARKFROMLIST, MasterKind::Dark, false, false},
    {CM_DARKADD, MasterKind::Dark, true, true},          {CM_DARKADDLIST, MasterKind::Dark, false, true},
    {CM_HOTPIXELCREATE, MasterKind::HotPixel, true, false},
    {CM_HOTPIXELFROMLIST, MasterKind::HotPixel, false, false},
    {CM_FLATCREATE, MasterKind::Flat, true, false},      {CM_FLATFROMLIST, MasterKind::Flat, false, false},
    {CM_FLATADD, MasterKind::Flat, true, true},          {CM_FLATADDLIST, MasterKind::Flat, false, true},
};

// The result points into the constant table and stays valid for the program run; an id without a
// row gives nullptr, which CmCreateMaster takes as nothing to do.
const CreateCommand* FindCreateCommand(int id)
{
    for (const CreateCommand& c : kCreateCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

constexpr const char* kMasterFileFilter =
    "Bilddateien (*.bmp, *.png, *.jpg, *.tif, *.fits, *.avi)|*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.fits;*.fit;"
    "*.fts;*.avi|Alle Dateien (*.*)|*.*|";

int Ask(QWidget* owner, const std::string& text, const std::string& caption, unsigned style)
{
    return AppPrompts().MessageBox(owner, text, caption, style | MB_ICONQUESTION);
}

// The weight of the dark already there, asked again when it cannot be used;
// false when cancelled.
bool AskDarkWeightAgain(QWidget* owner, double& weight)
{
    // The input range only bounds the size of the number. The rule in the text, for example no -8
    // with 8 new frames, is not tested here.
    DblInputDialog ask("Master-Dark berechnen",
                       "Achtung: Wenn das Gewicht des bereits vorhandenen Darks negativ gewählt wird, darf "
                       "der Betrag nicht gleich der Zahl der neuen Frames sein:",
                       &weight, -1e33, 1e33, 0, owner);
    return ask.Execute() == IDOK;
}

// Nothing reads this constant. It exists for the ListDialog call made while the program's static
// objects are initialized, which enters the weight question under a name together with a sample
// weight to open it with.
[[maybe_unused]] const bool kListedBitmapViewMasters = ListDialog("master_dark_weight", [](QWidget* parent) {
    double weight = -8;
    AskDarkWeightAgain(parent, weight);
});

// The master build's questions in the window: frame errors in file boxes,
// the frames of a video in the video-frame dialog, the summing job in the
// progress dialog, the weight question, the progress windows of the steps
// after the summing (each with its caption and a button that stops it) and
// the boxes of the build.
class WindowMasterQuestions : public MasterSetupQuestions, private BuildProgress {
public:
    explicit WindowMasterQuestions(QWidget* owner) : owner_(owner) {}
    void FileError(const std::string& fileName, const std::string& text) override
    {
        FileErrorBox(owner_, fileName.c_str(), text.c_str(), nullptr, 0);
    }
    int32_t AskVideoFrames(bool withoutFirst) override { return AskVideoFrameMode(owner_, -1, withoutFirst); }
    bool RunSumJob(MasterSumJob& job) override
    {
        // The dialog gets the job first, then the job is prepared, and only then does the dialog
        // run. Any result other than 1 counts as a sum that was not completed.
        ProgressDialog dlg(owner_, 0, MasterSumJob::kCaption, &job);
        job.Prepare();
        return dlg.Execute() == 1;
    }
    bool AskWeightAgain(double& weight) override { return AskDarkWeightAgain(owner_, weight); }
    // BuildProgress is a private base, so the conversion works only inside the class; the build
    // reaches Open through this pointer, which is valid as long as the questions object lives.
    BuildProgress* Progress() override { return this; }
    void ShowMessage(const BuildMessage& m) override
    {
        // A warning takes precedence, and its caption is not used; a caption only matters for
        // errors.
        if (m.warning)
            WarningBox(owner_, m.text.c_str());
        else if (!m.caption.empty())
            ErrorBoxCaption(owner_, m.text.c_str(), m.caption.c_str());
        else
            ErrorBox(owner_, m.text.c_str());
    }

private:
    std::unique_ptr<ProgressInfo> Open(const char* caption) override
    {
        // The caller owns the progress window, so it goes away when the returned pointer is
        // destroyed or reset.
        return std::make_unique<SimpleProgressDialog>(owner_, 0, caption);
    }

    QWidget* owner_;
};

} // namespace

// The four rows share one handler pair, which tells the commands apart by id. A new creation
// command therefore also needs its row in kCreateCommands, and its case in CeCreateMaster if it
// has a condition.
const CommandRow<MasterController> MasterController::kRows[] = {
    Commands<MasterController>(CM_DARKCREATE, CM_DARKFROMLIST, &MasterController::CmCreateMaster,
                               &MasterController::CeCreateMaster),
    Commands<MasterController>(CM_DARKADD, CM_HOTPIXELFROMLIST, &MasterController::CmCreateMaster,
                               &MasterController::CeCreateMaster),
    Commands<MasterController>(CM_FLATCREATE, CM_FLATFROMLIST, &MasterController::CmCreateMaster,
                               &MasterController::CeCreateMaster),
    Commands<MasterController>(CM_FLATADD, CM_FLATADDLIST, &MasterController::CmCreateMaster,
                               &MasterController::CeCreateMaster),
};

const CommandTable<MasterController> MasterController::kTable{MasterController::kRows};

ImageDocument& MasterController::Doc()
{
    return view_.Document();
}

// The stored exception is thrown again just to sort it by type. Memory shortage gets its own box
// and ends here; for anything else the empty handler swallows the rethrown copy, and the original
// pointer goes on to the view's report.
void MasterController::ReportCommandFailure(int id, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        ErrorBox(&view_, "Nicht genug Speicher verfügbar!");
        return;
    } catch (...) {
    }
    view_.ReportCommandFailure(id, error);
}

void MasterController::CmCreateMaster(int id, int, QObject*)
{
    if (const CreateCommand* c = FindCreateCommand(id))
        CreateMaster(c->kind, c->selectFiles, c->add);
}

void MasterController::CeCreateMaster(CommandEnabler& ce)
{
    // Choosing files needs nothing; the list's selection needs the image it
    // starts from; adding needs the master it adds to.
    switch (ce.id) {
    case CM_DARKFROMLIST:
    case CM_HOTPIXELFROMLIST:
    case CM_FLATFROMLIST: view_.ApplyItemRule(ItemRule::Image, ce); break;
    case CM_DARKADD: view_.ApplyItemRule(ItemRule::Dark, ce); break;
    case CM_FLATADD: view_.ApplyItemRule(ItemRule::Flat, ce); break;
    case CM_DARKADDLIST: view_.ApplyItemRule(ItemRule::DarkAdd, ce); break;
    case CM_FLATADDLIST: view_.ApplyItemRule(ItemRule::FlatAdd, ce); break;
    // The three commands that choose files end up here and leave the enabler as it came.
    default: break;
    }
}

// False means that the user cancelled, that there was no image to use or that a later step failed.
// A selection of files goes straight to BuildMaster; the question about taking the image
// unprocessed belongs to the other branch.
bool MasterController::CreateMaster(int kind, bool selectFiles, bool add)
{
    const bool flat = kind == MasterKind::Flat;
    if (selectFiles) {
        FileQuestion q;
        q.caption = MasterKindText(kind, "%ss auswählen");
        q.filter = kMasterFileFilter;
        q.folder = flat && !view_.Settings().flatDir.empty() ? view_.Settings().flatDir : view_.Settings().corrDir;
        q.flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
        const FileAnswer answer = AppPrompts().OpenFiles(&view_, q);
        if (answer.files.empty())
            return false;
        const std::string& first = answer.files.front();
        // Only the folder of the first file is kept, even when several were chosen; a name without
        // a separator stores an empty folder.
        const size_t slash = first.find_last_of("/\\");
        (flat ? view_.Settings().flatDir : view_.Settings().corrDir) = slash == std::string::npos ? "" : first.substr(0, slash);
        view_.SaveSettings(flat ? BMPSET_FLATDIR : BMPSET_CORRDIR);
        // The list is local and handed on by pointer, so it must not be used after BuildMaster
        // returns. Writing each name at index Count() keeps the order of the selection.
        DroppedFiles files;
        for (const std::string& name : answer.files)
            files.SetEntry(files.Count(), name);
        return BuildMaster(kind, &files, add, -1);
    }
    if (!Doc().IsImageListActive()) {
        if (!Doc().GetImageArray()) {
            ErrorBox(&view_, MasterCreation::kNoImagesText);
            return false;
        }
        // The comparison relies on the numeric order of the MasterKind values, so kinds from
        // HotPixel upwards skip the question. Answering no falls through to the normal build.
        if (kind < MasterKind::HotPixel) {
            const int a = Ask(&view_,
                              MasterKindText(kind, "Lokales Bild oder Datensatz ohne weitere Prozessierung direkt als "
                                                   "Master-%s übernehmen?"),
                              MasterKindText(kind, "Master-%s erzeugen"), MB_YESNOCANCEL);
            if (a == IDCANCEL)
                return false;
            if (a == IDYES)
                return TakeImageAsMaster(kind);
        }
    }
    return BuildMaster(kind, nullptr, add, -1);
}

bool MasterController::TakeImageAsMaster(int kind)
{
    // The reference is to the document's own record, so after SetMasterFromArray its image is the
    // new one, and the size test below looks at that.
    MasterFrame& master = Doc().Masters().GetMaster(kind);
    Arry copy;
    // Nothing is installed when the copy fails, because the second call is then skipped.
    if (!Doc().CopyCurrentImage(copy, false, false) || !Doc().Masters().SetMasterFromArray(kind, copy, 0, -1)) {
        ErrorBox(&view_, "Fehler bei der Übernahme des Bildes!");
        return false;
    }
    master.description = Doc().CurrentDescription();
    // The import counts as raw only if the image is a camera raw, the master has the raw size and
    // the window's own format does not ask for Bayer decoding; FinishMasterImport then gets 0
    // instead of 1.
    const bool rawImage = Doc().IsCameraRawImage() && Doc().Masters().MasterFitsRawSize(master.image) &&
                          !(Doc().View().ownParams.format & kFormatBayer);
    Doc().Masters().FinishMasterImport(kind, nullptr, rawImage ? 0 : 1, 0);
    return true;
}

void MasterController::SetFormatOnFirstFile(const std::string& file)
{
    // The first chosen file becomes the active list with its master shown,
    // and the settings dialog opens over it.
    Doc().List().SetFromPaths({file}, DropIgnoreFolders);
    Doc().List().Is_Active = true;
    Doc().SetListMaster(0);
    Doc().ShowMasterImage(true);
    view_.UpdateTitle();
    // Sent last, so that the dialog opens with the list, the shown master and the title already in
    // place.
    view_.HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
}

// A formatMode of -1 allows the question about the file format, which comes up only for chosen
// files in a window with neither an image nor a list. Answering no goes on with the present
// settings, cancelling ends the build.
bool MasterController::BuildMaster(int kind, const DroppedFiles* files, bool add, int formatMode)
{
    if (files && files->Count() > 0 && formatMode == -1 && Doc().IsEmpty() && !Doc().HasImageList()) {
        const int a = Ask(&view_,
                          MasterKindText(kind, "Das Bilddateiformat wurde noch nicht eingestellt:\n\nSoll die "
                                               "Formateinstellung für die ausgewählten %ss aufgerufen werden?"),
                          MasterKindText(kind, "Master-%s erzeugen:"), MB_YESNOCANCEL);
        if (a == IDCANCEL)
            return false;
        if (a == IDYES)
            SetFormatOnFirstFile(files->Name(0));
    }
    // Created after the format question, because the settings dialog may have changed the document
    // that the setup works from.
    MasterSetup setup(Doc(), kind, add, files);
    const MasterCreation& build = setup.Facts();
    if (build.FromCurrentImage() && !Doc().GetImageArray()) {
        ErrorBox(&view_, MasterCreation::kNoImagesText);
        return false;
    }

    MasterDialogContext ctx;
    const Arry* image = Doc().GetImageArray();
    const MasterFrame& dark = Doc().Masters().dark;
    const MasterFrame& own = Doc().Masters().GetMaster(build.Record());
    MasterParams params = setup.Preset();
    ctx.sourceFlags = build.SourceFlags();
    ctx.bayer = build.Pattern() >= 0;
    ctx.imageWidth = image ? image->GetDimSize(0) : 0;
    ctx.imageHeight = image ? image->GetDimSize(1) : 0;
    // Without a colour pattern, that is with Pattern() below 0, the index is 2 and debayerShown
    // stays false.
    ctx.patternIndex = ctx.bayer ? BayerDisplayIndex(build.Pattern(), int32_t(ctx.imageHeight)) : 2;
    ctx.debayerShown = ctx.bayer && !(Doc().View().currentParams->format & kFormatNoCalibration);
    ctx.properSelection = build.ProperSelection() > 0;
    ctx.masterExists = own.HasImage();
    ctx.darkToSubtract = dark.HasImage();
    ctx.darkRelatable = dark.HasImage();
    ctx.darkSubtraction = Doc().View().currentParams->correctionFlags & MasterSet::kDarkOn;
    // Frames() may be null, so it is tested before its count; a list of exactly one frame is
    // treated like the current image.
    ctx.singleImage = build.FromCurrentImage() || (build.Frames() && build.Frames()->Count() == 1);
    ctx.imageIsRaw = dark.HasImage() && (dark.flags & MasterFrame::kRawMark);
    ctx.darkFitsRawSize = dark.HasImage() && Doc().Masters().MasterFitsRawSize(dark.image);
    ctx.currentImage = build.FromCurrentImage();
    ctx.decode = params.decode;

    MasterDialogOutcome out;
    // The remembered state brings back the values of the last run, while the weight of a flat or
    // dark is replaced by the preset each time. The hot-pixel dialog takes no weight.
    if (kind == MasterKind::Flat) {
        FlatDialogState& s = RememberedDialogs().flat;
        s.weight = params.weight;
        out = RunFlatDialog(&view_, s, ctx);
        params.weight = s.weight;
        params.flat = s.values;
    } else if (kind == MasterKind::Dark) {
        DarkDialogState& s = RememberedDialogs().dark;
        s.weight = params.weight;
        out = RunDarkDialog(&view_, s, ctx);
        params.weight = s.weight;
        params.dark = s.values;
    } else {
        HotPixelDialogState& s = RememberedDialogs().hotPixel;
        out = RunHotPixelDialog(&view_, s, ctx);
        params.hot = s.values;
    }
    if (!out.ok)
        return false;
    params.options = out.effectiveOptions;
    params.rawMaster = out.rawMaster;
    // The context went into the dialog with the preset's decode value; reading it back here picks
    // up a change made there.
    params.decode = ctx.decode;

    WindowMasterQuestions questions(&view_);
    if (!setup.Build(params, questions))
        return false;
    // Flats and masters kept raw are left alone. This runs after the build because it works on the
    // finished dark in the document.
    if (kind != MasterKind::Flat && !setup.RawMaster() && (build.SourceFlags() & 0x01))
        DecodeSuperpixelDark();
    view_.Redraw(true);
    return true;
}

void MasterController::DecodeSuperpixelDark()
{
    // A dark for frames decoded by n x n superpixels or binning is decoded
    // the same way, after the user may have saved it undecoded.
    const int n = -DecodeModeToMethod(Doc().View().currentParams->decodeChoice);
    // The method is negative for superpixels and binning, so -3 gives n = 3; with n below 2 there
    // is nothing to decode.
    if (n < 2)
        return;
    char caption[96];
    std::snprintf(caption, sizeof caption, "%dx%d Superpixel Dekodierung des Master-Dark:", n, n);
    const int a = Ask(&view_, "Soll das Master-Dark vor der Dekodierung noch gesichert werden?", caption, MB_YESNOCANCEL);
    // Cancelling does not remove the dark: it is switched off, the dependent state is refreshed
    // and the raw-dark flag is cleared.
    if (a == IDCANCEL) {
        Doc().Masters().SetMasterEnabled(MasterKind::Dark, 0);
        Doc().Masters().RefreshAfterMaster(MasterKind::Dark);
        Doc().View().currentParams->rawFlags &= uint16_t(~MasterSet::kRawDark);
        return;
    }
    // Saving has to come first, since DecodeBayerDark replaces the image in the dark's record.
    if (a == IDYES)
        view_.SaveMasterCmd(MasterKind::Dark);
    // DecodeBayerDark expects 1 for 2 x 2 and 1000 + n from 3 on, so n = 3 becomes 1003. A value
    // of 1002 would leave its factor at 1.
    view_.DecodeBayerDark(n == 2 ? 1 : 1000 + n);
}
