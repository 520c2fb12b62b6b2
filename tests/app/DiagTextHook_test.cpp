// The program's start-up installs the command language as the evaluator of
// diagram expressions: a colour code with an expression draws in the
// palette colour it computes.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/DiagExprEvaluator.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/TextPlacement.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

TEST(AppStartUp, InstallsTheDiagramExpressionEvaluator)
{
    SetDiagExprEvaluator(nullptr);
    QuelmoApp app{{"orvanex"}};
    ASSERT_NE(GetDiagExprEvaluator(), nullptr);

    Diagram diagram(DT_2D);
    RecordingWindow window;
    window.Attach(diagram);
    DiagramPainter painter(diagram, &window.Page());
    RecordingSurface& surface = window.surface;
    TextPlacement placement;
    placement.SetPage(0.5, 0.5);
    placement.color = -1;
    painter.DrawRichText("\\c(1+1)red", placement, false, nullptr);
    EXPECT_EQ(surface.textColors, (std::vector<uint32_t>{0x0000FF}));   // palette 2
    EXPECT_EQ(surface.texts, (std::vector<std::string>{"red"}));
}

}  // namespace ORV_UNITY_ID
