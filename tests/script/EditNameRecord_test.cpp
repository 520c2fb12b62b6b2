// The editor's name record keeps a custom title with colons apart from the
// file name, and a record without title is the name alone.
#include "script/EditNameRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

TEST(EditNameRecord, TitlesAndNamesRoundTrip)
{
    struct Case {
        std::string title;
        std::string name;
        std::string record;
    };
    const Case cases[] = {
        {"", "/daten/b.txt", "/daten/b.txt"},
        {"Titel", "/daten/b.txt", ":Titel:/daten/b.txt"},
        {"Zeit: 12:30", "C:\\a\\b.txt", ":Zeit:: 12::30:C:\\a\\b.txt"},
        {"Titel ", "", ":Titel :"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeEditName(c.title, c.name), c.record);
        std::string title = "alt", name = "alt";
        DecodeEditName(c.record, title, name);
        EXPECT_EQ(title, c.title) << c.record;
        EXPECT_EQ(name, c.name) << c.record;
    }
    std::string title, name;
    DecodeEditName(":offen", title, name);
    EXPECT_EQ(title, "offen");
    EXPECT_EQ(name, "");
}

}  // namespace ORV_UNITY_ID
