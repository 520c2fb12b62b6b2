// The clipboard commands of an image window (see ClipboardController.h).
#include "imagewin/ClipboardController.h"

#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/CombineDialogs.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/QtClipboardPort.h"

namespace {

using Clip = ClipboardController;

// The list columns of 18200 .. 18214 (18206 has none).
int32_t ColumnCode(int id)
{
    // Alignment columns are single bits, star columns count on from 64: the third alignment id
    // gives 4, the third star id 66. The table has six entries, so the alignment range must not
    // grow without it. An id outside both ranges is not caught; the command rows pass only these
    // two.
    static const int32_t kAlign[] = {1, 2, 4, 8, 16, 32};
    if (id >= CM_COPYALIGN_FIRST && id <= CM_COPYALIGN_LAST)
        return kAlign[id - CM_COPYALIGN_FIRST];
    return 64 + (id - CM_COPYSTARS_FIRST);
}

} // namespace

// Commands binds a whole run of ids to one handler, which then tells them apart by the id it
// receives. The handlers therefore depend on how the ids are ordered, and a new id inside a run
// reaches the existing handler.
const CommandRow<ClipboardController> ClipboardController::kRows[] = {
    Commands<Clip>(CM_COPYALL, CM_COPYLIST, &Clip::CmCopy, &Clip::CeCopy),
    Command<Clip>(CM_LISTCOPY, &Clip::CmCopy, &Clip::CeCopy),
    Command<Clip>(CM_LISTPASTE, &Clip::CmPaste),
    Command<Clip>(CM_COPYCURVE, &Clip::CmCopyCurve, &Clip::CeGradationCopy),
    Commands<Clip>(CM_COPYALIGN_FIRST, CM_COPYALIGN_LAST, &Clip::CmCopyColumn, &Clip::CeCopy),
    Commands<Clip>(CM_COPYSTARS_FIRST, CM_COPYSTARS_LAST, &Clip::CmCopyColumn, &Clip::CeCopy),
    Command<Clip>(CM_PASTEALL, &Clip::CmPaste),
    Commands<Clip>(CM_PASTEIMAGEONLY, CM_PASTESETTINGS, &Clip::CmPaste),
    Command<Clip>(CM_PASTECURVE, &Clip::CmPasteCurve),
    Command<Clip>(CM_PASTECOLOUR, &Clip::CmCombine, &Clip::CeAlways),
    Commands<Clip>(CM_PASTEHUE, CM_PASTEINTENSITY, &Clip::CmCombine, &Clip::CeAlways),
    Commands<Clip>(CM_PASTEADD, CM_PASTEPRODUCT, &Clip::CmCombine),
    Command<Clip>(CM_PASTESECTION, &Clip::CmCombine, &Clip::CePasteSection),
    Command<Clip>(CM_DARKCOPYBITMAP, &Clip::CmCopyMaster, &Clip::CeMasterNeeded),
    Commands<Clip>(CM_DARKCOPY, CM_DARKCOPYWHOLE, &Clip::CmCopyMaster, &Clip::CeMasterNeeded),
    Command<Clip>(CM_DARKCOPYSCALED, &Clip::CmCopyMaster, &Clip::CeScaledDark),
    Command<Clip>(CM_FLATCOPYBITMAP, &Clip::CmCopyMaster, &Clip::CeMasterNeeded),
    Commands<Clip>(CM_FLATCOPY, CM_FLATCOPYWHOLE, &Clip::CmCopyMaster, &Clip::CeMasterNeeded),
    Command<Clip>(CM_DARKPASTE, &Clip::CmPasteMaster),
    Command<Clip>(CM_DARKPASTESECTION, &Clip::CmPasteMaster, &Clip::CePasteIntoSection),
    Command<Clip>(CM_FLATPASTE, &Clip::CmPasteMaster),
    Command<Clip>(CM_FLATPASTESECTION, &Clip::CmPasteMaster, &Clip::CePasteIntoSection),
};

const CommandTable<ClipboardController> ClipboardController::kTable{ClipboardController::kRows};

ClipboardController::ClipboardController(BitmapView& view) : view_(view), questions_(&view) {}

void ClipboardController::ReportCommandFailure(int id, std::exception_ptr error)
{
    view_.ReportCommandFailure(id, error);
}

// Port and clipboard live only for this call, so f must not hand out references into them. The
// window title is filled in only when the view has a frame. The return type is deduced from the
// body, so this definition has to stand above the functions that call it.
template <class F>
auto ClipboardController::Run(F f)
{
    QtClipboardPort port(&view_);
    ImageClipboard clip(view_.Document(), port, questions_);
    if (view_.Frame())
        clip.windowTitle = FromQ(view_.Frame()->windowTitle());
    return f(clip);
}

