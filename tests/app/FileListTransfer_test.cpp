/*
 * Checks that ParseFileList reads back what ComposeFileList packs, and that a refused list yields
 * an errno code and no names.
 */
#include "app/FileListTransfer.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace ORV_UNITY_ID {

TEST(ParseFileList, TakesCountTerminatedNames)
{
    std::string bytes = ComposeFileList({"/a/m31.fits", "C:\\Daten\\März.cr2", ""});
    std::vector<std::string> names;
    // Length 0 sets no limit here: all three names return, the empty one included.
    EXPECT_EQ(ParseFileList(bytes, 3, 0, names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"/a/m31.fits", "C:\\Daten\\März.cr2", ""}));
    // names still holds three entries, so a size of 2 shows they are replaced; the unread third
    // name is no error.
    EXPECT_EQ(ParseFileList(bytes, 2, static_cast<uint32_t>(bytes.size()), names), 0);
    EXPECT_EQ(names.size(), 2u);
}

TEST(ParseFileList, RefusesListsThatDoNotHoldWhatTheySay)
{
    // The letters alone take 4 + 4 = 8 bytes, so length 7 cannot hold both.
    std::string bytes = ComposeFileList({"eins", "zwei"});
    struct Case { std::string data; uint32_t count; uint32_t length; int32_t error; };
    const Case cases[] = {
        {bytes, 3, 0, EINVAL},                                  // fewer names than counted
        {bytes, 2, 7, EINVAL},                                  // second name beyond the length
        {bytes, 1, static_cast<uint32_t>(bytes.size()) + 1, EMSGSIZE},  // length beyond the bytes
        {bytes, 0, 0, EINVAL},
        {bytes, kMaxHandedFiles + 1, 0, EMSGSIZE},
        {bytes, 1, kMaxFileListBytes + 1, EMSGSIZE},
        {"ohne Ende", 1, 0, EINVAL},
        {"", 1, 0, EINVAL},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so the emptiness check proves a refusal clears it.
        std::vector<std::string> names{"alt"};
        EXPECT_EQ(ParseFileList(c.data, c.count, c.length, names), c.error) << c.count << " " << c.length;
        EXPECT_TRUE(names.empty());
    }
}

}  // namespace ORV_UNITY_ID
