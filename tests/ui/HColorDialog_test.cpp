// The colour dialog over the palette with scripted answers (cancel, OK on a
// colour none of the custom colours equals, equal custom colours, edited
// ones and the changed bit), and the palette in the settings: reading the
// "RGB%d" values with clamping and malformed values, and the round trip.
#include "ui/HColorDialog.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <fstream>
#include <memory>
#include <sstream>

#include "data/ColorPalette.h"
#include "platform/Prompts.h"
#include "settings/ProfileSection.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kKey = "Software\\Morwent\\Orvanex";

// The prompts are declared before the scope that installs them, so the scope ends first. The const
// original starts out like palette, so comparing the two shows what a call changed.
struct ColorDialogRun : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QWidget owner;
    ColorPalette palette;
    const ColorPalette original;
};

}  // namespace

TEST_F(ColorDialogRun, CancelKeepsThePaletteWhateverWasEdited)
{
    prompts.QueueColorDialog(false, 0x123456, {{2, 0x010203}, {9, 0x0A0B0C}});
    EXPECT_EQ(RunColorDialog(&owner, palette, 77), -1);
    EXPECT_FALSE(palette.Differs(original));
    // The dialog saw the palette as its custom colours, with the help topic.
    ASSERT_EQ(prompts.ColorQuestions().size(), 1u);
    const ColorQuestion& q = prompts.ColorQuestions()[0];
    EXPECT_EQ(q.helpTopic, 77);
    for (int i = 0; i < ColorPalette::kSize; ++i)
        EXPECT_EQ(q.custom[i], original.GetColor(i)) << i;
    EXPECT_EQ(prompts.Questions()[0].owner, &owner);
}

TEST_F(ColorDialogRun, OkOnAColourOutsideTheCustomColoursTakesTheEdits)
{
    prompts.QueueColorDialog(true, 0x123456, {{4, 0x445566}});
    // The edit to entry 4 is taken, yet the result is plain -1, since no entry equals 0x123456.
    // Bit 31, the mark of a change, is already set in -1, so -1 alone doesn't tell a caller
    // whether the palette changed.
    EXPECT_EQ(RunColorDialog(&owner, palette, 0), -1);
    EXPECT_EQ(palette.GetColor(4), 0x445566u);
    for (int i = 0; i < ColorPalette::kSize; ++i) {
        if (i != 4) {
            EXPECT_EQ(palette.GetColor(i), original.GetColor(i)) << i;
        }
    }
}

TEST_F(ColorDialogRun, TheLastEqualCustomColourIsTheAnswer)
{
    palette.SetColor(3, 0x00ABCDEF);
    palette.SetColor(7, 0x00ABCDEF);
    prompts.QueueColor(0x00ABCDEF);
    EXPECT_EQ(RunColorDialog(&owner, palette, 0), 7);
    // The dialog opens with the colour chosen last.
    prompts.QueueColor(palette.GetColor(1));
    EXPECT_EQ(PickPaletteColor(&owner, palette, 0), 1);
    // The second question starts from the colour the first call chose, so that colour outlives a
    // call and is shared by RunColorDialog and PickPaletteColor.
    EXPECT_EQ(prompts.ColorQuestions()[1].color, 0x00ABCDEFu);
}

TEST_F(ColorDialogRun, AnEditedCustomColourSetsBit31WhichPickDrops)
{
    prompts.QueueColorDialog(true, 0x00102030, {{7, 0x00102030}});
    // Index 7 with the changed bit is 0x80000007, negative as an int, hence the cast. Code that
    // uses the raw result as an index must clear bit 31 first.
    EXPECT_EQ(static_cast<uint32_t>(RunColorDialog(&owner, palette, 0)), 0x80000007u);
    EXPECT_EQ(palette.GetColor(7), 0x00102030u);

    prompts.QueueColorDialog(true, 0x00405060, {{7, 0x00405060}});
    EXPECT_EQ(PickPaletteColor(&owner, palette, 0), 7);
    // 0x405060 was entry 7's colour before this edit. The match runs over the edited colours, so
    // the old value finds nothing.
    prompts.QueueColorDialog(true, 0x00405060, {{7, 0x00405061}});
    EXPECT_EQ(EditPaletteColors(&owner, palette, 0), -1);  // changed, but no entry is the colour
    EXPECT_EQ(palette.GetColor(7), 0x00405061u);
    // Cancelled without a script: nothing changes.
    EXPECT_EQ(PickPaletteColor(&owner, palette, 0), -1);
}

