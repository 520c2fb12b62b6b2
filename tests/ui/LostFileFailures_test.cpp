// A data file whose final write fails while it is destroyed (no caller can
// receive the failure) shows the file error box with its name once the
// event loop runs again.
#include "ui/LostFileFailures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <string>

#include "data/DataFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

// A data file whose finish writes a trailer, as the xdf container writes
// its directory.
class TrailerFile : public DataFile {
public:
    ~TrailerFile() override { CloseOnDestruction(); }
    int32_t Finish() override { return WriteCode("END", 3); }
};

class LostFileFailures : public testing::Test {
protected:
    LostFileFailures() { previous_ = DataFile::SetCloseFailureReporter(nullptr); InstallLostFileFailureReport(); }
    ~LostFileFailures() override { DataFile::SetCloseFailureReporter(previous_); }
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    DataFile::CloseFailureReporter previous_ = nullptr;
};

TEST_F(LostFileFailures, FailedFinishInTheDestructorIsShown)
{
    const std::string path = TestTempPath("lost-finish.dat");
    {
        TrailerFile file;
        ASSERT_EQ(file.OpenWrite(path.c_str(), 1), nullptr);
        file.SetModified(true);
        SetWriteFault(1);  // for the finish in the destructor
    }
    EXPECT_TRUE(prompts.Boxes().empty());  // not inside the destructor
    QApplication::processEvents();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, path + " :\n\nDiskette/Platte voll");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
}

TEST_F(LostFileFailures, WholeFileShowsNothing)
{
    const std::string path = TestTempPath("lost-none.dat");
    {
        TrailerFile file;
        ASSERT_EQ(file.OpenWrite(path.c_str(), 1), nullptr);
        file.SetModified(true);
    }
    QApplication::processEvents();
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace

}  // namespace ORV_UNITY_ID
