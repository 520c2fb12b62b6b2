#include "imagedoc/ManualAlignment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "AlignTextures.h"
#include "DocTestSupport.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 200, kH = 160;

// The window's side: frames from memory, the timer and the sound recorded.
class FakeHost : public ManualAlignHost {
public:
    std::map<int32_t, Arry> frames;
    int beeps = 0;
    bool timerPending = false;
    int loads = 0;
    bool LoadFrame(int32_t p, Arry& image, std::string& error) override
    {
        ++loads;
        auto it = frames.find(p);
        if (it == frames.end()) {
            error = "Datei nicht gefunden!";
            return false;
        }
        image.Assign(it->second, 0);
        return true;
    }
    bool AutoMatchSetup(bool, int) override { return true; }
    void Beep() override { ++beeps; }
    void StartTimer() override { timerPending = true; }
    void ShowListFrame(int32_t, uint32_t) override {}
    void EndListFrame() override {}
};

// A master (entry 0) and frames 1 .. n-1 of the texture, each with a shift;
// select bits per entry.
struct Rig {
    AlignTexture tex{kW, kH};
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    ImageList list;
    FakeHost host;
    std::unique_ptr<ManualAlignment> ma;

    Rig(const std::vector<std::pair<double, double>>& shifts, const std::vector<uint16_t>& select)
    {
        for (size_t p = 0; p < shifts.size(); ++p) {
            list.SetEntry(static_cast<int32_t>(p), "frame" + std::to_string(p) + ".fits");
            ImageListEntry e = GetDefaultEntry();
            e.Number = static_cast<int32_t>(p);
            e.Select = p < select.size() ? select[p] : 0;
            list.PutEntry(static_cast<int32_t>(p), e);
            host.frames[static_cast<int32_t>(p)] =
                AlignTextureImage(tex, kW, kH, shifts[p].first, shifts[p].second);
        }
        list.Master_Index = 0;
        doc.LendList(&list);
        doc.View().ownParams.format = kKindRGB16;
        doc.SetLocalImage(AlignTextureImage(tex, kW, kH), false);
        const SubFieldRange s1[2] = {AlignRange(50, 100), AlignRange(30, 100)};
        doc.Sections().Set(0, s1);
        ma = std::make_unique<ManualAlignment>(doc, questions, host);
        ManualAlignSettings& s = ma->settings;
        s.levels[0] = s.levels[1] = s.levels[2] = 1;
        s.options = 0;
        s.method = 2;
        s.resolution = 0;
        s.searchRadius = 1;
        s.searchCount = 3;
    }
    void RunTimer()
    {
        for (int guard = 0; host.timerPending && guard < 100; ++guard) {
            host.timerPending = false;
            ma->LimitStep();
        }
    }
    ImageListEntry Entry(int32_t p) const { return list.GetEntry(p); }
};

std::vector<uint8_t> Record(const ImageListEntry& e)
{
    std::vector<uint8_t> bytes(ImageListEntry::kSize);
    e.Encode(bytes.data());
    return bytes;
}

} // namespace

// Stepping visits the entries the options leave: all but the master,
// marked only, unmarked only; both options together refuse with the box.
TEST(ManualAlignment, StepToNextFollowsTheOptions)
{
    const std::vector<uint16_t> select = {0, 1, 0, 1, 0, 1};
    struct Case {
        const char* name;
        uint16_t options;
        std::vector<int32_t> visited;
    };
    const Case cases[] = {
        {"all", 0, {1, 2, 3, 4, 5}},
        {"marked only", ManualAlignSettings::kMarkedOnly, {1, 3, 5}},
        {"marked locked", ManualAlignSettings::kLockMarked, {2, 4}},
        {"both", ManualAlignSettings::kMarkedOnly | ManualAlignSettings::kLockMarked, {}},
    };
    for (const Case& c : cases) {
        Rig rig(std::vector<std::pair<double, double>>(6, {0.0, 0.0}), select);
        rig.ma->settings.options = c.options;
        std::vector<int32_t> visited;
        while (rig.ma->StepToNext())
            visited.push_back(rig.ma->ListPosition());
        EXPECT_EQ(visited, c.visited) << c.name;
        if (c.visited.empty()) {
            ASSERT_FALSE(rig.questions.errors.empty());
            EXPECT_EQ(rig.questions.errors.back(), ManualAlignment::kBothOptionsText);
            EXPECT_EQ(rig.questions.captions.back(), "Achtung:");
        } else {
            EXPECT_EQ(rig.ma->ListPosition(), c.visited.back()) << "stays at the last";
        }
    }
}

