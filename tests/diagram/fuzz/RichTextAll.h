// Works arbitrary bytes as diagram texts: drawn and measured as rich text
// on a recording surface, read for lines and codes, and checked and
// formatted as a label format for a point. Shared by the fuzz target and
// the seeded-mutation test; it must return for any input without a crash,
// a hang or an overrun, and a valid format's output stays within the bound.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/LabelFormat.h"
#include "diagram/DiagramPainter.h"
#include "diagram/RichText.h"
#include "diagram/TextPlacement.h"
#include "support/RecordingWindow.h"

namespace richtext_fuzz {

inline void RichTextAll(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* t = text.c_str();   // cut at the first zero byte, as the program's texts are
    Diagram diagram(DT_2D);
    RecordingWindow window;
    window.Attach(diagram);
    DiagramPainter painter(diagram, &window.Page());
    TextPlacement placement;
    placement.SetPage(0.5, 0.5);
    placement.color = -1;
    placement.flags = size > 0 ? data[0] & 0x7F : 0;
    DiagRect bounds;
    painter.DrawRichText(t, placement, true, &bounds);
    RichText::CountLines(t);
    RichText::MeasureWidth(painter, t, true, 1);
    RichText::MeasureWidth(painter, t, false, 1);
    RichText::IsEmpty(t);
    for (const char* p = t; *p; ++p) {
        if (RichText::SkipCode(p) < p)
            std::abort();
    }

    Axis x(&diagram), y(&diagram);
    LabelFactory factory(&diagram);
    factory.coords[0].axis = &x;
    factory.coords[1].axis = &y;
    factory.SetAxisValue(0, 1234.5);
    factory.SetAxisValue(1, -0.0625);
    int32_t flags = 0;
    std::string message;
    const int32_t bound = LabelFormat::Parse(flags, message, t);
    if (bound >= 0 && factory.Prepare(flags, t)) {
        const std::string& out = factory.Format(t, false);
        if (text.find_first_of("([") == std::string::npos && out.size() > static_cast<size_t>(bound))
            std::abort();
    }
}

}  // namespace richtext_fuzz
