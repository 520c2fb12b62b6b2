// Colour interpolation of a Bayer mosaic held in a 2-D array of dRGB16Pixel,
// in place: every pixel carries its sample in the channel of its own filter
// colour, and the two other channels are filled by the bilinear, VNG, PPG or
// AHD method. The tag word of a pixel is never written.
#pragma once

#include "image/BayerPhase.h"

class Arr2DIter;

// Fills the outer ring of width border with the means of the own-colour
// samples of each pixel's 3 x 3 neighbourhood inside the frame.
void DemosaicBorder(BayerPhase phase, Arr2DIter& frame, int border);

void DemosaicBilinear(BayerPhase phase, Arr2DIter& frame);
void DemosaicVNG(BayerPhase phase, Arr2DIter& frame);
void DemosaicPPG(BayerPhase phase, Arr2DIter& frame);
void DemosaicAHD(BayerPhase phase, Arr2DIter& frame);

// The method of a DemosaicMethod code (0 bilinear, 1 VNG, 2 PPG, 3 AHD;
// any other code bilinear).
void Demosaic(int method, BayerPhase phase, Arr2DIter& frame);
