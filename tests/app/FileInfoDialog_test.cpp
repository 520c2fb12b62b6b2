// The file information: the listings of an xdf container, a text and a
// binary file, the load and copy requests to the window that opened it, the
// binary-format question of the graphic mode, the preview of a data set, the
// caption and the name history.
#include "app/FileInfoDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "diagram/DiagList.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagControl.h"
#include "settings/ProfileSection.h"
#include "settings/RegistryStore.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/BinFmtDialog.h"

namespace ORV_UNITY_ID {

namespace {

using Ids = FileInfoIds;

// A window that records the file information's UM_LOADFILE requests and
// answers the copy request with answer.
class LoadOwner : public QWidget, public PWindow {
public:
    LoadOwner() : PWindow(this) { setWindowTitle("Messreihe"); }
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg != UM_LOADFILE)
            return PWindow::HandleMessage(msg, wParam, lParam);
        const auto& r = *MessagePayload<const LoadFileRequest>(lParam);
        requests.push_back({int(wParam), r.kind, r.index, r.fileName});
        return answer;
    }
    struct Seen {
        int what, kind, index;
        std::string name;
    };
    std::vector<Seen> requests;
    intptr_t answer = 0;
};

Arry Ramp(int n, double step)
{
    Arry a;
    a.Init1D(ArryElemType::Double, uint32_t(n));
    for (int i = 0; i < n; ++i) {
        const double v = i * step;
        std::memcpy(a.Elem1D(uint32_t(i)), &v, sizeof v);
    }
    return a;
}

