/*
 * Tests how a MasterSet scales the dark, fits masters to the current image, crops them, and
 * installs or removes them, including the questions it asks on the way. A test fills in a master,
 * its flags and the params, queues the answers, makes the call, and then reads pixels, flags,
 * recorded texts and host counters. Answers have to be queued before the call, in the order of the
 * questions. In these tests FitMasterToImage gives -1 after changing the master or a raw setting,
 * 1 after switching the master off and 0 when a misfit is ignored; CheckMaster gives 1 for a fit
 * and 0 for a misfit.
 */
#include "calib/MasterSet.h"

#include "calib/MasterHost.h"
#include "calib/MasterQuestions.h"
#include "image/ImageViewParams.h"

#include "MasterImages.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Answers questions from a script and records every text and caption.
class ScriptedQuestions : public MasterQuestions {
public:
    std::deque<Answer> answers;
    std::vector<std::string> texts, captions;

    Answer Ask(const std::string& text, const std::string& caption, Buttons) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        // A question with no queued answer fails the test but does not end it. The Cancel below
        // then keeps front() from being called on an empty queue.
        EXPECT_FALSE(answers.empty()) << "unexpected question: " << text;
        if (answers.empty())
            return Cancel;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Reports are recorded with the questions but use up no answer, so a text without a queued
    // answer has to be a report.
    void Inform(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
    }
    void Error(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
    }
};

// Scales by nearest pixels; records what the masters asked of the document.
class FakeHost : public MasterHost {
public:
    int modified = 0, reloads = 0, redraws = 0, decoded = 0, saves = 0;
    bool saveWorks = true;
    bool cropAccepted = false;
    int cropChanges = 0;
    std::vector<double> factors;

    void MarkModified() override { ++modified; }
    // A call counts either as a reload or as a redraw, so tests can tell the two apart.
    void RefreshImage(bool reload) override { ++(reload ? reloads : redraws); }
    // Adding 0.5 before the cast rounds the size: 16 at factor 0.5 gives 8. Each target pixel
    // reads the source at its position divided by the factor, so x = 7 reads column 14. The result
    // is assigned to out only when it is complete.
    bool ScaleImage(const Arry& source, double factor, Arry& out) override
    {
        factors.push_back(factor);
        const int w = static_cast<int>(source.GetDimSize(0) * factor + 0.5);
        const int h = static_cast<int>(source.GetDimSize(1) * factor + 0.5);
        out = MasterImage(w, h, [&](int x, int y) {
            return PixelAt(source, static_cast<int>(x / factor), static_cast<int>(y / factor));
        });
        return true;
    }
    bool DecodeBayerDark(int method) override
    {
        // Holds the method of the last decode, not a count. 0 means that no decode was asked for.
        decoded = method;
        return true;
    }
    bool SaveMaster(int) override
    {
        ++saves;
        return saveWorks;
    }
    bool LoadMasterFile(int) override { return false; }
    bool AdaptToCropChange(int, int, int, int) override
    {
        ++cropChanges;
        return cropAccepted;
    }
    std::string ChooseMasterFile(const std::string&, const std::string&) override { return {}; }
};

class MasterSetTest : public ::testing::Test {
protected:
    // The start state has all corrections off and the dark at weight 1, which needs no scaled
    // copy. The state points at the fixture's own image, so a test that assigns a new one to
    // current changes what the set sees.
    MasterSetTest() : masters(params, state, questions, host)
    {
        params.correctionFlags = 0;
        params.rawFlags = 0;
        params.darkWeight = 1.0;
        state.current = &current;
    }

    ImageViewParams params;
    MasterImageState state;
    ScriptedQuestions questions;
    FakeHost host;
    Arry current = GreyImage(8, 6, 100);
    MasterSet masters;
};