void ClipboardController::AfterPaste()
{
    view_.UpdateTitle();
    view_.viewport()->update();
}

bool ClipboardController::CopyByOption(uint32_t option)
{
    return Run([&](ImageClipboard& c) { return c.CopyByOption(option); });
}

// The settings dialog is told and the window refreshed whether or not the paste succeeded; only
// the return value carries the outcome.
bool ClipboardController::PasteByMode(int mode)
{
    const bool done = Run([&](ImageClipboard& c) { return c.PasteFromClipboard(mode); });
    view_.TellSettingsDialog();
    AfterPaste();
    return done;
}

bool ClipboardController::CopyGradationCurve(const ImageViewParams& params)
{
    return Run([&](ImageClipboard& c) { return c.CopyGradationCurve(params); });
}

// Unlike PasteByMode this does not tell the settings dialog, as params may be that dialog's own
// working copy. A caller that pastes into the view's parameters has to do it, as CmPasteCurve
// does.
bool ClipboardController::PasteGradationCurve(ImageViewParams& params)
{
    const bool pasted = Run([&](ImageClipboard& c) { return c.PasteGradationCurve(params); });
    AfterPaste();
    return pasted;
}

void ClipboardController::CmCopy(int id, int, QObject*)
{
    Run([&](ImageClipboard& c) {
        // CM_COPYLIST and CM_LISTCOPY both end in the default branch. An id added to the copy
        // range without its own case would copy the list as well.
        switch (id) {
        case CM_COPYALL: return c.CopyAll();
        case CM_COPYBITMAP: return c.CopyDisplayBitmap(view_.Document().Display().viewDib.get());
        case CM_COPYARRAY16: return c.CopyImageData();
        case CM_COPYBAYERBITMAP: return c.CopyBayerBitmap();
        case CM_COPYBAYERARRAY: return c.CopyBayerData();
        case CM_COPYRAWBITMAP: return c.CopyRawBitmap();
        case CM_COPYRAWARRAY: return c.CopyRawData();
        case CM_COPYSETTINGS: return c.CopySettings();
        default: return c.CopyImageList();
        }
    });
}

void ClipboardController::CmCopyColumn(int id, int, QObject*)
{
    Run([&](ImageClipboard& c) { return c.CopyListColumn(ColumnCode(id)); });
}

void ClipboardController::CmCopyCurve(int, int, QObject*)
{
    CopyGradationCurve(*view_.Document().View().currentParams);
}

void ClipboardController::CmPaste(int id, int, QObject*)
{
    // The three special items have their own modes; any other id routed here, such as CM_PASTEALL,
    // passes -1.
    const int mode = id == CM_PASTEIMAGEONLY ? 20 : id == CM_PASTESETTINGS ? 19 : id == CM_LISTPASTE ? 18 : -1;
    PasteByMode(mode);
}

void ClipboardController::CmPasteCurve(int, int, QObject*)
{
    PasteGradationCurve(*view_.Document().View().currentParams);
    view_.TellSettingsDialog();
}

// Translates the menu id into a combine code. CM_PASTESECTION matches none of the tests and keeps
// the initial value. The arithmetic items are spaced 0x20 apart: the id two after CM_PASTEADD
// gives kCombineAdd + 4 + 64. This object goes along as the host that supplies the dialogs and
// their kept answers.
void ClipboardController::CmCombine(int id, int, QObject*)
{
    int code = kCombineSectionPaste;
    if (id == CM_PASTECOLOUR)
        code = 32;
    else if (id == CM_PASTEHUE)
        code = kCombineHue;
    else if (id == CM_PASTEINTENSITY)
        code = kCombineIntensity;
    else if (id >= CM_PASTEADD && id <= CM_PASTEPRODUCT)
        code = kCombineAdd + 4 + 0x20 * (id - CM_PASTEADD);
    Run([&](ImageClipboard& c) {
        c.CombineByPaste(code, *this);
        return true;
    });
    AfterPaste();
}

void ClipboardController::CmCopyMaster(int id, int, QObject*)
{
    // Kind 0 is the dark master and 1 the flat. The comparison needs all flat copy ids to be
    // numbered from CM_FLATCOPYBITMAP upwards and all dark ones below it; CeMasterNeeded relies on
    // the same order.
    const int kind = id >= CM_FLATCOPYBITMAP ? 1 : 0;
    // Mode 0 remains for the plain copy items. CM_DARKCOPYSCALED, for example, gives kind 0 with
    // mode 4; the flat has no scaled counterpart.
    int mode = 0;
    if (id == CM_DARKCOPYBITMAP || id == CM_FLATCOPYBITMAP)
        mode = 1;
    else if (id == CM_DARKCOPYWHOLE || id == CM_FLATCOPYWHOLE)
        mode = 2;
    else if (id == CM_DARKCOPYSCALED)
        mode = 4;
    Run([&](ImageClipboard& c) { return c.CopyMaster(kind, mode); });
}

