// The save-conflict dialog as a user answers it through the Qt prompts: its
// variant's texts and the action each button writes into the mode word.
#include "platform/SaveAppDialog.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "platform/Controls.h"
#include "platform/QtPrompts.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// The texts come in the order in which findChildren meets the labels; the test below relies on it
// when it takes labels[0] and labels[1].
std::vector<std::string> Labels(QWidget* w)
{
    std::vector<std::string> out;
    for (QLabel* l : w->findChildren<QLabel*>())
        out.push_back(FromQ(l->text()));
    return out;
}

}  // namespace

// One click on one variant of the dialog. The button texts include the '&' of their mnemonics,
// because they are compared as set.
struct ConflictCase {
    const char* name;
    int variant;
    int button;        // clicked
    int answer;        // what SaveConflict returns
    const char* first; // label of 15452
    const char* cancel;
};

// GoogleTest finds this by the type's namespace and prints the case's name instead of its bytes.
static void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

class SaveConflictDialog : public testing::TestWithParam<ConflictCase> {};

TEST_P(SaveConflictDialog, ButtonGivesTheAction)
{
    const ConflictCase& c = GetParam();
    ModalDriver driver;
    std::vector<std::string> labels;
    std::string title, first, overwrite, cancel;
    // The step is queued before SaveConflict, which blocks until a button is clicked. The texts
    // are copied out because the dialog's widgets may be gone afterwards, and the click comes last
    // because it ends the dialog.
    driver.Then([&](QWidget* w) {
        labels = Labels(w);
        title = FromQ(w->windowTitle());
        first = CtrlText(FindCtrl(w, SaveAppDialog::kFirstButton));
        overwrite = CtrlText(FindCtrl(w, SaveAppDialog::kOverwriteButton));
        cancel = CtrlText(FindCtrl(w, IDCANCEL));
        ModalDriver::ClickCtrl(w, c.button);
    });
    QtPrompts qt;
    EXPECT_EQ(qt.SaveConflict(nullptr, c.variant, "/bilder/m31.fit"), c.answer);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(title, "/bilder/m31.fit");
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(overwrite, "&Überschreiben");
    EXPECT_EQ(cancel, c.cancel);
    // Stops here on another number of labels, since the next checks index both.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], "Die ausgewählte Datei existiert bereits!");
    EXPECT_EQ(labels[1], c.variant == SaveAppDialog::kNumberOrOverwrite
                             ? "Soll der Dateiname mit einer Nummer versehen oder soll die Datei überschrieben "
                               "werden?\n(Wenn mehrere Dateien gespeichert werden, wird ggf. auch nach "
                               "Überschreiben nummeriert.)"
                             : "Soll an das Dateiende angehängt werden oder soll die Datei überschrieben werden?");
}

// Two variants with three buttons each give six cases. In the append variant "&Anhängen" takes the
// letter A, so cancel uses b there: "A&bbrechen".
INSTANTIATE_TEST_SUITE_P(
    Buttons, SaveConflictDialog,
    testing::Values(ConflictCase{"NumberFirst", 15450, 15452, 15452, "&Durchnummerieren", "&Abbrechen"},
                    ConflictCase{"NumberOverwrite", 15450, 15453, 15453, "&Durchnummerieren", "&Abbrechen"},
                    ConflictCase{"NumberCancel", 15450, IDCANCEL, IDCANCEL, "&Durchnummerieren", "&Abbrechen"},
                    ConflictCase{"AppendFirst", 15451, 15452, 15452, "&Anhängen", "A&bbrechen"},
                    ConflictCase{"AppendOverwrite", 15451, 15453, 15453, "&Anhängen", "A&bbrechen"},
                    ConflictCase{"AppendCancel", 15451, IDCANCEL, IDCANCEL, "&Anhängen", "A&bbrechen"}),
    NamedCaseName());

// The dialog itself: the variant by the mode word's action, which is 0 until
// a button sets it; Escape leaves it 0.
TEST(SaveAppDialog, ModeWordIsZeroUntilAButtonSetsIt)
{
    // The dialog picks its variant from the value it finds and then sets the word to 0 while it is
    // being built, before exec. It works on the caller's variable, so mode must outlive the
    // dialog.
    uint32_t mode = 0x46;
    SaveAppDialog number(nullptr, mode, nullptr);
    EXPECT_EQ(number.Variant(), SaveAppDialog::kNumberOrOverwrite);
    EXPECT_EQ(mode, 0u);
    // Without a file name the title falls back to "Speichern".
    EXPECT_EQ(FromQ(number.windowTitle()), "Speichern");
    ModalDriver driver;
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, SaveAppDialog::kFirstButton); });
    number.exec();
    // The first button writes 5 in the numbering variant.
    EXPECT_EQ(mode, 5u);

    // A starting value of 3 selects the append variant; the same word is used again.
    mode = 3;
    SaveAppDialog append(nullptr, mode, "x.txt");
    EXPECT_EQ(append.Variant(), SaveAppDialog::kAppendOrOverwrite);
    // QDialog answers Escape with reject, so this stands for the key. No button has written to the
    // word, and it keeps the 0 from the constructor.
    driver.Then([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    append.exec();
    EXPECT_EQ(mode, 0u);
    EXPECT_FALSE(driver.TimedOut());
}

TEST(ScriptedSaveConflict, RecordsTheQuestionAndAnswersFromItsQueue)
{
    ScriptedPrompts sp;
    // Only one answer is queued for two questions: the first call takes it, and the second finds
    // the queue empty and gets IDCANCEL.
    sp.QueueSaveConflict(SaveAppDialog::kOverwriteButton);
    EXPECT_EQ(sp.SaveConflict(nullptr, 15451, "a.txt"), SaveAppDialog::kOverwriteButton);
    EXPECT_EQ(sp.SaveConflict(nullptr, 15450, "b.txt"), IDCANCEL);
    ASSERT_EQ(sp.Questions().size(), 2u);
    EXPECT_EQ(sp.Questions()[0].kind, "Speichern");
    EXPECT_EQ(sp.Questions()[0].caption, "a.txt");
    // The variant's number is recorded as the prompt text, so a test can tell which of the two
    // questions was asked.
    EXPECT_EQ(sp.Questions()[1].prompt, "15450");
}

}  // namespace ORV_UNITY_ID
