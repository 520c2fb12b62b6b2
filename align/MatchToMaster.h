// Alignment of one image to the master frame: the section of the master,
// detection of the image's stars, the match (with the two-step linear and
// distortion fit) and the line of the alignment log that rates it.
#pragma once

#include <cstdint>
#include <string>

#include "align/MatchSettings.h"
#include "image/ColourPlaneIter.h"

class StarList;

// Uses the settings' section of the master (x start below 0: the whole
// master), detects the image's stars (packed pixels or grey samples) into
// imageStars and matches them.
// 0, or 1 with the message set.
int AlignImageToMaster(const PlaneSource& image, int32_t formatWord, MatchSettings& settings,
                       StarList& master, StarList& imageStars, std::string& message);

// Counts the image in settings.imagesDone and appends the rating of the
// match (message: null after a successful match, else the failure text);
// true only when a rating was written.
bool AppendMatchReport(std::string& text, MatchSettings& settings, const char* message);
