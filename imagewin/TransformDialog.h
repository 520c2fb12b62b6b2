// Dialog 19000 "Bildtransformationen": scale, rotation, mirrors, the Bayer
// decoding choice, the view settings before or after, the median and mean
// filters and the colour-plane shift, bound to TransformSettings.
#pragma once

#include "imagedoc/ImageTransform.h"

class QWidget;

// The controls of the dialog.
enum : int {
    IDD_TRANSFORM = 19000,
    IDC_TRANSFORM_SCALE = 19001,
    IDC_TRANSFORM_ANGLE = 19002,
    IDC_TRANSFORM_MEDIAN = 19003,
    IDC_TRANSFORM_MEDIANCOUNT = 19004,
    IDC_TRANSFORM_MEAN = 19005,
    IDC_TRANSFORM_RED = 19006,
    IDC_TRANSFORM_BLUE = 19007,
    IDC_TRANSFORM_DIRECTION = 19008,
    IDC_TRANSFORM_NOTE = 19009,
    IDC_TRANSFORM_CHECK_FIRST = 19010, // 19010 .. 19016: bits 0 .. 6 of the flag word
    IDC_TRANSFORM_DECODING = 19017,    // the group; its buttons 19018 .. 19022
};

inline constexpr int32_t kTransformHelp = 7663;

// mosaic: the image is a Bayer mosaic (decoding choice enabled, "... vor der
// Transformation" disabled); section: a section restricts the image.
// False on Cancel; the values are held to the controls' limits.
bool AskTransform(QWidget* parent, TransformSettings& s, bool mosaic, bool section);
