// The desktop trash behind the image list's recycle bin, in a private XDG
// data folder: a trashed file is gone from its place and kept whole in the
// trash (two files of one name both), and a file the trash refuses stays.
#include "platform/DesktopTrash.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "stack/ImageList.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Points the desktop's data folder at a fresh test folder while alive.
class PrivateTrash {
public:
    explicit PrivateTrash(const std::string& tag)
        : old_(qgetenv("XDG_DATA_HOME")), hadOld_(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          home_(TestTempPath("xdg-" + tag))
    {
        QDir().mkpath(QString::fromStdString(home_));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home_));
    }
    ~PrivateTrash()
    {
        if (hadOld_)
            qputenv("XDG_DATA_HOME", old_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    // The contents of the trashed files, whatever names the trash gave them.
    std::multiset<std::string> Contents() const
    {
        std::multiset<std::string> contents;
        QDir files(QString::fromStdString(home_ + "/Trash/files"));
        for (const QString& name : files.entryList(QDir::Files)) {
            QFile f(files.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                contents.insert(f.readAll().toStdString());
        }
        return contents;
    }

private:
    QByteArray old_;
    bool hadOld_;
    std::string home_;
};

}  // namespace

TEST(DesktopTrash, TrashedFilesAreKeptWholeEvenWithOneName)
{
    PrivateTrash trash("same-name");
    const std::string a = TestTempPath("dir-a");
    const std::string b = TestTempPath("dir-b");
    QDir().mkpath(QString::fromStdString(a));
    QDir().mkpath(QString::fromStdString(b));
    WriteFile(a + "/frame.fit", "first frame");
    WriteFile(b + "/frame.fit", "second frame");
    DesktopTrash bin;
    EXPECT_TRUE(bin.MoveToTrash(a + "/frame.fit"));
    EXPECT_TRUE(bin.MoveToTrash(b + "/frame.fit"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(a + "/frame.fit")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(b + "/frame.fit")));
    EXPECT_EQ(trash.Contents(), (std::multiset<std::string>{"first frame", "second frame"}));
}

TEST(DesktopTrash, RefusedFilesStayWhereTheyAre)
{
    PrivateTrash trash("refused");
    DesktopTrash bin;
    EXPECT_FALSE(bin.MoveToTrash(""));
    EXPECT_FALSE(bin.MoveToTrash(TestTempPath("no-such-frame.fit")));
    if (::geteuid() != 0) {
        // A file in a folder the user may not change cannot be moved.
        const std::string locked = TestTempPath("locked");
        QDir().mkpath(QString::fromStdString(locked));
        WriteFile(locked + "/frame.fit", "kept");
        QFile::setPermissions(QString::fromStdString(locked), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(bin.MoveToTrash(locked + "/frame.fit"));
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(locked + "/frame.fit")));
        QFile::setPermissions(QString::fromStdString(locked),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_TRUE(trash.Contents().empty());
}

TEST(DesktopTrash, RemovingUnalignedEntriesTrashesTheirFilesOnly)
{
    PrivateTrash trash("list");
    ImageList list;
    for (int32_t p = 0; p < 4; ++p) {
        const std::string name = TestTempPath("list-frame" + std::to_string(p) + ".fit");
        WriteFile(name, "frame " + std::to_string(p));
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        if (p % 2 == 0)
            e.Mismatch = 100;  // aligned
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    // Position 3's file is gone already: its entry goes without a failure.
    QFile::remove(QString::fromStdString(list.Name(3)));
    const std::string unaligned = list.Name(1);
    DesktopTrash bin;
    EXPECT_EQ(list.RemoveEntries(RemoveUnaligned | RemoveToRecycleBin, 0.0, &bin), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(unaligned)));
    EXPECT_EQ(trash.Contents(), (std::multiset<std::string>{"frame 1"}));
}

}  // namespace ORV_UNITY_ID
