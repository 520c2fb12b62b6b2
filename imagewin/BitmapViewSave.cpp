// The image window's image saves: commands 18240-18242 (the processed image,
// with its weights as alpha, as Bayer image), the writers they share with
// the save dialog and a stack's export, and the save command 17844 with its
// graphics choices: raw data, the whole raw image, weights, Bayer encoding
// and reloading the written file.
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"

#include <QApplication>
#include <exception>
#include <new>

#include "calib/MasterFrame.h"
#include "calib/MasterText.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileType.h"
#include "imagedoc/BayerMosaic.h"
#include "imagedoc/ImageFileChoice.h"
#include "imagedoc/ImageReports.h"
#include "imagedoc/ImageWeights.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/SaveDialog.h"
#include "imagewin/StackRun.h"
#include "shell/RecentMenu.h"
#include "stack/ImageList.h"
#include "platform/Commands.h"

namespace {

// Turns save requests into written image files. Each path lets the user pick a type and name
// through the shared ImageFiles() object, then passes a type code and ImageSaveOptions to the
// document inside Guarded. A null image pointer stands for the document's own image, and a result
// of 0 means refused, cancelled or failed. CmSave dispatches the dialog's choice; CmSaveGraphics
// prepares a raw, cut or Bayer array before writing. ReloadSavedImage may follow and takes the
// file name that the save left in ImageFiles().
constexpr const char* kNoImageDataText = "Keine geeigneten Bilddaten vorhanden!";

// A wait cursor for the scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors as a stack, so a copy would restore twice and pop a cursor set by
    // another scope.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void BitmapView::InstallStackExport()
{
    // A stack's export writes its sums with the weight plane.
    SetStackExporter([](BitmapView& view, const StackAccumulator& stack, int32_t offset, double level,
                        const std::string& text) {
        // Guarded runs the work before it returns, so the inner lambda can hold the arguments by
        // reference.
        view.Guarded([&] { return ExportStackAs(view.ImageFiles(), 0, 1, stack, offset, level, text); });
    });
}

// Returns the work's own result, or 0 after showing an error, so callers handle an exception like
// a save that did not happen. bad_alloc is caught first because it is itself a std::exception and
// its what() text would be shown otherwise. Exceptions of other types pass through.
int BitmapView::Guarded(const std::function<int()>& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        questions_.Error("Nicht ausreichend Speicher verfügbar!", "Fehler:");
        return 0;
    } catch (const std::exception& e) {
        // Anything else the writers let through says what went wrong itself.
        questions_.Error(*e.what() ? e.what() : "Nicht ausreichend Speicher verfügbar!", "Fehler:");
        return 0;
    }
}

XFileData& BitmapView::ImageFiles()
{
    // Owner and start directory are set at the first call only. The object then keeps its name
    // between saves, which SaveMasterAs and ReloadSavedImage depend on.
    if (!imageFiles_.Owner()) {
        imageFiles_.SetOwner(&fileQuestions_);
        imageFiles_.SetInitialDirectory(settings_.recentDir.c_str());
    }
    return imageFiles_;
}

int BitmapView::CmSaveImageAs(XFileData& files, const ImageSaveOptions* options, const Arry* image,
                              const std::string& comment)
{
    // A passed array can be written even when the document is empty; only the document's own image
    // needs this check.
    if (!image && doc_.IsEmpty()) {
        questions_.Error(kNoImageDataText, "Fehler:");
        return 0;
    }
    const ImageSaveOptions o = options ? *options : ImageSaveOptions{};
    files.SetFilter(kImageSaveFilter);
    FileTypeChoice choice;
    choice.code = ChooseImageFileType(files, o.preset, "Bild speichern als ...", kImageSaveExtensions, 8);
    if (choice.code == 0)
        return 0;
    // A name without extension took the filter's own type, so the 8-bit
    // correction by the selected filter only changes a type named by its
    // extension.
    choice.byExtension = true;
    // Has to follow the dialog, since it works with the filter index the user left selected there.
    const int code = EightBitCorrection(choice, files.FilterIndex(), o.depth);
    if (!ConfirmSaveName(files))
        return 0;
    // The quality is not an argument of SaveImageAs, so it is put into the document before the
    // write.
    doc_.jpegQuality = settings_.jpegQuality;
    // Created after the type choice and the name confirmation, so those dialogs still show the
    // normal cursor.
    WaitCursor wait;
    return Guarded([&] { return doc_.SaveImageAs(code, files.GetName(), image, &o, comment); });
}

