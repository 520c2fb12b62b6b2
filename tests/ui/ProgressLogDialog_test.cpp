/*
 * Runs scripted jobs through the dialog's modal Execute and compares what the log field shows with
 * what GetLogText hands back. A job writes into the log it shares with the dialog, setting a mode
 * and adding text, and the dialog acts on both after a step. Mode -1 appends the new text to the
 * field, -2 replaces the field's content, and 0 or more keeps the whole log while the field shows
 * its end. Each job is declared before its dialog, so it outlives the dialog that points to it.
 */
#include "ui/ProgressLogDialog.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

#include "platform/Controls.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"

namespace ORV_UNITY_ID {

namespace {

// Writes a block of the log per step in the given mode, then finishes.
class LogJob : public SteppedJob {
public:
    LogJob(int mode, std::vector<std::string> blocks) : mode_(mode), blocks_(std::move(blocks)) {}
    StepResult Step() override
    {
        if (next_ == blocks_.size())
            return StepFinished;
        // With a mode of 0 or more the dialog writes a position back into the mode, so only the
        // first step sets it and later steps leave the dialog's number alone. Negative modes are
        // set again at each step that writes a block.
        log_->mode = mode_ >= 0 && next_ > 0 ? log_->mode : mode_;
        log_->text += blocks_[next_++];
        return static_cast<int>(next_);
    }

private:
    int mode_;
    std::vector<std::string> blocks_;
    size_t next_ = 0;
};

// The letters shift by one every 26 characters, so a wrong offset into the log does not yield the
// same text as the right one.
std::string Pattern(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

std::string LogItem(ProgressLogDialog& dlg)
{
    return FromQ(FindCtrlAs<QPlainTextEdit>(&dlg, IDC_PROGRESS_LOG)->toPlainText());
}

} // namespace

TEST(ProgressLogDialog, WholeLogShowsTheLast5000Characters)
{
    std::string all = Pattern(12000);
    // The first block stays below the 5000 character limit and the second goes past it, so both an
    // uncut and a cut display occur in one run.
    LogJob job(0, {all.substr(0, 4000), all.substr(4000)});
    ProgressLogDialog dlg(nullptr, 0, "Ausrichten", &job);
    ModalDriver driver;
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(LogItem(dlg), all.substr(7000));
    // The mode now holds the offset of the first character shown: 12000 - 5000 = 7000.
    EXPECT_EQ(dlg.Log().mode, 7000);
    std::string taken;
    EXPECT_TRUE(dlg.GetLogText(taken));
    EXPECT_EQ(taken, all);  // the whole log is kept
    // Taking the text empties the log and sets the mode back to 0, so a second call would not find
    // the whole log there again.
    EXPECT_TRUE(dlg.Log().text.empty());
    EXPECT_EQ(dlg.Log().mode, 0);
}

TEST(ProgressLogDialog, AppendAndReplaceModes)
{
    {
        LogJob job(-1, {"Bild 1\n", "Bild 2\n", "Bild 3\n"});
        ProgressLogDialog dlg(nullptr, 0, nullptr, &job);
        EXPECT_EQ(dlg.Execute(), IDOK);
        EXPECT_EQ(LogItem(dlg), "Bild 1\nBild 2\nBild 3\n");
        // In append mode the pending text is used up once it is in the field, yet GetLogText still
        // returns all three lines.
        EXPECT_TRUE(dlg.Log().text.empty());
        std::string out;
        EXPECT_TRUE(dlg.GetLogText(out));
        EXPECT_EQ(out, "Bild 1\nBild 2\nBild 3\n");
    }
    {
        LogJob job(-2, {"erst", "dann"});
        ProgressLogDialog dlg(nullptr, 0, nullptr, &job);
        EXPECT_EQ(dlg.Execute(), IDOK);
        EXPECT_EQ(LogItem(dlg), "dann");
    }
    {
        ProgressLogDialog dlg(nullptr, 0, nullptr, nullptr);
        std::string out = "unverändert";
        // Without a job there is no log to take: the call reports false and leaves the caller's
        // string as it was.
        EXPECT_FALSE(dlg.GetLogText(out));
        EXPECT_EQ(out, "unverändert");
    }
}

TEST(ProgressLogDialog, WholeLogNeverCutsACharacter)
{
    // 6000 two-byte characters: the shown part starts on a character.
    std::string all;
    for (int i = 0; i < 6000; ++i)
        all += "\xC3\xA4";
    all += "x";
    LogJob job(0, {all});
    ProgressLogDialog dlg(nullptr, 0, nullptr, &job);
    EXPECT_EQ(dlg.Execute(), IDOK);
    std::string shown = LogItem(dlg);
    // The log has 12001 bytes, so its last 5000 would begin at offset 7001, the second byte of a
    // character. The start moves on to 7002, which leaves 2499 characters of two bytes and the x:
    // 4999 bytes.
    EXPECT_EQ(shown, all.substr(all.size() - 4999));
}

TEST(ProgressLogDialog, WhatTheLastStepWroteIsShown)
{
    // The last step writes its summary and ends (or pauses) the job.
    struct Case { int mode; int last; };
    const Case cases[] = {{-1, StepFinished}, {-2, StepFinished}, {0, StepFinished},
                          {-1, StepFailed}, {-1, StepPaused}};
    for (const Case& c : cases) {
        class SummaryJob : public SteppedJob {
        public:
            SummaryJob(int mode, int last) : mode_(mode), last_(last) {}
            StepResult Step() override
            {
                log_->mode = mode_;
                if (++n_ == 1) {
                    log_->text += "Bild 1\n";
                    return 1;
                }
                // Mode -2 replaces the field, so the last step must write the first line again to
                // end with the same text as the appending modes.
                log_->text += mode_ == -2 ? "Bild 1\nFertig\n" : "Fertig\n";
                return last_;
            }

        private:
            int mode_, last_, n_ = 0;
        };
        SummaryJob job(c.mode, c.last);
        ProgressLogDialog dlg(nullptr, 0, nullptr, &job);
        ScriptedPrompts prompts;
        PromptsScope scope(prompts);
        ModalDriver driver;
        // A paused job does not end Execute, so the driver waits for the summary to appear and
        // then cancels. The other cases end by themselves.
        if (c.last == StepPaused)
            driver.Then([&](QWidget*) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return LogItem(dlg) == "Bild 1\nFertig\n"; }, 30000));
                ModalDriver::ClickCtrl(&dlg, IDCANCEL);
            });
        dlg.Execute();
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(LogItem(dlg), "Bild 1\nFertig\n") << c.mode << " " << c.last;
        std::string out;
        EXPECT_TRUE(dlg.GetLogText(out));
        EXPECT_EQ(out, "Bild 1\nFertig\n") << c.mode << " " << c.last;
    }
}

}  // namespace ORV_UNITY_ID
