// The fuzz target of the image-processing reader runs as a test: records
// written in code and seeded mutations of them (the head's fields, the
// directory, any byte, a cut) must be read without a crash; the sanitizer
// build turns any memory fault or undefined conversion into a failure.
#include "fuzz/ProcessingReadAll.h"

#include "DocTestSupport.h"
#include "base/LeBytes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Writes one document to memory and returns the bytes of the finished file. The kinds build on
// each other: 0 is an empty document, 1 adds the image, dark, flat and description, 2 adds bad
// pixels, regions, distortion array, list and an active section.
std::vector<uint8_t> Seed(int kind)
{
    DecliningImageQuestions q;
    ImageDocument doc(q);
    ImageList list;
    doc.LendList(&list);
    if (kind >= 1) {
        doc.SetLocalImage(GreyDocImage(6, 5, 1000), false);
        doc.Masters().dark.image = GreyDocImage(6, 5, 20);
        doc.Masters().dark.description = "Dunkel";
        doc.Masters().flat.image = GreyDocImage(6, 5, 30000);
        doc.Masters().flat.flags = 1;
        doc.Masters().flat.path = "/nirgends/flat.fit";
        doc.SetDescription("Beschreibung");
    }
    if (kind >= 2) {
        doc.Masters().badPixels.image = GreyDocImage(2, 2, 1);
        doc.Sections().Regions() = GreyDocImage(4, 1, 2);
        doc.Distortion().Array() = GreyDocImage(3, 2, 0);
        list.SetEntry(0, "a.fit");
        list.SetEntry(1, "b.fit");
        // The members are start, count and step, so the first range begins at 1 and takes 2, the
        // second begins at 0 and takes 3.
        SubFieldRange s[2] = {{1, 2, 1}, {0, 3, 1}};
        doc.Sections().Set(2, s);
        doc.Sections().SetActive(2);
    }
    XtdMemFile w;
    w.InitForWriting(0, "");
    EXPECT_EQ(doc.WriteProcessing(w, false), nullptr);
    // The second record in the same file makes HeadOffsets return two heads for this kind.
    if (kind == 2) {
        EXPECT_EQ(doc.WriteProcessing(w, true), nullptr);
    }
    EXPECT_EQ(w.Close(true), nullptr);
    return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.DataLength());
}

// Looks up the image-processing records through the file's directory and returns where their heads
// start. Bytes that cannot be attached give an empty result, and Mutate then leaves out its
// changes to head fields.
std::vector<uint32_t> HeadOffsets(const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> heads;
    XtdMemFile r;
    if (r.AttachForeign(bytes.data(), bytes.size()) != nullptr)
        return heads;
    for (uint32_t n = 0; n < r.CountEntries(XdfImageSession); ++n)
        heads.push_back(r.GetEntry(static_cast<uint32_t>(r.FindEntry(static_cast<int32_t>(n), XdfImageSession))).offset);
    return heads;
}

// Makes one to five random changes in place. Everything random is drawn from rng, so the same
// generator state and bytes give the same damage.
void Mutate(std::vector<uint8_t>& bytes, const std::vector<uint32_t>& heads, std::mt19937& rng)
{
    // Values at the edges of checks: 335 to 337 lie around the head size of 336, the later ones
    // around the signed and unsigned limits of 16 and 32 bits.
    static const uint32_t kValues[] = {0, 1, 2, 3, 5, 44, 335, 336, 337, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF,
                                       0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    // Offsets in the head. 131 and 211 are the last bytes of the flat and dark descriptions, which
    // start at 52 and 132, so a write there can remove the closing zero.
    static const uint32_t kFields[] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48,
                                       52, 131, 132, 211, 234, 256, 264, 266, 272, 276, 280, 284};
    const int changes = 1 + static_cast<int>(rng() % 5);
    // A cut can leave no bytes at all; the modulo by the size would then divide by zero.
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        const uint32_t value = kValues[rng() % std::size(kValues)];
        switch (rng() % 5) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        // Two of the five cases go to the head, so its fields are hit twice as often as the other
        // targets.
        case 1:
        case 2:
            if (!heads.empty()) {
                at = heads[rng() % heads.size()] + kFields[rng() % std::size(kFields)];
                // The heads were located before the first change, so an earlier cut may have put
                // this one past the end.
                if (at + 4 <= bytes.size()) {
                    if (rng() & 1)
                        PutU16LE(&bytes[at], static_cast<uint16_t>(value));
                    else
                        PutU32LE(&bytes[at], value);
                }
            }
            break;
        case 3:
            // A directory entry's type, key or offset.
            at = 120 + 8 * (rng() % 24) + (rng() % 2) * 4;
            // The position lies between 120 and 308, which a shortened file may no longer reach.
            if (at + 4 <= bytes.size())
                PutU32LE(&bytes[at], value);
            break;
        default:
            // The position is below the current size, so this takes off at least one byte.
            bytes.resize(at);
            break;
        }
    }
}

} // namespace