int BitmapView::SaveImageWithWeights(XFileData& files, int preset, const Arry* image, const std::string& comment)
{
    if (!image && doc_.IsEmpty()) {
        questions_.Error(kNoImageDataText, "Fehler:");
        return 0;
    }
    files.SetFilter(kWeightsExportFilter);
    const int type = ChooseImageFileType(files, preset, "Bild mit Pixel-Gewichten als Alpha-Layer exportieren:",
                                         kWeightsExportExtensions, 4);
    // Indexed by the type's position in the four-entry filter, counted from 1: type 3 gives Fits.
    // Slot 0 only fills the place of a cancelled choice. A new type needs an entry here, in the
    // filter and extension lists, and in the range check below.
    static constexpr int kCodes[] = {0, ImageFileType::Png16, ImageFileType::Tiff16, ImageFileType::Fits,
                                     ImageFileType::Xdf};
    // The range is tested first, so a cancelled dialog asks nothing more and kCodes is not read
    // out of bounds.
    if (type < 1 || type > 4 || !ConfirmSaveName(files))
        return 0;
    ImageSaveOptions o;
    o.flags = 0x10;
    WaitCursor wait;
    return Guarded([&] { return doc_.SaveImageAs(kCodes[type], files.GetName(), image, &o, comment); });
}

// Differs from a plain save only by the option flag; emptiness check, type choice, confirmation
// and writing are those of CmSaveImageAs.
int BitmapView::SaveBayerImage(XFileData& files, const Arry* image, const std::string& comment)
{
    ImageSaveOptions o;
    o.flags = 0x01;
    return CmSaveImageAs(files, &o, image, comment);
}

// An id other than the first two falls through to the Bayer save, and CeSaveImageCommand has the
// same default. A further command id needs its own branch in both.
void BitmapView::CmSaveImageCommand(int id, int, QObject*)
{
    const std::string comment = doc_.CurrentDescription();
    if (id == CM_SAVEIMAGEAS)
        CmSaveImageAs(ImageFiles(), nullptr, nullptr, comment);
    else if (id == CM_SAVEIMAGEWEIGHTS)
        SaveImageWithWeights(ImageFiles(), 0, nullptr, comment);
    else
        SaveBayerImage(ImageFiles(), nullptr, comment);
}

void BitmapView::CeSaveImageCommand(CommandEnabler& ce)
{
    const ItemRule rule = ce.id == CM_SAVEIMAGEAS        ? ItemRule::Image
                          : ce.id == CM_SAVEIMAGEWEIGHTS ? ItemRule::Weights
                                                         : ItemRule::Bayer;
    ApplyItemRule(rule, ce);
}

// CmSave reads this stored answer to offer the weights choice, so it has to be refreshed when the
// image changes.
void BitmapView::UpdateWeightsFlag()
{
    weights_ = ImageCarriesWeights(doc_);
}

