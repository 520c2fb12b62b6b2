// The settings part of a diagram: one packed block of 1910 bytes that is
// copied, compared and stored whole (the body of a plot file's diagram
// record), and the legend's 290-byte record copied to and from the clipboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/RecordIO.h"

// The kinds of diagram.
enum DiagType : int16_t {
    DT_2D = 2,
    DT_3D = 3,
    DT_Contour = 4,
};

// Same value as DiagWindow::kNone. A light given this colour is off, since it is negative as a
// signed value.
constexpr uint32_t kDiagNoColor = 0xFFFFFFFBu;   // -5

struct DiagLight {
    int16_t azimuth = 0;     // degrees
    int16_t elevation = 0;   // degrees
    uint32_t color = 0;      // 0 or less (as a signed value): off
    // One field list serves every IO class, so the order of the calls is the record layout. A
    // light takes 2 + 2 + 4 = 8 bytes.
    template <class IO>
    void Fields(IO& io)
    {
        io.I16(azimuth);
        io.I16(elevation);
        io.U32(color);
    }
    bool operator==(const DiagLight&) const = default;
};

// The object in memory is not the packed block, as its texts are std::string. Fields produces the
// stored form, and its order, not the order of the members, fixes the layout.
struct DiagSettings {
    // The sum of what Fields passes on: 1038 bytes up to contourAreaDensity, 870 reserved and 2
    // for reservedWord. A change to any field size must keep this total.
    static constexpr size_t kSize = 1910;
    // Bytes that each text takes in the record, whatever its length.
    static constexpr size_t kTextSize = 256;
    // A new field can be placed just before the reserved bytes if this size shrinks by the same
    // amount; the earlier fields then keep their offsets and the total stays 1910.
    static constexpr size_t kReservedSize = 870;
    static constexpr uint16_t kVersion = 9;

    uint16_t version = kVersion;
    int16_t type = DT_2D;
    double boxX = 0.15, boxY = 0.15;
    double boxWidth = 0.75, boxHeight = 0.75;
    double spaceLength = 0.3;
    double spaceAngle = 40;
    int16_t leadingZeros = 1;
    int16_t legacyColorNumbers[4] = {};   // label/caption, grid, axis, text (version 6)
    int16_t textsInCurveColor = 1;
    uint32_t labelColor = 0;
    uint32_t captionColor = 0;
    uint32_t gridColor = 0xC0C0C0;
    uint32_t axisColor = 0;
    double textSize = 1.0;
    double oldSymbolFactor = 0;
    uint16_t minTextHeight = 1;
    uint16_t axisLineWidth = 100;
    double tickLength = 0.8;
    double captionDistance = 1.5;
    double titleDistance = 0.5;
    double pageAspect = 0;   // written at every output before it is read
    double lineSpacing = 1.0;
    double subFactor = 0.8;
    int16_t axisTextCentred = 1;
    int16_t captionCentred = 1;
    uint16_t polyDensity = 100;
    uint16_t splineDensity = 297;
    int16_t frameMargin = 100;
    int16_t shadowWidth = 100;
    double raiseFactor = 0.45;
    int16_t legendShown = 0;
    int16_t legendSymbolWidth = 6;
    int16_t legendTextInCurveColor = 0;
    int16_t legendFrame = 1;
    double legendX = 0.1, legendY = 0.9;
    std::string title;
    std::string caption;
    int16_t capSize = 100;
    int16_t legacyBackground = 0;
    int16_t frameDrawn = 0;
    int16_t legacyDataArea = 0;
    int16_t legacyLegendBackground = 0;
    int16_t legendTransparent = 0;
    // The members' own defaults are all 0, which means off; the constructor replaces them through
    // ResetLights.
    DiagLight lights[3];
    int16_t lightingMode = 0;
    int16_t mapOptions = 0;
    uint16_t intermediateTickLength = 70;
    uint16_t gridLineWidth = 50;
    int16_t frameParts = 13;
    std::string legendTitle;
    uint16_t legendFlags = 1;
    uint16_t maxContourLines = 250;
    int16_t legendFontSize = 100;
    uint32_t legendBackground = kDiagNoColor;
    uint32_t dataAreaColor = kDiagNoColor;
    uint32_t backgroundColor = kDiagNoColor;
    uint32_t textColor = 0;
    uint16_t arrowSize = 0;
    int16_t arrowFilled = 1;
    uint32_t maxPoints = 0;
    uint16_t contourAreaDensity = 2;
    // Zeroed so that two default blocks compare equal, as operator== includes these bytes.
    uint8_t reserved[kReservedSize] = {};
    int16_t reservedWord = 0;

