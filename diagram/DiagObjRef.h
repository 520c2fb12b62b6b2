// A reference to one part of a diagram (the diagram, its legend, an axis or
// its text, a curve, a free text, title, caption, colour reference or
// polynomial) with the handles byte that says how the mouse may change it.
#pragma once

#include <cstdint>

enum DiagObjKind : int32_t {
    DOK_None = 0,
    DOK_Frame = 1,     // the diagram, hit outside its box
    DOK_Box = 2,       // the diagram, hit inside its box
    DOK_Legend = 4,
    DOK_Axis = 8,
    DOK_AxisText = 16,
    DOK_Curve = 32,
    DOK_CurveText = 64,
    DOK_Title = 128,
    DOK_Caption = 256,
    DOK_ColorRef = 512,
    DOK_Polynomial = 1024,
};

// Bits of the handles byte.
enum DiagObjHandle : uint8_t {
    DOH_MoveX = 0x01,
    DOH_MoveY = 0x02,
    DOH_MoveDepth = 0x04,
    DOH_SizeX = 0x08,
    DOH_SizeY = 0x10,
    DOH_Receding = 0x40,
    DOH_Selectable = 0x80,
};

struct DiagObjRef {
    int32_t kind = 0;
    int32_t index = 0;
    int32_t sub = 0;
    uint8_t handles = 0;

    void Set(int k, int i, int s)
    {
        kind = k, index = i, sub = s;
        handles = 0x83;
    }
    // Same kind and, where the kind has one, the same index (free texts also
    // the same text number).
    bool Compare(const DiagObjRef& other) const;
    // The change code of the settings page of the highest kind bit, with the
    // refresh flag 0x100; 0 without a kind.
    static uint32_t GetKindCode(const DiagObjRef& ref);
};
