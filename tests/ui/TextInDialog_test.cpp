// The text import dialog and the import's questions driven as a user would:
// the settings shown, the controls following the layout, the values stored
// on OK only, "Ok für a&lle", barred layouts; screenshots of the dialog in
// two layouts, of the target-set question, the ASYST field question and the
// record choice.
#include "ui/TextInDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>
#include <cmath>

#include "data/XFileData.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/WindowImportHost.h"

namespace ORV_UNITY_ID {

namespace {

// The picture goes into an artefacts folder beside the test executable; mkpath creates it and
// accepts one that is already there. A failed save is a non-fatal failure, so the steps that close
// the dialog still run.
void Shot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name, "PNG"));
}

// The fatal assertion returns from this helper, not from its caller: a missing control is reported
// with its id, and the caller goes on with its next step.
void SetText(QWidget* dialog, int id, const char* text)
{
    auto* edit = FindCtrlAs<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(ToQ(text));
}

bool Checked(QWidget* dialog, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(dialog, id);
    return b && b->isChecked();
}

// A missing control counts as disabled, just as Checked takes it for unchecked. An expectation of
// false therefore cannot tell the two apart, while an expectation of true also proves that the
// control exists.
bool Enabled(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && w->isEnabled();
}

// Members are destroyed in reverse order, so scope goes before the prompts it refers to, and
// settings before the owner it points to. Keep that order when adding members.
struct TextInDialogTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    XFileData owner;
    TextImportSettings settings;

    void SetUp() override
    {
        owner.SetName("/daten/messung.csv", 0);
        settings.owner = &owner;
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

}  // namespace

