// The binary-format question and the file detail view: the format shown for
// an element type, the range checks against the file's end, the format
// written back, and the detail rows, values and step buttons of a file.
#include "ui/BinFmtDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <string>
#include <vector>

#include "data/RandomFile.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/FileDetailDialog.h"
#include "ui/NumEditClasses.h"

namespace ORV_UNITY_ID {

namespace {

using Ids = BinFmtDialogIds;
using DIds = FileDetailIds;

std::string WriteFile(const std::vector<uint8_t>& bytes)
{
    const std::string path = TestTempPath("binary.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void Shoot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name, "PNG"));
}

bool Checked(QWidget* w, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(w, id);
    return b && b->isChecked();
}

bool Enabled(QWidget* w, int id)
{
    QWidget* c = FindCtrl(w, id);
    return c && c->isEnabled();
}

void Type(QWidget* w, int id, const char* text)
{
    auto* e = FindCtrlAs<QLineEdit>(w, id);
    ASSERT_NE(e, nullptr) << id;
    e->setText(text);
    e->setModified(true);
}

std::string Text(QWidget* w, int id)
{
    if (auto* e = FindCtrlAs<QLineEdit>(w, id))
        return FromQ(e->text());
    if (auto* l = FindCtrlAs<QLabel>(w, id))
        return FromQ(l->text());
    if (auto* p = FindCtrlAs<QPlainTextEdit>(w, id))
        return FromQ(p->toPlainText());
    return "?";
}

struct BinaryDialogs : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

}  // namespace

// The format index and the sign box follow the element type; the X/Y/Z group
// shows only when the caller asks for a target.
TEST_F(BinaryDialogs, SetupShowsTheFormatOfTheElementType)
{
    const struct {
        int type;
        int16_t target;
        int button;
        bool isSigned, signEnabled, targetShown;
    } cases[] = {
        {BinUShort, 1, 1, false, true, true},  {BinDouble, -1, 4, true, false, false},
        {BinByte, 0, 0, true, true, true},     {BinUInt, 2, 2, false, true, true},
        {BinLDouble, 1, 5, true, false, true}, {BinFloat, 1, 3, true, false, true},
    };
    for (const auto& c : cases) {
        BinImportFormat format;
        format.elements.type = c.type;
        format.target = c.target;
        BinFmtDialog d(nullptr, format, nullptr, "werte.bin");
        d.Create();
        d.show();
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(Checked(&d, Ids::kFormat + 1 + c.button));
        EXPECT_EQ(Checked(&d, Ids::kSigned), c.isSigned);
        EXPECT_EQ(Enabled(&d, Ids::kSigned), c.signEnabled);
        EXPECT_EQ(FindCtrl(&d, Ids::kTarget)->isVisible(), c.targetShown);
        EXPECT_FALSE(Enabled(&d, Ids::kInspect));  // no file attached
        EXPECT_EQ(Text(&d, Ids::kLength), "werte.bin");
        d.close();
    }
}

// Against a 100-byte file: a start at the end and a range past it are
// refused with their texts and keep the dialog open; as many as fit is
// accepted and the format written back.
TEST_F(BinaryDialogs, RangePastTheFileEndIsRefused)
{
    const std::string path = WriteFile(std::vector<uint8_t>(100, 7));
    RandomFile file;
    ASSERT_EQ(file.OpenRead(path.c_str(), 0), nullptr);
    BinImportFormat format;
    format.target = -1;
    driver.Then([](QWidget* d) {
        EXPECT_EQ(FromQ(d->windowTitle()), "Auswahl von Binärdaten:");
        EXPECT_TRUE(Enabled(d, Ids::kInspect));
        Type(d, Ids::kStart, "100");
        ModalDriver::ClickCtrl(d, IDOK);
        Type(d, Ids::kStart, "90");
        Type(d, Ids::kCount, "3");
        ModalDriver::ClickCtrl(d, IDOK);
        Type(d, Ids::kCount, "2147483647");
        ModalDriver::ClickCtrl(d, IDOK);
        Type(d, Ids::kCount, "-1");
        Type(d, Ids::kGap, "4");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    EXPECT_EQ(BinFmtDialog(nullptr, format, &file, nullptr).Execute(), IDOK);
    ASSERT_EQ(prompts.Boxes().size(), 3u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Die angegebene Startposition liegt hinter dem Dateiende!");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    EXPECT_EQ(prompts.Boxes()[1].text, "Der angegebene Datenbereich reicht über das Dateiende hinaus!");
    EXPECT_EQ(prompts.Boxes()[2].text, "Der angegebene Datenbereich reicht über das Dateiende hinaus!");
    EXPECT_EQ(format.elements.offset, 90);
    EXPECT_EQ(format.elements.count, -1);
    EXPECT_EQ(format.elements.gap, 4);
    EXPECT_EQ(format.target, -1);  // not asked, not touched
}

TEST_F(BinaryDialogs, AcceptedChoiceIsWrittenAndCancelKeepsTheFormat)
{
    const std::string path = WriteFile(std::vector<uint8_t>(64, 1));
    RandomFile file;
    ASSERT_EQ(file.OpenRead(path.c_str(), 0), nullptr);
    BinImportFormat format;
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(Text(d, Ids::kLength), "dat.bin (64 Bytes)");
        ModalDriver::ClickCtrl(d, Ids::kFormat + 3);  // Long
        EXPECT_TRUE(Enabled(d, Ids::kSigned));
        ModalDriver::ClickCtrl(d, Ids::kSigned);      // unsigned now
        ModalDriver::ClickCtrl(d, Ids::kTarget + 3);  // Z
        Shoot(d, "binary_format_15700.png");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    EXPECT_EQ(BinFmtDialog(nullptr, format, &file, "dat.bin").Execute(), IDOK);
    EXPECT_EQ(format.elements.type, BinUInt);
    EXPECT_EQ(format.target, 2);

    const BinImportFormat before = format;
    driver.Then([](QWidget* d) {
        ModalDriver::ClickCtrl(d, Ids::kFormat + 5);
        Type(d, Ids::kStart, "8");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_EQ(BinFmtDialog(nullptr, format, &file, "dat.bin").Execute(), IDCANCEL);
    EXPECT_EQ(format.elements.type, before.elements.type);
    EXPECT_EQ(format.elements.offset, before.elements.offset);
}

// The rows of a file in the formats Wort and Long Double, the values at the
// position, and the steps of the buttons.
TEST_F(BinaryDialogs, DetailRowsValuesAndSteps)
{
    const std::string path = WriteFile({0x01, 0x02, 0x03, 0x04, 0x41});
    RandomFile file;
    ASSERT_EQ(file.OpenRead(path.c_str(), 0), nullptr);
    FileDetailDialog d(nullptr, &file, 5, nullptr);
    d.Create();
    EXPECT_EQ(FromQ(d.windowTitle()), "Datei-Info -- Details");
    EXPECT_EQ(Text(&d, DIds::kName), "Dateilänge: 5 Bytes");
    d.ChooseStep(1);  // Wort
    EXPECT_EQ(Text(&d, DIds::kDump), " 0000:\t0201\t0403\t41\t....A");
    EXPECT_EQ(d.Step(), 2u);
    EXPECT_EQ(Text(&d, DIds::kWordSigned), "513");
    EXPECT_EQ(Text(&d, DIds::kLongHex), "0x04030201");
    EXPECT_EQ(Text(&d, DIds::kDouble), "");  // fewer than 8 bytes
    d.ChooseStep(6);
    EXPECT_EQ(d.Step(), 64u);
    EXPECT_EQ(FromQ(FindCtrlAs<QPushButton>(&d, DIds::kFirstStep + 6)->text()), "64");
    d.ChooseStep(5);  // Long Double: unit 10
    d.ChooseStep(6);
    EXPECT_EQ(d.Step(), 80u);
    EXPECT_EQ(FromQ(FindCtrlAs<QPushButton>(&d, DIds::kFirstStep + 6)->text()), "80");
    EXPECT_EQ(d.Format(), 5);
    d.ChooseStep(9);
    EXPECT_EQ(d.Step(), 65536u);

    const std::string one = WriteFile({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 0x20, 0x21});
    ASSERT_TRUE(d.TakeFile(one));
    EXPECT_EQ(d.Position(), 0u);
    const std::string dump = Text(&d, DIds::kDump);
    EXPECT_EQ(dump.substr(0, 9), " 0000:\t1\t") << dump;
    // The position moves the values: at 10 the two blanks' bytes.
    Type(&d, DIds::kPosition, "10");
    FindCtrlAs<NumEditBase>(&d, DIds::kPosition)->ValidateOnLeave();
    EXPECT_EQ(d.Position(), 10u);
    EXPECT_EQ(Text(&d, DIds::kByteUnsigned), "32");
    EXPECT_EQ(Text(&d, DIds::kWordHex), "0x2120");
    d.show();
    Shoot(&d, "file_detail_15740.png");
}

// An empty file shows no dialog; an empty file dropped on it is refused and
// the file shown stays.
TEST_F(BinaryDialogs, EmptyFilesAreRefused)
{
    const std::string empty = WriteFile({});
    RandomFile file;
    ASSERT_EQ(file.OpenRead(empty.c_str(), 0), nullptr);
    EXPECT_STREQ(ShowFileDetail(nullptr, &file, empty.c_str()), "Die Datei ist leer!");
    EXPECT_EQ(driver.Acted(), 0);

    const std::string full = TestTempPath("full.bin");
    {
        FILE* f = std::fopen(full.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("ABCDEFGH", f);
        std::fclose(f);
    }
    RandomFile shown;
    ASSERT_EQ(shown.OpenRead(full.c_str(), 0), nullptr);
    FileDetailDialog d(nullptr, &shown, 8, full.c_str());
    d.Create();
    EXPECT_FALSE(d.TakeFile(empty));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Datei ist leer"), std::string::npos);
    EXPECT_NE(Text(&d, DIds::kName).find("(8 Bytes)"), std::string::npos);
}

}  // namespace ORV_UNITY_ID
