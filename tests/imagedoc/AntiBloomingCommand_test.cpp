// The anti-blooming command's flow with scripted answers: the flat chosen
// and read when none fits (cancelled, unfitting with and without the flat
// applied, fitting and removed at the end), marked sources and their
// continuation, and the error when nothing is bright.
#include "imagedoc/PostCorrections.h"

#include <gtest/gtest.h>

#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileType.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/MasterFiles.h"
#include "support/TestEnv.h"

#include "DocTestSupport.h"

#include <deque>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Runs the anti-blooming command on a 5 x 40 image with one bright pixel, answering its questions
// from queues that a test fills beforehand. RunAntiBlooming gets the fixture's document and this
// object; questions and errors are recorded here, and the test then compares them with the
// returned value and with one pixel of the bright column. Document and records carry over between
// runs within a test, so later runs refill the queues and clear the recorded questions where the
// next comparison needs it.
class ScriptedAntiBlooming : public AntiBloomingQuestions {
public:
    std::deque<std::string> files;
    std::deque<bool> answers;
    std::vector<std::string> asked, errors;
    int chooserCalls = 0;

    std::string ChooseFlatFile() override
    {
        ++chooserCalls;
        // No file queued means a cancelled chooser: the command sees an empty path.
        if (files.empty())
            return "";
        const std::string f = files.front();
        files.pop_front();
        return f;
    }
    bool AskYes(const std::string& text) override
    {
        asked.push_back(text);
        // EXPECT_FALSE records the failure but does not stop the test, so the check below must
        // still return before front() is called on an empty deque, which is undefined.
        EXPECT_FALSE(answers.empty()) << "unexpected question: " << text;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Error(const std::string& text) override { errors.push_back(text); }
};

// Compared word for word with what the command asks, so a changed wording there, even in a line
// break, fails these tests.
const char* const kMoreLocal =
    "Noch lokale AntiBlooming-Korrekturen mit den gewählten Parametern durchführen?\n\n(Danach beenden mit <Esc>)";
const char* const kMoreMarked =
    "Weitere AntiBlooming-Korrekturen mit den gewählten Parametern durchführen?\n\n(Danach beenden mit <Esc>)";
const char* const kDropFlat = "Geladenes Master-Flat wieder löschen?";

// A flat of w x h written as a master file.
std::string FlatFile(const std::string& name, int w, int h, uint16_t v)
{
    // A document of its own writes the file, so the document under test starts without a flat and
    // has to read it.
    ScriptedImageQuestions q;
    ImageDocument writer(q);
    writer.Masters().flat.image = GreyImage(w, h, v);
    const std::string path = TestTempPath(name);
    EXPECT_EQ(MasterFiles(writer).Save(MasterKind::Flat, path, ImageFileType::Xdf), 2);
    return path;
}

class AntiBloomingCommand : public ::testing::Test {
protected:
    AntiBloomingCommand() : doc(imageQuestions)
    {
        doc.View().ownParams.correctionFlags = 0x1C;
        doc.View().ownParams.rawFlags = 0;
        // Everything is 1000 except one pixel of 65000 in column 2, the only source the correction
        // can find.
        doc.SetLocalImage(MasterImage(5, 40,
                                      [](int x, int y) {
                                          const uint16_t v = (x == 2 && y == 30) ? 65000 : 1000;
                                          return dRGB16Pixel(v, v, v);
                                      }),
                          false);
        doc.View().ownParams.format = kKindRGB16;
        params.decay = 0;
    }
    // Samples the bright column away from the source. It reads 1000 while nothing was corrected,
    // and each correction in these tests adds 5.
    uint16_t Below() const { return PixelAt(doc.LocalImage(), 2, 10).Red(); }

    // Declared before doc because doc is constructed with a reference to it and must be destroyed
    // first.
    ScriptedImageQuestions imageQuestions;
    ImageDocument doc;
    ScriptedAntiBlooming q;
    AntiBloomingParams params;
};

}  // namespace

TEST_F(AntiBloomingCommand, ACancelledFlatChoiceEndsWithoutChange)
{
    // The default parameters want a flat and none is loaded, so the chooser comes up and the empty
    // queue cancels it.
    EXPECT_FALSE(RunAntiBlooming(doc, params, nullptr, 0, q));
    EXPECT_EQ(q.chooserCalls, 1);
    EXPECT_TRUE(q.asked.empty());
    EXPECT_EQ(Below(), 1000);
}

