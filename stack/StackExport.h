// Saving a stacking result: the sums of an accumulator written as 32-bit or
// 16-bit TIFF and FITS, and the export of a stack in the chosen file type,
// which never changes the accumulator it is given.
#pragma once

#include <cstdint>

class FrameAccumulator;
class StackAccumulator;

// The file types of the stack export list (kStackExportExtensions).
enum StackExportType { kStackExportTiff = 1, kStackExportFits = 2, kStackExportPng = 3, kStackExportXdf = 4 };

// The words of every cell, always colour, with the weight word as the alpha
// sample; 32-bit samples as they are or 16-bit samples held at 65535. Null
// or a message.
[[nodiscard]] const char* WriteTiffStack(const char* fileName, const FrameAccumulator& accumulator, bool bits32,
                                         bool alpha, const char* comment);
// Grey (topChannel 0) or colour planes as the accumulator is, plus a weight
// plane; 32-bit signed samples (held at 2^31 - 1) or 16-bit samples held at
// 65535. Null or a message.
[[nodiscard]] const char* WriteFitsStack(const char* fileName, const FrameAccumulator& accumulator, bool bits32,
                                         bool weights, const char* comment);

struct StackExportResult {
    int result = 0;                 // 0 failed, 2 PNG or XDF, 4 TIFF or FITS written
    const char* message = nullptr;  // the writer's message when it failed
};

// Writes the stack as type (StackExportType): TIFF and FITS hold the means
// times 32768 (normalised with the offset) in 32-bit samples, PNG and XDF
// the 16-bit result of level factor; weights adds the weight plane. The
// normalisation runs on a copy, so the accumulator's sums stay as they are.
StackExportResult ExportStack(int type, const char* fileName, const StackAccumulator& accumulator,
                              int32_t normalisation, double factor, bool weights, const char* comment);
