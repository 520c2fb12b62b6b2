// The comment dialog driven as a user would: lines shown per constructor,
// typed texts stored on OK only, the option box, the skip button, the font
// keys of its accelerator table, and the dialog before a file is saved.
#include "ui/CmntDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>
#include <cstring>
#include <fstream>

#include "base/NewStr.h"
#include "data/AsciiFile.h"
#include "data/CommentLines.h"
#include "data/DataFile.h"
#include "data/XFileData.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/WindowFileQuestions.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Replaces the text of the control with that id as typed, one key press per
// character (non-ASCII ones carry only their text, as from a German layout).
void TypeInto(QWidget* dialog, int id, const QString& text)
{
    QWidget* w = FindCtrl(dialog, id);
    // Ends only this helper; the calling lambda continues with its next line.
    ASSERT_NE(w, nullptr) << id;
    // Selecting everything lets the first typed character replace the old text.
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
        edit->selectAll();
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClicks(w, QString(ch));
        } else {
            // Key code 0 with a text makes the edit insert the character itself. sendEvent works
            // synchronously and does not take ownership, so the event can live on the stack.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
        }
    }
}

bool Shown(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    // isVisible is true only while the dialog itself is shown, so this has to be called during the
    // run. A missing control counts as not shown.
    return w && w->isVisible();
}

struct CmntDialogTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    // Zeroed, so every line starts as an empty string. Lines lie kCommentLineLength bytes apart,
    // the first at the start of the block.
    char block[kCommentBlockSize] = {};

    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

}  // namespace

// ForLines shows min(n, 4) edits of the block's lines.
struct LinesCase {
    const char* name;
    // The number of lines asked for; shown is the number of edits that must appear.
    int n;
    int shown;
};

// Found by GoogleTest through the namespace of the type, so a failing case is reported by its name
// instead of the bytes of the struct.
static void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class CmntDialogLines : public CmntDialogTest, public testing::WithParamInterface<LinesCase> {};