TEST_F(MasterSetTest, HotPixelModeThresholdFromWeight)
{
    masters.dark.image = GreyImage(8, 6, 300);
    PutPixel(masters.dark.image, 2, 3, dRGB16Pixel(400, 400, 400));
    params.correctionFlags = MasterSet::kDarkOn | MasterSet::kHotPixelsOnly;
    params.darkWeight = 0.01;
    masters.UpdateScaledDark();
    // The sky of 300 lies below the threshold and becomes 0. The pixel of 400 lies above it and
    // keeps its full value; it is not multiplied by the weight of 0.01.
    EXPECT_EQ(masters.dark.threshold, 327);
    EXPECT_EQ(PixelAt(masters.dark.scaled, 0, 0).Red(), 0);
    EXPECT_EQ(PixelAt(masters.dark.scaled, 2, 3).Red(), 400);
    EXPECT_TRUE(questions.texts.empty());
}

TEST_F(MasterSetTest, WeightOneUsesDarkUnchanged)
{
    masters.dark.image = GreyImage(8, 6, 300);
    PutPixel(masters.dark.image, 5, 4, dRGB16Pixel(1000, 2000, 60));
    params.darkWeight = 0.5;
    masters.UpdateScaledDark();
    // The scaled copy has to exist first, or finding it empty at weight 1 further down would prove
    // nothing.
    ASSERT_FALSE(masters.dark.scaled.IsEmpty());
    // Half the dark in every pixel and channel.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const dRGB16Pixel p = PixelAt(masters.dark.scaled, x, y);
            // This pixel has three different channel values, which shows that each channel is
            // scaled by itself: 1000, 2000, 60 become 500, 1000, 30.
            const bool odd = x == 5 && y == 4;
            EXPECT_EQ(p.Red(), odd ? 500 : 150) << x << "," << y;
            EXPECT_EQ(p.Green(), odd ? 1000 : 150) << x << "," << y;
            EXPECT_EQ(p.Blue(), odd ? 30 : 150) << x << "," << y;
        }
    params.darkWeight = 1.0;
    // Going back to weight 1 also frees the copy made for 0.5, so a stale scaled dark cannot stay
    // in use.
    masters.UpdateScaledDark();
    EXPECT_TRUE(masters.dark.scaled.IsEmpty());
    EXPECT_FALSE(masters.ScaledDarkNeeded());
}

TEST_F(MasterSetTest, BiasOfOtherSizeIsFreed)
{
    masters.dark.image = GreyImage(8, 6, 3000);
    masters.bias.image = GreyImage(4, 4, 1000);
    masters.bias.flags = MasterFrame::kConfirmed;
    params.darkWeight = 0.5;
    masters.UpdateScaledDark();
    // No answer is queued, so the message about the sizes has to be a report and not a question.
    ASSERT_EQ(questions.texts.size(), 1u);
    EXPECT_EQ(questions.texts[0], "Bias und Dark müssen dieselbe Größe haben!\nDas Bias wird abgeschaltet.");
    EXPECT_EQ(questions.captions[0], "Fehler mit dem Bias-Frame");
    EXPECT_FALSE(masters.bias.HasImage());
    EXPECT_EQ(masters.bias.flags, 0u);
    // The dark is scaled without the bias.
    EXPECT_EQ(PixelAt(masters.dark.scaled, 0, 0).Red(), 1500);
    // Scaling writes to the copy only; the loaded dark keeps its values for the next weight.
    EXPECT_EQ(PixelAt(masters.dark.image, 0, 0).Red(), 3000);
}

