// The master option dialogs driven offscreen: every edit's default and range,
// the boxes each dialog enables and checks from what the window knows, and
// the checks after "&Ok" with their answers.
#include "imagewin/MasterDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Runs the flat, dark and hot pixel dialogs modally and checks them from inside and after closing.
// A test fills the context and the dialog state, queues box answers and a handler, then calls Run;
// the handler inspects controls by their id, edits them and clicks a button, after which the test
// reads the outcome and the stored values. State and context live as long as the test, so a second
// Run starts from what the first one left. Range checks of the single edits come from a table, the
// rules that join several controls from tests of their own.
enum class Kind { Flat, Dark, Hot };

// The prompts must be declared before the scope that is built on them, so that they also outlive
// it when members are destroyed in reverse order. The three states and the context are public
// members because handlers and the free function Stored use them.
struct Fixture : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    FlatDialogState flat;
    DarkDialogState dark;
    HotPixelDialogState hot;
    MasterDialogContext ctx;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    MasterDialogOutcome Run(Kind k)
    {
        switch (k) {
        case Kind::Flat: return RunFlatDialog(nullptr, flat, ctx);
        case Kind::Dark: return RunDarkDialog(nullptr, dark, ctx);
        default: return RunHotPixelDialog(nullptr, hot, ctx);
        }
    }
};

QLineEdit* Edit(QWidget* w, int id) { return FindCtrlAs<QLineEdit>(w, id); }

double Shown(QWidget* w, int id)
{
    QLineEdit* e = Edit(w, id);
    return e ? e->text().replace(',', '.').toDouble() : -12345;
}

void Type(QWidget* w, int id, const char* text)
{
    QLineEdit* e = Edit(w, id);
    ASSERT_NE(e, nullptr) << id;
    // setText clears the modified flag, so it has to be set again afterwards for the entry to look
    // typed by a user.
    e->setText(QString::fromUtf8(text));
    e->setModified(true);
}

QAbstractButton* Box(QWidget* w, int id) { return FindCtrlAs<QAbstractButton>(w, id); }
// A control that is not found reads as unchecked, and in the next helper as disabled, without
// dereferencing null.
bool Checked(QWidget* w, int id) { return Box(w, id) && Box(w, id)->isChecked(); }
bool Enabled(QWidget* w, int id) { return FindCtrl(w, id) && FindCtrl(w, id)->isEnabled(); }

// One edit: its default, the largest value it takes and entries it refuses.
struct EditCase {
    // Also the suffix of the generated test's name, so it must be unique in the table and consist
    // of letters, digits or underscores.
    const char* name;
    Kind kind;
    // Copied into the context; the two hot pixel edits of the dark dialog are tested with it set.
    bool bayer;
    int id;
    double shown;
    // Null for this or the next field skips that refusal check.
    const char* tooLow;
    const char* tooHigh;
    // The accepted entry that closes the dialog. In several rows it is the upper limit, in others
    // a lower one or a value between, as with 0 for DarkGreen and 100 for DarkRed.
    const char* top;
    double stored;
};

// GoogleTest finds this by argument lookup and prints the row's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Maps an edit's id to the field its value ends up in, so one test body serves the whole table. A
// new row needs its case here, or it would be compared with the gain.
double Stored(Fixture& f, const EditCase& c)
{
    switch (c.id) {
    case 18891: return f.flat.values.medianRadius;
    case 18896: return f.flat.values.medianCount;
    case 18897: return f.flat.values.meanRadius;
    case 18898: return f.flat.values.order;
    case 18899: return f.flat.values.tileWidth;
    case 18892: return f.flat.values.lowCut;
    case 18900: return f.flat.values.highCut;
    case 18893: return f.flat.weight;
    case 18931: return f.dark.values.limit[0];
    case 18932: return f.dark.values.limit[1];
    case 18933: return f.dark.values.limit[2];
    case 18934: return f.dark.values.meanLimit;
    case 18936: return f.dark.values.hotLimit;
    case 18939: return f.dark.values.hotLevel;
    case 18935: return f.dark.weight;
    case 18953: return f.hot.values.threshold;
    case 18954: return f.hot.values.radius;
    case 18955: return f.hot.values.saturation;
    // The three gain edits, 18894, 18937 and 18951, share this one field of the context.
    default: return f.ctx.decode.whiteScale;  // the gain edits
    }
}

