// The command table of BitmapView: a row for every command of the image
// window's menus, keys and hints. Rows without a handler belong to commands
// whose handling comes with later parts of the program; the table shows them
// disabled.
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"

namespace {
using V = BitmapView;
constexpr CommandRow<V> Row(int id) { return Command<V>(id); }
constexpr CommandRow<V> Rows(int first, int last) { return Commands<V>(first, last); }
} // namespace

const CommandRow<BitmapView> BitmapView::kCommands[] = {
    // View
    Commands<V>(CM_SCROLL_FIRST, CM_SCROLL_LAST, &V::CmScroll),
    Command<V>(CM_ZOOMESCAPE, &V::CmNormalSize),
    Commands<V>(CM_ZOOMIN, CM_ZOOMOUT, &V::CmZoomStep),
    Commands<V>(CM_ZOOMTOWINDOW, CM_FOLLOWIMAGE, &V::CmViewFlag, &V::CeViewFlag),
    Command<V>(CM_FITTOFRAME, &V::CmFitToFrame),
    Commands<V>(CM_CHANNEL_ALL, CM_CHANNEL_BLUE, &V::CmColourChannel, &V::CeColourChannel),
    // Options
    Command<V>(CM_JPEGQUALITY, &V::CmJpegQuality),
    Command<V>(CM_PIXELINFOSHIFT, &V::CmPixelInfoShift, &V::CePixelInfoShift),
    Row(CM_LIBRAWODD),
    Rows(CM_DATAKIND_FIRST, CM_DATAKIND_LAST),
    // File
    Row(CM_OPENPROCESSING), Row(CM_SAVEPROCESSING), Row(CM_SAVEPROCESSINGAS), Row(CM_FILEINFO),
    Row(CM_SELECTIMAGES), Row(CM_ADDIMAGES),
    Rows(CM_SAVEIMAGEAS, CM_SAVEIMAGEBAYER),
    Rows(CM_EXPORTIMAGE16, CM_EXPORTRAW8),
    Rows(CM_USEDATASET, CM_EXPORTCURVE),
    Rows(CM_EXPORTDARK16, CM_EXPORTDARK8), Row(CM_IMPORTDARK),
    Rows(CM_EXPORTFLAT16, CM_EXPORTFLAT8), Row(CM_IMPORTFLAT),
    Rows(CM_LISTEXPORT, CM_LISTIMPORT),
    Row(CM_CONTEXTHELP),
    // Image list
    Rows(CM_LISTDIALOG, CM_LISTRENAME),
    Rows(CM_LISTCOPYMARKED, CM_LISTMOVEUNMARKED),
    Rows(CM_LISTREMOVEUNMARKED, CM_LISTREMOVEUNALIGNED),
    Rows(CM_LISTCOPY, CM_LISTRESET),
    Rows(CM_LISTUSE, CM_LISTBYROTATION),
    Rows(CM_LISTINVERT, CM_LISTAUTOALIGN),
    // Calibration
    Command<V>(CM_DARKON, &V::CmToggleMaster, &V::CeToggleMaster),
    Commands<V>(CM_DARKCREATE, CM_DARKFROMLIST, &V::CmCreateMaster),
    Command<V>(CM_DARKREMOVE, &V::CmRemoveMaster, &V::CeMasterNeeded), Row(CM_DARKCOPYBITMAP),
    Row(CM_DARKPASTE), Rows(CM_DARKCOPY, CM_DARKCOPYSCALED),
    Commands<V>(CM_DARKADD, CM_HOTPIXELFROMLIST, &V::CmCreateMaster, &V::CeCreateMaster),
    Row(CM_DARKDEBAYERPOPUP),
    Commands<V>(CM_DARKDEBAYER_FIRST, CM_DARKDEBAYER_LAST, &V::CmDecodeBayerDark, &V::CeMasterNeeded),
    Command<V>(CM_DARKLOAD, &V::CmLoadMaster), Command<V>(CM_DARKSAVE, &V::CmSaveMaster, &V::CeMasterNeeded),
    Command<V>(CM_DARKWEIGHT, &V::CmMasterWeight, &V::CeMasterNeeded),
    Command<V>(CM_DARKDESCRIPTION, &V::CmMasterDescription, &V::CeMasterNeeded),
    Command<V>(CM_BIASLOAD, &V::CmLoadMaster), Command<V>(CM_BIASREMOVE, &V::CmRemoveMaster, &V::CeMasterNeeded),
    Rows(CM_BADPIXLOAD, CM_BADPIXONFLAT),
    Command<V>(CM_FLATON, &V::CmToggleMaster, &V::CeToggleMaster),
    Commands<V>(CM_FLATCREATE, CM_FLATFROMLIST, &V::CmCreateMaster),
    Command<V>(CM_FLATLOAD, &V::CmLoadMaster), Command<V>(CM_FLATREMOVE, &V::CmRemoveMaster, &V::CeMasterNeeded),
    Row(CM_FLATCOPYBITMAP), Row(CM_FLATPASTE),
    Rows(CM_FLATCOPY, CM_FLATCOPYWHOLE),
    Commands<V>(CM_FLATADD, CM_FLATADDLIST, &V::CmCreateMaster, &V::CeCreateMaster),
    Command<V>(CM_FLATSAVE, &V::CmSaveMaster, &V::CeMasterNeeded),
    Command<V>(CM_FLATWEIGHT, &V::CmMasterWeight, &V::CeMasterNeeded),
    Command<V>(CM_FLATDESCRIPTION, &V::CmMasterDescription, &V::CeMasterNeeded),
    // Distortion correction
    Rows(CM_TEMPLATECOPY, CM_TEMPLATEREMOVE),
    // Sections and region list
    Rows(CM_SECTIONSMARK, CM_SHOWSECTION3), Rows(CM_REGIONSEXTEND, CM_REGIONSPASTE),
    Rows(CM_SECTION1, CM_SECTION3DELETE),
    // Align and stack
    Command<V>(CM_ALIGN, &V::CmAlignImages, &V::CeAlign),
    Row(CM_ALIGNMANUAL), Command<V>(CM_STACK, &V::CmStack, &V::CeAlign), Row(CM_CONVERT),
    Command<V>(CM_ALIGNRESIZE, &V::CmAdaptToResize),
    Command<V>(CM_ALIGNWEIGHTS, &V::CmAlignWeightsCommand),
    // Information
    Rows(CM_DESCRIPTION, CM_IMAGEINFOCOPY), Rows(CM_PIXELINFOCOPY, CM_SETTINGSDIALOG),
    Row(CM_PEAKANALYSIS),
    // Copy
    Rows(CM_COPYALL, CM_COPYLIST), Row(CM_COPYCURVE),
    Rows(CM_COPYALIGN_FIRST, CM_COPYALIGN_LAST), Rows(CM_COPYSTARS_FIRST, CM_COPYSTARS_LAST),
    // Paste
    Row(CM_PASTEALL), Row(CM_PASTECOLOUR), Rows(CM_PASTEWEIGHTS, CM_PASTEINTENSITY),
    Rows(CM_PASTEADD, CM_PASTESETTINGS), Row(CM_PASTECURVE),
    // Post-processing
    Row(CM_TRANSFORM), Command<V>(CM_DEBAYERPOPUP, nullptr, &V::CeDebayerPopup),
    Rows(CM_DEBAYER_FIRST, CM_CROPTOSECTION),
    Row(CM_WEIGHTS_FIRST), Rows(CM_WEIGHTS_FIRST + 2, CM_WEIGHTSFADE),
    Row(CM_REGIONWEIGHTS_FIRST), Rows(CM_REGIONWEIGHTS_FIRST + 2, CM_REGIONWEIGHTSFADE),
    Row(CM_OUTERWEIGHTS_FIRST), Rows(CM_OUTERWEIGHTS_FIRST + 2, CM_OUTERWEIGHTSFADE),
    Row(CM_SECTIONWEIGHTS_FIRST), Rows(CM_SECTIONWEIGHTS_FIRST + 2, CM_SECTIONWEIGHTSFADE),
    Rows(CM_FLATTEN, CM_HALOS),
    // Capture
    Rows(CM_CAPTURE_FIRST, CM_CAPTURE_LAST),
    // Macros: each runs a command file by name
    Rows(CM_MACRO_LOUPE, CM_MACRO_PATTERNNOISE), Rows(CM_MACRO_CUTS, CM_MACRO_CORNERMOSAIC),
    // Key menus
    Rows(CM_KEYMENU_FIRST, CM_KEYMENU_FIRST + 1), Rows(CM_KEYMENU_FIRST + 3, CM_KEYMENU_LAST),
};

const CommandTable<BitmapView> BitmapView::kCommandTable{BitmapView::kCommands};
