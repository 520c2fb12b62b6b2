// The bound text and check-box controls: what they show, what they store, and
// the notification of typed changes.
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/TxtEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <cstring>
#include <vector>

#include "base/NewStr.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/HDialog.h"

namespace ORV_UNITY_ID {

namespace {

// A dialog recording the commands its controls send.
class Recorder : public HDialog {
public:
    Recorder() : HDialog(nullptr, DialogDescr{}) {}
    void HandleCommand(int id, int code, QObject* sender) override
    {
        // Recorded first, then passed on, so the base class still handles the command.
        commands.emplace_back(id, code);
        HDialog::HandleCommand(id, code, sender);
    }
    std::vector<std::pair<int, int>> commands;
};

} // namespace

TEST(TxtEdit, GrowsTheNewStrOnlyWhenTheTextDoesNotFit)
{
    // Declared before the edit, so the edit is destroyed first and is not left for its parent
    // dialog to delete.
    Recorder dlg;
    NewStr s = NewStr::InitEmpty();
    s.SetCapacity(9);  // capacity 10
    ASSERT_EQ(s.Capacity(), 10u);
    TxtEdit edit(&dlg, 1276, s);
    edit.setText("abcde");
    // Taken before the transfer: an unchanged pointer afterwards shows that the six bytes of
    // "abcde" with its terminator went into the existing storage.
    const char* before = s.Text();
    edit.TransferOut();
    EXPECT_EQ(s.Text(), before);
    EXPECT_STREQ(s.Text(), "abcde");
    edit.setText("0123456789");  // n = 11 is not below the capacity
    edit.TransferOut();
    // Only the minimum is checked, ten characters and the terminator; the string may reserve more.
    EXPECT_GE(s.Capacity(), 11u);
    EXPECT_STREQ(s.Text(), "0123456789");
}

TEST(TxtEdit, ShowsTheBoundTextUnmodifiedAndRefreshesIt)
{
    Recorder dlg;
    NewStr s = NewStr::InitCopy("Kommentar");
    TxtEdit edit(&dlg, 15438, s);
    EXPECT_EQ(edit.WindowText(), "Kommentar");
    EXPECT_FALSE(edit.IsModified());
    EXPECT_EQ(FindCtrl(&dlg, 15438), &edit);
    s.Assign("neu");
    // The mark is set by hand so that the check below shows Refresh() clearing it along with
    // loading the new text.
    edit.MarkModified();
    edit.Refresh();
    EXPECT_EQ(edit.WindowText(), "neu");
    EXPECT_FALSE(edit.IsModified());
}

TEST(TxtEdit, FixedBufferTakesAtMostSizeLessOneBytesOnACharacterBoundary)
{
    Recorder dlg;
    char buf[80];
    std::strcpy(buf, "alt");
    TxtEdit edit(&dlg, 1277, buf, sizeof buf);
    EXPECT_EQ(edit.maxLength(), 79);
    // The edit cuts the 100 characters to its limit of 79, which leaves the last byte of the
    // buffer for the terminator.
    edit.setText(QString(100, QChar('x')));
    edit.TransferOut();
    EXPECT_EQ(std::strlen(buf), 79u);

    char small[4] = "abc";
    // Binding another buffer shows its content at once and brings its own limit, here three bytes
    // and the terminator.
    edit.Bind(small, sizeof small);
    EXPECT_EQ(edit.WindowText(), "abc");
    // Three characters pass a limit counted in characters, so the cut by bytes happens when
    // storing: after the two bytes of "ä" one byte is left, too little for "ö".
    edit.setText(QString::fromUtf8("äöü"));  // 6 bytes: only "ä" fits into 3
    edit.TransferOut();
    EXPECT_STREQ(small, "ä");

    // Built with a limit only and no buffer; a negative limit becomes 0.
    TxtEdit unbound(&dlg, 1278, -5);
    EXPECT_EQ(unbound.Limit(), 0);
    unbound.setText("x");
    unbound.TransferOut();  // nothing bound, nothing written
}

TEST(TxtEdit, TypedChangeNotifiesWithCode318AndARefusedKeyKeepsTheMark)
{
    Recorder dlg;
    // Room for two characters and the terminator, so the third key press is refused.
    char buf[3] = "";
    TxtEdit edit(&dlg, 1276, buf, sizeof buf);
    dlg.show();
    QTest::keyClick(&edit, Qt::Key_A);
    QTest::keyClick(&edit, Qt::Key_B);
    ASSERT_EQ(dlg.commands.size(), 2u);
    EXPECT_EQ(dlg.commands[0], std::make_pair(1276, 318));
    EXPECT_TRUE(edit.IsModified());
    QTest::keyClick(&edit, Qt::Key_C);  // at the limit: the text stays
    EXPECT_EQ(dlg.commands.size(), 2u);
    EXPECT_TRUE(edit.IsModified());
    // Setting the text from code clears the mark and sends no command; the refused key after it
    // must not set the mark again.
    edit.SetText("ab");
    QTest::keyClick(&edit, Qt::Key_C);
    EXPECT_EQ(dlg.commands.size(), 2u);
    EXPECT_FALSE(edit.IsModified());
    dlg.hide();
}

TEST(HEdit, ClassifiesIntegerEntries)
{
    Recorder dlg;
    HEdit edit(&dlg, 1400, 0);  // no limit of its own: long texts reach the check
    // The result is 1 for a usable entry, 0 for a blank one and -1 with a message for a refused
    // one; minus says whether a negative number is allowed.
    struct Row {
        const char* text;
        bool minus;
        int result;
        const char* error;
    };
    // "-3" appears twice, since only the minus argument decides whether it passes. An entry with
    // '=' is accepted, and the 40 digits are refused for their length.
    const Row rows[] = {
        {"12", false, 1, ""}, {"  ", false, 0, ""}, {"-3", true, 1, ""},
        {"2.5", true, -1, "Hier sind nur ganzzahlige Werte erlaubt!"},
        {"-3", false, -1, "Hier sind nur ganzzahlige Werte erlaubt!"},
        {"= 7", false, 1, ""}, {"3+", false, -1, "Ungültige Zahl"},
        {"1234567890123456789012345678901234567890", false, -1, "Die Eingabe ist zu lang!"},
    };
    for (const Row& r : rows) {
        edit.setText(QString::fromUtf8(r.text));
        std::string error;
        EXPECT_EQ(edit.CheckIntegerInput(&error, r.minus), r.result) << r.text;
        EXPECT_EQ(error, r.error) << r.text;
    }
}

TEST(BitCheck, BoxesFollowTheMaskBitsAndStoringKeepsOtherBits)
{
    Recorder dlg;
    int16_t shortValue = 0xF5;
    // Mask 0x0A has bits 1 and 3, which get the consecutive ids 700 and 701; ids count boxes, not
    // bit positions.
    BitCheck row(&dlg, 700, 0x0A, &shortValue);
    auto* bit1 = FindCtrlAs<QAbstractButton>(&dlg, 700);
    auto* bit3 = FindCtrlAs<QAbstractButton>(&dlg, 701);
    ASSERT_TRUE(bit1 && bit3);
    EXPECT_FALSE(bit1->isChecked());  // 0xF5 has bit 1 clear
    EXPECT_FALSE(bit3->isChecked());  // and bit 3 clear
    bit3->setChecked(true);
    row.TransferOut();
    // 0xF5 with bit 3 added is 0xFD; the bits outside the mask come from the bound variable.
    EXPECT_EQ(shortValue, 0xFD);
    EXPECT_TRUE(row.IsBitChecked(3));
    EXPECT_TRUE(row.IsChecked(0x0C));  // lowest mask bit of 0x0C is bit 3
    // Bit 2 is set in the value, but without a box it reads as unchecked.
    EXPECT_FALSE(row.IsBitChecked(2));
    EXPECT_EQ(row.BitBox(2), nullptr);

    int32_t intValue = static_cast<int32_t>(0xABCD0002u);
    BitCheck wide(&dlg, 710, 0x0003, &intValue);
    EXPECT_TRUE(wide.IsBitChecked(1));
    EXPECT_FALSE(wide.IsBitChecked(0));
    FindCtrlAs<QAbstractButton>(&dlg, 710)->setChecked(true);
    wide.TransferOut();
    // Only bit 0 is added; the upper half 0xABCD lies outside the mask and survives.
    EXPECT_EQ(static_cast<uint32_t>(intValue), 0xABCD0003u);

    int16_t negative = -1;  // a short is sign-extended and stored in 16 bits
    // The mask reaches bit 16, beyond a short: -1 extended to 32 bits has bits 15 and 16 set, and
    // storing cuts back to 16 bits, again -1.
    BitCheck high(&dlg, 720, 0x18000, &negative);
    EXPECT_TRUE(high.IsBitChecked(15));
    EXPECT_TRUE(high.IsBitChecked(16));
    high.TransferOut();
    EXPECT_EQ(negative, -1);
}

TEST(BitCheck, EnableBitsWithShowFlagNeverHidesAndPartialStateIsUnchecked)
{
    Recorder dlg;
    BitCheck row(&dlg, 800, 0x07);
    // With flag 2, EnableBits also shows the boxes it enables but leaves the visibility of the
    // disabled ones alone. The boxes are hidden first so that this can be seen.
    row.SetFlags(row.Flags() | 2);
    for (int id = 800; id < 803; ++id)
        FindCtrl(&dlg, id)->setVisible(false);
    // 0x05 enables and shows 800 and 802; 801 is disabled and stays hidden.
    row.EnableBits(0x05);
    EXPECT_TRUE(FindCtrl(&dlg, 800)->isEnabled());
    EXPECT_FALSE(FindCtrl(&dlg, 801)->isEnabled());
    EXPECT_FALSE(FindCtrl(&dlg, 800)->isHidden());
    EXPECT_TRUE(FindCtrl(&dlg, 801)->isHidden());
    row.EnableBits(0);
    for (int id = 800; id < 803; ++id)
        EXPECT_FALSE(FindCtrl(&dlg, id)->isEnabled());
    // Box 800 was shown by the call before and stays visible although it is now disabled.
    EXPECT_FALSE(FindCtrl(&dlg, 800)->isHidden());
    row.EnableBit(5, true);  // outside the mask: no box changes
    EXPECT_FALSE(FindCtrl(&dlg, 802)->isEnabled());

    auto* box = FindCtrlAs<QCheckBox>(&dlg, 800);
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
    // A partly checked box counts as unchecked, so no bit is reported.
    EXPECT_EQ(row.GetBits(), 0u);
    EXPECT_FALSE(CheckBoxChecked(box));
}

TEST(Check16, FlagDrivesTheBoxAndV16CheckStoresZeroOrOne)
{
    Recorder dlg;
    int16_t flag = 7;
    V16Check check(&dlg, 1279, &flag);
    EXPECT_TRUE(check.isChecked());
    // Any value but zero shows as checked, but storing writes 1, not the original 7.
    check.TransferOut();
    EXPECT_EQ(flag, 1);
    check.SetCheck(0);
    EXPECT_EQ(check.GetCheck(), 0);
    check.TransferOut();
    EXPECT_EQ(flag, 0);
    // The form taking the box as an argument treats every value but zero as checked, -3 included.
    Check16::SetCheck(&check, -3);
    EXPECT_EQ(check.GetCheck(), 1);
    CheckBoxUncheck(&check);
    EXPECT_FALSE(CheckBoxChecked(&check));

    // A check box made over a placeholder of the same id takes its place.
    auto* placeholder = new QCheckBox(&dlg);
    SetCtrlId(placeholder, 1290);
    placeholder->setEnabled(false);
    Check16 real(&dlg, 1290, "Option");
    EXPECT_EQ(FindCtrl(&dlg, 1290), &real);
    // The new box also takes over the disabled state of the placeholder, while the caption is its
    // own.
    EXPECT_FALSE(real.isEnabled());
    EXPECT_EQ(CtrlText(&real), "Option");
}

}  // namespace ORV_UNITY_ID
