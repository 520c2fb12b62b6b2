/*
 * Checks how settings from an ini file reach the registry store. The integer test decides whether
 * a value becomes a number or a text, ImportIniSection applies it to one section, and
 * ImportIniOnFirstRun carries over the file a single time. After a first run the store holds a
 * Frame X value even if there was no ini file, and a second run changes nothing. The fixture gives
 * each test a folder for both the ini file and the store.
 */
#include "settings/IniImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "settings/IniFile.h"
#include "settings/ProfileSection.h"
#include "settings/RegistryStore.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kKey = "Software\\Morwent\\Orvanex";

class IniImportTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = TestTempPath("ini");
        // The folder must be new: mkdir fails if it exists, and an old store file could then make
        // a first run look like a second.
        ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
        store_ = std::make_unique<RegistryStore>(folder_ + "/Orvanex.reg",
                                                 RegistryStore::Root::CurrentUser);
    }

    void WriteIni(const std::string& text, const std::string& name = "Orvanex.ini")
    {
        std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
    }

    const RegValue* Value(const char* section, const char* name)
    {
        // The result is null if the value is missing, and otherwise points to an entry held by the
        // store.
        return store_->Find(std::string(kKey) + "\\" + section, name);
    }

    std::string folder_;
    std::unique_ptr<RegistryStore> store_;
};

}  // namespace