TEST_F(TextInDialogTest, ShowsTheSettingsAndStoresThemOnOk)
{
    // The separator may be stored negated: minus comma still checks the comma button, and choosing
    // the point later stores a plain '.'.
    settings.decimal = -',';
    // The count carries the kFixed flag next to the number. The edit shows a plain 2, and after 3
    // is typed the stored value is exactly 3, with the flag gone.
    settings.commentLines = static_cast<int32_t>(TextImportSettings::kFixed | 2);
    settings.ordinateSets = 2;
    settings.SetPlaceholder("#N*");
    TextInDialog dialog(nullptr, settings);
    // The step is queued before Execute, because Execute does not return until the dialog closes.
    // The lambda checks and fills the open dialog, and its click on IDOK ends it.
    driver.Then([](QWidget* d) {
        EXPECT_EQ(FromQ(d->windowTitle()), "Datei im Textformat laden");
        EXPECT_EQ(FromQ(FindCtrlAs<QLineEdit>(d, TextInDialog::kFileName)->text()), "/daten/messung.csv");
        EXPECT_TRUE(Checked(d, TextInDialog::kComma));
        EXPECT_TRUE(Checked(d, TextInDialog::kFirstLayout + 1));
        EXPECT_EQ(FromQ(FindCtrlAs<QLineEdit>(d, TextInDialog::kPlaceholder)->text()), "#N*");
        EXPECT_EQ(FromQ(FindCtrlAs<QLineEdit>(d, TextInDialog::kComments)->text()), "2");
        EXPECT_FALSE(Enabled(d, TextInDialog::kOkForAll));
        EXPECT_TRUE(Enabled(d, TextInDialog::kFileInfo));  // the file has a name
        SetText(d, TextInDialog::kComments, "3");
        SetText(d, TextInDialog::kY, "4");
        SetText(d, TextInDialog::kOrdinateSets, "5");
        SetText(d, TextInDialog::kPlaceholder, "n.v.");
        FindCtrlAs<QAbstractButton>(d, TextInDialog::kPoint)->click();
        FindCtrlAs<QAbstractButton>(d, TextInDialog::kIndependentX)->click();
        ModalDriver::ClickCtrl(d, IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(settings.commentLines, 3);
    EXPECT_EQ(settings.y, 4);
    EXPECT_EQ(settings.ordinateSets, 5);
    EXPECT_EQ(settings.decimal, '.');
    EXPECT_STREQ(settings.placeholder, "n.v.");
    EXPECT_EQ(settings.independentX, 1);
}

TEST_F(TextInDialogTest, TheControlsFollowTheLayout)
{
    // The y column also stands for the ordinate sets and independent X controls, which must be
    // enabled in the same layouts as Y.
    struct Case {
        int layout;
        const char* label;
        bool y, z;
    } cases[] = {
        {TextRows, "Zeile &X:", true, false},        {TextColumns, "Spalte &X:", true, false},
        {TextMatrixXY, "&Erste Spalte:", false, false}, {TextMatrix, "&Erste Spalte:", false, false},
        {TextTripleRows, "Zeile &X:", true, true},    {TextTripleColumns, "Spalte &X:", true, true},
        {TextFree, "&Erste Zeile:", false, false},
    };
    settings.ordinateSets = 1;
    TextInDialog dialog(nullptr, settings);
    // Create builds the controls without a modal loop, so LayoutChanged can be called directly and
    // no driver step is needed. Destroy ends what Create began.
    ASSERT_TRUE(dialog.Create());
    for (const Case& c : cases) {
        dialog.LayoutChanged(c.layout);
        EXPECT_EQ(FromQ(FindCtrlAs<QLabel>(&dialog, TextInDialog::kXLabel)->text()), c.label) << c.layout;
        EXPECT_EQ(Enabled(&dialog, TextInDialog::kY), c.y) << c.layout;
        EXPECT_EQ(Enabled(&dialog, TextInDialog::kZ), c.z) << c.layout;
        EXPECT_EQ(Enabled(&dialog, TextInDialog::kOrdinateSets), c.y) << c.layout;
        EXPECT_EQ(Enabled(&dialog, TextInDialog::kIndependentX), c.y) << c.layout;
    }
    dialog.Destroy(IDCANCEL);
}

TEST_F(TextInDialogTest, OkForAllAndBarredLayouts)
{
    // A layout is barred by the bit at the position of its number. The preset TextColumns is
    // barred here together with TextRows, so the dialog selects TextMatrixXY instead, and that is
    // also what gets stored.
    settings.flags = TextImportSettings::kOfferOkForAll | (1u << TextColumns) | (1u << TextRows);
    settings.layout = TextColumns;
    TextInDialog dialog(nullptr, settings);
    driver.Then([](QWidget* d) {
        EXPECT_FALSE(Enabled(d, TextInDialog::kFirstLayout + TextColumns));
        EXPECT_TRUE(Checked(d, TextInDialog::kFirstLayout + TextMatrixXY));
        EXPECT_TRUE(Enabled(d, TextInDialog::kOkForAll));
        ModalDriver::ClickCtrl(d, TextInDialog::kOkForAll);
    });
    // "Ok for all" ends the dialog with the same IDOK as plain OK; the caller tells the two apart
    // by kOkForAll in the flags.
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_TRUE(settings.flags & TextImportSettings::kOkForAll);
    EXPECT_EQ(settings.layout, TextMatrixXY);
    // Cancel stores nothing.
    TextImportSettings before(settings);
    // The copy was taken after the first dialog had stored its values, so x is compared with the
    // state this second dialog starts from.
    TextInDialog again(nullptr, settings);
    driver.Then([](QWidget* d) {
        SetText(d, TextInDialog::kX, "9");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_EQ(again.Execute(), IDCANCEL);
    EXPECT_EQ(settings.x, before.x);
}

TEST_F(TextInDialogTest, Screenshots)
{
    for (int layout : {TextColumns, TextMatrixXY}) {
        settings.layout = layout;
        settings.ordinateSets = 2;
        TextInDialog dialog(nullptr, settings);
        ASSERT_TRUE(dialog.Create());
        dialog.show();
        dialog.resize(dialog.sizeHint());
        // Runs the event loop for 20 ms, so that pending show and layout events are handled before
        // the widget is grabbed.
        QTest::qWait(20);
        Shot(&dialog, layout == TextColumns ? "text_import_columns.png" : "text_import_matrix.png");
        dialog.Destroy(IDCANCEL);
    }
    WindowImportHost host(nullptr);
    driver.Then([](QWidget* d) {
        Shot(d, "import_target_set.png");
        EXPECT_EQ(FromQ(d->windowTitle()), "Datensatzauswahl");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    bool overwrite = true;
    // OK without further input gives back the 4 passed in, and overwrite keeps the true it came
    // with.
    EXPECT_EQ(host.AskIndex("Datensatzauswahl", "Zieldatensatz für die Leseoperation:", 3003, 4,
                            "&Vorhandene Daten überschreiben (statt Datensatz einzufügen)\n  Achtung: Ersetzt auch "
                            "referenzierte Daten!",
                            &overwrite),
              4);
    EXPECT_TRUE(overwrite);
    driver.Then([](QWidget* d) {
        Shot(d, "import_asyst_field.png");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    // Cancel is reported as -1, which cannot be mistaken for the 0 passed in here. A question
    // without the extra option passes null for both its label and its flag.
    EXPECT_EQ(host.AskIndex("ASYST-Datei importieren", "Ab welchem Datenfeld soll gelesen werden?", 3, 0, nullptr,
                            nullptr),
              -1);
    driver.Then([](QWidget* d) {
        Shot(d, "import_record_choice.png");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    IndexList chosen;
    (void)host.ChooseRows("/daten/drei.xdf", "Datensätze, die aus der Datei gelesen werden sollen, aus&wählen:",
                          {"Datensatz 1", "Datensatz 2", "Datensatz 3"}, chosen);
}

}  // namespace ORV_UNITY_ID
