// The file-name combo box and its browse button: the history with duplicates
// removed without regard to case, saved as "InfoFName0".. in the settings
// file and loaded again, long names kept whole, and the browse request.
#include "ui/FileComboBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>
#include <sstream>

#include "platform/Controls.h"
#include "settings/ProfileSection.h"
#include "settings/RegistryStore.h"
#include "support/TestEnv.h"
#include "ui/HDialog.h"

namespace ORV_UNITY_ID {

namespace {

constexpr const char* kKey = "Software\\Morwent\\Orvanex";

// Parent window for the boxes under test that records each command it gets instead of acting on
// it, so a test can count and compare requests.
class Host : public HDialog {
public:
    Host() : HDialog(nullptr, DialogDescr{}) {}
    void HandleCommand(int id, int code, QObject* sender) override { got.push_back({id, code}); }
    std::vector<std::pair<int, int>> got;
};

std::vector<std::string> Entries(const QComboBox& box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box.count(); ++i)
        out.push_back(FromQ(box.itemText(i)));
    return out;
}

// Members are constructed in this order, so path must stay ahead of store, which is built from it.
struct HistoryTest : testing::Test {
    HistoryTest() : path(TestTempPath("FileComboHistory.reg")), store(path, RegistryStore::Root::CurrentUser)
    {
        // Deletes a file that an earlier run left at the same path. The result is ignored because
        // a missing file is the normal case.
        std::remove(path.c_str());
    }
    // Each call makes a new section over the same store and key, owned by the caller. A second box
    // can therefore load what the first one saved.
    std::unique_ptr<ProfileSection> Section()
    {
        auto s = std::make_unique<ProfileSection>(store, kKey, "Bildfenster");
        s->SetListFormat("InfoFName%d");
        return s;
    }
    // Reads the file itself, so a test sees what reached the disk and not what the store holds in
    // memory.
    std::string FileText()
    {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string path;
    RegistryStore store;
    Host host;
};

}  // namespace

TEST_F(HistoryTest, AddingMovesAnEqualNameToTheTopInItsNewCase)
{
    FileComboBox box(&host, 1400, 0, Section());
    // Each new name goes to the top, so adding c, B, a gives the order a, B, c.
    for (const char* n : {"/data/c.fits", "/data/B.fits", "/data/a.fits"})
        box.AddToHistory(n);
    EXPECT_EQ(Entries(box), (std::vector<std::string>{"/data/a.fits", "/data/B.fits", "/data/c.fits"}));
    // Equal to the second entry except for case: that entry goes, the new spelling comes in at the
    // top, and the count stays 3.
    box.AddToHistory("/DATA/b.FITS");
    EXPECT_EQ(Entries(box), (std::vector<std::string>{"/DATA/b.FITS", "/data/a.fits", "/data/c.fits"}));
    EXPECT_EQ(box.currentIndex(), 0);
    // Case is compared by characters, not bytes.
    box.AddToHistory("/daten/Übersicht.fits");
    // In UTF-8 Ü is C3 9C and ü is C3 BC. Folding ASCII letters alone would keep both names and
    // give 5 entries instead of 4.
    box.AddToHistory("/daten/übersicht.fits");
    EXPECT_EQ(box.count(), 4);
    EXPECT_EQ(FromQ(box.itemText(0)), "/daten/übersicht.fits");
    box.RemoveFromHistory("/data/A.FITS");
    EXPECT_EQ(Entries(box),
              (std::vector<std::string>{"/daten/übersicht.fits", "/DATA/b.FITS", "/data/c.fits"}));
}

TEST_F(HistoryTest, ElevenNamesShowElevenSaveTenAndLoadTen)
{
    {
        FileComboBox box(&host, 1400, 0, Section());
        // f0 is added first and ends up at the bottom, f10 at the top.
        for (int i = 0; i < 11; ++i)
            box.AddToHistory("/bilder/f" + std::to_string(i) + ".fits");
        EXPECT_EQ(box.count(), 11);
        // Index 0 takes the top entry, so f10 to f1 go to indices 0 to 9 and f0, the eleventh, is
        // dropped.
        box.SaveHistory();
    }
    const std::string text = FileText();
    EXPECT_NE(text.find("\"InfoFName0\"=\"/bilder/f10.fits\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"InfoFName9\"=\"/bilder/f1.fits\""), std::string::npos);
    EXPECT_EQ(text.find("InfoFName10"), std::string::npos);
    FileComboBox again(&host, 1400, 0, Section());
    EXPECT_EQ(again.count(), 10);
    EXPECT_EQ(FromQ(again.itemText(0)), "/bilder/f10.fits");
    EXPECT_EQ(again.currentIndex(), 0);
}

TEST_F(HistoryTest, EmptyValueIsLoadedAndSavingStopsBeforeIt)
{
    {
        auto s = Section();
        // Written through the section directly, so the gap at index 1 is in place before a box
        // loads the list.
        s->WriteStringIndexed("InfoFName%d", 0, "/a.fits");
        s->WriteStringIndexed("InfoFName%d", 1, "");
        s->WriteStringIndexed("InfoFName%d", 2, "/c.fits");
        s->WriteStringIndexed("InfoFName%d", 3, "/alt.fits");
    }
    FileComboBox box(&host, 1400, 0, Section());
    // An empty value does not end loading, while the indices from 4 on, which were not written,
    // add no entries.
    EXPECT_EQ(Entries(box), (std::vector<std::string>{"/a.fits", "", "/c.fits", "/alt.fits"}));
    // The duplicate scan ends at the empty entry too.
    box.AddToHistory("/C.fits");
    // The scan passes "/a.fits" and stops at the empty entry, so "/c.fits" below it survives
    // although it equals the new name.
    EXPECT_EQ(Entries(box), (std::vector<std::string>{"/C.fits", "/a.fits", "", "/c.fits", "/alt.fits"}));
    box.removeItem(4);
    // The box now holds "/C.fits", "/a.fits", "", "/c.fits". Saving writes indices 0 and 1 and
    // stops at the empty entry, leaving the stored values 2 and 3 alone.
    box.SaveHistory();
    auto s = Section();
    char buffer[300];
    ASSERT_TRUE(s->ReadStringIndexed("InfoFName%d", 0, buffer, sizeof buffer, ""));
    EXPECT_STREQ(buffer, "/C.fits");
    ASSERT_TRUE(s->ReadStringIndexed("InfoFName%d", 2, buffer, sizeof buffer, ""));
    EXPECT_STREQ(buffer, "/c.fits");  // left as it was
    // "/alt.fits" was removed from the box but is still stored: saving does not delete values
    // beyond the point where it stops.
    ASSERT_TRUE(s->ReadStringIndexed("InfoFName%d", 3, buffer, sizeof buffer, ""));
    EXPECT_STREQ(buffer, "/alt.fits");
}

TEST_F(HistoryTest, LongNamesAreKeptWhole)
{
    // 1 + 400 + 10 = 411 characters, more than a 300-byte buffer like the one in the test above
    // could hold.
    const std::string longName = "/" + std::string(400, 'd') + "/bild.fits";
    {
        FileComboBox box(&host, 1400, 0, Section());
        box.AddToHistory(longName);
        box.SaveHistory();
    }
    FileComboBox box(&host, 1400, 0, Section());
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(FromQ(box.itemText(0)), longName);
}

TEST_F(HistoryTest, BrowseButtonReportsTheCodeAndFollowsTheBox)
{
    auto* box = new FileComboBox(&host, 1400, 77);
    ASSERT_NE(box->BrowseButton(), nullptr);
    // The button's id is the box's id plus one, so a dialog must keep that id free.
    EXPECT_EQ(CtrlId(box->BrowseButton()), 1401);
    // The button is a child of the host and not of the box, so Qt does not disable it along with
    // the box; EnableWindow has to do that.
    EXPECT_EQ(box->BrowseButton()->parentWidget(), &host);
    box->BrowseButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(host.got.size(), 1u);
    // The request carries the box's id 1400, not the button's 1401, together with the browse code.
    EXPECT_EQ(host.got[0], (std::pair<int, int>{1400, 77}));
    // The result tells whether the box was disabled before the call, as with the Win32 function:
    // false here, true when it is enabled again.
    EXPECT_FALSE(box->EnableWindow(false));
    EXPECT_FALSE(box->BrowseButton()->isEnabled());
    EXPECT_TRUE(box->EnableWindow(true));
    EXPECT_TRUE(box->BrowseButton()->isEnabled());
    // Without a browse code there is no button and no request.
    auto* plain = new FileComboBox(&host, 1410, 0);
    EXPECT_EQ(plain->BrowseButton(), nullptr);
    EXPECT_EQ(FindCtrl(&host, 1411), nullptr);
    // Sends the box a browse command directly. With code 0 it passes nothing on, so the one
    // request recorded is still that of the first box.
    plain->HandleCommand(CM_ASSOCIATED, 0, nullptr);
    EXPECT_EQ(host.got.size(), 1u);
}

}  // namespace ORV_UNITY_ID