TEST_F(MasterSetTest, BiasClassifiedWithDarkOnYes)
{
    masters.dark.image = GreyImage(8, 6, 3000); // grey but marked colour
    masters.bias.image = MasterImage(8, 6, [](int x, int) { return dRGB16Pixel(x, x, x); });
    // The formula above gives black at (0, 0), which the diagonal count would skip, so the corner
    // is set to a grey that counts.
    PutPixel(masters.bias.image, 0, 0, dRGB16Pixel(5, 5, 5));
    PutPixel(masters.dark.image, 0, 0, dRGB16Pixel(1, 2, 3)); // dark reads as colour
    questions.answers = {MasterQuestions::Yes};
    EXPECT_TRUE(masters.PrepareBias());
    ASSERT_EQ(questions.texts.size(), 1u);
    EXPECT_NE(questions.texts[0].find("Das Bias scheint ein RAW-Bild zu sein"), std::string::npos);
    // Yes confirms the bias without giving it the raw mark.
    EXPECT_EQ(masters.bias.flags & (MasterFrame::kRawMark | MasterFrame::kConfirmed),
              MasterFrame::kConfirmed);
    EXPECT_TRUE(masters.PrepareBias()); // confirmed: no second question
    EXPECT_EQ(questions.texts.size(), 1u);
}

struct MisfitCase {
    const char* name;
    MasterQuestions::Answer answer;
    // The result expected from FitMasterToImage; the two fields below are the expected state
    // afterwards.
    int want;
    bool darkOn;
    bool ignored;
};

void PrintTo(const MisfitCase& c, std::ostream* os) { *os << c.name; }

class DarkMisfit : public MasterSetTest, public ::testing::WithParamInterface<MisfitCase> {};

TEST_P(DarkMisfit, AsksAndLeavesMasterUnchanged)
{
    const MisfitCase& c = GetParam();
    masters.dark.image = GreyImage(5, 5, 700);
    params.correctionFlags = MasterSet::kDarkOn;
    questions.answers = {c.answer};
    // The check only reports that 5 x 5 does not fit 8 x 6. One text is expected over this call
    // and the next, so the question comes from the fitting.
    EXPECT_EQ(masters.CheckMaster(MasterKind::Dark, false), 0);
    EXPECT_EQ(masters.FitMasterToImage(MasterKind::Dark), c.want);
    ASSERT_EQ(questions.texts.size(), 1u);
    EXPECT_EQ(questions.texts[0],
              "Das Master-Dark passt nicht zum angezeigten Bild! Soll es abgeschaltet werden?");
    EXPECT_EQ(questions.captions[0], "Fehler mit dem Master-Dark");
    EXPECT_EQ((params.correctionFlags & MasterSet::kDarkOn) != 0, c.darkOn);
    EXPECT_EQ((masters.dark.flags & MasterFrame::kIgnoreMisfit) != 0, c.ignored);
    ASSERT_TRUE(masters.dark.HasImage());
    EXPECT_EQ(masters.dark.Width(), 5);
    EXPECT_EQ(PixelAt(masters.dark.image, 4, 4).Red(), 700);
    // An ignored misfit asks no more.
    if (c.ignored) {
        // The answer queue is empty by now, so a repeated question would fail the test.
        EXPECT_EQ(masters.FitMasterToImage(MasterKind::Dark), 0);
        EXPECT_EQ(questions.texts.size(), 1u);
    }
}

// For the dark, Yes means switching it off. No leaves it on and sets the flag that silences later
// fits.
const MisfitCase kMisfits[] = {
    {"YesSwitchesOff", MasterQuestions::Yes, 1, false, false},
    {"NoIgnores", MasterQuestions::No, 0, true, true},
};

INSTANTIATE_TEST_SUITE_P(Answers, DarkMisfit, ::testing::ValuesIn(kMisfits),
                         NamedCaseName());

TEST_F(MasterSetTest, RawDarkSettingOfferedOffForColourDark)
{
    masters.dark.image = GreyImage(8, 6, 700);
    // The dark has the size of the image, so the question comes from the raw setting alone, which
    // does not go with a dark that has no raw mark.
    params.rawFlags = MasterSet::kRawDark;
    params.correctionFlags = MasterSet::kDarkOn;
    questions.answers = {MasterQuestions::Yes};
    EXPECT_EQ(masters.FitMasterToImage(MasterKind::Dark), -1);
    EXPECT_EQ(questions.texts[0], "Das Master-Dark kann nicht als Raw-Dark verwendet werden!\n\n"
                                  "Soll die Raw-Einstellung abgeschaltet werden?");
    EXPECT_EQ(params.rawFlags & MasterSet::kRawDark, 0);
}

