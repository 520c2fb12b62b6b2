// Alignment of one image to the master frame: the section of the master,
// detection of the image's stars, the match (with the two-step linear and
// distortion fit) and the line of the alignment log that rates it.
#pragma once

#include <cstdint>
#include <string>

#include "align/MatchSettings.h"
#include "image/ColourPlaneIter.h"

class StarList;

// Sets the master's section filter to the settings' section (x start below
// 0: the whole master); the number of stars it lets through, or 0 with the
// message set.
int32_t UseMasterSection(const MatchSettings& settings, StarList& master, std::string& message);
// The message of an image without stars.
void SetNoStarsMessage(std::string& message);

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
