// The rules that drop detections which are parts of a brighter star's
// light: a wide detection in its wing, and the maxima along a diffraction
// spike's arm.
#pragma once

#include <vector>

#include "align/StarPlane.h"
#include "align/StarRecord.h"

// Drops the wide detections in the wing of a much brighter star.
void DropWingDetections(std::vector<StarRecord>& records);
// Drops the detections on a bright star's spike arms in plane (records in
// centred coordinates unless planeMode); noise: the sky's.
void DropSpikeDetections(std::vector<StarRecord>& records, const StarPlane& plane, bool planeMode, double noise);