TEST_F(MasterSetTest, CameraRawDarkDecodedAfterSaving)
{
    state.cameraRaw = true;
    // The raw size is twice the 8 x 6 image in both directions, as 2 x 2 superpixels need, and the
    // dark below has that raw size.
    state.rawWidth = 16;
    state.rawHeight = 12;
    masters.dark.image = GreyImage(16, 12, 700);
    params.correctionFlags = MasterSet::kDarkOn;
    params.decodeChoice = 1; // 2 x 2 superpixels
    host.saveWorks = false;
    // The answers are taken in this order. Saving fails and the last answer is No, yet the decode
    // still takes place, so a failed save does not have to stop it.
    questions.answers = {MasterQuestions::Yes, MasterQuestions::Yes, MasterQuestions::No};
    EXPECT_EQ(masters.FitMasterToImage(MasterKind::Dark), -1);
    ASSERT_EQ(questions.texts.size(), 3u);
    EXPECT_NE(questions.texts[0].find("RAW-Bild zu einer 2x2 Superpixel Dekodierung"), std::string::npos);
    EXPECT_EQ(questions.captions[1], "2x2 Superpixel Dekodierung des Master-Dark");
    EXPECT_EQ(host.saves, 1);
    // The method given to the host is the decode choice set above.
    EXPECT_EQ(host.decoded, 1);
    EXPECT_EQ(masters.dark.flags & MasterFrame::kRawMark, 0u);
}

TEST_F(MasterSetTest, FlatTwiceAsLargeIsScaledByHalf)
{
    // Both sides are twice those of the image, so one factor of 0.5 fits them and nothing has to
    // be cut.
    masters.flat.image = MasterImage(16, 12, [](int x, int y) {
        return dRGB16Pixel(1000 + x, 1000 + y, 2000);
    });
    masters.flat.description = "flat.fits";
    params.correctionFlags = MasterSet::kFlatOn;
    questions.answers = {MasterQuestions::Yes};
    EXPECT_EQ(masters.FitMasterToImage(MasterKind::Flat), -1);
    ASSERT_EQ(host.factors.size(), 1u);
    EXPECT_EQ(host.factors[0], 0.5);
    EXPECT_EQ(questions.texts.size(), 1u); // no cut, no report
    EXPECT_EQ(masters.flat.Width(), 8);
    EXPECT_EQ(masters.flat.Height(), 6);
    // The scaling is put in front of the old description, which stays readable behind it.
    EXPECT_EQ(masters.flat.description, "Scl 0.5, flat.fits");
    EXPECT_EQ(masters.CheckMaster(MasterKind::Flat, false), 1);
    ASSERT_EQ(masters.flatTable.size(), 65536u);
    // The table has one entry for each 16 bit value. For 2000 the factor is 1000 / 2000 = 0.5,
    // where 1000 is the smallest value in the scaled flat.
    EXPECT_FLOAT_EQ(masters.flatTable[2000], 1000.0f / 2000.0f);
}

TEST_F(MasterSetTest, FlatOfOtherAspectIsCutAndReported)
{
    masters.flat.image = GreyImage(8, 10, 3000); // 4 rows too many
    params.correctionFlags = MasterSet::kFlatOn;
    questions.answers = {MasterQuestions::Yes};
    EXPECT_EQ(masters.FitMasterToImage(MasterKind::Flat), -1);
    // The width already fits at factor 1, so the host is not asked to scale and only the rows are
    // cut.
    EXPECT_TRUE(host.factors.empty());
    ASSERT_EQ(questions.texts.size(), 2u);
    EXPECT_EQ(questions.texts[1], "Das Seitenverhältnis wurde durch Abschneiden der überstehenden Ränder angepasst!");
    EXPECT_EQ(questions.captions[1], "Skalierunng des Master-Flats");
    EXPECT_EQ(masters.flat.Height(), 6);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(masters.flat.description.rfind("Scl 1, Y-Sub, ", 0), 0u);
}

