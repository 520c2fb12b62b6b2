// What raw decoding needs of a dark master: the dark image to subtract from
// the raw samples and its one-time adjustment to the frame's black level.
// The master frames implement it; decoding only sees this interface.
#pragma once

#include <cstdint>

class Arry;

class RawDarkSource {
public:
    virtual ~RawDarkSource() = default;

    // The scaled dark, or the dark image when there is none; null when the
    // master holds neither. An image array: x dimension 0, y dimension 1,
    // array row 0 the picture's bottom row; word 0 of an element is the
    // dark's raw value.
    virtual const Arry* RawDarkImage() const = 0;

    // Adjusts the dark once to the frame's black level.
    virtual void AdjustToBlack(int32_t black) = 0;

    // The black level the adjusted dark carries (0 when none).
    virtual int32_t AppliedBlack() const { return 0; }
};
