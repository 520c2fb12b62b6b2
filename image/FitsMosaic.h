// A one-plane FITS frame that names its Bayer pattern is a raw sensor
// mosaic: with a decoding chosen in the raw settings (superpixel, binning,
// colour interpolation) it is decoded as a camera's raw frame is, so the
// settings work on it as on any raw file. Kept as a mosaic, it stays as read.
#pragma once

class ImageFileIter;

// Decodes the frame the FITS reader handed to it, when it is such a mosaic
// and a decoding is chosen; false (with the iterator's text) on failure.
[[nodiscard]] bool DecodeFitsMosaic(ImageFileIter& it);