void BitmapView::CmSave(int, int, QObject*)
{
    const bool dib = doc_.display.viewDib != nullptr;
    // A reference to the remembered options, so choice and ticks carry over to the next call. The
    // two enable masks are rebuilt each time, or bits from an earlier image would still apply.
    SaveAsOptions& o = RememberedDialogs().saveAs;
    // Projects are not kept by this program: their choice stays disabled.
    o.radioEnable = 1u << kSaveProcessing;
    o.checkEnable = 0;
    if (dib) {
        o.radioEnable |= 1u << kSaveGraphics;
        o.checkEnable = kSaveRawData | kSaveBayer | kSaveReload;
        if (doc_.HasActiveSubField())
            o.checkEnable |= kSaveWholeRaw;
        const uint16_t format = doc_.EffectiveFormat();
        if (!(format & kFormatBayer) && weights_)
            o.checkEnable |= kSaveWeights;
    }
    if (doc_.masters.GetMaster(MasterKind::Dark).HasImage())
        o.radioEnable |= 1u << kSaveDark;
    if (doc_.masters.GetMaster(MasterKind::Flat).HasImage())
        o.radioEnable |= 1u << kSaveFlat;
    // Zero or less ends the command. A result above 1 makes a difference only to the processing
    // save; the other choices treat it like 1.
    const int r = SaveDialog::Ask(this, o);
    if (r <= 0)
        return;
    switch (o.choice) {
    case kSaveProcessing: controllers_.processing.Save(r > 1, 0, r > 1); break;
    case kSaveGraphics: CmSaveGraphics(o.Checks()); break;
    case kSaveDark: SaveMasterAs(MasterKind::Dark); break;
    case kSaveFlat: SaveMasterAs(MasterKind::Flat); break;
    default: break;
    }
}

bool BitmapView::SaveMasterAs(int kind)
{
    MasterFrame& m = doc_.masters.GetMaster(kind);
    if (!m.HasImage())
        return false;
    XFileData& files = ImageFiles();
    // Copied because SetName below overwrites the shared name. A cancelled dialog puts it back, so
    // the next image save does not propose the master's name.
    const std::string remembered = files.Buffer();
    // A master that came from a file proposes that file again; otherwise the name is built from
    // the last used name and the master's weight.
    const std::string preset = (m.flags & MasterFrame::kFileBacked) && !m.path.empty()
                                   ? m.path
                                   : ProposeMasterSaveName(remembered, m.weight);
    files.SetName(preset.c_str(), XFileData::kSetEmpty);
    files.SetFilter(kImageSaveFilter);
    const int code = ChooseImageFileType(files, 0, "Bild speichern als ...", kImageSaveExtensions, 8);
    if (code == 0 || !ConfirmSaveName(files)) {
        files.SetName(remembered.c_str(), XFileData::kSetEmpty);
        return false;
    }
    WaitCursor wait;
    return Guarded([&] { return doc_.SaveMasterToFile(kind, files.GetName(), code); }) != 0;
}

void BitmapView::CmSaveGraphics(uint32_t checks)
{
    std::string text;
    doc_.GetDescriptionText(text);
    const bool raw = checks & kSaveRawData;
    // Stays null for the computed image, which the writers take from the document. Where pixels
    // must be cut or encoded, it points to own, which therefore has to live until the write is
    // done.
    const Arry* image = nullptr;
    Arry own;
    bool cut = false;
    if (raw) {
        image = doc_.GetImageArray();
        if (!image) {
            questions_.Error(kNoImageDataText, "Fehler:");
            return;
        }
        // If the cut fails, the whole raw image is written and cut stays false, so a reload does
        // not shift the sections.
        if (!(checks & kSaveWholeRaw) && doc_.HasActiveSubField() && doc_.CutToSection(own, *image)) {
            image = &own;
            cut = true;
            AppendSectionText(doc_, text, 0);
        }
    } else {
        // The computed image: its section and display settings.
        doc_.AppendImageDescription(text, nullptr, 2 | 8);
        cut = doc_.HasActiveSubField();
    }
    // -1 means no Bayer data; ReloadSavedImage then clears the Bayer bit.
    int pattern = -1;
    int r = 0;
    if (checks & kSaveBayer) {
        const uint16_t format = doc_.EffectiveFormat();
        if (format & kFormatBayer) {
            // The pattern sits in bits 5 and 6: a format with 0x40 set and 0x20 clear gives 2.
            pattern = (doc_.ownParams.format >> 5) & 3;
            text += " - als Bayerbild\r\n";
        } else {
            if (!raw) {
                // The mosaic is made in an array, so the computed image must first be produced in
                // own.
                if (!doc_.ComputeImage(&own, 0)) {
                    ImageFiles().ShowError("Fehler beim Berechnen des Bildes!");
                    return;
                }
                image = &own;
            } else if (image != &own) {
                // The window's own image stays untouched.
                own.Assign(*image, 0);
                image = &own;
            }
            // Asked only once own is filled, because its height is passed along.
            const int chosen = doc_.AskBayerPattern(-1, nullptr, static_cast<int32_t>(own.GetDimSize(1)));
            if (chosen < 0)
                return;
            pattern = MakeBayerMosaic(own, chosen);
            if (pattern < 0) {
                questions_.Error("Die Bilddaten sind nicht für eine Bayer-Kodierung geeignet!", "Fehler:");
                return;
            }
            text += std::string(" - Bayer-kodiert (") + BayerPatternName(chosen) + ").\r\n";
        }
        // Bayer is tested before weights, so with both ticks set the file is written as a Bayer
        // image.
        r = SaveBayerImage(ImageFiles(), image, text);
    } else if (checks & kSaveWeights) {
        r = SaveImageWithWeights(ImageFiles(), 0, image, text);
    } else {
        r = CmSaveImageAs(ImageFiles(), nullptr, image, text);
    }
    // r is 0 after a cancel as well as after an error, so only a written file is reloaded.
    if (r == 0 || !(checks & kSaveReload))
        return;
    // The written file replaces an active list only when the user agrees.
    if (doc_.IsImageListActive() && doc_.List().Count() > 0 && !AskSaveBeforeListChange())
        return;
    ReloadSavedImage(raw, cut, pattern);
}

