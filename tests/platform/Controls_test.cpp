// Static texts in dialogs: a key letter marked with '&' is shown underlined
// and moves to the control after the text, as in a dialog resource; "&&"
// stays a plain '&'.
#include "platform/Controls.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

namespace ORV_UNITY_ID {

struct LabelKeyCase {
    const char* name;
    const char* text;
    // True when the label must get the line edit as its buddy, false when it must have none.
    bool buddy;
};

static void PrintTo(const LabelKeyCase& c, std::ostream* os) { *os << c.name; }

class LabelKeys : public ::testing::TestWithParam<LabelKeyCase> {};

TEST_P(LabelKeys, MarkedLetterLeadsToTheNextControl)
{
    const LabelKeyCase& c = GetParam();
    // The creation order matters: the label's next sibling is another label, so its key has to
    // skip the note and reach the line edit. The check box behind it shows that the first fitting
    // control is taken, not the last.
    QDialog dialog;
    auto* label = new QLabel(&dialog);
    auto* note = new QLabel(&dialog);
    auto* edit = new QLineEdit(&dialog);
    new QCheckBox(&dialog);
    SetCtrlText(note, "Hinweis");
    SetCtrlText(label, c.text);
    EXPECT_EQ(label->buddy(), c.buddy ? edit : nullptr);
    // The text reads back with its ampersands as they were set, whether or not one marked a key.
    EXPECT_EQ(CtrlText(label), c.text);
    EXPECT_EQ(note->buddy(), nullptr);
}

// In "Dark && &Flat" the pair counts as one plain '&', so the single one after it marks the F. A
// '&' at the end has no letter to mark and gives no buddy.
INSTANTIATE_TEST_SUITE_P(Texts, LabelKeys,
                         ::testing::Values(LabelKeyCase{"Marked", "Abweichung un&ter", true},
                                           LabelKeyCase{"First", "&Pegelkorrekturfaktor bei Reduktion auf 16 Bit", true},
                                           LabelKeyCase{"Doubled", "Dark && Flat", false},
                                           LabelKeyCase{"DoubledThenMarked", "Dark && &Flat", true},
                                           LabelKeyCase{"TrailingAmpersand", "Ende &", false},
                                           LabelKeyCase{"Plain", "Skalierungsfaktor", false}),
                         NamedCaseName());

}  // namespace ORV_UNITY_ID
