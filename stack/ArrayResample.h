// Scaling an image array by any factor by area means: the program installs
// it as the resampler of ScaleImageArray for the factors that are no
// whole-number reduction.
#pragma once

class Arry;

// dst becomes src resampled onto a grid of factor times its size (rounded
// down), each pixel the area mean of the source it covers; null or the
// scaling failure text.
const char* ResampleImageArray(const Arry& src, Arry& dst, double factor);