void BitmapView::ReloadSavedImage(bool raw, bool cut, int pattern)
{
    if (raw) {
        if (doc_.IsRawDataImage()) {
            doc_.masters.RemoveMaster(MasterKind::Dark);
            doc_.masters.RemoveMaster(MasterKind::Bias);
        }
    } else {
        // The computed pixels already contain the processing. Without this reset, the reloaded
        // file would be processed a second time. After a raw save, the parameters and the flat
        // stay in force.
        doc_.ownParams.Init();
        doc_.masters.RemoveMaster(MasterKind::Dark);
        doc_.masters.RemoveMaster(MasterKind::Bias);
        doc_.masters.RemoveMaster(MasterKind::Flat);
    }
    doc_.masters.RemoveMaster(MasterKind::BadPixel);
    // The written section starts at (0, 0) of the new image.
    if (cut)
        doc_.ShiftToSection(doc_.GetActiveSubField());
    // The list becomes the written file, its master.
    const std::string name = ImageFiles().GetName();
    ImageList& list = doc_.List();
    list.Clear();
    list.SetEntry(0, name);
    list.SetMaster(0);
    std::string previous;
    // Fetched before the description is emptied. It is appended again below even when loading
    // fails, so the text is not lost.
    doc_.GetDescriptionText(previous);
    doc_.SetDescription("");
    if (doc_.LoadImageFile(name.c_str(), 0)) {
        TheRecentMenus().AddFile(RL_IMAGES, name);
        // "/bilder/a.fits" gives "/bilder"; a name without a slash gives an empty directory.
        const size_t slash = name.find_last_of('/');
        settings_.recentDir = slash == std::string::npos ? std::string() : name.substr(0, slash);
        SaveSettings(BMPSET_RCNTDIR);
        // Applied after loading, to the new image's format. Bits 4 to 6 are cleared before the new
        // ones go in; pattern 2 adds 0x40, which CmSaveGraphics reads back as 2.
        if (pattern >= 0)
            doc_.ownParams.format =
                static_cast<uint16_t>((doc_.ownParams.format & ~0x70u) | kFormatBayer | (unsigned(pattern) << 5));
        else
            doc_.ownParams.format = static_cast<uint16_t>(doc_.ownParams.format & ~kFormatBayer);
    }
    // The loaded file's default description comes first.
    doc_.AppendToDescription(previous);
    MarkFrameModified();
    Redraw(true);
}
