// The stored fit: one 1700-byte record (the model's 898-byte head, the data
// sections, the view's flags, the window's state block, the dialog states,
// the version and the flags of the entries that follow it), and the packing
// of the parameter text's position into the diagram record's spare word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fit/FitDocument.h"
#include "fit/FitModel.h"

class Diagram;

struct FitModelRecord {
    static constexpr size_t kSize = 1700;
    static constexpr uint16_t kKey = 2401;
    static constexpr int16_t kVersion = 3;
    // The reserved bytes after the model's display digits and iteration
    // count (bytes 922-929), which older records leave zero.
    static constexpr size_t kReserved = 710;
    static constexpr uint32_t kNoDialog = 0x80008000u;

    uint8_t head[FitModelHead::kSize] = {};
    // {start, count, step} of the first two dimensions of the data.
    int32_t sections[6] = {};
    // The model's display digits and iteration count; 0 in records written
    // before they were kept, which leave the model's own settings.
    int32_t digits = 0;
    int32_t iterations = 0;
    uint32_t viewFlags = 0;
    FitStateBlock state;
    uint32_t rangePos = kNoDialog;
    uint8_t dialogState[8] = {};
    int16_t version = kVersion;
    int16_t hasUserText = 0;
    int16_t hasDataSet = 0;
    int16_t hasWeights = 0;
    int16_t curveCount = 0;
    int16_t hasDiagram = 0;

    template <class IO>
    void Fields(IO& io)
    {
        io.Raw(head, sizeof head);
        for (int32_t& v : sections)
            io.I32(v);
        io.I32(digits);
        io.I32(iterations);
        uint8_t reserved[kReserved] = {};
        io.Raw(reserved, kReserved);
        io.U32(viewFlags);
        state.Fields(io);
        io.U32(rangePos);
        io.Raw(dialogState, sizeof dialogState);
        io.I16(version);
        io.I16(hasUserText);
        io.I16(hasDataSet);
        io.I16(hasWeights);
        io.I16(curveCount);
        io.I16(hasDiagram);
    }
};

// The text position (relative x, y) packed as bit 31 | (y * 2048) << 16 |
// x * 4096, and back.
uint32_t PackFitTextPos(double x, double y);
void UnpackFitTextPos(uint32_t word, double& x, double& y);
// The diagram record's spare word: the first four reserved bytes of its
// settings.
uint32_t GetDiagramSpareWord(const Diagram& d);
void SetDiagramSpareWord(Diagram& d, uint32_t word);
