// Bayer encoding of a colour image: each pixel keeps only the value of the
// colour its place in the 2 x 2 pattern carries, in all three channels.
#pragma once

class Arry;

// pattern: the code named from the top row (0 GB/RG, 1 BG/GR, 2 RG/GB,
// 3 GR/BG). Returns the code stored with the mosaic (rows counted from the
// bottom): the same for an odd height, with the row phase flipped for an
// even one; -1 when image is not a 2-D array of at least 2 x 2 pixels.
int MakeBayerMosaic(Arry& image, int pattern);