// The list's stored position behind the last usable entry starts again at
// the first; a stored position in the middle continues after it.
TEST(ManualAlignment, StartContinuesAtTheStoredPosition)
{
    for (const auto& [stored, expected] : std::vector<std::pair<int32_t, int32_t>>{{9, 1}, {4, 1}, {1, 2}, {-1, 1}}) {
        Rig rig(std::vector<std::pair<double, double>>(5, {0.0, 0.0}), {0, 0, 0, 0, 1});
        rig.ma->settings.options = ManualAlignSettings::kLockMarked;
        rig.list.AlignPosition = stored;
        ASSERT_TRUE(rig.ma->Start());
        EXPECT_EQ(rig.ma->ListPosition(), expected) << stored;
        EXPECT_EQ(rig.ma->Title(), "Ausrichten (" + std::to_string(expected + 1) + "/5) - frame" +
                                       std::to_string(expected) + ".fits");
        ASSERT_TRUE(rig.ma->CanClose());
        EXPECT_EQ(rig.list.AlignPosition, expected - 1);
    }
}

// Taking over stores the shift found, the rating T x 256 (clipped), the
// mark and the gain, clears the matched flag and steps on.
TEST(ManualAlignment, TakeOverStoresTheAlignmentAndRating)
{
    for (int method : {2, 3}) {
        Rig rig({{0, 0}, {3, -2}, {1, 1}}, {0, ImageListEntry::kMatched, 0});
        rig.ma->settings.method = static_cast<uint16_t>(method);
        rig.ma->settings.searchRadius = 3;
        rig.ma->settings.options = ManualAlignSettings::kAutoAdjust | ManualAlignSettings::kFromOwnPosition;
        ASSERT_TRUE(rig.ma->Start());
        EXPECT_TRUE(rig.ma->Moved()); // searched at once
        const double t = rig.ma->Comparison().TotalComparison();
        rig.ma->SetGain(1.5);
        const double t2 = rig.ma->Comparison().TotalComparison();
        ASSERT_TRUE(rig.ma->TakeOver(true));
        EXPECT_EQ(rig.ma->ListPosition(), 2);
        const ImageListEntry e = rig.Entry(1);
        EXPECT_EQ(e.X, 3 * 256.0f);
        EXPECT_EQ(e.Y, -2 * 256.0f);
        EXPECT_EQ(e.Select, ImageListEntry::kMarked);
        EXPECT_EQ(e.Preamp, 1.5f);
        EXPECT_EQ(e.Mismatch, static_cast<uint16_t>(std::min(65535.0, t2 * 256.0))) << method;
        if (method == 3) {
            EXPECT_EQ(e.Mismatch, 65535);
        }
        EXPECT_GE(t, 0.0);
        EXPECT_EQ(e.Trans.order, 1);
        // The last frame: nothing follows.
        EXPECT_FALSE(rig.ma->TakeOver(false));
        EXPECT_EQ(rig.Entry(2).Select, 0);
        EXPECT_EQ(rig.Entry(2).X, 256.0f);
    }
}

// ".., Ausrichtungsdaten unverändert lassen" leaves an unmarked entry's
// record byte for byte; closing without a better alignment leaves it too.
TEST(ManualAlignment, UnchangedAndClosedEntriesKeepTheirRecords)
{
    Rig rig({{0, 0}, {2, 1}, {0, 0}}, {0, 0, 0});
    ImageListEntry before = rig.Entry(1);
    before.X = 100.0f;
    before.Mismatch = 77;
    rig.list.PutEntry(1, before);
    ASSERT_TRUE(rig.ma->Start());
    ASSERT_TRUE(rig.ma->Comparison().MoveBy(0, 0, 0, -1, false)); // a search
    rig.ma->KeepUnchanged();
    EXPECT_EQ(Record(rig.Entry(1)), Record(before));
    EXPECT_EQ(rig.ma->ListPosition(), 2);

    const ImageListEntry last = rig.Entry(2);
    ASSERT_TRUE(rig.ma->Comparison().MoveBy(0, 512, 0, 0, false));
    ASSERT_TRUE(rig.ma->CanClose()); // reference 0: no question
    EXPECT_TRUE(rig.questions.texts.empty());
    EXPECT_EQ(Record(rig.Entry(2)), Record(last));
}