struct Edits : Fixture, testing::WithParamInterface<EditCase> {};

} // namespace

TEST_P(Edits, ShowTheDefaultRefuseEntriesOutsideTheRangeAndTakeItsTop)
{
    const EditCase& c = GetParam();
    // With a source flag set and an existing master the gain and weight edits are enabled too,
    // which the handler checks first for its own edit.
    ctx.sourceFlags = 0x01;
    ctx.masterExists = true;
    ctx.bayer = c.bayer;
    flat.weight = dark.weight = 1;
    flat.options.bits &= ~0x100;  // no pixel cut, so no cut check interferes
    driver.Then([&](QWidget* w) {
        EXPECT_TRUE(Enabled(w, c.id));
        // The tolerance grows with the value, as the edit shows rounded text: for 255.996 it is
        // about 0.0256, for values up to 1 it is 0.0001.
        EXPECT_NEAR(Shown(w, c.id), c.shown, 1e-4 * std::max(1.0, std::abs(c.shown)));
        size_t boxes = prompts.Boxes().size();
        for (const char* bad : {c.tooLow, c.tooHigh}) {
            if (!bad)
                continue;
            Type(w, c.id, bad);
            ModalDriver::ClickCtrl(w, IDOK);
            EXPECT_TRUE(w->isVisible()) << bad;
            // The count is raised before comparing, so each refused entry must bring exactly one
            // more box and leave the dialog open.
            EXPECT_EQ(prompts.Boxes().size(), ++boxes) << bad;
        }
        Type(w, c.id, c.top);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    MasterDialogOutcome out = Run(c.kind);
    EXPECT_TRUE(out.ok);
    // Relative again, since 1e33 cannot be compared with a fixed small difference; the stored
    // value comes from the typed text, so the bound is far tighter than for the display.
    EXPECT_NEAR(Stored(*this, c), c.stored, 1e-9 * std::max(1.0, std::abs(c.stored)));
}

INSTANTIATE_TEST_SUITE_P(
    MasterDialogs, Edits,
    testing::Values(
        EditCase{"FlatMedianRadius", Kind::Flat, false, 18891, 5, "0", "101", "100", 100},
        EditCase{"FlatMedianCount", Kind::Flat, false, 18896, 0, "-1", "5001", "5000", 5000},
        EditCase{"FlatMeanRadius", Kind::Flat, false, 18897, 5, "0", "201", "200", 200},
        EditCase{"FlatOrder", Kind::Flat, false, 18898, 0, "-1", "17", "16", 16},
        EditCase{"FlatTileWidth", Kind::Flat, false, 18899, 0, "-1", "100001", "100000", 100000},
        EditCase{"FlatLowCut", Kind::Flat, false, 18892, 10, "-0.5", "256", "255.9961", 255.9961},
        EditCase{"FlatHighCut", Kind::Flat, false, 18900, 255.9961, "-0.5", "256", "0", 0},
        EditCase{"FlatWeight", Kind::Flat, false, 18893, 1, "-1", "2e33", "1e33", 1e33},
        EditCase{"FlatGain", Kind::Flat, false, 18894, 1, "0", "1e100", "1e99", 1e99},
        EditCase{"DarkRed", Kind::Dark, false, 18931, 255.996, "-1", "256", "100", 100},
        EditCase{"DarkGreen", Kind::Dark, false, 18932, 255.996, "-1", "256", "0", 0},
        EditCase{"DarkBlue", Kind::Dark, false, 18933, 255.996, "-1", "256", "255.9961", 255.9961},
        EditCase{"DarkMean", Kind::Dark, false, 18934, 255.996, "0.0039", "256", "0.003907", 0.003907},
        EditCase{"DarkHotLimit", Kind::Dark, true, 18936, 90, "-1", "100.5", "100", 100},
        EditCase{"DarkHotLevel", Kind::Dark, true, 18939, 0, "-1", "255.997", "255.99609375", 255.99609375},
        EditCase{"DarkWeight", Kind::Dark, false, 18935, 1, "-2e33", "2e33", "-1e33", -1e33},
        EditCase{"DarkGain", Kind::Dark, false, 18937, 1, "0", "1e100", "1e-99", 1e-99},
        EditCase{"HotThreshold", Kind::Hot, false, 18953, 1, "0.0039", "255.5", "255", 255},
        EditCase{"HotRadius", Kind::Hot, false, 18954, 1, "0", "51", "50", 50},
        EditCase{"HotSaturation", Kind::Hot, false, 18955, 256, "-1", "256.5", "256", 256},
        EditCase{"HotGain", Kind::Hot, false, 18951, 1, "-1", "1e100", "2", 2}),
    [](const testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

namespace {
// An empty type of its own, because TEST_F takes the suite name from the fixture and the plain
// tests need no table parameter.
struct MasterDialogs : Fixture {};
} // namespace

TEST_F(MasterDialogs, OptionWordsStartWithTheirDefaultsAndOnlyBoxedBits)
{
    EXPECT_EQ(flat.options.bits, 0x18103);
    EXPECT_EQ(flat.options.checkMask, 0x1FFFF);
    // The check mask without bit 0x200: 0x1FFFF - 0x200 = 0x1FDFF, so that one box starts
    // disabled.
    EXPECT_EQ(flat.options.checkEnable, 0x1FDFF);
    EXPECT_EQ(flat.options.radioValue, 2);
    EXPECT_EQ(dark.options.bits, 0x08);
    EXPECT_EQ(dark.options.checkMask, 0xFF);
    EXPECT_EQ(hot.options.bits, 0x14);
    EXPECT_EQ(hot.options.checkMask, 0x1FF);
    EXPECT_EQ(dark.lastRawMaster, -1);
    // Without a source that offers them, gain and zero are shown disabled.
    driver.Then([&](QWidget* w) {
        EXPECT_FALSE(Enabled(w, 18951));
        EXPECT_FALSE(Enabled(w, 18952));
        EXPECT_TRUE(Checked(w, 18961));
        EXPECT_FALSE(Enabled(w, 18963));  // the view subtracts no dark
        EXPECT_TRUE(Checked(w, 18963));
        ModalDriver::ClickCtrl(w, IDOK);
    });
    MasterDialogOutcome out = Run(Kind::Hot);
    EXPECT_TRUE(out.ok);
    // The word starts as 0x14, that is 0x10 and 0x04; the dark box is checked but disabled, so
    // 0x10 drops out and 0x04 remains.
    EXPECT_EQ(out.effectiveOptions & 0x1F, 0x04u);  // the disabled dark box never takes effect
    EXPECT_EQ(hot.values.options, out.effectiveOptions);
}

// Gain and zero, which apply to FITS, TIFF, float and camera RAW frames,
// stand in their group "FITS, RAW, Float" in each of the three dialogs.
TEST_F(MasterDialogs, GainAndZeroStandInTheirGroup)
{
    const struct {
        Kind kind;
        int gain;
    } cases[] = {{Kind::Flat, 18894}, {Kind::Dark, 18937}, {Kind::Hot, 18951}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        std::vector<std::string> groups;
        driver.Then([&](QWidget* w) {
            // In all three dialogs the zero edit has the id after the gain edit, so the gain's id
            // is enough for the table.
            for (int id : {c.gain, c.gain + 1}) {
                QWidget* edit = FindCtrl(w, id);
                ASSERT_NE(edit, nullptr);
                QWidget* p = edit->parentWidget();
                // Climbs from the edit to the nearest group box but stops at the dialog itself. An
                // edit outside a group then adds an empty title, and the comparison below fails.
                while (p && p != w && !qobject_cast<QGroupBox*>(p))
                    p = p->parentWidget();
                auto* group = qobject_cast<QGroupBox*>(p);
                groups.push_back(group ? group->title().toStdString() : std::string());
            }
            ModalDriver::ClickCtrl(w, IDCANCEL);
        });
        Run(c.kind);
        EXPECT_EQ(groups, (std::vector<std::string>{"FITS, RAW, Float", "FITS, RAW, Float"}));
    }
}

TEST_F(MasterDialogs, DarkWithAllLimitsUnreachableIsRefusedUntilOneCanBeExceeded)
{
    driver.Then([&](QWidget* w) {
        // With this box checked the pixel cut needs a limit that some pixel can exceed, and the
        // defaults of about 255.996 offer none.
        Box(w, 18941)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDOK);
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
        EXPECT_NE(prompts.Boxes()[0].text.find("Weder das Pixel-Limit der Einzelfarben"), std::string::npos);
        EXPECT_TRUE(w->isVisible());
        // Lowering one colour is enough: 255.98 for green can be exceeded, and the second click
        // brings no further box.
        Type(w, 18932, "255.98");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    MasterDialogOutcome out = Run(Kind::Dark);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_TRUE(dark.values.cutBright);
    EXPECT_TRUE(dark.values.fillGaps);
}

TEST_F(MasterDialogs, NoToTheDarkTypeQuestionReplacesTheExistingDark)
{
    ctx.masterExists = true;
    ctx.darkRelatable = true;
    ctx.imageIsRaw = true;  // the frames are no raw master, the window's image is raw
    dark.weight = 2;
    dark.options.bits = 0x0D;
    // A reachable red limit keeps the refusal of unreachable limits away, so the boxes counted
    // below are the type question alone.
    dark.values.limit[0] = 100;
    // Answers are used up in order: Cancel meets the first click and returns to the dialog, No
    // meets the second and closes it.
    prompts.QueueAnswer(IDCANCEL);
    prompts.QueueAnswer(IDNO);
    driver.Then([&](QWidget* w) {
        ModalDriver::ClickCtrl(w, IDOK);
        EXPECT_TRUE(w->isVisible());  // cancel returns to the dialog
        ModalDriver::ClickCtrl(w, IDOK);
    });
    MasterDialogOutcome out = Run(Kind::Dark);
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[1].caption, "Dark-Berechnung:");
    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(out.overwriteDark);
    EXPECT_EQ(dark.weight, 0);
    // The word was set to 0x0D, which contains 0x04; No clears that bit in the effective options,
    // while Yes further down keeps it.
    EXPECT_EQ(out.effectiveOptions & 0x04, 0u);  // no relation to the replaced dark's level
    EXPECT_TRUE(dark.values.cutBright);

    // Yes merges with the existing dark as before.
    dark.weight = 2;
    prompts.QueueAnswer(IDYES);
    driver.Then([&](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    out = Run(Kind::Dark);
    EXPECT_TRUE(out.ok);
    EXPECT_FALSE(out.overwriteDark);
    EXPECT_EQ(dark.weight, 2);
    EXPECT_EQ(out.effectiveOptions & 0x04, 0x04u);
}

TEST_F(MasterDialogs, FirstRawDarkChecksTheRawMasterAndReadsTheSensorUntouched)
{
    ctx.sourceFlags = 0x1F;
    // Scale 2.5 and offset 100 are given so that the 1 and 0 shown by the dialog can only come
    // from its own rule for a first raw dark, not from the context.
    ctx.decode.whiteScale = 2.5;
    ctx.decode.blackOffset = 100;
    driver.Then([&](QWidget* w) {
        EXPECT_TRUE(Checked(w, 18947));
        for (int id : {18945, 18946, 18948}) {
            EXPECT_FALSE(Checked(w, id)) << id;
            EXPECT_TRUE(Enabled(w, id)) << id;
        }
        EXPECT_DOUBLE_EQ(Shown(w, 18937), 1);
        EXPECT_DOUBLE_EQ(Shown(w, 18938), 0);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    MasterDialogOutcome out = Run(Kind::Dark);
    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(out.rawMaster);
    EXPECT_EQ(dark.lastRawMaster, -1);  // a checked box leaves the choice undecided
    EXPECT_EQ(ctx.decode.rawFlags, 0x04 | 0x20 | 0x10);

    // Unchecked once, it stays unchecked for the rest of the run.
    driver.Then([&](QWidget* w) {
        Box(w, 18947)->setChecked(false);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_FALSE(Run(Kind::Dark).rawMaster);
    // Clearing the box is a decision and is stored as 0, which the third opening below reads back
    // instead of checking the box again.
    EXPECT_EQ(dark.lastRawMaster, 0);
    driver.Then([&](QWidget* w) {
        EXPECT_FALSE(Checked(w, 18947));
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_FALSE(Run(Kind::Dark).ok);
}

TEST_F(MasterDialogs, HotLimitShowsAHundredForASingleImage)
{
    ctx.bayer = true;
    ctx.singleImage = true;
    driver.Then([&](QWidget* w) {
        // The stored default is 90, as in the table of edits; with a single image the dialog shows
        // 100 in its place.
        EXPECT_DOUBLE_EQ(Shown(w, 18936), 100);
        EXPECT_FALSE(Enabled(w, 18934));
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    Run(Kind::Dark);
    // A limit of 0 is not replaced, so only the display of other values can change for a single
    // image.
    dark.values.hotLimit = 0;
    driver.Then([&](QWidget* w) {
        EXPECT_DOUBLE_EQ(Shown(w, 18936), 0);
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    Run(Kind::Dark);
}

TEST_F(MasterDialogs, BayerFlatWithFiltersAsksAndNoReturnsToTheDialog)
{
    ctx.bayer = true;
    ctx.patternIndex = 1;
    prompts.QueueAnswer(IDNO);
    prompts.QueueAnswer(IDYES);
    driver.Then([&](QWidget* w) {
        EXPECT_TRUE(Enabled(w, 18907));
        EXPECT_FALSE(Checked(w, 18907));
        EXPECT_TRUE(Checked(w, 18922));
        EXPECT_FALSE(Enabled(w, 18906));  // no dark to subtract
        EXPECT_FALSE(Checked(w, 18906));
        // This turns on the median filter, and a filter on a Bayer flat is what brings up the
        // question.
        Box(w, 18909)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDOK);
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].caption, "Flat-Berechnung:");
        EXPECT_TRUE(w->isVisible());
        ModalDriver::ClickCtrl(w, IDOK);
    });
    MasterDialogOutcome out = Run(Kind::Flat);
    EXPECT_TRUE(out.ok);
    EXPECT_TRUE(flat.values.keepMosaic);
    EXPECT_TRUE(flat.values.median);
    EXPECT_EQ(flat.values.patternIndex, 1);

    // Cancel ends the command.
    prompts.QueueAnswer(IDCANCEL);
    driver.Then([&](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    EXPECT_FALSE(Run(Kind::Flat).ok);
}

TEST_F(MasterDialogs, FlatRefusesAMonochromeFlatWithoutChannels)
{
    driver.Then([&](QWidget* w) {
        // The context describes no Bayer image here, so these two boxes are disabled.
        EXPECT_FALSE(Enabled(w, 18907));
        EXPECT_FALSE(Enabled(w, 18921));
        Box(w, 18908)->setChecked(true);
        for (int id : {18903, 18904, 18905})
            Box(w, id)->setChecked(false);
        ModalDriver::ClickCtrl(w, IDOK);
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_NE(prompts.Boxes()[0].text.find("Mindestens ein Farbkanal"), std::string::npos);
        Box(w, 18905)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_TRUE(Run(Kind::Flat).ok);
    // Only the last of the three channel boxes is checked, which gives the bit 4 in both fields.
    EXPECT_EQ(flat.values.monoChannels, 4);
    EXPECT_EQ(flat.values.channels, 4);
}

TEST_F(MasterDialogs, FlatPolynomialTilesMustLeaveAnInnerPartAboveTheOrder)
{
    ctx.currentImage = true;
    ctx.imageWidth = 100;
    ctx.imageHeight = 60;
    // OK to the tile question means going back to correct the entry, so the dialog stays open and
    // the same handler can go on.
    prompts.QueueAnswer(IDOK);
    driver.Then([&](QWidget* w) {
        Type(w, 18898, "5");
        Type(w, 18899, "5");  // no margin: the inner part is the tile, 5
        ModalDriver::ClickCtrl(w, IDOK);
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].caption, "Polynom- und Streifenkorrektur") << prompts.Boxes()[0].text;
        EXPECT_TRUE(w->isVisible());
        // The smallest width that fits: an inner part of 6 is above order 5, while 5 was not.
        Type(w, 18899, "6");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_TRUE(Run(Kind::Flat).ok);
    EXPECT_EQ(flat.values.tileWidth, 6u);
    EXPECT_EQ(flat.values.order, 5u);

    // Radial polynomials cannot be tiled; Cancel to the tile question ends the command.
    prompts.QueueAnswer(IDOK);  // the error box
    prompts.QueueAnswer(IDCANCEL);
    driver.Then([&](QWidget* w) {
        Box(w, 18916)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDOK);
        // The prompts keep counting over both runs: one box from the first run, one for the radial
        // polynomial.
        ASSERT_EQ(prompts.Boxes().size(), 2u);
        EXPECT_NE(prompts.Boxes()[1].text.find("Radialsymmetrische"), std::string::npos);
        Box(w, 18916)->setChecked(false);
        Type(w, 18899, "16");  // across 100 columns: tile 16, margins 2, inner 12
        // The inner part is 16 - 2 * 2 = 12, which is not above order 12, so the tile question
        // comes up and takes the queued Cancel.
        Type(w, 18898, "12");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_FALSE(Run(Kind::Flat).ok);
    EXPECT_EQ(prompts.Boxes().size(), 3u);
}

TEST_F(MasterDialogs, HotPixelsIntoTheDarkNeedAFittingDarkAndAYesToAMixedType)
{
    ctx.sourceFlags = 0x05;
    ctx.masterExists = true;
    ctx.imageIsRaw = true;
    // One answer for each click on OK: the error box is confirmed, No returns to the dialog, and
    // Yes lets the third click close it.
    prompts.QueueAnswer(IDOK);
    prompts.QueueAnswer(IDNO);
    prompts.QueueAnswer(IDYES);
    driver.Then([&](QWidget* w) {
        EXPECT_TRUE(Checked(w, 18966));
        Box(w, 18960)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDOK);  // a raw master, but the dark is not raw-sized
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
        // Without the raw master the size no longer conflicts, but the types now differ, as the
        // window's image is raw; the next click therefore asks instead of refusing.
        Box(w, 18966)->setChecked(false);
        ModalDriver::ClickCtrl(w, IDOK);
        ASSERT_EQ(prompts.Boxes().size(), 2u);
        EXPECT_EQ(prompts.Boxes()[1].caption, "Hotpixel-Berechnung:");
        EXPECT_TRUE(w->isVisible());
        ModalDriver::ClickCtrl(w, IDOK);
    });
    MasterDialogOutcome out = Run(Kind::Hot);
    EXPECT_TRUE(out.ok);
    EXPECT_FALSE(out.rawMaster);
    // The cleared raw master box is remembered as 0, as in the dark dialog.
    EXPECT_EQ(hot.lastRawMaster, 0);
    // Box 18960, hot pixels into the dark, is bit 0x02 of the options and survives both returns to
    // the dialog.
    EXPECT_EQ(hot.values.options & 0x02, 0x02u);
}

}  // namespace ORV_UNITY_ID
