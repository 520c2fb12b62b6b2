// The pixel values an image file's frame becomes when it is imported into a
// data set, by the target format the user chooses: packed 8-bit colour, the
// 16-bit colour pixels as read, or grey from a weighted or a plain mean.
#pragma once

enum ImageImportFormat : int {
    kImport24Bit = 0,         // packed 0xBBGGRR from the high bytes
    kImport48Bit = 1,         // the 16-bit colour pixels as read
    kImportWeightedGrey = 2,  // R x 0.00116796875 + G x 0.002292879184406859 + B x 0.0004453125
    kImportMeanGrey = 3,      // (R + G + B) x 0.001302083333
    kImportWindow = 4,        // no data set: the file opens in an image window
};

class Arry;

// Whether the format is offered for a frame of that many channels: the
// weighted grey only for colour frames.
bool ImportFormatOffered(int format, int channels);
// The dialog's first choice: the last one, but the 16-bit pixels when the
// last was the weighted grey and the frame has one channel.
int ImportFormatStart(int last, int channels);
// The frame (16-bit colour pixels) in format 0 to 3 as a new array of doubles.
void ConvertImportedImage(const Arry& frame, int format, Arry& out);