TEST_F(AntiBloomingCommand, AnUnfittingFlatEndsOnlyWhenTheFlatWasApplied)
{
    // 4 x 4 against the 5 x 40 image, so the flat cannot fit unless it is scaled.
    const std::string small = FlatFile("ab_small_flat.xdf", 4, 4, 30000);
    // Reading it asks whether to scale it: not scaled, it does not fit.
    doc.View().ownParams.correctionFlags |= MasterSet::kFlatOn;
    imageQuestions.answers = {MasterQuestions::No};
    q.files = {small};
    EXPECT_FALSE(RunAntiBlooming(doc, params, nullptr, 0, q));
    EXPECT_TRUE(doc.Masters().flat.image.IsEmpty());
    EXPECT_TRUE(q.asked.empty());
    EXPECT_EQ(Below(), 1000);

    // Not applied: the correction goes on without a flat.
    doc.View().ownParams.correctionFlags &= uint16_t(~MasterSet::kFlatOn);
    // The first run used up both queues, so the answer and the file are supplied again.
    imageQuestions.answers = {MasterQuestions::No};
    q.files = {small};
    q.answers = {false};
    // False here only repeats the "no" to the question about more corrections. The changed pixel
    // and the recorded question tell this run from the one that ended early.
    EXPECT_FALSE(RunAntiBlooming(doc, params, nullptr, 0, q));
    EXPECT_EQ(Below(), 1005);
    EXPECT_EQ(q.asked, std::vector<std::string>{kMoreLocal});
}

TEST_F(AntiBloomingCommand, AFlatLoadedForTheCommandIsSwitchedOffAndMayBeDropped)
{
    const std::string fitting = FlatFile("ab_flat.xdf", 5, 40, 40000);
    // The order matters: the last pass keeps its flat, and the run after the loop relies on
    // finding it loaded.
    for (bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "dropped" : "kept");
        doc.Masters().RemoveMaster(MasterKind::Flat);
        q.files = {fitting};
        // The first answer declines more corrections and sets the returned value; the second
        // decides about the flat, so the result is false in both passes.
        q.answers = {false, drop};
        q.asked.clear();
        EXPECT_FALSE(RunAntiBlooming(doc, params, nullptr, 0, q));
        EXPECT_EQ(q.asked, (std::vector<std::string>{kMoreLocal, kDropFlat}));
        EXPECT_EQ(doc.Masters().flat.image.IsEmpty(), drop);
        EXPECT_FALSE(doc.View().ownParams.correctionFlags & MasterSet::kFlatOn);
    }
    // A flat that fits already is used without a choice or a drop question.
    const int calls = q.chooserCalls;
    q.answers = {true};
    q.asked.clear();
    EXPECT_TRUE(RunAntiBlooming(doc, params, nullptr, 0, q));
    EXPECT_EQ(q.chooserCalls, calls);
    EXPECT_EQ(q.asked, std::vector<std::string>{kMoreLocal});
}

TEST_F(AntiBloomingCommand, MarkedSourcesChainWithoutTheFlat)
{
    // Columns 1 to 3 and rows 25 to 34, a field that contains the bright pixel at column 2, row
    // 30.
    const SubFieldRange region[2] = {{1, 3, 1}, {25, 10, 1}};
    q.answers = {true};
    EXPECT_TRUE(RunAntiBlooming(doc, params, region, 100, q));
    EXPECT_EQ(q.chooserCalls, 0);
    EXPECT_EQ(q.asked, std::vector<std::string>{kMoreMarked});
    EXPECT_EQ(Below(), 1005);
    // Further sources go on at once.
    q.asked.clear();
    // The answer queue is empty by now, so any question would fail in AskYes. The correction works
    // on the already corrected image, hence 1005 becomes 1010.
    EXPECT_TRUE(RunAntiBlooming(doc, params, region, 101, q));
    EXPECT_TRUE(q.asked.empty());
    EXPECT_EQ(Below(), 1010);
    q.answers = {false};
    EXPECT_FALSE(RunAntiBlooming(doc, params, region, 100, q));
}

TEST_F(AntiBloomingCommand, NothingBrightShowsTheErrorAndStillOffersLocalCorrections)
{
    // Without this the chooser would come first, and its empty queue would end the command before
    // it looks for bright pixels.
    params.useFlat = 0;
    params.tolerance = 0;
    q.answers = {false};
    EXPECT_FALSE(RunAntiBlooming(doc, params, nullptr, 0, q));
    EXPECT_EQ(q.errors, std::vector<std::string>{kNoBrightPixels});
    EXPECT_EQ(q.asked, std::vector<std::string>{kMoreLocal});
    EXPECT_EQ(Below(), 1000);
}

}  // namespace ORV_UNITY_ID
