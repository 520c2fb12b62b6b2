// The image window's master files: a dark, flat or bias loaded from a file
// the user chooses, a master saved under a proposed name, and a raw master
// dark decoded. The file work is the document's; the window asks for names
// and values. The master menu's commands: MasterMenuController.
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"

#include "calib/MasterText.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileType.h"
#include "image/ImageViewParams.h"
#include "imagedoc/BayerPatterns.h"
#include "imagedoc/MasterFiles.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/ViewMasterHost.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

#include <algorithm>

namespace {

constexpr const char* kBadPixelOpenFilter =
    "Textdateien (*.txt, *.asc)|*.txt;*.asc|Datenfelder (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|";

std::string FolderOf(const std::string& path)
{
    // Both separators count and the last one wins: "D:/cal/dark.fits" gives "D:/cal". A name
    // without a separator gives an empty folder.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The folder of a master file the user chose or saved to, kept in the
// window's settings as the folder of the next choice.
void StoreMasterFolder(BitmapView& view, int kind, const std::string& file)
{
    const bool flat = kind == MasterKind::Flat;
    (flat ? view.Settings().flatDir : view.Settings().corrDir) = FolderOf(file);
    view.SaveSettings(flat ? BMPSET_FLATDIR : BMPSET_CORRDIR);
}

} // namespace

// Returns the chosen path, or an empty string when the user cancels; the remembered folder changes
// only on a choice. A flat is looked for in corrDir as long as no flat folder is stored.
std::string BitmapView::ChooseMasterFile(int kind)
{
    const MasterFrame& m = doc_.Masters().GetMaster(kind);
    // The bad-pixel list is a text or data-field file, the masters are images.
    const bool badPixels = kind == MasterKind::BadPixel;
    const std::string file = AskMasterFile(
        this,
        badPixels ? std::string("Bad-Pixel Datei auswählen")
                  : MasterKindText(kind, "Master-%s auswählen (*.bmp, *.png, ...)"),
        m.path, kind == MasterKind::Flat && !settings_.flatDir.empty() ? settings_.flatDir : settings_.corrDir,
        badPixels ? kBadPixelOpenFilter : nullptr);
    if (!file.empty())
        StoreMasterFolder(*this, kind, file);
    return file;
}

// Kinds other than the bias are loaded at once, and the result of that load is returned. A bias
// may only be noted by its path, so true does not always mean that its file has been read.
bool BitmapView::LoadMasterCmd(int kind)
{
    const std::string file = ChooseMasterFile(kind);
    if (file.empty())
        return false;
    if (kind != MasterKind::Bias) {
        const bool ok = MasterFiles(doc_).Load(kind, file.c_str(), true);
        Redraw(true);
        return ok;
    }
    doc_.MarkModified();
    MasterSet& masters = doc_.Masters();
    // The order of the tests matters: InvalidateDerived has to run whatever state the dark is in,
    // and the dark is checked only when that call returned true and the dark correction is
    // switched on.
    if (!masters.InvalidateDerived(MasterKind::Bias) ||
        !(doc_.View().currentParams->correctionFlags & MasterSet::kDarkOn) || masters.CheckMaster(MasterKind::Dark, true) <= 0) {
        // The bias plays no part now: it is read when a scaled dark needs it.
        masters.bias.flags |= MasterFrame::kPending;
        masters.bias.path = file;
        return true;
    }
    if (!MasterFiles(doc_).Load(MasterKind::Bias, file.c_str(), true))
        return false;
    masters.bias.flags &= ~(MasterFrame::kIgnoreMisfit | MasterFrame::kConfirmed);
    if (masters.IsRawDarkActive(false) || doc_.IsRawDataImage())
        doc_.ReloadImage();
    Redraw(true);
    return true;
}

bool BitmapView::SaveMasterCmd(int kind)
{
    MasterFrame& m = doc_.Masters().GetMaster(kind);
    if (!m.HasImage())
        return false;
    // Slot 1 keeps the last saved name of a flat, slot 0 that of the other kinds. The reference
    // lets the loop below update the slot directly.
    std::string& current = masterSaveName_[kind == MasterKind::Flat ? 1 : 0];
    FileQuestion q;
    q.caption = MasterKindText(kind, "Master-%s speichern");
    q.filter = kImageSaveFilter;
    q.filterIndex = ImageFileType::Fits;
    // A file-backed master is offered under its own path. Otherwise the base is the last saved
    // name or, when there is none yet, a master name in the folder of its kind.
    if ((m.flags & MasterFrame::kFileBacked) && !m.path.empty()) {
        q.fileName = m.path;
    } else {
        const std::string dir = kind == MasterKind::Flat && !settings_.flatDir.empty() ? settings_.flatDir
                                                                                       : settings_.corrDir;
        const std::string base = !current.empty() ? current
                                                  : (dir.empty() ? "" : dir + "/") + MasterKindText(kind, "Master-%s");
        q.fileName = ProposeMasterSaveName(base, m.weight);
    }
    for (;;) {
        const FileAnswer a = AppPrompts().SaveFile(this, q);
        if (a.files.empty())
            return false;
        const FileTypeChoice c = ChooseFileTypeByName(a.files.front(), a.filterIndex, kImageSaveExtensions, 8);
        // Code 0 means that no file type could be settled for the answer. The question then comes
        // back with the refused name, until a usable one is given or the user cancels.
        if (c.code == 0) {
            ErrorBox(this, c.message);
            q.fileName = a.files.front();
            continue;
        }
        if (MasterFiles(doc_).Save(kind, c.name, c.code) == 0)
            return false;
        current = c.name;
        StoreMasterFolder(*this, kind, c.name);
        return true;
    }
}

// Method -1 asks for the factor, 1 stands for factor 2, and from 1003 on the factor is method -
// 1000, so 1003 gives 3. Other values keep factor 1, which also skips the hot-pixel question.
bool BitmapView::DecodeBayerDark(int method)
{
    // The answers are kept for the next question while the program runs.
    BayerDarkChoice& last = RememberedDialogs().frame.bayerDark;
    MasterFrame& dark = doc_.Masters().dark;
    // A shorter side of at least 2 keeps the range 2 .. side valid for the clamp below, as
    // std::clamp requires a lower bound that is not above the upper one.
    if (!dark.HasImage() || std::min(dark.Width(), dark.Height()) <= 1)
        return false;
    const int32_t side = std::min(dark.Width(), dark.Height());
    int32_t factor = 1;
    if (method == -1) {
        int32_t v = std::clamp(last.factor, 2, side);
        IntInputDialog dlg("Bayer-Darkframe dekodieren", "Verkleinerungsfaktor:", &v, 2, side, 0, this);
        if (dlg.Execute() != IDOK)
            return false;
        factor = last.factor = v;
    } else if (method == 1) {
        factor = 2;
    } else if (method >= 1003) {
        factor = method - 1000;
    }
    uint16_t format = GetImageDataFormat(*doc_.View().currentParams, doc_.GetShownFormatCode());
    format = uint16_t((format | kFormatBayer | kFormatNoCalibration) & ~(kFormatRawMosaic | kFormatBayerBalance));
    int32_t hotPixels = 0;
    if (factor >= 2) {
        int32_t v = std::clamp(last.hotPixels, 0, CheckerCount(factor));
        IntInputDialog dlg("Bayer-Bild dekodieren",
                           "Hellste Farbwerte als Hotpixel entfernen? Je einen aus n =\nAbschalten mit n = 0, genau "
                           "einen je Farbe mit n = 1.",
                           &v, 0, CheckerCount(factor), 0, this);
        if (dlg.Execute() != IDOK)
            return false;
        hotPixels = last.hotPixels = v;
    }
    // Taken before decoding, since with factor 1 DecodeBayer writes into dark.image itself.
    const int32_t height = dark.Height();
    Arry decoded;
    // A factor above 1 decodes into a separate array, which replaces the dark's image only after
    // success.
    Arry& target = factor <= 1 ? dark.image : decoded;
    if (!doc_.DecodeBayer(dark.image, target, method, factor, hotPixels, format, false))
        return false;
    std::string text;
    AppendDebayerText(doc_, text, method, factor, hotPixels, format, height);
    dark.description += ", " + text;
    if (factor > 1)
        dark.image = std::move(decoded);
    // The image is decoded by now, so the raw mark goes before the master is installed again.
    dark.flags &= ~MasterFrame::kRawMark;
    doc_.Masters().InstallMaster(MasterKind::Dark, true, 1);
    Redraw(true);
    return true;
}
