// A project's record of one document window (xdf type 33, "Quelmo View"):
// 88 bytes, little-endian, read and written field by field. It holds the
// window's kind and id, its frame's placement and layer word, and the
// window-defined block with its descriptor; the window's own records follow
// when its content flag is set.
#pragma once

#include <cstdint>

#include "shell/ChildPlacement.h"

class DMDIChild;

struct ProjectWindowRecord {
    static constexpr uint32_t kBytes = 88;
    static constexpr uint16_t kTag = 0x6601;

    uint16_t tag = kTag;
    uint16_t kind = 0;
    uint16_t idOffset = 0;              // window id minus the first id of its kind
    ChildPlacement placement{0, 0, 0, 0, 0};
    uint16_t contentFlag = 0;           // the window's own records follow
    uint16_t windowWord = 0;            // the window-defined words after the flag
    uint16_t windowWords[2] = {};
    int32_t descriptor[11] = {};
    uint32_t layerWord = 0;

    void Write(uint8_t* out) const;
    static ProjectWindowRecord Read(const uint8_t* in);
};

// The record of a window as a project saves it: kind, id offset, the frame's
// geometry with WS_VISIBLE always and WS_MINIMIZE when it is minimised, its
// layer word, then what the window itself describes.
ProjectWindowRecord DescribeChild(DMDIChild& child);
