// The stored head of a fit model: golden bytes written by hand, the diode's
// reordered and scaled values, refused sizes and counts, stored free flags
// and settings, and the user-defined model's text from its own entry.
#include "fit/FitModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "base/LevenMarqFit.h"
#include "base/NewStr.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "FitTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

using Head = std::vector<uint8_t>;

// Writes the model's head into a fresh buffer and expects success, which ToRecord reports as a
// null error text.
Head Store(FitModel& model, uint16_t flagWord = 0)
{
    // The filler 0xEE is neither zero nor a plausible value, so a byte that ToRecord failed to
    // write shows up in the comparisons.
    Head bytes(FitModelHead::kSize, 0xEE);
    EXPECT_EQ(model.ToRecord(bytes.data(), bytes.size(), flagWord), nullptr);
    return bytes;
}

std::vector<uint8_t> Bytes(const Head& h, size_t at, size_t n)
{
    return std::vector<uint8_t>(h.begin() + static_cast<long>(at), h.begin() + static_cast<long>(at + n));
}

// The head holds the id at 0, thirty 16-bit flags from 2, thirty doubles from 62, the count at
// 302, the name at 304, the flag word at 384 and the format text at 386. Value 5, for example,
// starts at 62 + 8 * 5 = 102. The numbers are little-endian.
double ValueAt(const Head& h, int i)
{
    return GetF64LE(h.data() + 62 + 8 * i);
}

}  // namespace

// In memory the diode's last four values are T, cells, steps and tolerance; in the record steps
// and tolerance come before T and cells. A is stored scaled: 1.3 * 298.15 / 293.15 = 1.32217 at 25
// °C.
TEST(FitModelHead, GoldenBytesOfTheDiodeAtItsDefaults)
{
    auto diode = FitTestModel(14);
    const Head h = Store(*diode, 0x8001);
    EXPECT_EQ(GetI16LE(h.data()), 14);
    // Nine 16-bit flags: by default only Io, A and Rs are free.
    EXPECT_EQ(Bytes(h, 2, 18), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Stored order: Io, A·(T + 273.15)/293.15, Rs, Rp, Iph, steps, tolerance, T, cells.
    EXPECT_EQ(Bytes(h, 70, 8), (std::vector<uint8_t>{0x28, 0xED, 0x79, 0xD2, 0x9E, 0x27, 0xF5, 0x3F}));
    // Offset 102 is stored slot 5, the step count, here 100.0 as a double.
    EXPECT_EQ(Bytes(h, 102, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x59, 0x40}));
    EXPECT_EQ(ValueAt(h, 0), 1e-6);
    EXPECT_EQ(ValueAt(h, 1), 1.3221729490022174);
    EXPECT_EQ(ValueAt(h, 6), 1e-8);
    EXPECT_EQ(ValueAt(h, 7), 25.0);
    EXPECT_EQ(ValueAt(h, 8), 1.0);
    // Slots past the count are written as zero and do not keep the buffer's filler.
    EXPECT_EQ(ValueAt(h, 9), 0.0);
    EXPECT_EQ(GetI16LE(h.data() + 302), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data() + 304)), "Diodenkennlinie");
    EXPECT_EQ(h[304 + 79], 0);
    EXPECT_EQ(GetU16LE(h.data() + 384), 0x8001);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data() + 386)), diode->FormatText());
    EXPECT_EQ(h[897], 0);
    // Reading it back gives the live order and A within an ulp.
    FitModel back;
    ASSERT_EQ(back.FromRecord(h.data(), h.size()), nullptr);
    EXPECT_EQ(back.Id(), 14);
    EXPECT_EQ(back.Count(), 9);
    // The bound is the distance from 1.3 to the next double, since scaling A and scaling it back
    // may each round.
    EXPECT_NEAR(back.Values()[1], 1.3, std::nextafter(1.3, 2.0) - 1.3);
    EXPECT_EQ(std::vector<double>(back.Values() + 5, back.Values() + 9),
              (std::vector<double>{25.0, 1.0, 100.0, 1e-8}));
    EXPECT_EQ(back.FlagWord(), 0x8001);
    EXPECT_EQ(back.Name(), "Diodenkennlinie");
}

