// The client's command table as its description lists it: every command
// reaches a handler of the client (or, for rows whose parts have not come,
// a row that shows it disabled), with its keys and its enabler.
#include "app/Quelmo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/MainMenu.h"
#include "app/QuelmoApp.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;

enum class Row {
    Handled,   // the client runs a handler
    Enabler,   // only an enabler: enabled, no handler
    Disabled,  // shown disabled until its part comes
    Refused,   // a handler that only tells why, shown disabled
};

struct CommandCase {
    int id;
    Row row;
    std::vector<int> keys;
};

// The rows of the description's table, by group.
const std::vector<CommandCase>& Cases()
{
    static const std::vector<CommandCase> cases = {
        // Project.
        {7110, Row::Handled, {C | S | Qt::Key_O}},
        {7111, Row::Handled, {C | S | Qt::Key_N}},
        {7113, Row::Handled, {}},
        {7114, Row::Handled, {}},
        {7115, Row::Handled, {}},
        {7116, Row::Handled, {}},
        {7117, Row::Handled, {C | S | Qt::Key_S}},
        {7118, Row::Handled, {}},
        {7119, Row::Handled, {C | Qt::Key_J, C | S | Qt::Key_J}},
        {7120, Row::Enabler, {}},
        {7121, Row::Handled, {A | Qt::Key_P}},
        // File, import and export.
        {7162, Row::Handled, {}},
        {7161, Row::Handled, {C | Qt::Key_O}},
        {7163, Row::Handled, {C | Qt::Key_S}},
        {7165, Row::Handled, {}},
        {7170, Row::Handled, {}},
        {7166, Row::Handled, {}},
        {7167, Row::Handled, {}},
        {7168, Row::Handled, {}},
        {7169, Row::Handled, {}},
        {7171, Row::Handled, {}},
        {7172, Row::Handled, {}},
        {7177, Row::Handled, {}},
        {7173, Row::Handled, {}},
        {7178, Row::Handled, {}},
        {7181, Row::Handled, {}},
        // Data sets (the key Ctrl+A is the section's, not the command file's).
        {7185, Row::Handled, {C | Qt::Key_K}},
        {7186, Row::Handled, {C | Qt::Key_A}},
        {7187, Row::Handled, {C | S | Qt::Key_G}},
        {7189, Row::Handled, {}},
        {7190, Row::Handled, {}},
        {7191, Row::Handled, {}},
        // Windows.
        {7490, Row::Handled, {}},
        {7491, Row::Handled, {}},
        {7492, Row::Handled, {C | S | Qt::Key_D}},
        {7493, Row::Handled, {C | S | Qt::Key_I}},
        {7494, Row::Handled, {C | Qt::Key_B, C | S | Qt::Key_B}},
        {7495, Row::Handled, {C | S | Qt::Key_F}},
        {7497, Row::Handled, {C | S | Qt::Key_E}},
        {7498, Row::Refused, {C | S | Qt::Key_T}},
        // Recent items: directories and projects always enabled.
        {15920, Row::Handled, {}},
        {15942, Row::Handled, {}},
        {15950, Row::Handled, {}},
        {15962, Row::Handled, {}},
    };
    return cases;
}

class CommandTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        ProfileSection(GetProductKey(), "Client").WriteInt("StartupProject", 0);
        app_ = std::make_unique<QuelmoApp>(std::vector<std::string>{"orvanex"});
        app_->InitMainWindow();
    }
    Quelmo& Client() { return *app_->Client(); }

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    std::unique_ptr<QuelmoApp> app_;
};

}  // namespace

TEST_F(CommandTableTest, EveryRowReachesItsHandlerWithItsKeys)
{
    std::multimap<int, int> keysOf;
    for (const Accelerator& a : MainAccelerators())
        keysOf.insert({a.command, a.key});
    for (const CommandCase& c : Cases()) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Quelmo::HandlesCommand(c.id), c.row == Row::Handled || c.row == Row::Refused);
        CommandEnabler ce(c.id);
        Client().EnableCommand(ce);
        EXPECT_EQ(ce.enabled, c.row == Row::Handled || c.row == Row::Enabler);
        std::set<int> keys;
        for (auto [it, end] = keysOf.equal_range(c.id); it != end; ++it)
            keys.insert(it->second);
        EXPECT_EQ(keys, std::set<int>(c.keys.begin(), c.keys.end()));
    }
    // The command file has no key although its text reads "Strg+A".
    EXPECT_EQ(keysOf.count(7181), 0u);
}

TEST_F(CommandTableTest, CheckMarksOfTheEnablers)
{
    struct Check {
        int id;
        std::function<void()> before;
        int checked;
    };
    const std::vector<Check> checks = {
        {7116, [] { ProfileSection(GetProductKey(), "Client").WriteInt("StartupProject", 1); }, 1},
        {7116, [] { ProfileSection(GetProductKey(), "Client").WriteInt("StartupProject", 0); }, 0},
        {7119, [] {}, 0},
        {7490, [] {}, 1},
        {7491, [] {}, 1},
        {7490, [this] { Client().ToggleToolBar(); }, 0},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.id);
        c.before();
        CommandEnabler ce(c.id);
        Client().EnableCommand(ce);
        EXPECT_EQ(ce.checked, c.checked);
    }
}

// The optics window is shown disabled; sent anyway it only shows its box.
TEST_F(CommandTableTest, TheOpticsWindowIsNotAvailable)
{
    const size_t windows = Client().Children().size();
    Client().HandleCommand(7498, 0, nullptr);
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_EQ(prompts_.Boxes()[0].text, "In Orvanex sind keine Optik-Funktionen verfügbar!");
    EXPECT_EQ(Client().Children().size(), windows);
}

// The tool-bar switch hides the frame's tool bars and brings them back.
TEST_F(CommandTableTest, TheToolBarSwitch)
{
    app_->Frame()->show();
    const auto shown = [&] {
        for (QToolBar* b : app_->Frame()->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            if (!b->isHidden())
                return true;
        return false;
    };
    ASSERT_TRUE(shown());
    Client().HandleCommand(7490, 0, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 30000));
    Client().HandleCommand(7490, 0, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(shown, 30000));
}

// The binary import asks for its file with its own caption; cancelled, no
// set changes.
TEST_F(CommandTableTest, TheImportFrontEndsAskForTheirFile)
{
    for (const auto& [id, caption] : std::vector<std::pair<int, std::string>>{
             {7171, "Datei im Binärformat importieren"},
             {7169, "Bitmap-Grafik importieren (*.bmp, *.png, *.jpg, *.tif, *.avi)"}}) {
        const size_t asked = prompts_.FileQuestions().size();
        Client().HandleCommand(id, 0, nullptr);
        ASSERT_EQ(prompts_.FileQuestions().size(), asked + 1) << id;
        EXPECT_EQ(prompts_.FileQuestions().back().question.caption, caption);
    }
}

}  // namespace ORV_UNITY_ID
