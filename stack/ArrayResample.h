// Scaling an image array by any factor through the stacking accumulator:
// the program installs it as the resampler of ScaleImageArray for the
// factors that are no whole-number reduction.
#pragma once

class Arry;

// dst becomes src resampled onto a grid of factor times its size (the frame
// added once with the identity placement); null or the scaling failure text.
const char* ResampleImageArray(const Arry& src, Arry& dst, double factor);