void ClipboardController::CmPasteMaster(int id, int, QObject*)
{
    // The same split by number as for copying, here with CM_FLATPASTE as the lowest flat id.
    const int kind = id >= CM_FLATPASTE ? 1 : 0;
    const bool intoSection = id == CM_DARKPASTESECTION || id == CM_FLATPASTESECTION;
    // The frame is marked as modified only after a successful paste, while the refresh below
    // happens in either case.
    if (Run([&](ImageClipboard& c) { return c.PasteMaster(kind, intoSection); }))
        view_.MarkFrameModified();
    AfterPaste();
}

void ClipboardController::CeGradationCopy(CommandEnabler& ce)
{
    ce.Enable(view_.Document().View().ownParams.HasCurve());
}

void ClipboardController::CeCopy(CommandEnabler& ce)
{
    switch (ce.id) {
    case CM_COPYBITMAP:
    case CM_COPYARRAY16:
    case CM_COPYRAWBITMAP:
    case CM_COPYRAWARRAY: view_.ApplyItemRule(ItemRule::Image, ce); break;
    case CM_COPYBAYERBITMAP:
    case CM_COPYBAYERARRAY: view_.ApplyItemRule(ItemRule::Bayer, ce); break;
    case CM_COPYLIST:
    case CM_LISTCOPY: view_.ApplyItemRule(ItemRule::ListActive, ce); break;
    // Ids outside both ranges, such as CM_COPYALL, get no rule and leave ce as it came.
    default:
        // The list's alignment data and star properties.
        if ((ce.id >= CM_COPYALIGN_FIRST && ce.id <= CM_COPYALIGN_LAST) ||
            (ce.id >= CM_COPYSTARS_FIRST && ce.id <= CM_COPYSTARS_LAST))
            view_.ApplyItemRule(ItemRule::ListActive, ce);
        break;
    }
}

void ClipboardController::CePasteSection(CommandEnabler& ce)
{
    view_.ApplyItemRule(ItemRule::AnySection, ce);
}

void ClipboardController::CeAlways(CommandEnabler& ce)
{
    ce.Enable(true);
}

void ClipboardController::CeMasterNeeded(CommandEnabler& ce)
{
    const int kind = ce.id >= CM_FLATCOPYBITMAP ? 1 : 0;
    ce.Enable(view_.Document().Masters().GetMaster(kind).HasImage());
}

void ClipboardController::CeScaledDark(CommandEnabler& ce)
{
    MasterSet& masters = view_.Document().Masters();
    // Needs all three: a dark image, masters that call for scaling, and a scaled version that has
    // already been made. Otherwise there would be no scaled data to copy.
    ce.Enable(masters.dark.HasImage() && masters.ScaledDarkNeeded() && !masters.dark.scaled.IsEmpty());
}

void ClipboardController::CePasteIntoSection(CommandEnabler& ce)
{
    const ImageDocument& doc = view_.Document();
    ce.Enable(doc.Display().viewDib != nullptr && doc.Sections().HasActiveSubField());
}

// Hands out a reference into the remembered dialogs, so changes made through it last for the run
// and are shared by all image windows. KeptChannelMix works the same way.
ColourCombineOptions& ClipboardController::KeptColourCombine()
{
    return RememberedDialogs().paste.colourCombine;
}

ChannelMixSettings& ClipboardController::KeptChannelMix()
{
    return RememberedDialogs().paste.channelMix;
}

bool ClipboardController::EditChannelMix(ChannelMixSettings& settings)
{
    return AskChannelMix(&view_, settings);
}

bool ClipboardController::EditColourCombine(ColourCombineOptions& options)
{
    return ColourCombineDialog::Ask(&view_, options);
}

bool ClipboardController::ImageHasWeights()
{
    // The flag is brought up to date first, so the answer fits the image as it is now and not an
    // earlier one.
    view_.Saver().UpdateWeightsFlag();
    return view_.Saver().HasWeights();
}

// No value is passed in: the saver works out the flag again by itself, so this has to be called
// after the image has changed.
void ClipboardController::SetImageHasWeights()
{
    view_.Saver().UpdateWeightsFlag();
}