TEST(IniImport, IntegerTest)
{
    struct Case {
        const char* text;
        bool integer;
        int32_t value;
    };
    // A lone sign counts as 0, and "-+5" gives plus 5, while "+-5" and a blank after the sign are
    // refused. Numbers too large for 32 bits are integers still, held at the nearest limit.
    const Case cases[] = {
        {"12", true, 12},       {"  -7  ", true, -7},     {"+3", true, 3},
        {"-+5", true, -5},      {"-", true, 0},           {"+", true, 0},
        {"", false, 0},         {"   ", false, 0},        {"1.5", false, 0},
        {"12a", false, 0},      {"- 5", false, 0},        {"+-5", false, 0},
        {"0x10", false, 0},     {"99999999999", true, INT32_MAX},
        {"-99999999999999999999999", true, INT32_MIN},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(IsIniInteger(c.text, v), c.integer) << '"' << c.text << '"';
        if (c.integer) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(IniImportTest, SectionValuesBecomeDwordsOrTexts)
{
    IniFile ini;
    ini.Parse("[diag2d]\n"
              "Angle=12\n"
              "Count = 12\n"
              "Title=Spektrum\n"
              "A.Pos=3\n"
              "axis1.grid=1\n"
              "Quoted=\" 42 \"\n"
              "count=99\n"
              "[Diag2D]\n"
              "Late=1\n");
    // Values matching this list stay texts even if they look like integers. Case does not matter,
    // so ANGLE covers Angle, and a leading star matches by the ending, so *.Pos covers A.Pos. The
    // null pointer ends the list.
    static const char* const keep[] = {"Position", "Size", "ANGLE", "*.Pos", "*.Grid", nullptr};
    ASSERT_TRUE(ImportIniSection(ini, *store_, "Diag2D", keep));
    // The length 3 takes in the closing zero, which is stored with a text. Count below is not on
    // the list and becomes the number 12 in four bytes, lowest first.
    EXPECT_EQ(Value("Diag2D", "Angle")->data, std::string("12\0", 3));
    EXPECT_EQ(Value("Diag2D", "Count")->data, std::string("\x0C\0\0\0", 4));
    EXPECT_EQ(Value("Diag2D", "Title")->type, REGV_SZ);
    EXPECT_EQ(Value("Diag2D", "A.Pos")->type, REGV_SZ);
    EXPECT_EQ(Value("Diag2D", "axis1.grid")->type, REGV_SZ);
    // The quotes are the ini file's: the text " 42 " is an integer.
    EXPECT_EQ(Value("Diag2D", "Quoted")->data, std::string("\x2A\0\0\0", 4));
    // Only the first of equal names and of equal sections counts.
    EXPECT_EQ(store_->ValueNames(std::string(kKey) + "\\Diag2D").size(), 6u);
    EXPECT_EQ(Value("Diag2D", "Late"), nullptr);
    EXPECT_FALSE(ImportIniSection(ini, *store_, "Plot", nullptr));
}

TEST_F(IniImportTest, RunsOnceAndReadsWindows1252)
{
    // The single byte E4 is ä in Windows-1252 and must arrive as the UTF-8 pair C3 A4.
    WriteIni("[Client]\r\nPrjFile=C:\\Daten\\M\xE4rz\r\nPreviewLimit=2000\r\n"
             "[Links]\r\nfit=3\r\n[Plot]\r\nPaperWidth=210\r\n");
    ASSERT_TRUE(ImportIniOnFirstRun(*store_, folder_));
    EXPECT_FALSE(store_->Dirty());

    // A second store loaded from the same path sees what is on disk, so this proves that the
    // import saved its result.
    RegistryStore saved(store_->Path(), RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(saved.Load());
    ProfileSection client(saved, kKey, "Client");
    char buf[64];
    ASSERT_TRUE(client.ReadString("PrjFile", buf, sizeof buf, ""));
    EXPECT_STREQ(buf, "C:\\Daten\\M\xC3\xA4rz");
    EXPECT_EQ(client.ReadInt("PreviewLimit", 0), 2000);
    EXPECT_EQ(ProfileSection(saved, kKey, "Links").ReadInt("FIT", 0), 3);
    EXPECT_EQ(ProfileSection(saved, kKey, "Plot").ReadDouble("PaperWidth", 0), 210);
    // The ini file has no Frame section. The default of -1 would show a missing value, so 0 means
    // that the import wrote it.
    EXPECT_EQ(ProfileSection(saved, kKey, "Frame").ReadInt("X", -1), 0);

    // The second run leaves the settings alone.
    WriteIni("[Client]\r\nPrjFile=other\r\n");
    EXPECT_FALSE(ImportIniOnFirstRun(*store_, folder_));
    EXPECT_EQ(Value("Client", "PrjFile")->data, "C:\\Daten\\M\xC3\xA4rz" + std::string(1, '\0'));
}

TEST_F(IniImportTest, FirstRunWithoutIniStillHappensOnce)
{
    // Without an ini file the run still counts as done, so the file written afterwards is not
    // imported.
    ASSERT_TRUE(ImportIniOnFirstRun(*store_, folder_));
    EXPECT_EQ(Value("Frame", "X")->data, std::string(4, '\0'));
    WriteIni("[Links]\nfit=3\n");
    EXPECT_FALSE(ImportIniOnFirstRun(*store_, folder_));
    EXPECT_EQ(Value("Links", "fit"), nullptr);
}

TEST_F(IniImportTest, FrameOfTheIniIsKept)
{
    // A file of another spelling, in UTF-8, with the frame's own placement.
    WriteIni("\xEF\xBB\xBF[FRAME]\nX=40\nY=30\n[BmpView]\nWorkDir=/bilder/m\xC3\xA4rz\n",
             "ORVANEX.INI");
    ASSERT_TRUE(ImportIniOnFirstRun(*store_, folder_));
    // The file's own 40, hex 28, must not be overwritten by the 0 that is written when the ini
    // file gives no X.
    EXPECT_EQ(Value("Frame", "X")->data, std::string("\x28\0\0\0", 4));
    EXPECT_EQ(Value("BmpView", "WorkDir")->data, "/bilder/m\xC3\xA4rz" + std::string(1, '\0'));
}

TEST(IniFile, LimitsAndPaths)
{
    IniFile ini;
    std::string text = "[S]\nLong=" + std::string(1500, 'v') + "\n";
    for (int i = 0; i < 2000; ++i)
        text += "Name" + std::to_string(i) + "=1\n";
    ini.Parse(text);
    std::string value;
    ASSERT_TRUE(ini.ReadValue("s", "LONG", value));
    // A value of 1500 characters is cut to 999.
    EXPECT_EQ(value.size(), 999u);
    std::vector<std::string> names;
    ASSERT_TRUE(ini.SectionNames("S", names));
    // The count starts at 1 for the zero that closes the list, and each name adds its length and
    // its own zero. The section has 2001 names, so fewer than that shows that the list was cut to
    // its limit.
    size_t listed = 1;
    for (const std::string& n : names)
        listed += n.size() + 1;
    EXPECT_LE(listed, IniFile::kNameListSize);
    EXPECT_LT(names.size(), 2001u);
    EXPECT_FALSE(ini.SectionNames("T", names));

    // A bare name is joined to the folder, while an absolute path or one with a drive letter stays
    // as it is. With no folder a bare name gives an empty path.
    EXPECT_EQ(WindowsDirPath("Orvanex.ini", "/etc/orv"), "/etc/orv/Orvanex.ini");
    EXPECT_EQ(WindowsDirPath("/abs.ini", "/etc/orv/"), "/abs.ini");
    EXPECT_EQ(WindowsDirPath("C:\\Windows\\a.ini", "/x"), "C:\\Windows\\a.ini");
    EXPECT_EQ(WindowsDirPath("Orvanex.ini", ""), "");
}

}  // namespace ORV_UNITY_ID
