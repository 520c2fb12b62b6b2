// The state of a diagram window's paste command by the clipboard's first
// pastable format: objects of the diagram enable it, curves and data that
// only a data-set object takes do not.
#include "plot/DiagWindow.h"

#include <gtest/gtest.h>

#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

TEST(DiagEnablePaste, ByTheFirstPastableFormat)
{
    const struct {
        const char* what;
        int32_t format;   // -1: plain text only
        bool enabled;
    } cases[] = {
        {"legend", ClipLegend, true},
        {"axis", ClipAxis, true},
        {"title", ClipTitle, true},
        {"curve", ClipCurve, false},
        {"data set", ClipDataSet, false},
        {"store data set", ClipStoreSet, false},
        {"array", ClipArray, false},
        {"plain text onto the marked title", -1, true},
    };
    for (const auto& c : cases) {
        Diagram d{DT_2D};
        AddPlainAxes(d, 2);
        RecordingWindow window;
        window.SetCurrentDiagram(&d);
        window.Attach(d);
        DrawDiagram(d, &window.Page(), 0, false);
        DiagObjRef r;
        r.Set(DOK_Title, 0, 0);
        ASSERT_TRUE(window.MarkObject(r, false));
        FakeClipboard clip;
        EXPECT_FALSE(window.EnablePaste(clip)) << c.what;
        if (c.format >= 0)
            ASSERT_EQ(PutClipboardBlock(clip, "abcd", 4, nullptr, c.format), nullptr) << c.what;
        else
            ASSERT_EQ(CopyTextToClipboard(clip, "Titel", 1), nullptr);
        EXPECT_EQ(window.EnablePaste(clip), c.enabled) << c.what;
    }
}

}  // namespace ORV_UNITY_ID