// A container titled "Messung" with an array and a data set of X and Y.
std::string WriteContainer()
{
    const std::string path = TestTempPath("info.xdf");
    XtdDataFile f;
    EXPECT_EQ(f.Create(path.c_str(), 7, "Messung", 1), nullptr);
    const Arry a = Ramp(5, 1);
    EXPECT_EQ(f.WriteArray(a, 0, 0), nullptr);
    const Arry x = Ramp(50, 0.1), y = Ramp(50, 0.3);
    const Arry* arrays[3] = {&x, &y, nullptr};
    EXPECT_EQ(f.WriteArrays(arrays, 2, 0, "Spannung", 0), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    return path;
}

std::string WriteText(const std::string& name, const std::string& text)
{
    const std::string path = TestTempPath(name.c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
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

std::string LoadText(QWidget* d)
{
    return FromQ(FindCtrlAs<QPushButton>(d, Ids::kLoad)->text());
}

struct FileInfoTest : testing::Test {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    LoadOwner owner;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    std::unique_ptr<FileInfoDialog> Open(const std::string& path, std::vector<int32_t> loadable = {})
    {
        auto d = std::make_unique<FileInfoDialog>(&owner, path.c_str(), nullptr, 1, std::move(loadable));
        d->Create();
        QApplication::processEvents();  // the first file shows once the dialog runs
        return d;
    }
};

}  // namespace

TEST_F(FileInfoTest, ContainerListsCommentAndObjectsAndAsksForLoads)
{
    const std::string path = WriteContainer();
    auto d = Open(path, {XdfDataSet, XdfArray});
    EXPECT_EQ(d->FileKind(), FileInfoDialog::KindXdf);
    EXPECT_EQ(FromQ(FindCtrlAs<QLabel>(d.get(), Ids::kFormat)->text()), "XDF (Typ = 7)");
    const std::vector<std::string> lines = d->Lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Kommentar:");
    EXPECT_EQ(lines[1], "Messung");
    EXPECT_EQ(lines[2], "Objekte:");
    EXPECT_EQ(d->FirstObjectLine(), 3);
    EXPECT_NE(lines[3].find("(ID = 13)"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("(ID = 14)\tSpannung"), std::string::npos) << lines[4];
    EXPECT_EQ(FromQ(d->windowTitle()), "Datei-Info (Messreihe)");

    // The data set is loadable as an object; the comment line is not.
    auto* list = FindCtrlAs<QListWidget>(d.get(), Ids::kList);
    list->setCurrentRow(1);
    EXPECT_EQ(LoadText(d.get()), "Datei &laden");
    list->setCurrentRow(4);
    EXPECT_EQ(LoadText(d.get()), "Objekt &laden");
    ModalDriver::ClickCtrl(d.get(), Ids::kLoad);
    ASSERT_EQ(owner.requests.size(), 1u);
    EXPECT_EQ(owner.requests[0].what, 0);
    EXPECT_EQ(owner.requests[0].kind, 2);
    int objectIndex = -1;
    for (size_t i = 3; i < lines.size(); ++i)
        if (lines[i].find("(ID = 14)") != std::string::npos && objectIndex < 0)
            objectIndex = int(i) - 3;
    EXPECT_EQ(owner.requests[0].index, objectIndex);
    EXPECT_EQ(owner.requests[0].name, path);

    // A double click previews the set as a diagram.
    d->Preview();
    EXPECT_EQ(d->DisplayKind(), FileInfoDialog::KindPreview);
    EXPECT_TRUE(d->PreviewControl()->isVisibleTo(d.get()));
    EXPECT_FALSE(list->isVisibleTo(d.get()));
    EXPECT_EQ(d->PreviewControl()->diagrams.Count(), 1);
    d->show();
    Shoot(d.get(), "file_info_15770_grafik.png");
    // Back to Auto shows the list without reading again.
    ModalDriver::ClickCtrl(d.get(), Ids::kMode + 1);
    EXPECT_EQ(d->DisplayKind(), FileInfoDialog::KindXdf);
    EXPECT_TRUE(list->isVisibleTo(d.get()));
    Shoot(d.get(), "file_info_15770_xdf.png");
}

TEST_F(FileInfoTest, AnObjectAfterAFreedEntryIsLoadedByItsPlaceInTheDirectory)
{
    // The array's entry is freed: the listing leaves it out, so the data
    // set is the first listed object but the second entry of the file.
    const std::string path = WriteContainer();
    {
        XtdDataFile f;
        ASSERT_EQ(f.Open(path.c_str(), 1), nullptr);
        ASSERT_EQ(f.GetEntryType(0), XdfArray);
        f.SetEntryType(0, XdfFree);
        f.SetModified(true);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    {
        XtdDataFile check;
        ASSERT_EQ(check.Open(path.c_str(), 0), nullptr);
        ASSERT_EQ(check.GetEntryType(0), XdfFree);
        ASSERT_EQ(check.GetEntryType(1), XdfDataSet);
        (void)check.Close(false);
    }
    auto d = Open(path, {XdfDataSet, XdfArray});
    const std::vector<std::string> lines = d->Lines();
    ASSERT_GT(lines.size(), 3u);
    ASSERT_NE(lines[3].find("(ID = 14)"), std::string::npos) << lines[3];
    FindCtrlAs<QListWidget>(d.get(), Ids::kList)->setCurrentRow(3);
    ModalDriver::ClickCtrl(d.get(), Ids::kLoad);
    ASSERT_EQ(owner.requests.size(), 1u);
    EXPECT_EQ(owner.requests[0].what, 0);
    EXPECT_EQ(owner.requests[0].index, 1);
}

// A store data set (a project's set record) is accepted by the copy and
// copies nothing: no box, and the window that opened the dialog is not asked.
TEST_F(FileInfoTest, CopyingAStoreSetDoesNothingAndSaysNothing)
{
    const std::string path = TestTempPath("projekt.xdf");
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 7, "Projekt", 1), nullptr);
        std::vector<uint8_t> head(44, 0);
        head[0] = 0x4F, head[1] = 0x66; // tag 26191
        ASSERT_EQ(f.WriteBlock(XdfStoreSet, head.data(), head.size(), 0), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    for (const std::vector<int32_t>& loadable : {std::vector<int32_t>{}, std::vector<int32_t>{XdfStoreSet}}) {
        auto d = Open(path, loadable);
        const std::vector<std::string> lines = d->Lines();
        ASSERT_GT(lines.size(), 3u);
        ASSERT_NE(lines[3].find("(ID = 29)"), std::string::npos) << lines[3];
        FindCtrlAs<QListWidget>(d.get(), Ids::kList)->setCurrentRow(3);
        ModalDriver::ClickCtrl(d.get(), Ids::kCopy);
        EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes()[0].text;
        EXPECT_TRUE(owner.requests.empty());
    }
}

TEST_F(FileInfoTest, TextAndHexListings)
{
    std::string text;
    for (int i = 1; i <= 250; ++i)
        text += "Zeile " + std::to_string(i) + "\r\n";
    auto d = Open(WriteText("lines.txt", text));
    EXPECT_EQ(d->FileKind(), FileInfoDialog::KindText);
    EXPECT_EQ(FromQ(FindCtrlAs<QLabel>(d.get(), Ids::kFormat)->text()), "Ascii-Text");
    std::vector<std::string> lines = d->Lines();
    ASSERT_EQ(lines.size(), 201u);
    // Carriage returns show as blanks.
    EXPECT_EQ(lines[0], "1: Zeile 1 ");
    EXPECT_EQ(lines[199], "200: Zeile 200 ");
    EXPECT_EQ(lines[200], "...");
    d->show();
    Shoot(d.get(), "file_info_15770_text.png");

    // The same text as binary: the hex dump.
    ModalDriver::ClickCtrl(d.get(), Ids::kMode + 3);
    lines = d->Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "------ 0x0000 (0) ------");
    EXPECT_EQ(lines[1].substr(0, 7), " 0000:\t");
    Shoot(d.get(), "file_info_15770_hex.png");

    // Twenty bytes: two full lines and one of four, padded before the tab.
    auto c = Open(WriteText("twenty2.bin", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14"));
    lines = c->Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], " 0010:\t11 12 13 14" + std::string(16, ' ') + "\t....");
}

// The graphic mode on a text asks for the binary format; cancelled, the
// mode falls back to Auto.
TEST_F(FileInfoTest, GraphicModeAsksForTheBinaryFormat)
{
    auto d = Open(WriteText("plain.txt", "1 2 3\r\n4 5 6\r\n"));
    driver.Then([](QWidget* f) {
        EXPECT_EQ(FromQ(f->windowTitle()), "Auswahl von Binärdaten:");
        EXPECT_FALSE(FindCtrl(f, BinFmtDialogIds::kTarget)->isVisible());
        ModalDriver::ClickCtrl(f, IDCANCEL);
    });
    ModalDriver::ClickCtrl(d.get(), Ids::kMode + 4);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_TRUE(FindCtrlAs<QAbstractButton>(d.get(), Ids::kMode + 1)->isChecked());
    EXPECT_EQ(d->DisplayKind(), FileInfoDialog::KindText);

    // Accepted as bytes: the numbers become the preview's curve.
    driver.Then([](QWidget* f) {
        ModalDriver::ClickCtrl(f, BinFmtDialogIds::kFormat + 1);  // Byte
        ModalDriver::ClickCtrl(f, IDOK);
    });
    ModalDriver::ClickCtrl(d.get(), Ids::kMode + 4);
    EXPECT_EQ(d->DisplayKind(), FileInfoDialog::KindPreview);
    EXPECT_EQ(d->PreviewControl()->diagrams.Count(), 1);
}

// An owner title that does not fit is cut to a caption of 79 characters;
// a missing file lists its error; the history is kept under InfoFName0.
TEST_F(FileInfoTest, CaptionErrorsAndHistory)
{
    owner.setWindowTitle(QString(80, QLatin1Char('T')));
    const std::string missing = TestTempPath("fehlt.xdf");
    auto d = Open(missing);
    const std::string caption = FromQ(d->windowTitle());
    EXPECT_EQ(caption.size(), 79u);
    EXPECT_EQ(caption.substr(caption.size() - 4), "...)");
    // A given name that cannot be opened lists its error.
    const std::vector<std::string> lines = d->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], missing);
    EXPECT_EQ(lines[1], "Fehler :");
    EXPECT_FALSE(lines[2].empty());
    // Without a name and without a last one the file dialog asks (here it is
    // cancelled and the dialog stays as it was).
    FileInfoDialog::LastName().clear();
    auto asked = std::make_unique<FileInfoDialog>(&owner, nullptr, nullptr, 4, std::vector<int32_t>{});
    asked->Create();
    QApplication::processEvents();
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datei für Info auswählen");
    EXPECT_EQ(prompts.FileQuestions()[0].question.flags, 0x1004u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.filterIndex, 4);
    EXPECT_TRUE(asked->Lines().empty());

    const std::string reg = TestTempPath("info.reg");
    const std::string shown = WriteText("shown.txt", "a\r\n");
    {
        RegistryStore store(reg, RegistryStore::Root::CurrentUser);
        auto section = std::make_unique<ProfileSection>(store, "Software\\Test", "Client");
        section->SetListFormat("InfoFName%d");
        auto* info = new FileInfoDialog(&owner, shown.c_str(), std::move(section), 1, {});
        info->Create();
        QApplication::processEvents();
        info->Destroy(IDCANCEL);
        delete info;
        ProfileSection check(store, "Software\\Test", "Client");
        std::string name;
        EXPECT_TRUE(check.ReadFileName("InfoFName0", name));
        EXPECT_EQ(name, shown);
    }
}

}  // namespace ORV_UNITY_ID
