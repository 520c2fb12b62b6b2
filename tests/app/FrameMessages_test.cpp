/*
 * Pins the values of six message constants by comparing each with a literal, then uses two sets to
 * show that they clash neither with one another nor with the listed shared messages.
 */
#include "app/FrameMessages.h"

#include <gtest/gtest.h>

#include <set>

#include "shell/PrivateMessages.h"

namespace ORV_UNITY_ID {

// The numbers other processes and the program's own parts rely on; none of
// them is a number of the shared messages.
TEST(FrameMessages, NumbersAreFixedAndApartFromTheSharedOnes)
{
    struct Entry {
        int32_t id;
        // Written out as a literal in the table, so renumbering a constant fails here instead of
        // passing unnoticed.
        int32_t number;
    };
    const Entry table[] = {
        {UM_USERBUTTONS, 1126},     {UM_PROCESSFILES, 1148},       {UM_IDENTIFY, 1195},
        {UM_NEXTCMDLINEFILE, 1204}, {UM_FILESFROMCLIPBOARD, 1208}, {UM_SHOWABOUT, 1209},
    };
    const std::set<int32_t> shared = {
        UM_EDITCHANGE,     UM_EDITKEY,        UM_GRIDCONTEXTMENU, UM_GRIDMODIFIED,   UM_TABLEMODIFIED,
        UM_ALIGNDRAG,      UM_STATUSTEXT,     UM_TOOLBARCONTEXT,  UM_SETSTEP,        UM_PRINTERCHANGED,
        UM_CLIENTREQUEST,  UM_DATANOTIFY,     UM_SETREQUEST,      UM_CMDTEXT,        UM_LOADDROPPEDFILES,
        UM_FRAMEMOVED,     UM_CLIENTFOCUS,    UM_RUNCMDFILE,      UM_OBJECTREQUEST,  UM_GRIDNOTIFY,
        UM_CMDEXECUTE,     UM_LOADFILE,       UM_DIALOGCLOSED,    UM_SETDLGFOCUS,    UM_COLORPICKED,
        UM_PREVIEWCHANGED, UM_CLIENTIGNORED,  UM_GETPROFILESECTION, UM_SAVESETTINGS, UM_GETSTATUSINFO,
        UM_GETAPPPRINTER,  UM_OPENRECENT,     UM_SELECTDIAGRAM,   UM_CHILDACTIVATED, UM_MERGEMENU,
        UM_DROPSETS,       UM_FRAMESTATE,     UM_GETWINDOWID,     UM_LAYERREQUEST,   UM_BACKGROUND,
        UM_WINDOWTAG,      UM_SHOWOWNEDDIALOGS, UM_STACKPASSDONE, UM_ALIGNIMAGE,   UM_ALIGNRESULT,
        UM_SETMODIFIED,    UM_GRIDFOCUS,
    };
    // A set drops equal values, so two shared messages with one number would leave 46 and end the
    // test here. Adding a message to the list means raising this count too.
    ASSERT_EQ(shared.size(), 47u);
    std::set<int32_t> seen;
    for (const Entry& e : table) {
        EXPECT_EQ(e.id, e.number);
        // The second member is false when an earlier row already put this number in.
        EXPECT_TRUE(seen.insert(e.id).second) << e.number << " twice";
        EXPECT_EQ(shared.count(e.id), 0u) << e.number << " is a shared message too";
    }
}

}  // namespace ORV_UNITY_ID
