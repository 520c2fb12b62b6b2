// The value slider: its scale table, the bound double or short following the
// slider and the companion edit, the value text, and the companion's step.
#include "ui/dHSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "support/ScriptedPrompts.h"
#include "ui/HDialog.h"
#include "ui/NumEdit.h"
#include "ui/NumEditClasses.h"

namespace ORV_UNITY_ID {

namespace {

// A dialog that runs UpdateValue from its scroll handler, as owners do.
class SliderHost : public HDialog {
public:
    SliderHost() : HDialog(nullptr, DialogDescr{}) { new QVBoxLayout(this); }
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        // lParam carries the slider that sent the message. UpdateValue tells whether the value
        // changed, so scrolls counts the messages and changes just those with an effect.
        if (msg == WM_HSCROLL) {
            ++scrolls;
            if (auto* s = dynamic_cast<dHSlider*>(MessagePayload<QObject>(lParam)))
                changes += s->UpdateValue();
            return 0;
        }
        return HDialog::HandleMessage(msg, wParam, lParam);
    }
    int scrolls = 0;
    int changes = 0;
};

}  // namespace

TEST(SliderScaler, PositionsAndValues)
{
    // The two directions are checked separately. In the first row position 250 / 100 gives 2.5,
    // while 2.567 * 100 = 256.7 is cut to 256. A negative scale multiplies, 3 * 4 = 12, and an
    // offset is added before dividing: (15 + 5) / 10 = 2.
    struct Case {
        int scale, offset;
        uint16_t flags;
        int pos;
        double value;      // PosToValue(pos)
        double back;       // a value ...
        int backPos;       // ... and its position
    };
    const Case cases[] = {
        {100, 0, 0, 250, 2.5, 2.567, 256},
        {-4, 0, 0, 3, 12, 13.9, 3},
        {100, 0, SLF_SQUARE, -50, -0.25, 0.25, 50},
        {100, 0, SLF_SQUARE, 50, 0.25, -0.25, -50},
        {10, 0, SLF_SQUARE | SLF_FOURTH, 20, 16, 16, 20},
        {10, 5, 0, 15, 2, 2, 15},
        {1, 0, 0, 0, 0, 1e9, 32767},
        {1, 0, 0, 0, 0, -1e9, -32768},
        {256, 0, 0, 768, 3, 3.0, 768},
        {0, 0, 0, 7, 7, 7, 7},  // scale 0 counts as 1
    };
    for (const Case& c : cases) {
        // The square law keeps the sign: -50 / 100 gives -0.25. With SLF_FOURTH, 20 / 10 = 2
        // becomes 16. Positions are confined to the range of a short, so 1e9 ends at 32767.
        SliderScaler s(c.scale, c.offset, c.flags);
        EXPECT_DOUBLE_EQ(s.PosToValue(c.pos), c.value) << c.scale << " " << c.pos;
        EXPECT_EQ(s.ValueToPos(c.back), c.backPos) << c.scale << " " << c.back;
    }
    // Converting a NaN to an integer is undefined in C++, so it needs a fixed position of its own.
    EXPECT_EQ(SliderScaler(100, 0, 0).ValueToPos(std::nan("")), 0);
}

TEST(dHSlider, MovingTheSliderSetsTheBoundDoubleAndItsEdit)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    SliderHost host;
    double gain = 1.0;
    auto* slider = new dHSlider(&host, 1500, &gain, 100, 0, SLF_EDIT);
    // Just SLF_EDIT was passed; binding a double adds the other two flags. The companion's id is
    // the slider's id plus one.
    EXPECT_EQ(slider->Flags(), SLF_EDIT | SLF_DOUBLE | SLF_DBLEDIT);
    ASSERT_NE(slider->DoubleCompanion(), nullptr);
    EXPECT_EQ(CtrlId(slider->DoubleCompanion()), 1501);
    // The range is given in values and stored in positions: 10 * 100 = 1000, and five tick steps
    // make an interval of 200.
    slider->SetRange(0, 10, 5);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 1000);
    EXPECT_EQ(slider->tickInterval(), 200);
    slider->Refresh();
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(host.scrolls, 0);  // the program's move is no user's
    // Unlike Refresh, setValue counts as a user's move: it sends the scroll message, and the
    // host's UpdateValue stores 250 / 100 in gain.
    slider->setValue(250);
    EXPECT_EQ(host.changes, 1);
    EXPECT_DOUBLE_EQ(gain, 2.5);
    EXPECT_DOUBLE_EQ(slider->DoubleCompanion()->M().Value, 2.5);
    EXPECT_FALSE(slider->UpdateValue());  // the same position again
    // A NaN in the bound double takes the slider's value.
    gain = std::nan("");
    slider->setValue(300);
    EXPECT_DOUBLE_EQ(gain, 3.0);
}

