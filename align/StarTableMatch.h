// Matching star tables: the transform between two star tables (or a table
// and a detected star list) as the 23 numbers of a transform vector. Tables
// hold pixel coordinates of their image, so the transform maps pixels of
// the master's image to pixels of the other image; a detected list, centred
// on its image, is moved to pixels first.
#pragma once

#include <cstdint>

class Arry;
class StarList;
struct TRANS;

// What a match is told: options bits 0-1 the scaling mode, bit 3 a
// third-order transform; the largest distance of paired stars in pixels.
struct StarMatchOptions {
    int32_t options = 1;
    double radius = 5.0;
};

// The transform that maps t's coordinates p to coordinates q = p - (cx, cy)
// on both sides: T'(q) = T(q + c) - c. Orders 1 to 3 keep their form (a
// moved x·r² term leaves quadratic and linear terms); false for another
// order (nothing changed).
bool TransMoveOrigin(TRANS& t, double cx, double cy);

// Matches image to master with a copy of the default alignment settings
// (scaling mode, radius and third order from options); on success result
// becomes the 23 numbers of the transform (master to image), its id the
// number of master stars inside the master's section filter, and 0 is
// returned; -1 when the master has no stars or the match fails.
int32_t MatchStarLists(Arry& result, const StarList& master, StarList& image, const StarMatchOptions& options);

// The stars of two 17-column tables (shape values averaged over colours,
// bits 0-2, 0 = all) matched as above: table B to the master table A.
int32_t MatchStarTables(Arry& result, const Arry& tableA, const Arry& tableB, int32_t colours,
                        const StarMatchOptions& options);

// A copy of a detected (centred) list in pixel coordinates of its image:
// every star moved by the half image extents its axes record.
StarList StarListInPixels(const StarList& centred);
