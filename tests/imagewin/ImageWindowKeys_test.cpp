/*
 * Pins down which command id ImageWindowKeyCommand returns for a key press, described by Qt key
 * code, modifiers and typed text. The rows of one table run through a single parameterised test
 * body, so a new shortcut needs only a new row. An expected id of 0 means that the press sends no
 * command, and some rows exist just to hold that down.
 */
#include "imagewin/ImageWindowKeys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// One key press with the command id it must give. The name becomes part of the gtest case name, so
// it must be unique in the table and use only letters, digits and underscores.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    // UTF-8 text the press types. The Ctrl and Alt rows mostly leave it empty, so there the key
    // code and modifiers alone must decide.
    const char* text;
    int command;
};

// gtest finds this by argument lookup and prints the row's name when a case fails, instead of the
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.name; }

class KeyTableTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTableTest, TheKeySendsItsCommand)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(ImageWindowKeyCommand(c.key, c.mods, QString::fromUtf8(c.text)), c.command);
}

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// Several rows separate character from key code. Apostrophe with Shift and text "#" gives 17899
// just as the NumberSign key does, yet "#" with Alt gives 0. Likewise R with "r" gives 18431,
// while Shift+R with "R" gives 0.
INSTANTIATE_TEST_SUITE_P(
    ImageWindowKeys, KeyTableTest,
    testing::Values(KeyCase{"CloseAll", Qt::Key_F4, kCtrl | kShift, "", 11715},
                    KeyCase{"DarkMenu", Qt::Key_D, kAlt, "", 17830},
                    KeyCase{"FlatMenu", Qt::Key_F, kAlt, "", 17831},
                    KeyCase{"BadPixelMenu", Qt::Key_X, kAlt, "", 17833},
                    KeyCase{"SectionMenu", Qt::Key_A, kAlt, "", 17834},
                    KeyCase{"CopyMenu", Qt::Key_K, kAlt, "", 17835},
                    KeyCase{"ListMenu", Qt::Key_L, kAlt, "", 17836},
                    KeyCase{"Red", Qt::Key_R, kNone, "r", 18431},
                    KeyCase{"ShiftRedIsNoKey", Qt::Key_R, kShift, "R", 0},
                    KeyCase{"Info", Qt::Key_I, kNone, "i", 18245},
                    KeyCase{"FitByCharacter", Qt::Key_NumberSign, kNone, "#", 17899},
                    KeyCase{"FitWithShiftedHash", Qt::Key_Apostrophe, kShift, "#", 17899},
                    KeyCase{"PlusCharacter", Qt::Key_Plus, kShift, "+", 17881},
                    KeyCase{"CtrlPlus", Qt::Key_Plus, kCtrl, "", 17881},
                    KeyCase{"CtrlEqualKey", Qt::Key_Equal, kCtrl, "", 17881},
                    KeyCase{"KeypadMinus", Qt::Key_Minus, Qt::KeypadModifier, "-", 17882},
                    KeyCase{"CtrlMinus", Qt::Key_Minus, kCtrl, "", 17882},
                    KeyCase{"Open", Qt::Key_O, kCtrl, "", 18125},
                    KeyCase{"CopyBitmap", Qt::Key_C, kCtrl, "", 18191},
                    KeyCase{"CopyAll", Qt::Key_C, kCtrl | kShift, "", 18190},
                    KeyCase{"PasteSettings", Qt::Key_V, kCtrl | kShift, "", 18238},
                    KeyCase{"PasteSection", Qt::Key_V, kCtrl | kAlt, "", 18236},
                    KeyCase{"Stack", Qt::Key_I, kCtrl, "", 18252},
                    KeyCase{"Background", Qt::Key_U, kCtrl, "", 17852},
                    KeyCase{"MarkSections", Qt::Key_4, kNone, "4", 17885},
                    KeyCase{"ShowSection2", Qt::Key_2, kNone, "2", 17887},
                    KeyCase{"MarkRegions", Qt::Key_0, kNone, "0", 17891},
                    KeyCase{"ExtendRegions", Qt::Key_0, kAlt, "", 17890},
                    KeyCase{"DefineSection3", Qt::Key_3, kAlt, "", 18259},
                    KeyCase{"Escape", Qt::Key_Escape, kNone, "", 17880},
                    KeyCase{"LineUp", Qt::Key_Up, kNone, "", 17860},
                    KeyCase{"TenLinesRight", Qt::Key_Right, kCtrl, "", 17867},
                    KeyCase{"PageDown", Qt::Key_PageDown, kNone, "", 17871},
                    KeyCase{"FarEnd", Qt::Key_PageDown, kCtrl, "", 17875},
                    KeyCase{"UnknownKey", Qt::Key_Q, kNone, "q", 0},
                    KeyCase{"AltHashIsNoKey", Qt::Key_NumberSign, kAlt, "#", 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
