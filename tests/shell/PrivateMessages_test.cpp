/*
 * Pins the numeric values of the private window messages, so that renumbering one of them fails
 * here. A table pairs each constant with its literal number, and a set collects the constants to
 * find two that share one. Second names for a number are compared after the loop, because in the
 * table they would count as duplicates.
 */
#include "shell/PrivateMessages.h"

#include <gtest/gtest.h>

#include <set>

namespace ORV_UNITY_ID {

// The numbers other windows and other processes rely on.
TEST(PrivateMessages, NumbersAreFixed)
{
    struct Entry {
        int32_t id;
        int32_t number;
    };
    // The numbers are written out on purpose: taken from the constants, they would follow a change
    // and the comparison would prove nothing.
    const Entry table[] = {
        {UM_EDITCHANGE, 317},
        {UM_EDITKEY, 318},
        {UM_GRIDCONTEXTMENU, 1031},
        {UM_GRIDMODIFIED, 1032},
        {UM_TABLEMODIFIED, 1034},
        {UM_ALIGNDRAG, 1123},
        {UM_STATUSTEXT, 1124},
        {UM_TOOLBARCONTEXT, 1125},
        {UM_SETSTEP, 1127},
        {UM_PRINTERCHANGED, 1128},
        {UM_CLIENTREQUEST, 1144},
        {UM_DATANOTIFY, 1145},
        {UM_SETREQUEST, 1146},
        {UM_CMDTEXT, 1147},
        {UM_LOADDROPPEDFILES, 1149},
        {UM_FRAMEMOVED, 1150},
        {UM_CLIENTFOCUS, 1151},
        {UM_RUNCMDFILE, 1152},
        {UM_OBJECTREQUEST, 1164},
        {UM_GRIDNOTIFY, 1165},
        {UM_CMDEXECUTE, 1174},
        {UM_LOADFILE, 1185},
        {UM_DIALOGCLOSED, 1186},
        {UM_SETDLGFOCUS, 1187},
        {UM_COLORPICKED, 1188},
        {UM_PREVIEWCHANGED, 1189},
        {UM_CLIENTIGNORED, 1196},
        {UM_GETPROFILESECTION, 1205},
        {UM_SAVESETTINGS, 1206},
        {UM_GETSTATUSINFO, 1207},
        {UM_GETAPPPRINTER, 1210},
        {UM_OPENRECENT, 1211},
        {UM_SELECTDIAGRAM, 1212},
        {UM_CHILDACTIVATED, 1213},
        {UM_MERGEMENU, 1214},
        {UM_DROPSETS, 1215},
        {UM_FRAMESTATE, 1216},
        {UM_GETWINDOWID, 1217},
        {UM_LAYERREQUEST, 1218},
        {UM_BACKGROUND, 1219},
        {UM_WINDOWTAG, 1220},
        {UM_SHOWOWNEDDIALOGS, 1221},
        {UM_STACKPASSDONE, 1229},
        {UM_ALIGNIMAGE, 1231},
        {UM_ALIGNRESULT, 1232},
        {UM_SETMODIFIED, 1233},
        {UM_GRIDFOCUS, 1495},
    };
    std::set<int32_t> seen;
    for (const Entry& e : table) {
        EXPECT_EQ(e.id, e.number);
        // The second member of the result is false when the value was already in the set, which
        // means that two rows have the same number.
        EXPECT_TRUE(seen.insert(e.id).second) << e.number << " twice";
    }
    // A row added to the table or taken out of it needs this count changed as well.
    EXPECT_EQ(seen.size(), 47u);
    // Other names of the same numbers.
    EXPECT_EQ(UM_EDITCHANGED, 317);
    // The same number as UM_CMDEXECUTE, just as UM_EDITCHANGED shares 317 with UM_EDITCHANGE.
    EXPECT_EQ(UM_EXECCMDFILE, 1174);
    // These two values lie outside the table, so the search for duplicates does not cover them.
    EXPECT_EQ(kMessageHandled, 1000);
    EXPECT_EQ(kMessageTaken, 1001);
}

}  // namespace ORV_UNITY_ID
