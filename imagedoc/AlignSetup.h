// The alignment's set-up on an image document, without a window: the
// detection of the master's stars that the alignment dialog, the stack
// set-up and the command language run alike.
#pragma once

#include <cstdint>

class Arry;
class ImageDocument;
struct StarDetectSettings;

// Detects the master's stars into doc.masterStars (image null: the
// document's current image) when forced or none are known, with settings
// when given; distortionMode 0 applies the list master entry's correction,
// 1 the document's distortion template, others none. The master star count.
int32_t DetectMasterStars(ImageDocument& doc, const StarDetectSettings* settings, const Arry* image, bool force,
                          int distortionMode);
