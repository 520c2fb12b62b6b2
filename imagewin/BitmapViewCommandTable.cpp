// The command table of BitmapView: a row for every command of the image
// window's menus, keys and hints that the view handles itself; the others are
// in the controllers' tables named at their places below. Three items have no
// handler, as the program gives them none: "Ei&nfügen" of the weights and
// "&Abblenden oder abgewichten..." of the region list and of outside it; the
// table shows them disabled.
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"

#include <new>
#include <stdexcept>

#include "imagedoc/StackPassDecisions.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressDialog.h"

namespace {
using V = BitmapView;
constexpr CommandRow<V> Row(int id) { return Command<V>(id); }
constexpr CommandRow<V> Rows(int first, int last) { return Commands<V>(first, last); }
} // namespace

const CommandRow<BitmapView> BitmapView::kCommands[] = {
    // View
    Commands<V>(CM_SCROLL_FIRST, CM_SCROLL_LAST, &V::CmScroll),
    Command<V>(CM_ZOOMESCAPE, &V::CmEscape),
    Commands<V>(CM_ZOOMIN, CM_ZOOMOUT, &V::CmZoomStep),
    Commands<V>(CM_ZOOMTOWINDOW, CM_FOLLOWIMAGE, &V::CmViewFlag, &V::CeViewFlag),
    Command<V>(CM_FITTOFRAME, &V::CmFitToFrame),
    Commands<V>(CM_CHANNEL_ALL, CM_CHANNEL_BLUE, &V::CmColourChannel, &V::CeColourChannel),
    // Options
    // CM_JPEGQUALITY, CM_PIXELINFOSHIFT, CM_LIBRAWODD: OptionsController
    Commands<V>(CM_DATAKIND_FIRST, CM_DATAKIND_LAST, &V::CmDataFormat, &V::CeDataFormat),
    // File
    // CM_OPENPROCESSING, CM_SAVEPROCESSINGAS: ProcessingController
    // CM_SAVEPROCESSING, CM_SAVEIMAGEAS .. CM_SAVEIMAGEBAYER: SaveController
    // CM_IMAGEFILEINFO: ProcessingController
    Command<V>(CM_SELECTIMAGES, &V::CmSelectImages), Command<V>(CM_ADDIMAGES, &V::CmAddImages, &V::CeRule<ItemRule::Image>),
    // CM_EXPORTIMAGE16 .. CM_EXPORTRAW8, CM_USEDATASET .. CM_EXPORTCURVE, the master exports and imports:
    // DataSetController
    Command<V>(CM_LISTEXPORT, &V::CmListExport, &V::CeRule<ItemRule::ListActive>), Command<V>(CM_LISTIMPORT, &V::CmListImport),
    // CM_IMAGECONTEXTHELP: DataSetController
    // Image list
    Command<V>(CM_LISTDIALOG, &V::CmEditImageList, &V::CeRule<ItemRule::List>),  // CM_LISTPATHS: ProcessingController
    // CM_LISTRENAME, CM_LISTCOPYMARKED .. CM_LISTMOVEUNMARKED, CM_LISTREMOVEUNMARKED .. CM_LISTREMOVEUNALIGNED,
    // CM_LISTMARKALL .. CM_LISTRESET, CM_LISTBYDEVIATION .. CM_LISTBYROTATION, CM_LISTINVERT .. CM_LISTAUTOALIGN:
    // ListController
    // CM_LISTCOPY, CM_LISTPASTE: ClipboardController
    Command<V>(CM_LISTUSE, &V::CmUseList, &V::CeRule<ItemRule::ListUse>),
    // Calibration
    // CM_DARKON, CM_DARKREMOVE, CM_DARKDEBAYER_FIRST .. CM_DARKDEBAYER_LAST, CM_DARKLOAD .. CM_DARKKEEPFILE,
    // CM_BIASLOAD, CM_BIASREMOVE, CM_FLATON, CM_FLATLOAD .. CM_FLATKEEPFILE: MasterMenuController
    // CM_DARKCREATE .. CM_DARKFROMLIST, CM_DARKADD .. CM_HOTPIXELFROMLIST: MasterController
    // CM_DARKCOPYBITMAP, CM_DARKPASTE .. CM_DARKCOPYSCALED: ClipboardController
    // CM_DARKDEBAYERPOPUP: PostProcessingController
    // CM_CROPEDIT, CM_CROPSECTION: CropController; the other bad-pixel commands: BadPixelController
    // CM_FLATCREATE .. CM_FLATFROMLIST, CM_FLATADD .. CM_FLATADDLIST: MasterController
    // CM_FLATCOPYBITMAP, CM_FLATPASTE .. CM_FLATCOPYWHOLE: ClipboardController
    // Distortion correction
    // CM_TEMPLATECOPY .. CM_TEMPLATEREMOVE: DistortionController
    // Sections and region list (their other commands: SectionsController)
    // CM_REGIONSEXTEND, CM_SECTION1 .. CM_SECTIONMANUAL: MouseController
    // Align and stack
    // CM_ALIGN, CM_ALIGNRESIZE, CM_ALIGNWEIGHTS: AlignController
    // CM_ALIGNMANUAL: ManualAlignController; CM_STACK: StackController
    Command<V>(CM_CONVERT, &V::CmConvertImages, &V::CeRule<ItemRule::List>),
    // Information
    Command<V>(CM_DESCRIPTION, &V::CmEditDescription), Commands<V>(CM_IMAGEINFO, CM_IMAGEINFOCOPY, &V::CmImageInfo),
    Command<V>(CM_SETTINGSDIALOG, &V::CmFormatSettings),  // CM_PIXELINFOCOPY: MouseController
    // CM_PEAKANALYSIS: PeakArtefactController
    // Copy
    // CM_COPYALL .. CM_COPYLIST, CM_COPYCURVE, CM_COPYALIGN_FIRST .. CM_COPYSTARS_LAST: ClipboardController
    // Paste (the others: ClipboardController)
    Row(CM_PASTEWEIGHTS),
    // Post-processing
    // CM_TRANSFORM, CM_DEBAYER_FIRST .. CM_MAKEBAYER, CM_FADEBORDERS and the weights: PostProcessingController
    // CM_DEBAYERPOPUP: PostProcessingController
    Command<V>(CM_RESULTIMAGE, &V::CmResultImage, &V::CeResultImage),
    Command<V>(CM_CROPTOSECTION, &V::CmCropToSection, &V::CeCropToSection),
    Row(CM_REGIONWEIGHTSFADE), Row(CM_OUTERWEIGHTSFADE),
    // CM_PEAKREFLEX, CM_ANTIBLOOMINGONE, CM_HALOS: PostCorrectionController; CM_BAYERARTEFACTS: PeakArtefactController
    // Capture: CaptureController
    // Macros: each runs a command file by name (DataSetController)
    // Key menus
    Commands<V>(CM_KEYMENU_FIRST, CM_KEYMENU_FIRST + 1, &V::CmKeyMenu),
    Commands<V>(CM_KEYMENU_FIRST + 3, CM_KEYMENU_LAST, &V::CmKeyMenu),
};

const CommandTable<BitmapView> BitmapView::kCommandTable{BitmapView::kCommands};

void BitmapView::ReportCommandFailure(int id, std::exception_ptr error)
{
    if (id == CM_STACK || id == CM_CONVERT) {
        ErrorBoxCaption(this, StackFailureText(error).c_str(), kImageErrorCaption);
        return;
    }
    const std::string text = StepFailureText(error);
    if (id == CM_REGIONSPASTE) {
        AppPrompts().MessageBox(this, text.c_str(), "Fehler beim Einfügen:", MB_OK | MB_ICONERROR);
        viewport()->update();
        return;
    }
    ErrorBox(this, text.c_str());
}