TEST_P(CmntDialogLines, ShowsAtMostFourLines)
{
    const LinesCase& c = GetParam();
    // Every line of the block gets a text, so an edit that does not show is missing because of the
    // count and not because its line is empty.
    for (int i = 0; i < kCommentLineCount; ++i)
        SetCommentLine(block, i, ("Zeile " + std::to_string(i)).c_str());
    auto d = CmntDialog::ForLines(nullptr, block, c.n, nullptr, nullptr);
    std::vector<int> shown;
    driver.Then([&](QWidget* w) {
        // The edits have consecutive ids; all four are asked, so a surplus one is noticed too.
        for (int id = CmntDialog::kFirstEdit; id < CmntDialog::kFirstEdit + 4; ++id)
            if (Shown(w, id))
                shown.push_back(id);
        EXPECT_FALSE(Shown(w, CmntDialog::kOptionBox));
        EXPECT_EQ(CtrlText(FindCtrl(w, CmntDialog::kFirstEdit)), "Zeile 0");
        // A null caption gives this default title.
        EXPECT_EQ(FromQ(w->windowTitle()), "Datei-Kommentare");
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_EQ(d->Execute(), IDCANCEL);
    ASSERT_EQ(int(shown.size()), c.shown);
    // LineCount() gives the limited number as well: 6 lines asked for count as 4.
    EXPECT_EQ(d->LineCount(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Counts, CmntDialogLines,
                         testing::Values(LinesCase{"Six", 6, 4}, LinesCase{"Four", 4, 4}, LinesCase{"Two", 2, 2},
                                         LinesCase{"One", 1, 1}),
                         NamedCaseName());

TEST_F(CmntDialogTest, OkStoresEveryLineCutCancelStoresNothing)
{
    SetCommentLine(block, 0, "alt 0");
    SetCommentLine(block, 1, "alt 1");
    // The same dialog object runs twice, first cancelled and then confirmed, so it must be usable
    // again after a cancel.
    auto d = CmntDialog::ForLines(nullptr, block, 2, nullptr, "Kommentar");
    driver.Then([](QWidget* w) {
        TypeInto(w, CmntDialog::kFirstEdit, "neu");
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_EQ(d->Execute(), IDCANCEL);
    // The block read as a C string is its first line, still the old text although "neu" was typed.
    EXPECT_STREQ(block, "alt 0");

    const QString longText(100, QChar('b'));
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(FromQ(w->windowTitle()), "Kommentar");
        TypeInto(w, CmntDialog::kFirstEdit, "Orion äö");
        TypeInto(w, CmntDialog::kFirstEdit + 1, longText);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(d->Execute(), IDOK);
    // The umlauts are stored as UTF-8, two bytes each, like the literal here.
    EXPECT_STREQ(block, "Orion äö");
    // The second line starts one line length into the block. Of the 100 characters typed 79 are
    // kept, followed by the terminator that ends the string here.
    EXPECT_EQ(std::string(block + kCommentLineLength), std::string(79, 'b'));
}

TEST_F(CmntDialogTest, ShortBufferKeepsLengthMinusOneBytes)
{
    // Eight bytes hold seven characters and the terminator, so "abcdefghij" is stored as
    // "abcdefg".
    char buffer[8] = "alt";
    auto d = CmntDialog::ForBuffer(nullptr, buffer, sizeof buffer, nullptr, nullptr);
    driver.Then([](QWidget* w) {
        EXPECT_EQ(CtrlText(FindCtrl(w, CmntDialog::kFirstEdit)), "alt");
        TypeInto(w, CmntDialog::kFirstEdit, "abcdefghij");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(d->Execute(), IDOK);
    EXPECT_STREQ(buffer, "abcdefg");
}

// The option box: a negative state is shown disabled and kept; otherwise
// the box's state is taken on OK and left alone on cancel.
struct OptionCase {
    const char* name;
    // The state before the dialog: negative for a disabled box, 0 for unchecked, positive for
    // checked. The field after holds the state expected once it has closed.
    int state;
    bool click;  // the user clicks the box
    int button;
    bool enabled;
    int after;
};

static void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class CmntDialogOption : public CmntDialogTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(CmntDialogOption, BoxFollowsTheStateAndIsWrittenBackOnOk)
{
    const OptionCase& c = GetParam();
    // The option must outlive the run, since the dialog gets its address and writes the state back
    // through it.
    CommentOption option{c.state, "Auch in die &Liste"};
    NewStr text = NewStr::InitCopy("x");
    auto d = CmntDialog::ForComment(nullptr, text, &option, nullptr);
    driver.Then([&](QWidget* w) {
        auto* box = FindCtrlAs<QCheckBox>(w, CmntDialog::kOptionBox);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->isEnabled(), c.enabled);
        EXPECT_EQ(box->isChecked(), c.state > 0);
        // The '&' stays in the text; Qt uses it to mark the shortcut letter.
        EXPECT_EQ(FromQ(box->text()), "Auch in die &Liste");
        if (c.click)
            box->click();
        ModalDriver::ClickCtrl(w, c.button);
    });
    EXPECT_EQ(d->Execute(), c.button);
    EXPECT_EQ(option.state, c.after);
}

// A positive state is not kept as it was: 5 shows as checked and comes back as 1. The disabled box
// leaves -1 untouched even on OK, and on cancel the click is dropped, so 0 stays 0.
INSTANTIATE_TEST_SUITE_P(
    States, CmntDialogOption,
    testing::Values(OptionCase{"DisabledKeepsMinusOne", -1, false, IDOK, false, -1},
                    OptionCase{"CheckedOnOk", 0, true, IDOK, true, 1},
                    OptionCase{"PositiveBecomesOne", 5, false, IDOK, true, 1},
                    OptionCase{"UncheckedOnOk", 1, true, IDOK, true, 0},
                    OptionCase{"CancelKeeps", 0, true, IDCANCEL, true, 0}),
    NamedCaseName());

TEST_F(CmntDialogTest, SkipButtonIsOffUntilEnabledAndStoresNothing)
{
    NewStr text = NewStr::InitCopy("alt");
    auto plain = CmntDialog::ForComment(nullptr, text, nullptr, nullptr);
    driver.Then([](QWidget* w) {
        QWidget* skip = FindCtrl(w, CmntDialog::kSkipButton);
        ASSERT_NE(skip, nullptr);
        // The button exists in this form of the dialog but is disabled until SetSkipButton turns
        // it on.
        EXPECT_FALSE(skip->isEnabled());
        EXPECT_EQ(CtrlText(skip), "&Übergehen");
        EXPECT_FALSE(Shown(w, CmntDialog::kOptionBox));
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_EQ(plain->Execute(), IDCANCEL);

    auto d = CmntDialog::ForComment(nullptr, text, nullptr, nullptr);
    // Called before Execute(); the enabled state and the caption are there once the dialog opens.
    d->SetSkipButton(true, "Alle ü&bergehen");
    driver.Then([](QWidget* w) {
        QWidget* skip = FindCtrl(w, CmntDialog::kSkipButton);
        EXPECT_TRUE(skip->isEnabled());
        EXPECT_EQ(CtrlText(skip), "Alle ü&bergehen");
        TypeInto(w, CmntDialog::kFirstEdit, "neu");
        ModalDriver::ClickCtrl(w, CmntDialog::kSkipButton);
    });
    // Skipping ends with a result of its own, neither IDOK nor IDCANCEL, and drops the typed
    // "neu".
    EXPECT_EQ(d->Execute(), 4);
    EXPECT_STREQ(text.Text(), "alt");
}

TEST_F(CmntDialogTest, TextOfAnyLengthKeepsItsLineEnds)
{
    NewStr text = NewStr::InitCopy("erste\r\nzweite");
    std::string longLine(3000, 'z');
    auto d = CmntDialog::ForLongText(nullptr, text, 4711, "Beschreibung");
    driver.Then([&](QWidget* w) {
        auto* edit = FindCtrlAs<QPlainTextEdit>(w, CmntDialog::kFirstEdit);
        ASSERT_NE(edit, nullptr);
        // "\r\n" counts as one line break, so the two lines give two blocks and no empty one
        // between them.
        EXPECT_EQ(edit->document()->blockCount(), 2);
        EXPECT_NE(FindCtrl(w, CM_HELPBUTTON), nullptr);
        // In this form the skip button does not exist at all, whereas ForComment creates it
        // disabled.
        EXPECT_EQ(FindCtrl(w, CmntDialog::kSkipButton), nullptr);
        // The cursor goes to the end first, so that Return opens a third line instead of splitting
        // an existing one.
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        // Inserted in one step; 3000 single key presses would test nothing more.
        edit->insertPlainText(ToQ(longLine));
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(d->Execute(), IDOK);
    // The line break made by Return is stored as "\r\n" like the ones already there, and the long
    // line arrives uncut.
    EXPECT_EQ(std::string(text.Text()), "erste\r\nzweite\r\n" + longLine);
}

// Accelerator table 1143: Ctrl with '+' or '-', main keyboard or keypad,
// grows or shrinks the edits' font by a tenth.
struct FontKeyCase {
    const char* name;
    Qt::KeyboardModifiers mods;
    int key;
    // The relative change given to GrownFontHeight: 0.1 grows the font by a tenth, -0.1 shrinks
    // it.
    double change;
};

static void PrintTo(const FontKeyCase& c, std::ostream* os) { *os << c.name; }

class CmntDialogFontKeys : public CmntDialogTest, public testing::WithParamInterface<FontKeyCase> {};

TEST_P(CmntDialogFontKeys, ScaleEveryEditByATenth)
{
    const FontKeyCase& c = GetParam();
    auto d = CmntDialog::ForLines(nullptr, block, 3, nullptr, nullptr);
    int before = 0, first = 0, third = 0;
    driver.Then([&](QWidget* w) {
        QWidget* edit = FindCtrl(w, CmntDialog::kFirstEdit);
        // The key goes to the first edit only; checking the third one later shows that all edits
        // follow.
        edit->setFocus();
        // A logical font height may be negative while pixelSize() is positive, so the comparisons
        // below use absolute values.
        before = LogFontHeight(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        QTest::keyClick(edit, c.key, c.mods);
        first = edit->font().pixelSize();
        third = FindCtrl(w, CmntDialog::kFirstEdit + 2)->font().pixelSize();
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    d->Execute();
    EXPECT_EQ(first, std::abs(GrownFontHeight(before, c.change)));
    // Makes sure that the expected height differs from the start height; otherwise a key without
    // effect could pass.
    EXPECT_NE(first, std::abs(before));
    EXPECT_EQ(third, first);
}

// The keypad cases carry KeypadModifier besides Ctrl, so the table must accept the keys with and
// without it.
INSTANTIATE_TEST_SUITE_P(
    Keys, CmntDialogFontKeys,
    testing::Values(FontKeyCase{"KeypadPlus", Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus, 0.1},
                    FontKeyCase{"MainPlus", Qt::ControlModifier, Qt::Key_Plus, 0.1},
                    FontKeyCase{"KeypadMinus", Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus, -0.1},
                    FontKeyCase{"MainMinus", Qt::ControlModifier, Qt::Key_Minus, -0.1}),
    NamedCaseName());

TEST_F(CmntDialogTest, RunsBeforeTheSaveCaptionedWithTheNameAndItsTextIsSaved)
{
    std::string path = TestTempPath("kommentar.txt");
    // The answer to the file question has to be queued before OpenInto asks it.
    prompts.QueueFiles({path});
    WindowFileQuestions questions(nullptr);
    XFileData f;
    f.SetOwner(&questions);
    f.SetFileKind(XFileData::kText);
    NewStr comment = NewStr::InitCopy("");
    // Made without a caption, so the title can be taken from the file name chosen.
    auto d = CmntDialog::ForComment(nullptr, comment, nullptr, nullptr);
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(FromQ(w->windowTitle()), path);
        TypeInto(w, CmntDialog::kFirstEdit, "M 31, 40 x 30 s");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    std::unique_ptr<DataFile> holder;
    // Asks for the file, runs the comment dialog and only after its OK hands the open file to
    // holder. The text itself is not written here; the test does that below.
    ASSERT_TRUE(f.OpenInto(holder, 0x41, "Exportieren", d.get()));
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_TRUE(prompts.FileQuestions()[0].save);
    const char* c = comment.Text();
    // WriteChecked, like Close, returns null on success and otherwise an error.
    ASSERT_EQ(holder->WriteChecked(c, uint32_t(std::strlen(c))), nullptr);
    holder->SetModified(true);
    ASSERT_EQ(holder->Close(true), nullptr);
    // Binary mode keeps the bytes as they are, without translating line ends.
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "M 31, 40 x 30 s");

    // Cancelled, the dialog leaves no file behind.
    std::string other = TestTempPath("abgebrochen.txt");
    prompts.QueueFiles({other});
    std::string caption;
    driver.Then([&](QWidget* w) {
        caption = FromQ(w->windowTitle());
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    // The dialog ran before the file was created, so the cancel gives false, resets holder, which
    // still held the first file, and leaves nothing on disk.
    EXPECT_FALSE(f.OpenInto(holder, 0x41, "Exportieren", d.get()));
    EXPECT_EQ(holder, nullptr);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(other)));
    // The second run shows the new path: the name set as title in the first run was not kept as
    // the dialog's own caption.
    EXPECT_EQ(caption, other);

    // A caption of its own stays.
    auto titled = CmntDialog::ForComment(nullptr, comment, nullptr, "Kommentar zum Export");
    prompts.QueueFiles({other});
    driver.Then([&](QWidget* w) {
        caption = FromQ(w->windowTitle());
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_FALSE(f.OpenInto(holder, 0x41, "Exportieren", titled.get()));
    EXPECT_EQ(caption, "Kommentar zum Export");
}

TEST_F(CmntDialogTest, RenderedToPng)
{
    for (int i = 0; i < 3; ++i)
        SetCommentLine(block, i, ("Aufnahme " + std::to_string(i + 1) + ": M 42, 60 x 30 s, ISO 800").c_str());
    CommentOption option{1, "Kommentar auch für die &Bildliste"};
    auto d = CmntDialog::ForLines(nullptr, block, 3, &option, nullptr);
    d->SetSkipButton(true, nullptr);
    // Created without Execute(), so no modal loop starts and the driver is not needed.
    ASSERT_TRUE(d->Create());
    // A fixed width with the height taken from the layout keeps all lines and buttons inside the
    // picture.
    d->resize(460, d->sizeHint().height());
    QPixmap pixmap = d->grab();
    ASSERT_FALSE(pixmap.isNull());
    QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    ASSERT_TRUE(pixmap.save(dir + "/comment_dialog.png", "PNG"));
    // Closes what Create() opened, since there was no Execute() to end it.
    d->Destroy(IDCANCEL);
}

}  // namespace ORV_UNITY_ID