TEST(dHSlider, TypingIntoTheCompanionStoresTheShortIn256ths)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    SliderHost host;
    int16_t level = 256;
    // With SLF_256 the short holds 256ths, so it gets a double edit in spite of its integer type,
    // and 256 is shown as 1.0.
    auto* slider = new dHSlider(&host, 1500, &level, 1, 0, SLF_EDIT | SLF_256);
    ASSERT_NE(slider->DoubleCompanion(), nullptr);
    EXPECT_EQ(slider->ShortCompanion(), nullptr);
    slider->SetRange(0, 32000, 10);
    slider->Refresh();
    DblEdit* edit = slider->DoubleCompanion();
    EXPECT_DOUBLE_EQ(edit->M().Value, 1.0);
    edit->setFocus();
    edit->setText("3.0");
    // setText clears the modified flag, so it is set afterwards to make the text count as typed.
    // Leaving the edit then stores 3.0 * 256 = 768.
    edit->setModified(true);
    edit->ValidateOnLeave();
    EXPECT_EQ(level, 768);
    EXPECT_EQ(slider->value(), 768);
}

TEST(dHSlider, ShortWithoutScaleGetsAnIntegerEditAndClamps)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    SliderHost host;
    int16_t v = 0;
    auto* slider = new dHSlider(&host, 1500, &v, -200, 0, SLF_EDIT);
    ASSERT_NE(slider->ShortCompanion(), nullptr);
    EXPECT_EQ(slider->Flags() & SLF_INTEDIT, SLF_INTEDIT);
    // The base class's range is set directly in positions, which lets position 400 through; the
    // scale of -200 then multiplies it by 200.
    slider->QSlider::setRange(-32768, 32767);
    slider->setValue(400);  // 80000, clamped
    EXPECT_EQ(v, 32767);
    EXPECT_EQ(slider->ShortCompanion()->M().Value, 32767);
    EXPECT_EQ(slider->ShortCompanion()->M().StepSize, 32767 / 8);
}

TEST(dHSlider, ValueTextWithoutCompanion)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    SliderHost host;
    auto* text = new QLabel(&host);
    // The label takes the id after the slider's, which is where the slider looks for its value
    // text.
    SetCtrlId(text, 1501);
    int16_t s = 640;
    auto* slider = new dHSlider(&host, 1500, &s, 1, 0, SLF_TEXT | SLF_256);
    slider->Refresh();
    EXPECT_EQ(FromQ(text->text()), "2.50");
    double d = 1234.5678;
    // This slider has the same id, so it writes to the same label. Both texts show three
    // significant digits, the larger value in exponent form.
    auto* other = new dHSlider(&host, 1500, &d, 1, 0, SLF_TEXT);
    other->Refresh();
    EXPECT_EQ(FromQ(text->text()), "1.23e+03");
}

TEST(dHSlider, CompanionStepFromItsValueOrTheRange)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    SliderHost host;
    for (uint16_t square : {uint16_t(0), uint16_t(SLF_SQUARE)}) {
        double v = 0;
        auto* slider = new dHSlider(&host, 1500, &v, 100, 0, static_cast<uint16_t>(SLF_EDIT | square));
        slider->SetRange(0, 10, 10);
        slider->Refresh();
        // The range's ends are whole positions: with the square law 10 is
        // position 316, whose value is 9.9856.
        EXPECT_NEAR(slider->DoubleCompanion()->M().StepSize, square ? 0.1 : 1.0, 2e-4);
        v = 5;
        slider->Refresh();
        // For a value other than 0 the same fractions apply to the value itself: 5 / 10 and 5 /
        // 100.
        EXPECT_DOUBLE_EQ(slider->DoubleCompanion()->M().StepSize, square ? 0.05 : 0.5);
        // Both go before v ends, because the slider is bound to its address, and the next round
        // uses the ids 1500 and 1501 again.
        delete slider->DoubleCompanion();
        delete slider;
    }
}

TEST(dHSlider, EnableAndShowTakeTheCompanionAlong)
{
    SliderHost host;
    double v = 0;
    auto* slider = new dHSlider(&host, 1500, &v, 10, 0, SLF_EDIT);
    // One call on the slider is enough; its owner need not address the companion.
    slider->Enable(false);
    EXPECT_FALSE(slider->DoubleCompanion()->isEnabled());
    slider->Show(false);
    EXPECT_TRUE(slider->DoubleCompanion()->isHidden());
}

}  // namespace ORV_UNITY_ID
