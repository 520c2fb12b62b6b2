// The alignment's set-up on an image document, without a window: the
// detection of the master's stars that the alignment dialog, the stack
// set-up and the command language run alike.
#pragma once

#include <cstdint>

class Arry;
class ImageDocument;
class ImageFileIter;
struct StarDetectSettings;

// Detects the master's stars into doc.masterStars (image null: the
// document's current image) when forced or none are known, with settings
// when given; distortionMode 0 applies the list master entry's correction,
// 1 the document's distortion template, others none. The master star count.
int32_t DetectMasterStars(ImageDocument& doc, const StarDetectSettings* settings, const Arry* image, bool force,
                          int distortionMode);

// Opens the list's master into frame as the alignment opens its frames: the
// document's parameters, raw dark and bad-pixel map, and a grey 16-bit frame
// kept as its samples. The document's image, its display and its preview
// stay as they are. False (the document has reported why) when the list has
// no master or its file cannot be read.
bool OpenListMaster(ImageDocument& doc, ImageFileIter& frame);
// DetectMasterStars on the frame a reader holds: a grey frame's samples as
// the alignment's frames are searched, else its packed pixels. The master
// star count; 0 when the reader holds no pixels.
int32_t DetectMasterStarsInFrame(ImageDocument& doc, const StarDetectSettings* settings, ImageFileIter& frame,
                                 int distortionMode);