    DiagSettings() { ResetLights(); }
    // The three default lights.
    void ResetLights();

    template <class IO>
    void Fields(IO& io);
    // Compares member by member, with doubles matched exactly and pageAspect, the legacy fields
    // and the reserved bytes included.
    bool operator==(const DiagSettings&) const = default;
};

// The legend settings as one record.
struct DiagLegend {
    // 16 bytes of position, 8 for four 16-bit fields, 4 + 2 for background and transparency, 256
    // for the title and 4 for flags and font size.
    static constexpr size_t kSize = 290;
    // The defaults here repeat those of the legend fields in DiagSettings, so the two sets have to
    // be changed together.
    double x = 0.1, y = 0.9;
    int16_t shown = 0;
    int16_t symbolWidth = 6;
    int16_t textInCurveColor = 0;
    int16_t frame = 1;
    uint32_t background = kDiagNoColor;
    int16_t transparent = 0;
    std::string title;
    uint16_t flags = 1;
    int16_t fontSize = 100;
    template <class IO>
    void Fields(IO& io)
    {
        // This order differs from the one in DiagSettings::Fields, where the background comes
        // after the title and the legend fields are spread out. The record is therefore no slice
        // of the settings block and has to be filled field by field.
        io.F64(x);
        io.F64(y);
        io.I16(shown);
        io.I16(symbolWidth);
        io.I16(textInCurveColor);
        io.I16(frame);
        io.U32(background);
        io.I16(transparent);
        // Sharing the text size of DiagSettings gives the legend title the same room in both
        // records.
        io.Text(title, DiagSettings::kTextSize);
        io.U16(flags);
        io.I16(fontSize);
    }
    bool operator==(const DiagLegend&) const = default;
};

// Inserting, removing or reordering a call moves every later field and makes blocks stored earlier
// unreadable in the new layout.
template <class IO>
void DiagSettings::Fields(IO& io)
{
    io.U16(version);
    io.I16(type);
    io.F64(boxX);
    io.F64(boxY);
    io.F64(boxWidth);
    io.F64(boxHeight);
    io.F64(spaceLength);
    io.F64(spaceAngle);
    io.I16(leadingZeros);
    // The four numbers take 8 bytes, and the legacy fields keep their place even where newer
    // colour fields exist, because the offsets after them depend on it.
    io.I16s(legacyColorNumbers, 4);
    io.I16(textsInCurveColor);
    io.U32(labelColor);
    io.U32(captionColor);
    io.U32(gridColor);
    io.U32(axisColor);
    io.F64(textSize);
    io.F64(oldSymbolFactor);
    io.U16(minTextHeight);
    io.U16(axisLineWidth);
    io.F64(tickLength);
    io.F64(captionDistance);
    io.F64(titleDistance);
    io.F64(pageAspect);
    io.F64(lineSpacing);
    io.F64(subFactor);
    io.I16(axisTextCentred);
    io.I16(captionCentred);
    io.U16(polyDensity);
    io.U16(splineDensity);
    io.I16(frameMargin);
    io.I16(shadowWidth);
    io.F64(raiseFactor);
    io.I16(legendShown);
    io.I16(legendSymbolWidth);
    io.I16(legendTextInCurveColor);
    io.I16(legendFrame);
    io.F64(legendX);
    io.F64(legendY);
    io.Text(title, kTextSize);
    io.Text(caption, kTextSize);
    io.I16(capSize);
    io.I16(legacyBackground);
    io.I16(frameDrawn);
    io.I16(legacyDataArea);
    io.I16(legacyLegendBackground);
    io.I16(legendTransparent);
    // Three lights of 8 bytes fill bytes 716 to 739, counted from 0.
    for (DiagLight& l : lights)
        l.Fields(io);
    io.I16(lightingMode);
    io.I16(mapOptions);
    io.U16(intermediateTickLength);
    io.U16(gridLineWidth);
    io.I16(frameParts);
    io.Text(legendTitle, kTextSize);
    io.U16(legendFlags);
    io.U16(maxContourLines);
    io.I16(legendFontSize);
    io.U32(legendBackground);
    io.U32(dataAreaColor);
    io.U32(backgroundColor);
    io.U32(textColor);
    io.U16(arrowSize);
    io.I16(arrowFilled);
    io.U32(maxPoints);
    io.U16(contourAreaDensity);
    // Starts at byte 1038. The bytes are passed on raw, so they are carried along with the block
    // without being interpreted.
    io.Raw(reserved, kReservedSize);
    io.I16(reservedWord);
}
