// The curve layout that every data set of the store carries: how its curve
// is drawn when the set is plotted. The data layer knows only the settings
// the store reads (symbol, line, style value) and the data-label block the
// layout owns; the diagram model gives the rest of the layout its meaning.
#pragma once

#include <cstdint>
#include <memory>

class CurveLayoutX {
public:
    static constexpr int kStyleWords = 8;

    CurveLayoutX() { Init(); }
    CurveLayoutX(const CurveLayoutX&) = delete;
    CurveLayoutX& operator=(const CurveLayoutX&) = delete;
    ~CurveLayoutX() = default;

    // The default display settings: symbols off, line on, style value
    // (colour number) 1, the default area colours, no data labels.
    void Init();
    // Frees the data-label block.
    void Release();
    bool HasDataLabels() const { return dataLabels_ != nullptr; }
    // Switches data labels on with a block of size bytes (zeroed) or off.
    void SetDataLabels(uint32_t size);

    int16_t symbol = 0;                 // symbols shown when positive
    int16_t line = 1;                   // line shown when positive
    uint16_t style[kStyleWords] = {};   // style[0]: the style value, the colour number
    // Mesh, fill, first and second area colour (RGB words, 0xFFFFFFFB none).
    uint32_t areaColors[4] = {};

private:
    std::unique_ptr<uint8_t[]> dataLabels_;
    uint32_t dataLabelSize_ = 0;
};
