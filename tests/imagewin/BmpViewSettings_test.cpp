/*
 * Checks how the bitmap view settings pass through a profile section kept in a registry-style
 * file. The fixture owns the store and a section over it; tests write settings there and read them
 * into a fresh struct, either from the same section or through Reloaded(), which flushes and
 * parses the file again. Defaults, the write mask, the FlatDir fallback and the file-window case
 * are covered.
 */
#include "imagewin/BmpViewSettings.h"

#include <gtest/gtest.h>

#include <memory>

#include "settings/ProfileSection.h"
#include "settings/RegistryStore.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr const char* kKey = "Software\\Morwent\\Orvanex";

class BmpViewSettingsTest : public testing::Test {
protected:
    BmpViewSettingsTest()
        : store_(TestTempPath("bmpview.reg"), RegistryStore::Root::CurrentUser), section_(store_, kKey, kBmpViewSection)
    {
    }
    // The section as the next run reads it.
    ProfileSection& Reloaded()
    {
        // The second store reads the file by path, so values not flushed yet would be missing from
        // it.
        EXPECT_TRUE(section_.Flush());
        reloadedStore_ = std::make_unique<RegistryStore>(store_.Path(), RegistryStore::Root::CurrentUser);
        EXPECT_TRUE(reloadedStore_->Load());
        reloaded_ = std::make_unique<ProfileSection>(*reloadedStore_, kKey, kBmpViewSection);
        return *reloaded_;
    }

    // The sections are built over their stores, so each store is declared before its section and
    // destroyed after it.
    RegistryStore store_;
    ProfileSection section_;
    std::unique_ptr<RegistryStore> reloadedStore_;
    std::unique_ptr<ProfileSection> reloaded_;
};

TEST_F(BmpViewSettingsTest, AnEmptySectionGivesTheDefaults)
{
    BmpViewSettings s;
    // 12 and 0 differ from the defaults 85 and 1, so the test sees Read overwrite members rather
    // than leave them alone.
    s.jpegQuality = 12;
    s.menuType = 0;
    s.Read(section_, false);
    EXPECT_EQ(s.jpegQuality, 85);
    EXPECT_EQ(s.pixelInfo, 0);
    EXPECT_EQ(s.libRawOdd, 0);
    EXPECT_EQ(s.autoApplyList, 0);
    EXPECT_EQ(s.menuType, 1);
    EXPECT_TRUE(s.flatDir.empty());
}

TEST_F(BmpViewSettingsTest, EveryValueRoundTripsAndFlatDirFallsBackToCorrDir)
{
    BmpViewSettings s;
    s.workDir = "/home/a/proc.qim";
    s.recentDir = "/home/a/bilder";
    s.corrDir = "/home/a/darks";
    s.flatDir = "/home/a/flats";
    s.jpegQuality = 93;
    s.pixelInfo = 1;
    s.libRawOdd = 1;
    s.autoApplyList = 2;
    s.Write(section_, BMPSET_ALL);
    BmpViewSettings::WriteMenuType(section_, 0);

    BmpViewSettings r;
    r.Read(Reloaded(), false);
    EXPECT_EQ(r.workDir, s.workDir);
    EXPECT_EQ(r.recentDir, s.recentDir);
    EXPECT_EQ(r.corrDir, s.corrDir);
    EXPECT_EQ(r.flatDir, s.flatDir);
    EXPECT_EQ(r.jpegQuality, 93);
    EXPECT_EQ(r.pixelInfo, 1);
    EXPECT_EQ(r.libRawOdd, 1);
    EXPECT_EQ(r.autoApplyList, 2);
    EXPECT_EQ(r.menuType, 0);

    // Without "FlatDir" the flat files start in "CorrDir".
    ASSERT_TRUE(reloaded_->Store().Delete(reloaded_->KeyPath(), "FlatDir"));
    BmpViewSettings f;
    // Reads through reloaded_ directly; Reloaded() would build a new store from the file instead
    // of using the one FlatDir was deleted from.
    f.Read(*reloaded_, false);
    EXPECT_EQ(f.flatDir, "/home/a/darks");
}

TEST_F(BmpViewSettingsTest, OnlyTheNamedValuesAreWrittenAndAFileWindowKeepsItsDirectory)
{
    BmpViewSettings s;
    s.jpegQuality = 40;
    s.corrDir = "/x";
    s.recentDir = "/bilder";
    s.Write(section_, BMPSET_JPGQUALITY | BMPSET_RCNTDIR);
    BmpViewSettings r;
    r.recentDir = "/geoeffnet";
    // With true the directory already in the struct stays; with false below the stored one
    // replaces it.
    r.Read(section_, true);
    EXPECT_EQ(r.jpegQuality, 40);
    EXPECT_TRUE(r.corrDir.empty());
    EXPECT_EQ(r.recentDir, "/geoeffnet");
    r.Read(section_, false);
    EXPECT_EQ(r.recentDir, "/bilder");
}

} // namespace

}  // namespace ORV_UNITY_ID
