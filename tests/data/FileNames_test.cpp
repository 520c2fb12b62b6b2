/*
 * Checks the helpers that take file names apart, compare extensions, recognise devices and pipes,
 * and probe or remove real files. Most cases pass literal strings and touch no disk; only the
 * probe test works on a file in the test folder. The helpers accept both '/' and '\\' as
 * separators, whatever the platform. Several cases fix what happens on null, empty or
 * extensionless names.
 */
#include "data/FileNames.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/NewStr.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

TEST(FileNames, PartsAfterLastSeparatorAndDot)
{
    EXPECT_STREQ(FileNamePart("C:\\daten\\m31.qpr"), "m31.qpr");
    EXPECT_STREQ(FileNamePart("/tmp/a.b/c"), "c");
    EXPECT_STREQ(FileNamePart("plain"), "plain");
    EXPECT_EQ(FileNamePart(nullptr), nullptr);
    EXPECT_STREQ(ExtensionPart("a.b.c"), "c");
    EXPECT_STREQ(ExtensionPart("none"), "");
    // The only '.' here belongs to the folder, so there is no extension; "x\\name" would be the
    // result of looking for the last dot alone.
    EXPECT_STREQ(FileExtension("dir.x\\name"), "");
    EXPECT_STREQ(FileExtension("dir.x/name.FIT"), "FIT");
}

TEST(FileNames, ExtensionsCompareWithoutCase)
{
    EXPECT_TRUE(HasExtension("m31.FITS", "fits"));
    EXPECT_FALSE(HasExtension("m31.fit", "fits"));
    EXPECT_FALSE(HasExtension(nullptr, "fits"));
    EXPECT_FALSE(HasExtension("m31.fits", nullptr));
    // The null pointer ends the list. Entries match without regard to case in both directions:
    // "qpr" finds "QPR" and "XDF" finds "xdf".
    const char* const list[] = {"xdf", "QPR", "", nullptr};
    EXPECT_TRUE(HasExtensionInList("a.qpr", list));
    EXPECT_TRUE(HasExtensionInList("a.XDF", list));
    EXPECT_FALSE(HasExtensionInList("a.txt", list));
    // An empty extension is never in a list, even one holding "".
    EXPECT_FALSE(HasExtensionInList("noext", list));
}

TEST(FileNames, PlainDeviceAndPipeNames)
{
    EXPECT_TRUE(IsPlainFileName("a.txt"));
    EXPECT_FALSE(IsPlainFileName("*.txt"));
    EXPECT_FALSE(IsPlainFileName("a?.txt"));
    EXPECT_FALSE(IsPlainFileName(""));
    EXPECT_TRUE(IsDeviceName("COM1"));
    EXPECT_TRUE(IsDeviceName("lpt2:"));
    EXPECT_TRUE(IsDeviceName("Com9:  "));
    EXPECT_FALSE(IsDeviceName("COM0"));
    EXPECT_FALSE(IsDeviceName("COM1x"));
    EXPECT_FALSE(IsDeviceName("CON"));
    EXPECT_TRUE(IsNamedPipe("\\\\server\\PIPE\\name"));
    EXPECT_TRUE(IsNamedPipe("\\\\.\\pipe\\x"));
    // Between the two leading backslashes and "\\pipe" the server name is empty, so this is no
    // pipe.
    EXPECT_FALSE(IsNamedPipe("\\\\\\pipe\\x"));
    EXPECT_FALSE(IsNamedPipe("\\\\server\\share\\x"));
}

TEST(FileNames, RemoveAndProbeFiles)
{
    std::string path = TestTempPath("probe.dat");
    EXPECT_FALSE(CanOpenFile(path.c_str()));
    EXPECT_TRUE(RemoveFile(path.c_str()));  // a missing file counts as removed
    // The unnamed stream is destroyed at the end of the statement, which closes the file before it
    // is probed.
    std::ofstream(path) << "x";
    EXPECT_TRUE(CanOpenFile(path.c_str()));
    EXPECT_FALSE(CanOpenFile(TestTempDir().c_str()));  // a folder is no file
    EXPECT_TRUE(RemoveFile(path.c_str()));
    EXPECT_FALSE(CanOpenFile(path.c_str()));
}

TEST(FileNames, DefaultExtensionOnlyForPlainNames)
{
    const struct {
        const char* name;
        const char* result;
    } table[] = {
        {"daten", "daten.xdf"},
        {"dir.x\\daten", "dir.x\\daten"},  // a '.' anywhere keeps the name
        {"m31.fit", "m31.fit"},
        {"COM1", "COM1"},
        {"\\\\server\\PiPe\\name", "\\\\server\\PiPe\\name"},
    };
    for (const auto& row : table) {
        NewStr name = NewStr::InitCopy(row.name);
        EXPECT_STREQ(AddDefaultExtension(name, "xdf"), row.result) << row.name;
    }
    NewStr empty = NewStr::InitCopy("");
    // An empty name gives null, not ".xdf".
    EXPECT_EQ(AddDefaultExtension(empty, "xdf"), nullptr);
    NewStr plain = NewStr::InitCopy("a");
    EXPECT_STREQ(AddDefaultExtension(plain, nullptr), "a");
}

TEST(FileNames, SplitDirectoryWithAndWithoutSeparator)
{
    NewStr dir;
    EXPECT_STREQ(SplitDirectory("C:\\bilder\\m42.fit", dir, 0), "m42.fit");
    EXPECT_STREQ(dir.Text(), "C:\\bilder");
    EXPECT_STREQ(SplitDirectory("/tmp/x/m42.fit", dir, 1), "m42.fit");
    EXPECT_STREQ(dir.Text(), "/tmp/x/");
    // `dir` still holds "/tmp/x/" from the call before, so the empty result shows that it is
    // overwritten.
    EXPECT_STREQ(SplitDirectory("m42.fit", dir, 0), "m42.fit");
    EXPECT_STREQ(dir.Text(), "");
    // With 1 the folder keeps its closing separator, and a name without a folder then yields a
    // lone "\\".
    EXPECT_STREQ(SplitDirectory("m42.fit", dir, 1), "m42.fit");
    EXPECT_STREQ(dir.Text(), "\\");
}

}  // namespace ORV_UNITY_ID