TEST(FitModelHead, NamesAreStoredInWindows1252)
{
    auto gauss = FitTestModel(3);
    const Head h = Store(*gauss);
    // The sharp s is one byte, 0xDF, in the record but two bytes in the UTF-8 name in memory, so
    // both directions have to convert.
    EXPECT_EQ(Bytes(h, 304, 10), (std::vector<uint8_t>{'G', 'a', 'u', 0xDF, '-', 'P', 'e', 'a', 'k', 0}));
    FitModel back;
    ASSERT_EQ(back.FromRecord(h.data(), h.size()), nullptr);
    EXPECT_EQ(back.Name(), "Gau\xc3\x9f-Peak");
}

// With a count of 7 the stored values end at steps and tolerance. Reading still gives nine live
// values: T and cells are 25 and 1, and steps and tolerance move from slots 5 and 6 to 7 and 8.
TEST(FitModelHead, AnOldDiodeRecordOfSevenParameters)
{
    auto diode = FitTestModel(14);
    Head h = Store(*diode);
    PutU16LE(h.data() + 302, 7);
    PutF64LE(h.data() + 62 + 8, 2.0);  // A as stored, scaled to 20 °C
    FitModel back;
    ASSERT_EQ(back.FromRecord(h.data(), h.size()), nullptr);
    EXPECT_EQ(back.Count(), 9);
    EXPECT_EQ(back.Values()[5], 25.0);
    EXPECT_EQ(back.Values()[6], 1.0);
    EXPECT_EQ(back.Values()[7], 100.0);
    EXPECT_EQ(back.Values()[8], 1e-8);
    EXPECT_EQ(back.Flags()[7], 2);
    EXPECT_EQ(back.Flags()[8], 2);
    // The scaling is undone with T = 25 °C: 2.0 * 293.15 / 298.15 is about 1.9665.
    EXPECT_DOUBLE_EQ(back.Values()[1], 2.0 * 293.15 / 298.15);
}

TEST(FitModelHead, RefusesWrongSizesAndCountsAndChangesNothing)
{
    auto gauss = FitTestModel(3);
    // 7.0 is not the start value, so a refused read that had reset or overwritten the model would
    // be noticed at the end.
    gauss->Values()[0] = 7.0;
    Head good = Store(*gauss);
    std::vector<uint8_t> big(899, 0);
    // The head is exactly 898 bytes; one byte less or one more is refused before anything else
    // matters.
    EXPECT_STREQ(gauss->ToRecord(big.data(), 897, 0), "ERR_SZ");
    EXPECT_STREQ(gauss->FromRecord(big.data(), 899), "ERR_SZ");
    auto diode = FitTestModel(14);
    Head diodeBytes = Store(*diode);
    // The count has to suit the model named by the id. The diode is read with 9 or, from old
    // records, 7 values, so 6 is refused; the Gauss peak has exactly 3, so 4 is refused although
    // it would fit into the thirty slots.
    struct Bad {
        const Head* base;
        int16_t count;
    } cases[] = {{&diodeBytes, 31}, {&diodeBytes, 200}, {&diodeBytes, -1}, {&diodeBytes, 6}, {&good, 4},
                 {&good, 30}};
    for (const Bad& c : cases) {
        Head h = *c.base;
        PutU16LE(h.data() + 302, static_cast<uint16_t>(c.count));
        EXPECT_STREQ(gauss->FromRecord(h.data(), h.size()), "Fitfunktion nicht identifizierbar!") << c.count;
    }
    Head unknown = good;
    // Id 8 is a gap in the model table, and 0xFFFF reads as -1 in the signed id field.
    PutU16LE(unknown.data(), 8);
    EXPECT_STREQ(gauss->FromRecord(unknown.data(), unknown.size()), "Fitfunktion nicht identifizierbar!");
    PutU16LE(unknown.data(), 0xFFFF);
    EXPECT_STREQ(gauss->FromRecord(unknown.data(), unknown.size()), "Fitfunktion nicht identifizierbar!");
    EXPECT_EQ(gauss->Id(), 3);
    EXPECT_EQ(gauss->Count(), 3);
    EXPECT_EQ(gauss->Values()[0], 7.0);
    // More than thirty parameters cannot go into the old format.
    gauss->Function().Params().Reserve(31);
    // Space for 31 parameters is reserved before the count is raised, so the count does not exceed
    // the storage.
    gauss->Function().Params().count = 31;
    EXPECT_STREQ(gauss->ToRecord(good.data(), good.size(), 0x1234),
                 "Zu viele Parameter f\xc3\xbcr den Export ins alte Format!");
    // The refused store must not have taken over the flag word 0x1234 either.
    EXPECT_EQ(gauss->FlagWord(), 0);
}