// Closing after a move asks to take over only while T is at or below the
// reference; Yes takes over with the mark, Cancel keeps the dialog open.
TEST(ManualAlignment, CloseAsksOnlyAtOrBelowTheReference)
{
    struct Case {
        const char* name;
        double limit;
        ImageQuestions::Answer answer;
        bool asked, closes, marked;
    };
    const Case cases[] = {
        {"above", 0.0, ImageQuestions::Yes, false, true, false},
        {"below, yes", 1e6, ImageQuestions::Yes, true, true, true},
        {"below, no", 1e6, ImageQuestions::No, true, true, false},
        {"below, cancel", 1e6, ImageQuestions::Cancel, true, false, false},
    };
    for (const Case& c : cases) {
        Rig rig({{0, 0}, {0, 0}}, {0, 0});
        rig.ma->settings.limit = c.limit;
        ASSERT_TRUE(rig.ma->Start());
        ASSERT_TRUE(rig.ma->Comparison().MoveBy(0, 256, 0, 0, false));
        rig.questions.answers.push_back(c.answer);
        EXPECT_EQ(rig.ma->CanClose(), c.closes) << c.name;
        EXPECT_EQ(!rig.questions.texts.empty(), c.asked) << c.name;
        if (c.asked) {
            EXPECT_EQ(rig.questions.texts.back(), ManualAlignment::kCloseText);
            EXPECT_EQ(rig.questions.captions.back(), "Bildausrichtung beenden");
        } else {
            rig.questions.answers.clear();
        }
        EXPECT_EQ(rig.Entry(1).IsMarked(), c.marked) << c.name;
    }
}

// With "Auto-&Justage" a new frame starts where the previous one was
// aligned and is searched there; without it the frame starts there too
// (".. ab aktueller &Position" is off) and is not searched.
TEST(ManualAlignment, AutoAdjustStartsAtThePreviousFramesPosition)
{
    for (bool autoAdjust : {true, false}) {
        Rig rig({{0, 0}, {20, -15}, {21, -15}}, {0, 1, 0});
        ImageListEntry first = rig.Entry(1);
        first.X = 20 * 256, first.Y = -15 * 256;
        rig.list.PutEntry(1, first);
        rig.ma->settings.options = autoAdjust ? ManualAlignSettings::kAutoAdjust : 0;
        ASSERT_TRUE(rig.ma->Start());
        ASSERT_TRUE(rig.ma->TakeOver(true));
        ASSERT_EQ(rig.ma->ListPosition(), 2);
        EXPECT_EQ(rig.ma->Moved(), autoAdjust);
        ImageListEntry e = rig.Entry(2);
        rig.ma->Comparison().StoreEntry(e);
        EXPECT_EQ(e.X, autoAdjust ? 21 * 256.0f : 20 * 256.0f);
        EXPECT_EQ(e.Y, -15 * 256.0f);
    }
}

// "&Auto-Limit" takes frames over while T stays at or below the value it
// started with and stops at the first worse frame with the sound;
// "     ... bis &Limit:" with limit 0 starts from T; "&Stop" ends silently.
TEST(ManualAlignment, LimitRuns)
{
    // Frames 1 and 2 equal the master, frame 3 is another part of the texture.
    const std::vector<std::pair<double, double>> shifts = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    struct Case {
        const char* name;
        int kind; // 0 auto, 1 to limit, 2 to limit with a high stop value, 3 stopped
        std::vector<bool> marked;
        std::vector<bool> rated;
        int beeps;
    };
    const Case cases[] = {
        {"auto-limit", 0, {true, true, false, false}, {true, true, false, false}, 1},
        {"to limit 0", 1, {true, true, false, false}, {true, true, false, false}, 1},
        {"stop above 999", 2, {true, true, false, true}, {true, true, true, true}, 1},
        {"stopped", 3, {true, false, false, false}, {true, false, false, false}, 0},
    };
    for (const Case& c : cases) {
        Rig rig(shifts, {});
        rig.host.frames[3] = AlignTextureImage(rig.tex, kW, kH, 37, 23);
        rig.ma->settings.stopAbove = c.kind == 2 ? 999 : 0;
        ASSERT_TRUE(rig.ma->Start());
        if (c.kind == 0 || c.kind == 3)
            rig.ma->StartAutoLimit();
        else
            rig.ma->StartLimitRun();
        if (c.kind == 1) {
            EXPECT_EQ(rig.ma->Reference(), 0.0);
        }
        if (c.kind == 3) {
            rig.ma->StartAutoLimit(); // the button reads "&Stop"
            EXPECT_EQ(rig.ma->RunState(), ManualAlignment::RunStopRequested);
        }
        rig.RunTimer();
        EXPECT_EQ(rig.ma->RunState(), ManualAlignment::RunOff) << c.name;
        EXPECT_EQ(rig.host.beeps, c.beeps) << c.name;
        for (int p = 1; p <= 4; ++p) {
            EXPECT_EQ(rig.Entry(p).IsMarked(), c.marked[p - 1]) << c.name << " entry " << p;
            EXPECT_EQ(rig.Entry(p).Mismatch != 0 || rig.Entry(p).IsMarked(), c.rated[p - 1]) << c.name << " " << p;
        }
    }
}

