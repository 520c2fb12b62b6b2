// Star tables: the stars of an image as an ordinary two-dimensional array a
// script can read, filter and write. One row per star, 17 columns: x and y
// in pixels of the image (not centred), then amplitude (16-bit units),
// FWHM, eccentricity, angle and deformation of red, green and blue, each
// colour's five values from column 2 + 5 c. A colour in which the star was
// not found has amplitude 0. The array's first index is the column, the
// second the row (17 x n).
#pragma once

#include <cstdint>

class Arr2DIter;
class Arry;
struct StarDetectSettings;
struct StarRecord;

constexpr int32_t kStarTableColumns = 17;

// The eight parameters of a star search, with their defaults:
// [0] mode bits: 0-2 colours (0 = all), 0x8 green first, 0x10 blue first
//     (0x20, 0x40, 0x80 are the image window's);
// [1] largest number of stars (1000000); [2] median radius (1);
// [3] fit radius (8); [4] threshold of the first colour (2);
// [5] threshold of the other colours, half of [4] when 0 or less (0);
// [6] radius within which stars of two colours are one star (2);
// [7] factor filling a missing amplitude from the reference colour's,
//     0 leaves it 0 (0).
struct FindStarsParams {
    double value[8] = {0.0, 1000000.0, 1.0, 8.0, 2.0, 0.0, 2.0, 0.0};
};

// Fills table with the stars of image (packed 16-bit pixels; formatWord
// tells a Bayer mosaic and its pattern). The colours are searched in the
// order the mode gives; the first that yields stars is the reference and
// gives the rows, the others fill the rows of the stars they share with it.
// settings: the detection fields to use (their plane mask being the
// colours), or null to take them from the parameters. Returns the number
// of rows; 0 when no star was found (the table freed), -1 when the image
// is not two-dimensional.
int32_t FindStarsInArray(Arry& table, const Arry& image, const FindStarsParams& params,
                         const StarDetectSettings* settings, int32_t formatWord);

// The record's amplitude, FWHM, eccentricity, angle and deformation into
// columns column … column + 4 of table row row (a 17 x n double table).
void WriteStarColumns(Arry& table, int32_t row, int32_t column, const StarRecord& record);

// Paints the stars of table into the packed 16-bit pixels under cursor
// (positions relative to the cursor's first pixel). params: [0] colours
// (bits 0-2, 0 = all), [1] FWHM factor, [2] size r: a star of colour j with
// amplitude a >= 0.5 adds a·exp(-ln 16·d²/F²) (F = its FWHM × factor) to
// channel j of each pixel closer than D to it, D = |r|/2 for r < 0, else
// |r|/2 × F; sums are truncated and held at 65535. False when the table is
// not a 17-column table.
bool PaintStars(const Arr2DIter& cursor, const Arry& table, const double params[3]);