TEST_F(MasterSetTest, FlatMisfitNoAndCancel)
{
    masters.flat.image = GreyImage(4, 4, 3000);
    params.correctionFlags = MasterSet::kFlatOn;
    // A flat can be scaled, so the answers differ from those for a dark: Yes scales, No switches
    // the flat off and Cancel ignores the misfit.
    questions.answers = {MasterQuestions::Cancel};
    EXPECT_EQ(masters.FitMasterToImage(MasterKind::Flat), 0);
    EXPECT_TRUE(masters.flat.flags & MasterFrame::kIgnoreMisfit);
    EXPECT_EQ(questions.captions[0], "Fehler mit dem Master-Flat");
    // The ignore flag left by Cancel would suppress the second question, so it is cleared first.
    masters.flat.flags = 0;
    questions.answers = {MasterQuestions::No};
    EXPECT_EQ(masters.FitMasterToImage(MasterKind::Flat), 1);
    EXPECT_EQ(params.correctionFlags & MasterSet::kFlatOn, 0);
    // Neither answer touches the image itself.
    EXPECT_EQ(masters.flat.Width(), 4);
}

TEST_F(MasterSetTest, MasterOfUncroppedSizeIsCroppedToMargins)
{
    state.cropLeft = 2;
    state.cropRight = 1;
    state.cropTop = 3;
    state.cropBottom = 1;
    // The size is the image plus its margins: 8 + 2 + 1 = 11 wide and 6 + 3 + 1 = 10 high. Each
    // pixel stores its own position, so the crop can be read back from the values.
    masters.dark.image = MasterImage(11, 10, [](int x, int y) { return dRGB16Pixel(x, y, 0); });
    params.correctionFlags = MasterSet::kDarkOn;
    EXPECT_EQ(masters.FitMasterToImage(MasterKind::Dark), -1);
    EXPECT_TRUE(questions.texts.empty());
    EXPECT_EQ(masters.dark.Width(), 8);
    EXPECT_EQ(masters.dark.Height(), 6);
    EXPECT_EQ(PixelAt(masters.dark.image, 0, 0).Red(), 2);
    // The first row kept is row 1, the bottom margin and not the top one, so y counts from the
    // bottom.
    EXPECT_EQ(PixelAt(masters.dark.image, 0, 0).Green(), 1);
    EXPECT_EQ(masters.CheckMaster(MasterKind::Dark, false), 1);
    // A view cropped by other margins does not fit.
    state.cropLeft = 1;
    state.cropRight = 2;
    EXPECT_EQ(masters.CheckMaster(MasterKind::Dark, false), 0);
}

TEST_F(MasterSetTest, CropWithCopyDescribesTheCrop)
{
    state.cropLeft = 1;
    state.cropRight = 2;
    state.cropTop = 3;
    state.cropBottom = 4;
    masters.bias.image = GreyImage(20, 20, 9);
    masters.bias.description = "bias";
    masters.bias.flags = MasterFrame::kFileBacked | MasterFrame::kRawMark | MasterFrame::kConfirmed;
    ASSERT_TRUE(masters.CropMaster(MasterKind::Bias, true));
    // The crop is added behind the description as left, right, top, bottom. The size follows from
    // 20 - 1 - 2 = 17 and 20 - 3 - 4 = 13.
    EXPECT_EQ(masters.bias.description, "bias, Crop(1, 2, 3, 4)");
    // The cropped copy is no longer the image in the file, so the file and raw marks go, while the
    // confirmation stays.
    EXPECT_EQ(masters.bias.flags, MasterFrame::kConfirmed);
    // With copying asked for, the image is a full array of its own and not a narrowed window into
    // the larger one.
    EXPECT_EQ(masters.bias.image.CountNarrowedDims(), 0);
    EXPECT_EQ(masters.bias.Width(), 17);
    EXPECT_EQ(masters.bias.Height(), 13);
}

