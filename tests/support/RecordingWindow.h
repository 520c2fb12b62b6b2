// A diagram window for tests that draws on a recording surface: a page of
// 10000 x 10000 device units (so the log shows page coordinates to four
// places), the aspect 1, and a page font whose recorded metrics give a
// character height of 0.032, a line height of 0.04 and characters 0.02 wide.
#pragma once

#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include <vector>

#include "support/RecordingSurface.h"

class RecordingWindow : public DiagWindow {
public:
    static constexpr int32_t kPage = 10000;

    RecordingWindow() : DiagWindow("Aufzeichnung")
    {
        Page().Settings().SetStretchMode(true);
        // The 12-point page font is 0.032 of a page this high: 320 units.
        Page().Settings().paperHeight = 120 * 0.03527778 / 0.032;
        Begin();
    }

    // Sets the device and the mapping, as a painter does.
    void Begin()
    {
        Page().SetDevice(&surface);
        Page().SetupPage({0, 0, kPage, kPage}, nullptr);
        surface.SetPageView(kPage, kPage, 0, kPage);
    }
    // Prepares the diagram for this window and empties the log.
    void Attach(Diagram& d)
    {
        PrepareForDrawing(d, &Page());
        surface.Clear();
    }

    void DiagramChanged(DiagChange* change) override
    {
        ++changes;
        DiagWindow::DiagramChanged(change);
    }
    void SendFrameState(int wParam, int lParam) override { frameStates.push_back(wParam * 10 + lParam); }

    RecordingSurface surface;
    int changes = 0;
    std::vector<int> frameStates;
};
