// The crop commands of an image window on its document: the dialog's start
// values and limits, the adaptation of masters, image list and sections to
// new margins, and the margins taken into the bad-pixel map with the image
// read again. The dialogs are the window's; this holds what they decide.
#pragma once

#include "imagedoc/CropCommands.h"

class ImageDocument;

// The margins in force: the bad-pixel map's, none without a map.
CropMargins CurrentCrop(const ImageDocument& doc);

// The crop dialog's start values: the margins in force, with fromSection
// those that leave just the active section of the current image.
CropMargins CropDialogStart(const ImageDocument& doc, bool fromSection);
// Its limits: the raw size (the image's when unknown) while the image list
// is active and has a master, else none.
CropLimits CropDialogLimits(const ImageDocument& doc);

// The first part of the adaptation to a change: masters cut to the old
// margins are widened to their full size (a raw dark stays as it is; the
// flat loses its colour mark) and the choices that apply are returned.
CropAdaptOffer PrepareCropAdaptation(ImageDocument& doc, const CropChange& c);
// The rest, with the user's choices: the image list's sizes and rotated
// shifts, the sections moved and cut at the new picture. A choice not
// offered counts with its remembered value.
void FinishCropAdaptation(ImageDocument& doc, const CropChange& c, const CropAdaptOffer& offer,
                          const CropAdaptChoices& choices);

// The new margins into the bad-pixel map (made when there is none); false
// when the map did not change. Then the height parity and, unless the frame
// is raw sensor data, the Bayer phases of the window's format follow the
// change, the map's record becomes a modified one named after its file, the
// document is marked modified and the image is read again.
bool ApplyCropMargins(ImageDocument& doc, const CropMargins& now);
