/*
 * Checks the clip format table by index after registration: 20 is the last valid index, and 21
 * gives a null name but an empty MIME string.
 */
#include "app/ClipFormats.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

TEST(ClipFormats, RegistersTheTwentyOneNamesAsWindowsMimeTypes)
{
    RegisterClipFormats();
    EXPECT_TRUE(ClipFormatsRegistered());
    EXPECT_STREQ(ClipFormatName(0), "Quelmo-Achse");
    EXPECT_STREQ(ClipFormatName(11), "Quelmo-Datensatz");
    EXPECT_STREQ(ClipFormatName(20), "Quelmo-Bitmapansicht");
    EXPECT_EQ(ClipFormatName(21), nullptr);
    EXPECT_EQ(ClipFormatName(-1), nullptr);
    EXPECT_EQ(ClipFormatMime(17), "application/x-qt-windows-mime;value=\"Quelmo-Dateiliste\"");
    EXPECT_EQ(ClipFormatMime(21), "");
}

}  // namespace ORV_UNITY_ID