namespace {

struct PaletteSettings : testing::Test {
    RegistryStore store{TestTempPath("Farben.reg"), RegistryStore::Root::CurrentUser};
    ProfileSection section{store, kKey, "Client"};
    ColorPalette palette;
    const ColorPalette original;
};

}  // namespace

TEST_F(PaletteSettings, ThreeNumbersSetAnEntryAnythingElseLeavesIt)
{
    // Value names count from 1 and entries from 0, so RGB1 fills entry 0.
    section.WriteString("RGB1", "300,0,0");
    section.WriteString("RGB2", "1,2");
    section.WriteString("RGB3", "");
    section.WriteString("RGB4", "a,b,c");
    section.WriteString("RGB5", "-7,128,64");
    // Malformed values don't make the load fail: it returns true while entries 1 to 3 keep their
    // colours.
    EXPECT_TRUE(HColorDialog::LoadCustomColors(palette, &section, "RGB%d"));
    EXPECT_EQ(palette.GetColor(0), 0x0000FFu);  // red clamped to 255
    EXPECT_EQ(palette.GetColor(1), original.GetColor(1));
    EXPECT_EQ(palette.GetColor(2), original.GetColor(2));
    EXPECT_EQ(palette.GetColor(3), original.GetColor(3));
    // Red sits in the lowest byte: "-7,128,64" gives red 0 after clamping, green 0x80 and blue
    // 0x40, together 0x408000.
    EXPECT_EQ(palette.GetColor(4), 0x408000u);
    for (int i = 5; i < ColorPalette::kSize; ++i)
        EXPECT_EQ(palette.GetColor(i), original.GetColor(i)) << i;
}

TEST_F(PaletteSettings, NoSectionGivesFalse)
{
    EXPECT_FALSE(HColorDialog::LoadCustomColors(palette, nullptr, "RGB%d"));
    EXPECT_FALSE(HColorDialog::SaveCustomColors(palette, nullptr, "RGB%d"));
    EXPECT_FALSE(palette.Differs(original));
}

TEST_F(PaletteSettings, SavedPaletteComesBackWhole)
{
    // For i up to 15 the three numbers stay within 0 to 255, so clamping can't alter them, and
    // they differ from entry to entry, so swapped entries would show.
    for (int i = 0; i < ColorPalette::kSize; ++i)
        palette.SetRGB(i, i * 16, 255 - i, i * 3 + 1);
    ASSERT_TRUE(HColorDialog::SaveCustomColors(palette, &section, "RGB%d"));
    ASSERT_TRUE(section.Flush());
    std::stringstream file;
    file << std::ifstream(store.Path()).rdbuf();
    EXPECT_NE(file.str().find("\"RGB1\"=\"0,255,1\""), std::string::npos) << file.str();
    EXPECT_NE(file.str().find("\"RGB16\"=\"240,240,46\""), std::string::npos) << file.str();

    // A second store reads the file again, so the comparison covers what was written and not what
    // the first store holds in memory.
    RegistryStore again(store.Path(), RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(again.Load());
    ProfileSection reread(again, kKey, "Client");
    ColorPalette loaded;
    ASSERT_TRUE(HColorDialog::LoadCustomColors(loaded, &reread, "RGB%d"));
    EXPECT_FALSE(loaded.Differs(palette));
}

}  // namespace ORV_UNITY_ID