TEST(FitModelHead, AnUnterminatedNameReadsToTheEndOfItsField)
{
    auto gauss = FitTestModel(3);
    Head h = Store(*gauss);
    std::memset(h.data() + 304, 'N', 80);
    std::memset(h.data() + 386, '%', 512);
    FitModel back;
    ASSERT_EQ(back.FromRecord(h.data(), h.size()), nullptr);
    // The name field has 80 bytes and the last one counts as terminator, so 79 characters remain.
    EXPECT_EQ(back.Name(), std::string(79, 'N'));
    EXPECT_EQ(back.FormatText(), "A = %1\\nx\\_0\\. = %2\\nB = %3");
}

// The edited template is written to the record, but reading the record sets the model's default
// template again and ignores the stored text.
TEST(FitModelHead, AnEditedTemplateReturnsToTheDefault)
{
    auto gauss = FitTestModel(3);
    gauss->SetFormatText("Amp %1(.2f)");
    const Head h = Store(*gauss);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data() + 386)), "Amp %1(.2f)");
    FitModel back;
    ASSERT_EQ(back.FromRecord(h.data(), h.size()), nullptr);
    EXPECT_EQ(back.FormatText(), "A = %1\\nx\\_0\\. = %2\\nB = %3");
}

TEST(FitModelHead, StoredFlagsDecideWhatAFitChanges)
{
    // Four peaks; the stored flags free the first peak only.
    auto peaks = FitTestModel(4, 4);
    // Three baseline parameters and three for each of the four peaks make 15; the first peak has
    // indices 3 to 5.
    ASSERT_EQ(peaks->Count(), 15);
    for (int i = 0; i < 15; ++i)
        peaks->SetFree(i, i >= 3 && i < 6);
    const std::vector<double> xs = FitTestRamp(-2, 6, 200);
    // The data are one peak of height 1.5 at 0.2 with width 0.6. The first peak starts at 1, 0 and
    // 0.5, so all three of its values have to move.
    std::vector<double> ys;
    for (double x : xs)
        ys.push_back(1.5 * std::exp(-std::pow((x - 0.2) / 0.6, 2)));
    const Head h = Store(*peaks);
    FitModel back;
    ASSERT_EQ(back.FromRecord(h.data(), h.size()), nullptr);
    // A copy is needed, because Fit changes the model's values in place.
    const std::vector<double> before(back.Values(), back.Values() + 15);
    Arry x = FitTestVector(xs);
    Arry y = FitTestVector(ys);
    back.Fit(100, x, y, nullptr, 1e-10);
    for (int i = 0; i < 15; ++i) {
        if (i >= 3 && i < 6)
            EXPECT_NE(back.Values()[i], before[static_cast<size_t>(i)]) << i;
        else
            EXPECT_EQ(back.Values()[i], before[static_cast<size_t>(i)]) << i;
    }
}

