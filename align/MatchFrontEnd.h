// The matcher front end: aligns one image's stars to the master's. Triangle
// matching with growing star counts, a trust judgement of what it found,
// pairing within the match radius, the residual scatter and a refit from all
// pairs; a window-by-window search when the master covers only a part of the
// image. Every function returns 0 on success and 1 with the message set.
#pragma once

#include <span>
#include <string>

#include "align/MatchSettings.h"
#include "align/MatchStar.h"
#include "align/Trans.h"

class StarList;

// atFindTrans with nobj 20, then 40, 60, ... up to `tries` runs in all,
// stopping (as failed) once both lists hold no more stars than the last
// nobj. The number of failed runs before the first success; `tries` when
// none succeeded or a list is empty.
int FindTransRounds(std::span<const MatchStar> listA, std::span<const MatchStar> listB,
                    const MatchParams& params, int tries, TRANS& trans, std::string& message);

// Matches the image stars to the master stars with the settings and, on
// success, stores the transform (master to image coordinates) into
// settings.result. A start transform maps image into master coordinates:
// the image stars then enter the match mapped, and pairing follows directly
// when the triangle match is not accepted. The image list's section filter
// may be set and is removed again by the window search.
int reset_A_coords(const StarList& master, StarList& image, MatchSettings& settings,
                   const TRANS* start, std::string& message);
