/*
 * Checks the parts of the MDI client that work without a document window: composing the main
 * title, loading and saving settings, refusing a command, and answering queries. Settings travel
 * through the profile section "Client", which the test fills before the client loads it and reads
 * again after the save message. The compression values belong to DataFile and outlast a client, so
 * the test that changes them puts them back.
 */
#include "app/Quelmo.h"

#include <gtest/gtest.h>

#include "settings/Edition.h"
#include "shell/PrivateMessages.h"
#include "settings/ProfileSection.h"
#include "data/DataFile.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"

namespace ORV_UNITY_ID {

TEST(ComposeMainTitle, CutsOldSuffixesAndAppendsProjectAndLayer)
{
    // The field changed is the expected return value: false when the composed title equals the one
    // passed in.
    struct Case { const char* title; bool open; const char* project; int layer; const char* out; bool changed; };
    // Old suffixes are cut before new ones are added: "Orvanex [a.qpr] /2/" shrinks to "Orvanex"
    // and becomes "Orvanex [neu.qpr] /4/". The project appears by file name only, with either kind
    // of slash, and layer 0 adds nothing.
    const Case cases[] = {
        {"Orvanex", false, "", 0, "Orvanex", false},
        {"Orvanex [alt.qpr]", false, "", 0, "Orvanex", true},
        {"Orvanex /3/", false, "", 0, "Orvanex", true},
        {"Orvanex [a.qpr] /2/", true, "/home/u/neu.qpr", 4, "Orvanex [neu.qpr] /4/", true},
        {"Orvanex", true, "C:\\Daten\\sitzung.qpr", 0, "Orvanex [sitzung.qpr]", true},
        {"Orvanex", false, "", 9, "Orvanex /9/", true},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(ComposeMainTitle(c.title, c.open, c.project, c.layer, out), c.changed) << c.title;
        // The title is written to out even when the function returns false.
        EXPECT_EQ(out, c.out) << c.title;
    }
}

// Only the base title is shortened, from 150 to 100 characters. The 255 characters of the project
// name and the layer stay whole.
TEST(ComposeMainTitle, LongProjectNamesAndLayerAreAppendedWhole)
{
    std::string project = "/p/" + std::string(255, 'n');
    std::string out;
    EXPECT_TRUE(ComposeMainTitle(std::string(150, 't'), true, project, 9, out));
    EXPECT_EQ(out, std::string(100, 't') + " [" + std::string(255, 'n') + "] /9/");
}

TEST(Quelmo, SettingsApplyCompressionAndAreSaved)
{
    {
        // The inner block ends the section object's life before the client reads the same
        // settings.
        ProfileSection s(GetProductKey(), "Client");
        s.WriteInt("CompressionLevel", 12);
        s.WriteInt("CompressionLimit", 4096);
        s.WriteInt("Statusbar", 1);
        s.WriteInt("PreviewLimit", 500);
        s.WriteString("PrjFile", "/daten/m42.qpr");
    }
    const int32_t oldLevel = DataFile::CompressionLevel();
    const uint32_t oldLimit = DataFile::CompressionLimit();
    Quelmo client;
    client.LoadSettings();
    // The stored 12 is limited to 9, the highest level.
    EXPECT_EQ(DataFile::CompressionLevel(), 9);
    EXPECT_EQ(DataFile::CompressionLimit(), 4096u);
    EXPECT_EQ(client.PreviewLimit(), 500);
    EXPECT_EQ(client.ProjectFile(), "/daten/m42.qpr");
    {
        ProfileSection s(GetProductKey(), "Client");
        s.WriteInt("CompressionLevel", -1);
        s.WriteInt("CompressionLimit", -1);
    }
    // Sets a value other than the 9 from the first load, so that an untouched level can be told
    // from a reloaded one.
    DataFile::SetCompressionLevel(3);
    client.LoadSettings();
    EXPECT_EQ(DataFile::CompressionLevel(), 3);  // -1 leaves it alone
    DataFile::SetCompressionLevel(oldLevel);
    DataFile::SetCompressionLimit(oldLimit);

    client.SetProject("/daten/neu.qpr", true);
    EXPECT_EQ(SendMessageTo(&client, UM_SAVESETTINGS, 0, 0), 0);
    ProfileSection s(GetProductKey(), "Client");
    // The default of -1 makes a missing key fail the check instead of passing unnoticed.
    EXPECT_EQ(s.ReadInt("Toolbar", -1), 1);
    EXPECT_EQ(s.ReadInt("Statusbar", -1), 1);
    char prj[260];
    EXPECT_TRUE(s.ReadString("PrjFile", prj, sizeof prj, ""));
    EXPECT_STREQ(prj, "/daten/neu.qpr");
}

// Greying the menu item is not the only guard: the command sent directly is refused too, with a
// message box.
TEST(Quelmo, OpticsWindowIsDisabledAndRefusedWithTheEditionsText)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Quelmo client;
    CommandEnabler ce(7498);
    client.EnableCommand(ce);
    EXPECT_FALSE(ce.enabled);
    client.HandleCommand(7498, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    EXPECT_NE(prompts.Boxes()[0].text.find("In Orvanex sind keine Optik-Funktionen verfügbar!"),
              std::string::npos);
}

// The index is zero-based, so layer 3 gives 2 and layer 0, which shows all windows, gives -1.
TEST(Quelmo, AnswersTheCurrentLayerAndTheLayoutNotice)
{
    Quelmo client;
    ClientQueries* queries = ClientQueriesOf(&client);
    ASSERT_NE(queries, nullptr);
    EXPECT_EQ(queries->CurrentLayerIndex(), -1);
    client.SetCurrentLayer(3);
    EXPECT_EQ(queries->CurrentLayerIndex(), 2);
    EXPECT_EQ(SendMessageTo(&client, UM_LAYERREQUEST, 6, 0), 0);
    EXPECT_FALSE(client.Modified());
    SendMessageTo(&client, UM_FRAMESTATE, 1, 1);
    EXPECT_TRUE(client.Modified());
    // The id is taken as given: no window 15303 exists here, and no target lookup has run since.
    client.HandleCommand(11712, 15303, nullptr);
    EXPECT_EQ(client.CurrentPlotId(), 15303);
}

}  // namespace ORV_UNITY_ID