TEST(FitModelHead, ADiodeFitNeverChangesItsSettings)
{
    const std::vector<double> xs = FitTestRamp(-0.2, 0.8, 60);
    auto truth = FitTestModel(14);
    // Io and Rs differ from the defaults, so the fits below have something to move; Io starts at
    // 1e-6 and must leave it.
    truth->Values()[0] = 3e-6;
    truth->Values()[2] = 0.4;
    const std::vector<double> ys = FitTestCurve(*truth, xs);
    Arry x = FitTestVector(xs);
    Arry y = FitTestVector(ys);

    auto fresh = FitTestModel(14);
    Head h = Store(*fresh);
    PutU16LE(h.data() + 302, 7);  // an old record: T and cells become settings
    PutU16LE(h.data() + 2 + 2 * 5, 1);  // and a stored flag that says free
    FitModel old;
    ASSERT_EQ(old.FromRecord(h.data(), h.size()), nullptr);
    for (FitModel* model : {fresh.get(), &old}) {
        // Indices 5 to 8 are T, cells, steps and tolerance. They must come back exactly equal,
        // whatever their stored flags say.
        const std::vector<double> settings(model->Values() + 5, model->Values() + 9);
        model->Fit(50, x, y, nullptr, 1e-10);
        EXPECT_EQ(std::vector<double>(model->Values() + 5, model->Values() + 9), settings);
        EXPECT_NE(model->Values()[0], 1e-6);
    }
    EXPECT_EQ(fresh->Flags()[5], 0);  // the blocks keep their flags
    EXPECT_EQ(old.Flags()[5], 1);
    EXPECT_EQ(old.Flags()[7], 2);
    // The fit works with the engine flags, where the settings are held at 0 even though the
    // model's own flags read 1 and 2.
    EXPECT_EQ(old.EngineFlags()[5], 0);
    EXPECT_EQ(old.EngineFlags()[7], 0);
}

// The head carries values and flags but not the program text. It is therefore read first, and
// loading the text afterwards must keep the stored 3 and -1 rather than fall back to the text's
// own a=1, b=0.
TEST(FitModelHead, TheUserModelReadsItsTextFromItsEntry)
{
    const std::string path = TestTempPath("usermodel.xdf");
    const char text[] = "Var a=1, b=0; y = a*x + b";
    {
        XtdDataFile w;
        ASSERT_EQ(w.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(w.WriteCString(text, 1, 31), nullptr);
        ASSERT_EQ(w.WriteCString("kein Programm", 2, 1), nullptr);
        ASSERT_EQ(w.Close(true), nullptr);
    }
    FitModel source(text);
    source.Values()[0] = 3.0;
    source.Values()[1] = -1.0;
    source.SetFree(1, false);
    const Head h = Store(source);

    FitModel model(FindFitModel(15));
    ASSERT_EQ(model.FromRecord(h.data(), h.size()), nullptr);
    LevenMarqFit* engine = model.NonlinearEngine();
    ASSERT_NE(engine, nullptr);
    // The restart mark is set on purpose, so that the check below shows that loading the text
    // clears it.
    model.MarkRestart();
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    ASSERT_EQ(r.SeekEntry(0, XdfStrings), nullptr);
    ASSERT_EQ(model.LoadUserFunction(r), nullptr);
    // The same engine object has to survive the load, since its address was taken before.
    EXPECT_EQ(model.NonlinearEngine(), engine);
    EXPECT_FALSE(model.RestartPending());
    EXPECT_EQ(model.SourceText(), text);
    EXPECT_EQ(model.Values()[0], 3.0);
    EXPECT_EQ(model.Values()[1], -1.0);
    EXPECT_EQ(model.Flags()[1], 0);
    const std::vector<double> xs = FitTestRamp(0, 4, 20);
    std::vector<double> ys;
    for (double v : xs)
        ys.push_back(2.0 * v - 1.0);
    Arry x = FitTestVector(xs);
    Arry y = FitTestVector(ys);
    model.Fit(100, x, y, nullptr, 1e-12);
    EXPECT_NEAR(model.Values()[0], 2.0, 1e-6);
    EXPECT_EQ(model.Values()[1], -1.0);
    // A read error leaves the text as it was.
    ASSERT_EQ(r.SeekEntry(0, XdfString), nullptr);
    EXPECT_NE(model.LoadUserFunction(r), nullptr);
    EXPECT_EQ(model.SourceText(), text);
}

}  // namespace ORV_UNITY_ID