// The checks before the dialog: section 1 missing asks; sections outside
// the master give the assembled text, as information when one lies wholly
// outside, else as an error with OK and Cancel.
TEST(ManualAlignment, SectionChecksBeforeTheDialog)
{
    struct Case {
        const char* name;
        bool s1, s2;
        uint32_t x1, w1, x2, w2;
        ImageQuestions::Answer answer;
        const char* text;
        bool question, goesOn;
    };
    const Case cases[] = {
        {"no section", false, false, 0, 0, 0, 0, ImageQuestions::Yes, ManualAlignment::kNoSectionText, true, true},
        {"no section, no", false, false, 0, 0, 0, 0, ImageQuestions::No, ManualAlignment::kNoSectionText, true, false},
        {"inside", true, true, 10, 50, 100, 50, ImageQuestions::Yes, "", false, true},
        {"both wholly", true, true, 300, 50, 250, 50, ImageQuestions::Yes,
         "Achtung: Ausschnitt 1 + 2 liegen außerhalb des Masters!", false, false},
        {"1 partly", true, false, 180, 50, 0, 0, ImageQuestions::Yes,
         "Achtung: Ausschnitt 1 liegt teilweise außerhalb des Masters!", true, true},
        {"1 partly, cancel", true, false, 180, 50, 0, 0, ImageQuestions::Cancel,
         "Achtung: Ausschnitt 1 liegt teilweise außerhalb des Masters!", true, false},
        {"2 wholly", true, true, 10, 50, 200, 10, ImageQuestions::Yes,
         "Achtung: Ausschnitt 2 liegt außerhalb des Masters!", false, false},
        {"1 wholly 2 partly", true, true, 400, 50, 190, 50, ImageQuestions::Yes,
         "Achtung: Ausschnitt 1 + 2 liegen ganz oder teilweise außerhalb des Masters!", false, false},
    };
    for (const Case& c : cases) {
        Rig rig({{0, 0}, {0, 0}}, {});
        rig.doc.Sections().Reset(0);
        const SubFieldRange s1[2] = {AlignRange(c.x1, c.w1), AlignRange(10, 40)};
        const SubFieldRange s2[2] = {AlignRange(c.x2, c.w2), AlignRange(10, 40)};
        if (c.s1)
            rig.doc.Sections().Set(0, s1);
        if (c.s2)
            rig.doc.Sections().Set(1, s2);
        if (c.question)
            rig.questions.answers.push_back(c.answer);
        EXPECT_EQ(ManualAlignment::CheckSections(rig.doc, rig.questions), c.goesOn) << c.name;
        if (*c.text) {
            ASSERT_FALSE(rig.questions.texts.empty()) << c.name;
            EXPECT_EQ(rig.questions.texts.back(), c.text) << c.name;
            EXPECT_EQ(rig.questions.captions.back(), "Bilder ausrichten:") << c.name;
        } else {
            EXPECT_TRUE(rig.questions.texts.empty()) << c.name;
        }
    }
}

// Levels and backgrounds come from the view parameters once: a mosaic
// compares green only.
TEST(ManualAlignment, LevelsPresetFromTheViewParameters)
{
    for (bool mosaic : {false, true}) {
        ManualAlignSettings s;
        ImageViewParams params;
        params.gain = 2.85;
        params.offset = 0x1234;
        ManualAlignment::PresetLevels(s, params, uint16_t((mosaic ? int(kFormatBayer) : 0) | int(kKindRGB16)));
        for (int c = 0; c < 3; ++c) {
            const uint16_t expected = static_cast<uint16_t>(std::clamp(std::floor(params.ChannelGain(c) + 0.2), 1.0, 65535.0));
            EXPECT_EQ(s.levels[c], c == 1 || !mosaic ? expected : 0) << c;
            const int32_t off = params.ChannelOffset(c);
            EXPECT_EQ(s.backgrounds[c], off < 0x8100 ? off >> 8 : 128) << c;
        }
        const ManualAlignSettings kept = s;
        ManualAlignment::PresetLevels(s, params, 0);
        EXPECT_EQ(s.levels[2], kept.levels[2]) << "only while red is unset";
    }
}

}  // namespace ORV_UNITY_ID
