// The text import job under the progress dialog: the bar follows the file
// position, a pause stops the steps, and a cancel keeps nothing of the table;
// a run to the end hands over every row.
#include "data/TextImportJob.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>

#include "data/AsciiFile.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/ProgressDialog.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kLines = 5 * int(TextImportJob::kLinesPerStep);

// The job with a look at each of its steps.
class WatchedImport : public TextImportJob {
public:
    using TextImportJob::TextImportJob;
    StepResult Step() override
    {
        const StepResult r = TextImportJob::Step();
        ++steps;
        if (onStep)
            onStep(steps);
        return r;
    }
    int steps = 0;
    std::function<void(int)> onStep;
};

std::string TableFile()
{
    const std::string path = TestTempPath("progress.txt");
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < kLines; ++i)
        out << i << ';' << 2 * i << '\n';
    return path;
}

TextImportSettings Columns()
{
    TextImportSettings s;
    s.layout = TextColumns;
    s.decimal = ',';
    return s;
}

class TextImportProgressTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
};

}  // namespace

TEST_F(TextImportProgressTest, APauseStopsTheStepsAndACancelKeepsNothing)
{
    const std::string path = TableFile();
    AsciiFile reader;
    ASSERT_EQ(reader.Open(path.c_str(), 0), nullptr);
    WatchedImport job(reader, Columns(), nullptr);
    job.Prepare();
    ProgressDialog dialog(nullptr, 0, "Textdatei importieren", &job);
    int pausedAt = -1;
    int barAtPause = -1;
    job.onStep = [&](int step) {
        if (step != 2)
            return;
        dialog.TogglePause();
        // While paused no step runs; then the user cancels.
        QTimer::singleShot(60, &dialog, [&] {
            pausedAt = job.steps;
            barAtPause = dialog.Bar()->value();
            PostCommand(&dialog, IDCANCEL);
        });
    };
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(pausedAt, 2);
    EXPECT_EQ(job.steps, 2);
    EXPECT_GT(barAtPause, 0);
    EXPECT_LT(barAtPause, TextImportJob::kProgressRange);
    EXPECT_FALSE(job.Succeeded());
    EXPECT_TRUE(job.Result().X.IsEmpty());
    EXPECT_TRUE(job.Columns().empty());
}

TEST_F(TextImportProgressTest, ARunToTheEndHandsOverEveryRow)
{
    const std::string path = TableFile();
    AsciiFile reader;
    ASSERT_EQ(reader.Open(path.c_str(), 0), nullptr);
    WatchedImport job(reader, Columns(), nullptr);
    ProgressDialog dialog(nullptr, 0, "Textdatei importieren", &job);
    EXPECT_EQ(dialog.Execute(), IDOK);
    ASSERT_TRUE(job.Succeeded());
    EXPECT_GE(job.steps, 5);
    ASSERT_EQ(job.Result().Y.GetSize1D(), uint32_t(kLines));
    EXPECT_EQ(job.Result().Y.GetDouble1D(kLines - 1), 2.0 * (kLines - 1));
}

}  // namespace ORV_UNITY_ID
