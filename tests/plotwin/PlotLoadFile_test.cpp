// The plot widget answers the file information's load requests: a diagram
// record of a file comes onto the page, a copy request is not its own.
#include "plotwin/PlotWidget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "plot/PlotPageFile.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

TEST(PlotLoadFile, LoadRequestsReachThePage)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string dir = TestTempPath("laden");
    std::filesystem::create_directories(dir);
    LoadFileRequest request;
    request.fileName = dir + "/seite.dgm";
    {
        DiagWindow page;
        DiagList list;
        plot_fixture::FillPage(page, list);
        ASSERT_EQ(SavePlotFile(request.fileName.c_str(), page, list), nullptr);
        XtdDataFile in;
        ASSERT_EQ(in.Open(request.fileName.c_str(), 0), nullptr);
        for (uint32_t k = 0; k <= in.LastEntry() && request.index < 0; ++k)
            if (in.GetEntryType(k) == XdfDiagram)
                request.index = static_cast<int32_t>(k);
        (void)in.Close(false);
    }
    request.kind = 2;
    PlotWidget w(nullptr, "Plot 1");
    EXPECT_EQ(SendPayloadTo(&w, UM_LOADFILE, 2, request), 0);
    EXPECT_EQ(w.diagrams.Count(), 0) << "a copy request loads nothing";
    SendPayloadTo(&w, UM_LOADFILE, 0, request);
    ASSERT_EQ(w.diagrams.Count(), 1);
    EXPECT_EQ(w.diagrams.Node(0)->name, "Erstes");
    EXPECT_TRUE(prompts.Boxes().empty());

    // A file that is not there: its error with the name.
    request.fileName = dir + "/fehlt.dgm";
    SendPayloadTo(&w, UM_LOADFILE, 0, request);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("fehlt.dgm"), std::string::npos);
    EXPECT_EQ(w.diagrams.Count(), 1);
}

}  // namespace ORV_UNITY_ID
