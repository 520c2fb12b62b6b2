// Repairing the dark, flat and bias masters with the bad-pixel map: which
// questions come, what a refusal leaves and what a repair changes.
#include "imagedoc/BadPixelRepair.h"

#include <gtest/gtest.h>

#include "image/BadPixelMap.h"
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"

#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr uint16_t kLevel = 1000;
constexpr uint16_t kHot = 60000;

// A master of level kLevel with one hot pixel at picture (3, 4) (array rows
// run bottom-up: row 3 of 8), and a map that lists it. A bias comes with a
// dark of its size, classified alike.
void Prepare(ImageDocument& doc, int kind, bool rawDark)
{
    MasterFrame& rec = doc.Masters().GetMaster(kind);
    rec.image = GreyDocImage(8, 8, kLevel);
    PutDocPixel(rec.image, 3, 3, dRGB16Pixel(kHot, kHot, kHot));
    rec.description = "alt";
    rec.flags = MasterFrame::kFileBacked;
    if (kind == MasterKind::Bias)
        rec.flags |= MasterFrame::kConfirmed;
    if (rawDark || kind == MasterKind::Bias) {
        if (!doc.Masters().dark.HasImage())
            doc.Masters().dark.image = GreyDocImage(8, 8, kLevel);
        if (rawDark)
            doc.Masters().dark.flags |= MasterFrame::kRawMark;
    }
    BadPixel bp;
    bp.x = 3;
    bp.y = 4;
    BadPixelCursor cursor(doc.Masters().badPixels.image);
    cursor.Build({bp}, nullptr, doc.Masters().badPixels.image);
}

struct RepairCase {
    int kind;
    bool rawDark;
    std::vector<MasterQuestions::Answer> answers;
    bool repaired;
    std::vector<std::string> questionStarts;
};

}  // namespace

TEST(FillMasterBadPixels, AsksAsTheMasterNeedsAndRepairsOnConsent)
{
    using A = MasterQuestions::Answer;
    const std::string raw = "Raw-Darks und -Bias";
    const std::string note = "Achtung: Bias-Bilder";
    const RepairCase cases[] = {
        {MasterKind::Dark, false, {}, true, {}},
        {MasterKind::Flat, true, {}, true, {}},
        {MasterKind::Dark, true, {A::No}, false, {raw}},
        {MasterKind::Dark, true, {A::Yes}, true, {raw}},
        {MasterKind::Bias, false, {A::Yes}, true, {note}},
        {MasterKind::Bias, false, {A::Cancel}, false, {note}},
        {MasterKind::Bias, true, {A::Yes, A::Yes}, true, {raw, note}},
        {MasterKind::Bias, true, {A::No}, false, {raw}},
    };
    for (const RepairCase& c : cases) {
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        Prepare(doc, c.kind, c.rawDark);
        questions.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(FillMasterBadPixels(doc.Masters(), c.kind, questions), c.repaired) << c.kind;
        ASSERT_EQ(questions.texts.size(), c.questionStarts.size()) << c.kind;
        for (size_t i = 0; i < c.questionStarts.size(); ++i) {
            EXPECT_EQ(questions.texts[i].rfind(c.questionStarts[i], 0), 0u) << questions.texts[i];
            EXPECT_EQ(questions.captions[i], "Badpixel-Interpolation von Korrekturbildern");
        }
        const MasterFrame& rec = doc.Masters().GetMaster(c.kind);
        const uint16_t hot = DocPixel(rec.image, 3, 3).Red();
        if (c.repaired) {
            EXPECT_EQ(hot, kLevel);
            EXPECT_EQ(rec.description, "BadPix(1)alt");
            EXPECT_EQ(rec.flags & MasterFrame::kFileBacked, 0u);
        } else {
            EXPECT_EQ(hot, kHot);
            EXPECT_EQ(rec.description, "alt");
            EXPECT_NE(rec.flags & MasterFrame::kFileBacked, 0u);
        }
    }
}

TEST(FillMasterBadPixels, NothingWithoutMapPixelsOrMaster)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    // No map.
    doc.Masters().dark.image = GreyDocImage(8, 8, kLevel);
    EXPECT_FALSE(FillMasterBadPixels(doc.Masters(), MasterKind::Dark, questions));
    // A map of margins only lists no pixels.
    CropMargins m;
    m.left = 2;
    BadPixelCursor cursor(doc.Masters().badPixels.image);
    cursor.Build({}, &m, doc.Masters().badPixels.image);
    ASSERT_TRUE(doc.Masters().badPixels.HasImage());
    EXPECT_FALSE(FillMasterBadPixels(doc.Masters(), MasterKind::Dark, questions));
    // A map but no flat.
    Prepare(doc, MasterKind::Dark, false);
    EXPECT_FALSE(FillMasterBadPixels(doc.Masters(), MasterKind::Flat, questions));
    // A pending flat that was never read: no question, nothing done.
    doc.Masters().flat.flags = MasterFrame::kPending;
    EXPECT_FALSE(FillMasterBadPixels(doc.Masters(), MasterKind::Flat, questions));
    EXPECT_TRUE(questions.texts.empty());
}

}  // namespace ORV_UNITY_ID