TEST_F(MasterSetTest, RawMarkedDarkQuestionOnColourImage)
{
    // Columns from 1 on are coloured, which sets the image against the raw mark of the dark and
    // brings up the question.
    current = MasterImage(8, 6, [](int x, int) { return dRGB16Pixel(x, 2 * x, 3 * x); });
    masters.dark.image = GreyImage(8, 6, 50);
    masters.dark.flags = MasterFrame::kRawMark;
    params.rawFlags = MasterSet::kRawDark;
    questions.answers = {MasterQuestions::Yes};
    EXPECT_EQ(masters.CheckMaster(MasterKind::Dark, false), 1);
    EXPECT_EQ(questions.captions[0], "Achtung:");
    // Yes replaces the raw mark by the confirmation and switches the raw setting off with it. The
    // confirmation is what keeps the next check silent.
    EXPECT_EQ(masters.dark.flags, MasterFrame::kConfirmed);
    EXPECT_EQ(params.rawFlags & MasterSet::kRawDark, 0);
    // Confirmed: no second question.
    EXPECT_EQ(masters.CheckMaster(MasterKind::Dark, false), 1);
    EXPECT_EQ(questions.texts.size(), 1u);
}

TEST_F(MasterSetTest, InstallEnablesAndRemoveFrees)
{
    masters.dark.image = GreyImage(8, 6, 50);
    params.darkWeight = 0.3;
    masters.InstallMaster(MasterKind::Dark, true, 1);
    // Installing puts the weight back to 1, so the 0.3 of an earlier dark does not carry over.
    EXPECT_EQ(params.darkWeight, 1.0);
    EXPECT_TRUE(params.correctionFlags & MasterSet::kDarkOn);
    EXPECT_TRUE(masters.dark.flags & MasterFrame::kConfirmed);
    // A new dark needs one redraw. How often the document is marked modified is left open below.
    EXPECT_EQ(host.redraws, 1);
    EXPECT_GT(host.modified, 0);
    masters.RemoveMaster(MasterKind::Dark);
    EXPECT_FALSE(masters.dark.HasImage());
    EXPECT_EQ(params.correctionFlags & MasterSet::kDarkOn, 0);
    // Without an image a master cannot be switched on, and the call says so by returning false.
    EXPECT_FALSE(masters.SetMasterEnabled(MasterKind::Dark, 1));
}

TEST_F(MasterSetTest, BadPixelMapStaysWhenCropChangeIsCancelled)
{
    masters.badPixels.image = GreyImage(4, 1, 0);
    masters.badPixels.flags = MasterFrame::kRawMark;
    // Removing the map changes the crop, so the host is asked first. Its refusal has to leave both
    // image and flags as they were.
    masters.RemoveMaster(MasterKind::BadPixel);
    EXPECT_EQ(host.cropChanges, 1);
    EXPECT_TRUE(masters.badPixels.HasImage());
    EXPECT_EQ(masters.badPixels.flags, MasterFrame::kRawMark);
    host.cropAccepted = true;
    masters.RemoveMaster(MasterKind::BadPixel);
    EXPECT_FALSE(masters.badPixels.HasImage());
    EXPECT_EQ(masters.badPixels.flags, 0u);
    // The count covers both attempts, so the refused one caused no reload. Removing this map needs
    // a reload, where installing the dark needed only a redraw.
    EXPECT_EQ(host.reloads, 1);
}

} // namespace

}  // namespace ORV_UNITY_ID