TEST(ProcessingFuzz, ReadsTheWrittenSeeds)
{
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        const std::vector<uint8_t> seed = Seed(kind);
        ProcessingReadAll(seed.data(), seed.size());

        // What the reader gives back is what the seed wrote.
        XtdMemFile r;
        ASSERT_EQ(r.AttachForeign(seed.data(), seed.size()), nullptr);
        ASSERT_EQ(r.CountEntries(XdfImageSession), kind == 2 ? 2u : 1u);
        DecliningImageQuestions q;
        ImageDocument doc(q);
        ImageList list;
        doc.LendList(&list);
        ASSERT_EQ(doc.ReadProcessing(r, 0, 0, "/nirgends/sitzung.qim"), nullptr);
        Arry image;
        std::string description;
        ImageDocument other(q);
        // The result is checked after the branch for kind 0, whose record has no image to give.
        const char* imageError = ReadProcessingImageOnly(r, 0, image, description);
        if (kind == 0) {
            EXPECT_EQ(image.Rank(), 0);  // the record holds no image
            EXPECT_EQ(doc.CurrentDescription(), "");
            EXPECT_EQ(doc.Masters().dark.image.Rank(), 0);
            continue;
        }
        EXPECT_EQ(imageError, nullptr);
        EXPECT_EQ(doc.CurrentDescription(), "Beschreibung");
        EXPECT_EQ(description, "Beschreibung");
        EXPECT_EQ(image.GetDimSize(0), 6u);
        EXPECT_EQ(image.GetDimSize(1), 5u);
        EXPECT_EQ(doc.LocalImage().GetDimSize(0), 6u);
        EXPECT_EQ(doc.Masters().dark.description, "Dunkel");
        EXPECT_EQ(doc.Masters().dark.image.GetDimSize(1), 5u);
        EXPECT_EQ(DocPixel(doc.Masters().dark.image, 2, 3).word[1], 20);
        EXPECT_EQ(doc.Masters().flat.path, "/nirgends/flat.fit");
        EXPECT_EQ(DocPixel(doc.Masters().flat.image, 5, 4).word[0], 30000);
        if (kind == 1) {
            EXPECT_EQ(list.Count(), 0);
            EXPECT_EQ(doc.Sections().Regions().Rank(), 0);
            continue;
        }
        EXPECT_EQ(doc.Masters().badPixels.image.GetDimSize(0), 2u);
        EXPECT_EQ(doc.Sections().Regions().GetDimSize(0), 4u);
        EXPECT_EQ(doc.Distortion().Array().GetDimSize(0), 3u);
        EXPECT_EQ(doc.Distortion().Array().GetDimSize(1), 2u);
        ASSERT_EQ(list.Count(), 2);
        // The comparison covers the last five characters, so a directory in front of the name does
        // not matter.
        EXPECT_EQ(list.Name(0).substr(list.Name(0).size() - 5), "a.fit");
        EXPECT_EQ(list.Name(1).substr(list.Name(1).size() - 5), "b.fit");
        const SubFieldRange* s = doc.Sections().Get(2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s[0].start, 1u);
        EXPECT_EQ(s[0].count, 2u);
        EXPECT_EQ(s[1].count, 3u);
        EXPECT_NE(doc.Sections().GetActiveSubField(), nullptr);
    }
}

// There is nothing to compare here: a run passes when the reader returns. The fixed generator seed
// makes a failing run repeatable.
TEST(ProcessingFuzz, SurvivesSeededMutations)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (int kind = 0; kind < 3; ++kind)
        seeds.push_back(Seed(kind));
    std::mt19937 rng(20261213);
    for (int i = 0; i < 1500; ++i) {
        std::vector<uint8_t> bytes = seeds[rng() % seeds.size()];
        // The heads are taken from the unchanged copy, before any damage can hide them from the
        // directory lookup.
        Mutate(bytes, HeadOffsets(bytes), rng);
        ProcessingReadAll(bytes.data(), bytes.size());
    }
}

}  // namespace ORV_UNITY_ID
