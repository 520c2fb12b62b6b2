// The image window's master menu commands: switching dark subtraction and
// flat correction, loading a dark, flat or bias from a file, saving a master
// under a proposed name, removing it and editing its weight. The file work
// is the document's; the window asks for names and values.
#include "imagewin/BitmapView.h"

#include "calib/MasterText.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileType.h"
#include "image/ImageViewParams.h"
#include "imagedoc/BayerPatterns.h"
#include "imagedoc/MasterFiles.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "base/NewStr.h"
#include "ui/CmntDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/InputDialogs.h"
#include "ui/MessageBoxes.h"

#include <algorithm>
#include <climits>

namespace {

int KindOfCommand(int id)
{
    switch (id) {
    case CM_FLATON:
    case CM_FLATLOAD:
    case CM_FLATSAVE:
    case CM_FLATREMOVE:
    case CM_FLATWEIGHT:
    case CM_FLATDESCRIPTION:
    case CM_FLATKEEPFILE:
        return MasterKind::Flat;
    case CM_BIASLOAD:
    case CM_BIASREMOVE:
        return MasterKind::Bias;
    default:
        return MasterKind::Dark;
    }
}

constexpr const char* kMasterOpenFilter =
    "Bilddateien (*.bmp, *.png, *.jpg, *.tif, *.fits)|*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.fits;*.fit;*.fts|"
    "Alle Dateien (*.*)|*.*|";

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The weight of the master of the kind; false when cancelled.
bool AskMasterWeight(QWidget* parent, int kind, int32_t& weight)
{
    const std::string caption = MasterKindText(kind, "Gewicht des Master-%s definieren");
    const std::string prompt = MasterKindText(
        kind, "Gewicht des vorhandenen Master-%s:\n(Für spätere Angabe mit Nachkommastellen\n  hier null angeben!)");
    IntInputDialog dlg(caption.c_str(), prompt.c_str(), &weight, 0, INT_MAX, CM_DARKWEIGHT, parent);
    return dlg.Execute() == IDOK;
}

[[maybe_unused]] const bool kListedBitmapViewMasterMenus = ListDialog("master_weight", [](QWidget* parent) {
    int32_t weight = 12;
    AskMasterWeight(parent, MasterKind::Dark, weight);
});

} // namespace

void BitmapView::StoreMasterFolder(int kind, const std::string& file)
{
    const bool flat = kind == MasterKind::Flat;
    (flat ? settings_.flatDir : settings_.corrDir) = FolderOf(file);
    SaveSettings(flat ? BMPSET_FLATDIR : BMPSET_CORRDIR);
}

std::string BitmapView::ChooseMasterFile(int kind)
{
    const MasterFrame& m = doc_.Masters().GetMaster(kind);
    FileQuestion q;
    q.caption = MasterKindText(kind, "Master-%s auswählen (*.bmp, *.png, ...)");
    q.filter = kMasterOpenFilter;
    q.fileName = m.path;
    q.folder = !m.path.empty() ? FolderOf(m.path)
                               : (kind == MasterKind::Flat && !settings_.flatDir.empty() ? settings_.flatDir
                                                                                         : settings_.corrDir);
    q.flags = OFN_FILEMUSTEXIST;
    const FileAnswer a = AppPrompts().OpenFiles(this, q);
    if (a.files.empty())
        return std::string();
    StoreMasterFolder(kind, a.files.front());
    return a.files.front();
}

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
    std::string& current = masterSaveName_[kind == MasterKind::Flat ? 1 : 0];
    FileQuestion q;
    q.caption = MasterKindText(kind, "Master-%s speichern");
    q.filter = kImageSaveFilter;
    q.filterIndex = ImageFileType::Fits;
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
        if (c.code == 0) {
            ErrorBox(this, c.message);
            q.fileName = a.files.front();
            continue;
        }
        if (MasterFiles(doc_).Save(kind, c.name, c.code) == 0)
            return false;
        current = c.name;
        StoreMasterFolder(kind, c.name);
        return true;
    }
}

void BitmapView::CmToggleMaster(int id, int, QObject*)
{
    const int kind = KindOfCommand(id);
    MasterFrame& m = doc_.Masters().GetMaster(kind);
    const bool pending = m.flags & MasterFrame::kPending;
    if (!m.HasImage() && !pending) {
        LoadMasterCmd(kind);
        return;
    }
    const uint16_t bit = kind == MasterKind::Flat ? MasterSet::kFlatOn : MasterSet::kDarkOn;
    const uint16_t before = doc_.View().currentParams->correctionFlags & bit;
    doc_.Masters().SetMasterEnabled(kind, before || !m.HasImage() ? 0 : 1);
    if ((doc_.View().currentParams->correctionFlags & bit) != before) {
        doc_.Masters().CheckMasterAuto(kind);
        doc_.Masters().RefreshAfterMaster(kind);
        doc_.MarkModified();
        Redraw(true);
    }
}

