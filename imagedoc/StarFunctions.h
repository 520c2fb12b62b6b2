// The star functions of the command language on an image document: stars
// found in the image into a table, synthetic stars painted from a table, a
// table matched to the master's stars, and the image mapped through a
// transform. Star tables hold pixel coordinates of the image
// (align/StarTable.h). A feature the document owns.
#pragma once

#include <cstdint>
#include <functional>

class Arry;
class ImageDocument;

class StarFunctions {
public:
    StarFunctions(const StarFunctions&) = delete;
    StarFunctions& operator=(const StarFunctions&) = delete;

    // Finds stars into table with the eight search parameters: mode 0x80
    // searches a 16-bit copy of the image cut to the active section, else
    // the computed image; 0x40 takes the detection settings of the
    // alignment, 0x20 stores them there first and lets editSettings (the
    // alignment dialog) change them. The row count, 0 without stars, -1
    // without an image, -2 when editSettings declines (table untouched).
    int32_t FindStars(Arry& table, const double params[8], const std::function<bool()>& editSettings);
    // Paints the stars of table (colours, FWHM factor, size) into the local
    // image, a 16-bit copy of the image in force when it is not one; within
    // the active section. False when there is no image to paint into.
    bool AddStars(const Arry& table, const double params[3]);
    // Matches the stars of table (shape values of colours) to the master's
    // (in pixels of the image); the transform vector into result. 0, or -1
    // when the master has no stars or the match fails.
    int32_t MatchStarsToMaster(Arry& result, const Arry& table, int32_t colours, int32_t options, double radius);
    // Maps a 16-bit copy of the image cut to the active section (mode at or
    // above 0x80), else the computed image, through transform (options as
    // MapImageArray's). MapImageArray's result; -1 without an image.
    int32_t MapImage(Arry& result, const Arry& transform, int32_t mode, int32_t options);

private:
    // Made only by the document that owns it.
    friend class ImageDocument;
    explicit StarFunctions(ImageDocument& doc) : doc_(doc) {}

    ImageDocument& doc_;
};
