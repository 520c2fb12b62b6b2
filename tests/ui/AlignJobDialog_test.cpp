// The alignment job driven by the log dialog offscreen: the progress text,
// the same log as the plain loop, and the log handed to the window at the end.
#include "ui/ProgressLogDialog.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "image/FitsWriter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/AlignJob.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A window that aligns nothing: it notes the frame and answers go on.
class NotingWindow : public AlignReceiver {
public:
    std::string result;
    // The note carries no line break, so the breaks that the test counts in the result don't come
    // from this window.
    int AlignFrame(AlignJob& job) override
    {
        job.log += "gesehen";
        return AlignGoOn;
    }
    void TakeMasterStars(const ImageListEntry&, const std::string&) override {}
    void ShowAlignResult(const std::string& text) override { result = text; }
};

// Each frame is an 8 x 8 FITS file whose 64 samples all hold 900. A failed write only marks the
// test failed, and the list is still built to its end.
ImageList FlatList(int frames)
{
    ImageList list;
    for (int f = 0; f < frames; ++f) {
        const std::string path = TestTempPath("dialog_align_" + std::to_string(f) + ".fits");
        EXPECT_EQ(WriteFitsPlanes(path.c_str(), 8, 8, 1, false, false,
                                  [](int, void* s) { std::fill_n(static_cast<uint16_t*>(s), 64, 900); }, nullptr),
                  nullptr);
        list.SetEntry(f, path);
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        list.PutEntry(f, e);
    }
    // Frame 0 is the master, which is why a list of three frames leaves two to align.
    list.Master_Index = 0;
    return list;
}

} // namespace

TEST(AlignJobDialog, DialogRunGivesTheLoopsLogAndProgressText)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    const ImageList list = FlatList(3);
    ImageViewParams view;

    // The plain loop runs first and supplies the expected log. Each job has its own window, so
    // neither run can write into the other's result.
    AlignJob loopJob(view, list);
    NotingWindow loopWindow;
    loopJob.window = &loopWindow;
    loopJob.Prepare();
    ASSERT_EQ(RunJobLoop(loopJob), StepFinished);
    loopJob.Finish(StepFinished);

    AlignJob job(view, list);
    NotingWindow window;
    job.window = &window;
    ProgressLogDialog dlg(nullptr, 0, "Ausrichtung wird durchgeführt:", &job);
    job.Prepare();
    EXPECT_EQ(job.ToAlign(), 2);
    // The total is already filled in while %d still stands for the running count.
    EXPECT_EQ(dlg.FormatText(), "%d von 2 Bildern ausgerichtet");
    EXPECT_EQ(dlg.Execute(), IDOK);
    job.Finish(StepFinished);
    // Checked before the comparison, because two empty results would also be equal.
    EXPECT_FALSE(window.result.empty());
    EXPECT_EQ(window.result, loopWindow.result);
    // One line break for each of the three frames, the master included, although only two are
    // aligned.
    EXPECT_EQ(std::count(window.result.begin(), window.result.end(), '\n'), 3);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