void BitmapView::CeToggleMaster(CommandEnabler& ce)
{
    const int kind = KindOfCommand(ce.id);
    const MasterFrame& m = doc_.Masters().GetMaster(kind);
    const uint16_t bit = kind == MasterKind::Flat ? MasterSet::kFlatOn : MasterSet::kDarkOn;
    ce.SetCheck((m.HasImage() || (m.flags & MasterFrame::kPending)) && (doc_.View().ownParams.correctionFlags & bit));
}

void BitmapView::CmLoadMaster(int id, int, QObject*)
{
    LoadMasterCmd(KindOfCommand(id));
}

void BitmapView::CmSaveMaster(int id, int, QObject*)
{
    SaveMasterCmd(KindOfCommand(id));
}

void BitmapView::CmRemoveMaster(int id, int, QObject*)
{
    doc_.Masters().RemoveMaster(KindOfCommand(id));
    Redraw(true);
}

void BitmapView::CmMasterWeight(int id, int, QObject*)
{
    const int kind = KindOfCommand(id);
    MasterFrame& m = doc_.Masters().GetMaster(kind);
    int32_t weight = m.weight;
    if (AskMasterWeight(this, kind, weight))
        m.weight = weight;
}

void BitmapView::CmMasterDescription(int id, int, QObject*)
{
    const int kind = KindOfCommand(id);
    MasterFrame& m = doc_.Masters().GetMaster(kind);
    NewStr text;
    text.Assign(m.description.c_str());
    auto dlg = CmntDialog::ForComment(this, text, nullptr, MasterKindText(kind, "Beschreibung des Master-%s:").c_str());
    if (dlg->Execute() != IDOK)
        return;
    m.description = text.Text() ? text.Text() : "";
    doc_.MarkModified();
}

void BitmapView::CmKeepMasterFile(int id, int, QObject*)
{
    // Also store the master's image with the evaluations, not only its file.
    doc_.Masters().GetMaster(KindOfCommand(id)).flags ^= MasterFrame::kStoreInSession;
    doc_.MarkModified();
}

void BitmapView::CeKeepMasterFile(CommandEnabler& ce)
{
    const MasterFrame& m = doc_.Masters().GetMaster(KindOfCommand(ce.id));
    ce.Enable(m.HasImage() && (m.flags & MasterFrame::kFileBacked));
    ce.SetCheck(m.flags & MasterFrame::kStoreInSession);
}

void BitmapView::CeMasterNeeded(CommandEnabler& ce)
{
    const MasterFrame& m = doc_.Masters().GetMaster(KindOfCommand(ce.id));
    ce.Enable(m.HasImage() || (ce.id == CM_BIASREMOVE && (m.flags & MasterFrame::kPending)));
}

void BitmapView::CmDecodeBayerDark(int id, int, QObject*)
{
    // "Verkleinert..." asks for the factor; the others interpolate at full size.
    DecodeBayerDark(id == CM_DARKDEBAYER_FIRST ? -1 : id - CM_DARKDEBAYER_FIRST + 1);
}

bool BitmapView::DecodeBayerDark(int method)
{
    // The answers are kept for the next question while the program runs.
    static int32_t lastFactor = 2, lastHotPixels = 0;
    MasterFrame& dark = doc_.Masters().dark;
    if (!dark.HasImage() || std::min(dark.Width(), dark.Height()) <= 1)
        return false;
    const int32_t side = std::min(dark.Width(), dark.Height());
    int32_t factor = 1;
    if (method == -1) {
        int32_t v = std::clamp(lastFactor, 2, side);
        IntInputDialog dlg("Bayer-Darkframe dekodieren", "Verkleinerungsfaktor:", &v, 2, side, 0, this);
        if (dlg.Execute() != IDOK)
            return false;
        factor = lastFactor = v;
    } else if (method == 1) {
        factor = 2;
    } else if (method >= 1003) {
        factor = method - 1000;
    }
    uint16_t format = GetImageDataFormat(*doc_.View().currentParams, doc_.GetShownFormatCode());
    format = uint16_t((format | kFormatBayer | kFormatNoCalibration) & ~(kFormatRawMosaic | kFormatBayerBalance));
    int32_t hotPixels = 0;
    if (factor >= 2) {
        int32_t v = std::clamp(lastHotPixels, 0, CheckerCount(factor));
        IntInputDialog dlg("Bayer-Bild dekodieren",
                           "Hellste Farbwerte als Hotpixel entfernen? Je einen aus n =\nAbschalten mit n = 0, genau "
                           "einen je Farbe mit n = 1.",
                           &v, 0, CheckerCount(factor), 0, this);
        if (dlg.Execute() != IDOK)
            return false;
        hotPixels = lastHotPixels = v;
    }
    const int32_t height = dark.Height();
    Arry decoded;
    Arry& target = factor <= 1 ? dark.image : decoded;
    if (!doc_.DecodeBayer(dark.image, target, method, factor, hotPixels, format, false))
        return false;
    std::string text;
    AppendDebayerText(doc_, text, method, factor, hotPixels, format, height);
    dark.description += ", " + text;
    if (factor > 1)
        dark.image = std::move(decoded);
    dark.flags &= ~MasterFrame::kRawMark;
    doc_.Masters().InstallMaster(MasterKind::Dark, true, 1);
    Redraw(true);
    return true;
}
