/*
 * Checks how file names from the command line are handed out one by one, each with the type number
 * that a settings section links to its extension.
 */
#include "app/CmdLineFiles.h"

#include <gtest/gtest.h>

#include "settings/ProfileSection.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

TEST(FileExtension, TakesTheTextAfterTheLastDotOfTheLastComponent)
{
    struct Case { const char* name; const char* ext; };
    // Both slash and backslash end a component, so the dot in "a.b/c" belongs to a directory and
    // gives no extension.
    const Case cases[] = {{"bild.fits", "fits"}, {"a.b/c", ""}, {"C:\\Daten.x\\probe", ""},
                          {"/tmp/x.tar.gz", "gz"}, {"ohne", ""}, {"ende.", ""},
                          {"C:\\Daten\\M31.CR2", "CR2"}};
    for (const Case& c : cases)
        EXPECT_EQ(FileExtension(std::string(c.name)), std::string(c.ext)) << c.name;
}

TEST(CmdLineFiles, HandsNamesOnOneAtATimeWithTheirLinkedType)
{
    RegistryStore store(TestTempPath("links.reg"), RegistryStore::Root::CurrentUser);
    ProfileSection links(store, "Software\\Morwent\\Orvanex", "Links");
    links.WriteInt("fits", 8);
    links.WriteInt("QPR", 3);

    const char* argv[] = {"orvanex", "m31.fits", "projekt.qpr", "notiz.xyz"};
    CmdLineFiles files;
    // The program name in argv[0] is not a file: four arguments leave three names.
    files.SetFromArgs(4, argv);
    NextFileRecord r;
    files.TakeNext(links, r);
    // The count includes the name just handed out, so it runs 3, 2, 1, and 0 means the record
    // holds no new file.
    EXPECT_EQ(r.filesLeft, 3);
    EXPECT_STREQ(r.name, "m31.fits");
    EXPECT_EQ(r.type, 8);
    files.TakeNext(links, r);
    EXPECT_EQ(r.filesLeft, 2);
    EXPECT_EQ(r.type, 3);  // extension names match without case
    files.TakeNext(links, r);
    EXPECT_EQ(r.filesLeft, 1);
    EXPECT_STREQ(r.name, "notiz.xyz");
    EXPECT_EQ(r.type, 0);

    // With none left only the count is written.
    NextFileRecord last{77, 9, "unverändert"};
    files.TakeNext(links, last);
    EXPECT_EQ(last.filesLeft, 0);
    EXPECT_EQ(last.type, 77);
    EXPECT_STREQ(last.name, "unverändert");
}

}  // namespace ORV_UNITY_ID
