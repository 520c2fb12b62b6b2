// The contour parameters a curve of a 3D or contour diagram may own: which
// places show contour lines or areas, their interpolation, labels, colours
// and levels. Stored as a packed 454-byte block by plot files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/RecordIO.h"

// Place bits: in-space lines at 0, projection plane 1 at 5, plane 2 at 10;
// per place: on, as areas, labelled, drawn over the surface, colour steps.
enum ContourPlaceBits : uint16_t {
    CPB_SpaceOn = 0x1,
    CPB_Plane1On = 0x20,
    CPB_Plane2On = 0x400,
    CPB_AllOn = 0x421,
};

struct ContourParams {
    static constexpr size_t kSize = 454;
    static constexpr size_t kFormatSize = 64;
    uint16_t placeFlags = 0x2001;
    int16_t interpolation = 3;
    std::string labelFormat = " %!";
    int16_t colorMode = 1;         // 0 monochrome, 1 colour scale, 2 own colour
    int16_t ownColorNumber = 1;
    int16_t boundaryColorNumber = 1;
    int16_t levelMode = 1;
    int16_t levelCount = 2;
    int16_t labelPosition = 1;
    int16_t labelColorAsContour = 1;
    int16_t labelSize = 100;
    int16_t labelAngle = 0;
    uint32_t ownColor = 0xFF8080;
    uint32_t boundaryColor = 0;
    uint8_t reservedA[56] = {};
    double plane1Height = 0;
    double plane2Height = 1.0;
    uint8_t reservedB[128] = {};
    double levels[20] = {};

    template <class IO>
    void Fields(IO& io)
    {
        io.U16(placeFlags);
        io.I16(interpolation);
        io.Text(labelFormat, kFormatSize);
        io.I16(colorMode);
        io.I16(ownColorNumber);
        io.I16(boundaryColorNumber);
        io.I16(levelMode);
        io.I16(levelCount);
        io.I16(labelPosition);
        io.I16(labelColorAsContour);
        io.I16(labelSize);
        io.I16(labelAngle);
        io.U32(ownColor);
        io.U32(boundaryColor);
        io.Raw(reservedA, sizeof reservedA);
        io.F64(plane1Height);
        io.F64(plane2Height);
        io.Raw(reservedB, sizeof reservedB);
        io.F64s(levels, 20);
    }
    bool operator==(const ContourParams&) const = default;

    // The places of mask that a drawing pass handles: 1 those not drawn over
    // the surface, 2 those drawn over it, 3 all that are on; 0 for null params.
    static uint16_t PlacesInPass(const ContourParams* params, uint16_t mask, int pass);
    // Plane 1 height when (place & 0x421) is 0x20, else plane 2 height.
    static double PlaneHeight(const ContourParams& params, uint16_t place);
};

const ContourParams& GetDefaultContourParams();
