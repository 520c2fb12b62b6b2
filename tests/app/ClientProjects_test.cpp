// Projects of the client: a workspace with sets, a data view, a plot and an
// editor is saved, closed and opened again as it was; saving a second time
// gives the same bytes; damaged and foreign files end with their error; a
// failed save leaves the old file whole; the crash rescue writes its copy.
#include "app/ClientProjects.h"
#include "data/ProjectHeader.h"
#include "ui/HDialog.h"
#include "data/SetManagerRules.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <random>
#include <set>
#include <algorithm>
#include <functional>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/ClientCommands.h"
#include "app/ClientEvents.h"
#include "app/ClientSetDialogs.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "base/Errors.h"
#include "diagram/ArryValues.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/QuelmoData.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotFrame.h"
#include "script/win/EditFrame.h"
#include "script/win/FileEdit.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"
#include "shell/RecentMenu.h"
#include "support/ArtefactShot.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"
#include "script/CmdEvalProgram.h"
#include "data/UserButtonSet.h"
#include "fit/win/FitFrame.h"
#include "calib/MasterImages.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/StarFieldFits.h"
#include "support/ModalDriver.h"
#include "ui/InputDescr.h"

namespace ORV_UNITY_ID {

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, because the stream iterator of a failed
// stream is at its end at once. A missing file therefore shows up as a byte difference, or as npos
// from Find, and not as an error here.
Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content: trunc drops the tail of a longer older file, and an empty vector
// leaves a file of length zero. The stream is closed when the function returns, so the bytes are
// there for the OpenProject call that follows.
void WriteAll(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The offset of the first occurrence of the pattern; npos when none.
size_t Find(const Bytes& b, const Bytes& pattern)
{
    auto it = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
    return it == b.end() ? std::string::npos : static_cast<size_t>(it - b.begin());
}

// The tests find the project header by the first place these four bytes occur in the file and read
// its fields at fixed distances from there, so h + 4 is the first byte after the tag.
const Bytes kHeaderTag = {0x22, 0x66, 0x02, 0x00};

class ProjectTest : public testing::Test {
protected:
    // Runs before each test of the fixture. The scripted prompts are members and already installed
    // by now, so a message box during start-up goes to them too.
    void SetUp() override
    {
        // Written before the application is made, so that its start finds 0 whatever an earlier
        // test left there; TemplateAtStartToggles, for one, writes 1.
        ProfileSection(GetProductKey(), "Client").WriteInt("StartupProject", 0);
        app_ = std::make_unique<QuelmoApp>(std::vector<std::string>{"orvanex"});
        app_->InitMainWindow();
        app_->Frame()->resize(1000, 760);
        app_->Frame()->show();
        // The start-up's image window comes and goes: the workspace starts empty.
        (void)QTest::qWaitFor([&] {
            // The result of the wait is dropped on purpose: if no image window has come after 30
            // seconds, the set-up goes on and closes whatever is there.
            for (DMDIChild* c : Client().Children())
                if (c->Kind() == WK_IMAGE)
                    return true;
            return false;
        }, 30000);
        QTest::qWait(20);
        // Closes the windows the start has opened; the tests that count windows rely on beginning
        // with none. The 20 ms of event handling before it let work still pending from the start
        // run first, so that no window turns up afterwards.
        Client().WindowsRequest(5, -1);
        // Cleared last, after the start and the closing of windows, so that a test sees a modified
        // mark only if it caused the change itself.
        Client().Sets().SetModified(false);
    }

    Quelmo& Client() { return *app_->Client(); }
    ClientProjects& Projects() { return ClientProjects::Of(Client()); }

    // Gives set n the values y over the positions 0, 1, 2 and so on: FillSet(3, {4, 5}) makes X
    // {0, 1}, Y {4, 5} and the name "Satz 3". The assertion leaves this helper only; the calling
    // test runs on after a failure.
    void FillSet(int n, std::vector<double> y)
    {
        DataSetStore& store = Client().Sets();
        // The set has to exist before GetSet is asked for it. A number beyond the last set also
        // brings the sets in between into being, empty: filling 0, 3 and 4 gives a store of five.
        ASSERT_TRUE(store.EnsureSet(n));
        QuelmoData* set = store.GetSet(static_cast<uint32_t>(n));
        std::vector<double> x(y.size());
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<double>(i);
        set->X.InitCopy(*ValuesArry(x), ArryElemType::Double, 0);
        set->Y.InitCopy(*ValuesArry(y), ArryElemType::Double, 0);
        store.SetSetName(n, ("Satz " + std::to_string(n)).c_str());
    }

    // Sets 0, 3 and 4 with data, a data view of set 0, a plot, an editor.
    void MakeWorkspace()
    {
        // The gap at 1 and 2 is deliberate. It separates the number of sets with data (3) from the
        // highest set number (4), and lets the round trip check that empty sets stay empty.
        FillSet(0, {1, 2, 3});
        FillSet(3, {4, 5});
        FillSet(4, {6, 7, 8, 9});
        // Made first, the data view starts below the plot and the editor in the stacking order;
        // the round-trip test raises it to get an order that differs from the order of creation.
        ASSERT_NE(Client().ShowSetInDataView(0, false), nullptr);
        PlotFrame* plot = Client().NewPlotWindow(nullptr, "Projektplot", nullptr);
        ASSERT_NE(plot, nullptr);
        plot->setGeometry(300, 20, 380, 260);
        Client().HandleCommand(CM_NEWEDITOR, 0, nullptr);
        EditFrame* editor = nullptr;
        // The command returns no window, so the editor is looked up by its kind. With several
        // editors the last one in the list of children would be taken.
        for (DMDIChild* c : Client().Children())
            if (c->Kind() == WK_EDITOR)
                editor = dynamic_cast<EditFrame*>(c);
        ASSERT_NE(editor, nullptr);
        editor->Edit()->setPlainText("Notiz zum Projekt");
        editor->setGeometry(40, 320, 320, 200);
        // The colour and the layer name are not tied to a window or a set. The tests look for them
        // in the header bytes and again after loading.
        Client().Sets().Palette().SetColor(5, 0x00123456);
        Client().SetLayerName(2, "Auswertung");
        // Lets the events posted by making and placing the windows arrive, so that a save right
        // after this sees the final state.
        QApplication::processEvents();
    }

    // What has to survive a save and a load for each window. The defaulted comparison covers all
    // four fields, so a field added here takes part in the round-trip test at once.
    struct WindowInfo {
        WindowKind kind;
        int32_t id;
        bool minimized;
        uint16_t layers;
        bool operator==(const WindowInfo&) const = default;
    };
    std::vector<WindowInfo> Windows()
    {
        std::vector<WindowInfo> out;
        for (DMDIChild* c : Client().Children())
            out.push_back({c->Kind(), c->WindowId(), c->isMinimized(), c->LayerMask()});
        // Loading may create the windows in another order than before. Sorting by id makes two
        // lists comparable; the stacking order is checked on its own through Stacking.
        std::sort(out.begin(), out.end(), [](const WindowInfo& a, const WindowInfo& b) { return a.id < b.id; });
        return out;
    }

    // The window ids from the top of the stacking order down.
    std::vector<int32_t> Stacking()
    {
        std::vector<int32_t> ids;
        // Widgets in the order that are not child windows of this kind give null and are skipped,
        // so the result can be shorter than ZOrder.
        for (QWidget* w : Client().ZOrder())
            if (DMDIChild* c = AsDMDIChild(w))
                ids.push_back(c->WindowId());
        return ids;
    }

    // The workspace saved as the named project, every window closed and the
    // project opened again; its only window when that is an image window.
    BitmapFrame* SavedAndReopenedImageWindow(const char* name)
    {
        // Null stands for any step that went wrong: the save, the opening, a window count other
        // than one, or a window of another kind, where the cast fails. The old window is closed on
        // the way, so a caller reads what it needs from the old frame beforehand.
        const std::string path = TestTempPath(name);
        if (!Save(path))
            return nullptr;
        Client().WindowsRequest(5, -1);
        // The answer has to be queued before the call, because the question whether to reopen the
        // current project is put from inside OpenProject.
        prompts_.QueueAnswer(IDYES);
        if (!Projects().OpenProject(path.c_str(), false) || Client().Children().size() != 1)
            return nullptr;
        return dynamic_cast<BitmapFrame*>(Client().Children()[0]);
    }

    // Saves under the given path and turns each message box that came up meanwhile into a test
    // failure, without ending the test. Tests that expect an error box pass false for boxesFail
    // and look at the box themselves.
    bool Save(const std::string& path, bool boxesFail = true)
    {
        // The boxes shown so far are counted first, so that questions from earlier steps of the
        // test are not blamed on this save.
        const size_t boxes = prompts_.Boxes().size();
        const bool saved = Projects().SaveProject(path.c_str(), ClientProjects::kSave);
        for (size_t i = boxes; boxesFail && i < prompts_.Boxes().size(); ++i)
            ADD_FAILURE() << prompts_.Boxes()[i].caption << ": " << prompts_.Boxes()[i].text;
        return saved;
    }

    // The order of these three members matters. They are destroyed in reverse, so the application
    // goes first, while the prompts are still installed for anything it asks when closing.
    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    std::unique_ptr<QuelmoApp> app_;
};

}  // namespace

TEST_F(ProjectTest, HeaderOfTheSavedWorkspace)
{
    MakeWorkspace();
    const std::string path = TestTempPath("kopf.qpr");
    ASSERT_TRUE(Save(path));
    const Bytes b = ReadAll(path);
    const size_t h = Find(b, kHeaderTag);
    ASSERT_NE(h, std::string::npos);
    // Sets 0, 3 and 4 hold data, so the count is 3, while the next field holds the number of the
    // highest one, 4.
    EXPECT_EQ(GetI32LE(&b[h + 4]), 3);
    EXPECT_EQ(GetI32LE(&b[h + 8]), 4) << "the last set written";
    // The mask takes the two lowest bits together: bit 1 must be set and bit 0 clear, so this
    // fails as well when a description is announced that the workspace does not have.
    EXPECT_EQ(GetU32LE(&b[h + 12]) & 0x3, 0x2u) << "variables, no description";
    EXPECT_NE(GetU32LE(&b[h + 12]) & 0x100, 0u) << "recent list 0";
    EXPECT_EQ(GetU32LE(&b[h + 16]), 0x1FFu);
    // Twelve 16-bit fields from offset 52 through 75. The workspace has three windows of three
    // kinds; three fields hold 1 and the others must be 0.
    const uint16_t groups[12] = {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    for (int j = 0; j < 12; ++j)
        EXPECT_EQ(GetU16LE(&b[h + 52 + 2 * j]), groups[j]) << "group " << j;
    EXPECT_EQ(GetU32LE(&b[h + 84]), 0x80008000u);
    // The colours take four bytes each from offset 88, so colour 5 lies at 88 + 20 = 108. The
    // value is the one MakeWorkspace sets.
    EXPECT_EQ(GetU32LE(&b[h + 88 + 4 * 5]), 0x00123456u);
    EXPECT_EQ(GetU16LE(&b[h + 158]), 2336) << "layer names follow";
    // ASSERT ends the test at the first byte that is not zero; EXPECT could report up to 396
    // failures for this one stretch.
    for (size_t i = 164; i < 560; ++i)
        ASSERT_EQ(b[h + i], 0) << i;
    // A window record: tag, kind, id offset, WS_VISIBLE in its style.
    const size_t plot = Find(b, {0x01, 0x66, 0x00, 0x00, 0x01, 0x00});
    ASSERT_NE(plot, std::string::npos);
    // The record keeps the window id less 15302, so that it fits 16 bits: a window with id 15305
    // is stored as 3.
    EXPECT_EQ(GetU16LE(&b[plot + 6]), Client().Counter(WK_PLOT) - 15302);
    // The mask covers WS_VISIBLE (0x10000000) and WS_MINIMIZE (0x20000000) together, so the one
    // comparison asks for visible and not minimised.
    EXPECT_EQ(GetU32LE(&b[plot + 24]) & 0x30000000u, 0x10000000u);
    EXPECT_EQ(GetU16LE(&b[plot + 32]), 1) << "the page follows";
    EXPECT_TRUE(Client().ProjectOpen());
    EXPECT_EQ(Client().ProjectFile(), path);
    EXPECT_FALSE(Projects().HasUnsavedData());

    // "Speichern unter" always asks (cancelled here); plain saving then
    // writes the bound file without a dialog.
    const size_t asked = prompts_.FileQuestions().size();
    // An empty name and a null name differ: the empty one opens the file dialog even though the
    // project has a file, the null one below takes the bound file. No file is queued here, so the
    // dialog counts as cancelled and the save returns false.
    EXPECT_FALSE(Projects().SaveProject("", ClientProjects::kSave));
    ASSERT_EQ(prompts_.FileQuestions().size(), asked + 1);
    EXPECT_EQ(prompts_.FileQuestions().back().question.caption, "Projekt speichern (*.qpr)");
    EXPECT_TRUE(Projects().SaveProject(nullptr, ClientProjects::kSave));
    EXPECT_EQ(prompts_.FileQuestions().size(), asked + 1);
}

// Each window record starts with its tag, kind and id offset; its style
// always has WS_VISIBLE and WS_MINIMIZE exactly when the frame is minimised.
TEST_F(ProjectTest, WindowRecordsCarryKindIdAndShowState)
{
    PlotFrame* open = Client().NewPlotWindow(nullptr, "offen", nullptr);
    PlotFrame* small = Client().NewPlotWindow(nullptr, "klein", nullptr);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(small, nullptr);
    // Two plots that differ in their show state let the loop below check the minimise bit both set
    // and clear in the same file.
    small->showMinimized();
    QApplication::processEvents();
    const std::string path = TestTempPath("fenster.qpr");
    ASSERT_TRUE(Save(path));
    const Bytes b = ReadAll(path);
    for (const auto& [frame, minimised] : {std::pair{open, false}, std::pair{small, true}}) {
        SCOPED_TRACE(minimised);
        // The id offset stands in the file with its low byte first: an offset of 258 (0x0102)
        // gives the bytes 02 01.
        const auto offset = static_cast<uint16_t>(frame->WindowId() - 15302);
        // Tag and kind are the same for both plots, and Find returns the first match. With the id
        // bytes in the pattern each pass gets the record of its own frame.
        const size_t at = Find(b, {0x01, 0x66, 0x00, 0x00, 0x01, 0x00, static_cast<uint8_t>(offset),
                                   static_cast<uint8_t>(offset >> 8)});
        ASSERT_NE(at, std::string::npos);
        const uint32_t style = GetU32LE(&b[at + 24]);
        EXPECT_NE(style & 0x10000000u, 0u);
        EXPECT_EQ((style & 0x20000000u) != 0, minimised);
        EXPECT_EQ(GetU32LE(&b[at + 84]), frame->LayerWord());
    }
}

TEST_F(ProjectTest, WorkspaceComesBackAsItWasSaved)
{
    MakeWorkspace();
    DMDIChild* plot = nullptr;
    for (DMDIChild* c : Client().Children())
        if (c->Kind() == WK_PLOT)
            plot = c;
    // The minimised state and the layer mask are fields of WindowInfo, so changing both here makes
    // the comparison after loading cover them.
    plot->showMinimized();
    plot->SetLayerMask(0x0003);
    // The layer menu names the layers it lists.
    Client().BuildMenuBar(nullptr, false);
    // Makes this plot the current one. The target is set to 0 after the save, so the check of
    // CurrentPlotId at the end can pass only if loading brings it back.
    Client().HandleCommand(CM_TARGETPLOT, plot->WindowId(), nullptr);
    Client().Sets().SelectActiveSet(3);
    ASSERT_EQ(CmdEvalProgram("V3 = 2.5").error, "");
    // This reference is used again after the project has been reopened. The checks there rely on
    // loading filling this same button set and not putting another in its place.
    UserButtonSet& buttons = ClientEvents::Of(&Client())->Buttons();
    // A button with a command text (flag bit 0).
    ASSERT_NE(buttons.Define(1, std::string("Knopf"), "V3 = 1", 1), nullptr);
    TheRecentMenus().AddFile(RL_DATA, "/daten/messung.xdf");
    // Taken before the data view is raised; raising it changes the stacking order, which this list
    // leaves out.
    const std::vector<WindowInfo> before = Windows();
    // The data view, made first, goes on top.
    for (DMDIChild* c : Client().Children())
        if (c->Kind() == WK_DATAVIEW)
            Client().ActivateChild(c);
    QApplication::processEvents();
    const std::vector<int32_t> stackedBefore = Stacking();
    ASSERT_EQ(stackedBefore.size(), 3u);
    ASSERT_LT(stackedBefore[0], 5000) << "the data view on top";
    // The id of the last plot made, which is also the current plot here; both are compared with
    // this number after loading.
    const int32_t plotCounter = Client().Counter(WK_PLOT);
    const std::string path = TestTempPath("rund.qpr");
    ASSERT_TRUE(Save(path));
    // Kept in memory as the reference for the second save at the end of the test.
    const Bytes first = ReadAll(path);

    // Changes after the save, all undone by opening the project again.
    FillSet(1, {42});
    // Set 6 makes the store longer than the saved one, while the line above fills set 1, a gap in
    // the saved project. Loading has to cut off the one and empty the other.
    FillSet(6, {1});
    Client().Sets().Palette().SetColor(5, 0);
    Client().SetLayerName(2, "");
    ASSERT_EQ(CmdEvalProgram("V3 = 7").error, "");
    buttons.Clear(3);
    TheRecentMenus().FileMenu(RL_DATA).profile.Remove(
        TheRecentMenus().FileMenu(RL_DATA).profile.Find("/daten/messung.xdf"));
    Client().HandleCommand(CM_TARGETPLOT, 0, nullptr);
    // With the windows gone, those compared below can come only from the file.
    Client().WindowsRequest(5, -1);
    ASSERT_TRUE(Client().Children().empty());
    prompts_.QueueAnswer(IDYES);
    ASSERT_TRUE(Projects().OpenProject(path.c_str(), false)) << prompts_.Boxes().back().text;
    // The question about reopening must be the one box of the whole test so far: loading shows no
    // error, and no second question about unsaved data follows.
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_EQ(prompts_.Boxes()[0].text, "Soll das aktuelle Projekt unter Verlust aller Änderungen erneut geöffnet werden?");
    QApplication::processEvents();

    const DataSetStore& sets = Client().Sets();
    // Sets 0 to 4 make five, the two empty ones included; the sets 5 and 6 added after the save
    // must have gone.
    ASSERT_EQ(sets.SetCount(), 5u) << "the sets after 4 are gone";
    // Set 1 held the value 42 when the project was opened, so an empty set 1 shows that loading
    // clears sets the file has no data for.
    for (int n : {1, 2})
        EXPECT_TRUE(sets.GetSet(static_cast<uint32_t>(n))->X.IsEmpty()) << n;
    EXPECT_EQ(ArryToVector(sets.GetSet(4)->Y), (std::vector<double>{6, 7, 8, 9}));
    EXPECT_STREQ(sets.GetSet(3)->Title(), "Satz 3");
    EXPECT_EQ(sets.ActiveSet(), 3);
    EXPECT_EQ(sets.Palette().GetColor(5), 0x00123456u);
    EXPECT_EQ(Client().LayerName(2), "Auswertung");
    EXPECT_EQ(Client().Counter(WK_PLOT), plotCounter);
    EXPECT_EQ(Client().CurrentPlotId(), plotCounter);
    EXPECT_EQ(CmdEvalProgram("V3").number, 2.5);
    ASSERT_EQ(buttons.Entries().size(), 1u);
    EXPECT_EQ(buttons.Entries()[0].command, "V3 = 1");
    EXPECT_EQ(buttons.Entries()[0].flags, 1);
    EXPECT_GE(TheRecentMenus().FileMenu(RL_DATA).profile.Find("/daten/messung.xdf"), 0);
    // The ids are part of the comparison, so windows created anew while loading must get back
    // their old ids, not the next free ones.
    EXPECT_EQ(Windows(), before);
    EXPECT_EQ(Stacking(), stackedBefore);
    EXPECT_TRUE(Client().ProjectOpen());
    EXPECT_FALSE(Projects().HasUnsavedData());
    // The text of the editor is not part of WindowInfo and is checked here. That an editor is
    // there at all follows from the comparison of the windows above.
    for (DMDIChild* c : Client().Children()) {
        if (auto* editor = dynamic_cast<EditFrame*>(c)) {
            EXPECT_EQ(editor->Edit()->toPlainText().toStdString(), "Notiz zum Projekt");
        }
    }
    SaveArtefactShot(app_->Frame(), "project_restored");

    // Written again, the file is the same byte for byte.
    const std::string again = TestTempPath("rund2.qpr");
    // Saved under another name on purpose: if the file's own name got into the bytes, it would
    // show up as a difference.
    ASSERT_TRUE(Save(again));
    const Bytes second = ReadAll(again);
    EXPECT_EQ(second.size(), first.size());
    // The form with both ends stops at the end of the shorter file. A first file that is a mere
    // beginning of the second would pass here; the comparison of the sizes catches that.
    const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    EXPECT_TRUE(diff.first == first.end()) << "first difference at byte " << (diff.first - first.begin());
}

// With the command window among the windows, the saved stacking order comes
// back: the window that was on top is on top and active again, not the
// command window.
TEST_F(ProjectTest, TheStackingOrderComesBackWithTheCommandWindow)
{
    MakeWorkspace();
    // A fourth window beside the data view, the plot and the editor.
    Client().ShowCmdWindow();
    ASSERT_NE(Client().FindCmdWindow(), nullptr);
    QApplication::processEvents();
    DMDIChild* plot = nullptr;
    for (DMDIChild* c : Client().Children())
        if (c->Kind() == WK_PLOT)
            plot = c;
    ASSERT_NE(plot, nullptr);
    Client().ActivateChild(plot);
    QApplication::processEvents();
    const std::vector<int32_t> before = Stacking();
    ASSERT_EQ(before.size(), 4u);
    // Copied out because opening the project replaces the windows, and the plot pointer must not
    // be used after that.
    const int32_t plotId = plot->WindowId();
    ASSERT_EQ(before[0], plotId);
    const std::string path = TestTempPath("stapel.qpr");
    ASSERT_TRUE(Save(path));
    // Puts the command window on top after the save, so that the order in the file differs from
    // the one on screen and loading has something to restore. The windows stay open: OpenProject
    // itself has to replace them.
    Client().ActivateChild(Client().FindCmdWindow());
    prompts_.QueueAnswer(IDYES);
    ASSERT_TRUE(Projects().OpenProject(path.c_str(), false));
    QApplication::processEvents();
    EXPECT_EQ(Stacking(), before);
    ASSERT_NE(Client().ActiveChild(), nullptr);
    EXPECT_EQ(Client().ActiveChild()->WindowId(), plotId) << "the plot is active again";
    SaveArtefactShot(app_->Frame(), "project_stacking_restored");
}

TEST_F(ProjectTest, EmptyWorkspaceSavesNoSetAndKeepsOneOnLoading)
{
    DataSetStore& store = Client().Sets();
    const std::string path = TestTempPath("leer.qpr");
    // Marks the sets as changed although they hold no data; the save must still write none of
    // them.
    store.SetModified(true);
    ASSERT_TRUE(Save(path));
    const Bytes b = ReadAll(path);
    const size_t h = Find(b, kHeaderTag);
    ASSERT_NE(h, std::string::npos);
    EXPECT_EQ(GetI32LE(&b[h + 4]), 0);
    // With no set written this field is 0, the same number as for set 0. Only the count before it
    // tells the two cases apart.
    EXPECT_EQ(GetI32LE(&b[h + 8]), 0);
    // Filled after the save, so that loading the empty project has sets to remove.
    FillSet(2, {1, 2});
    prompts_.QueueAnswer(IDYES);
    ASSERT_TRUE(Projects().OpenProject(path.c_str(), false));
    // The store does not go down to nothing: after loading a project without sets, set 0 is still
    // there, empty.
    EXPECT_EQ(store.SetCount(), 1u);
    EXPECT_TRUE(store.GetSet(0)->X.IsEmpty());
}

// Damaged or foreign files: each ends with its error, and the workspace is no
// longer bound to a project. A damaged window record costs only its window:
// the data view before it and the editor after it come back.
TEST_F(ProjectTest, FilesThatDoNotLoad)
{
    MakeWorkspace();
    const std::string path = TestTempPath("gut.qpr");
    ASSERT_TRUE(Save(path));
    const Bytes good = ReadAll(path);
    const size_t h = Find(good, kHeaderTag);
    const size_t plot = Find(good, {0x01, 0x66, 0x00, 0x00, 0x01, 0x00});
    ASSERT_NE(h, std::string::npos);
    ASSERT_NE(plot, std::string::npos);

    // One kind of damage, applied to a fresh copy of the good file, with a text the last box must
    // contain and the number of windows expected afterwards. The box may say more than the text,
    // hence the search in it further down.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        std::string text;
        int windowsLeft;  // -1: not checked
    };
    // The offsets h and plot come from the undamaged file and hold for each copy, as the damage
    // changes single bytes and moves none. The second case breaks the tag of the plot's record,
    // the third changes its kind from 1 to 4; both lose just the plot, so two of three windows are
    // left.
    const std::vector<Case> cases = {
        {"tag", [&](Bytes& b) { b[h] = 0x21; }, DataFileErrorText(DFE_UnknownDataType), 3},
        {"window tag", [&](Bytes& b) { b[plot] = 0x02; }, DataFileErrorText(DFE_UnknownDataType), 2},
        {"optics", [&](Bytes& b) { b[plot + 4] = 4; }, GetOpticsUnavailableText(), 2},
        {"no project",
         [&](Bytes& b) {
             // Eight bytes: the value 0x1E followed by the offset of the header, low byte first,
             // so h = 0x0456 gives 56 04 00 00. With 0x1F in front, the header is no longer listed
             // under the value it had. If the pattern is not found, the assertion leaves only this
             // function, and the undamaged copy then fails the test by loading.
             const Bytes entry = {0x1E, 0x00, 0x00, 0x00, static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8),
                                  static_cast<uint8_t>(h >> 16), static_cast<uint8_t>(h >> 24)};
             const size_t at = Find(b, entry);
             ASSERT_NE(at, std::string::npos);
             b[at] = 0x1F;
         },
         "Die Datei enthält kein Orvanex-Projekt!", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.damage(b);
        const std::string damaged = TestTempPath(std::string("kaputt-") + c.name + ".qpr");
        WriteAll(damaged, b);
        // Without the modified mark, OpenProject has no changed sets to ask about first; no answer
        // is queued in this loop.
        Client().Sets().SetModified(false);
        Client().WindowsRequest(4, -1);
        const size_t boxes = prompts_.Boxes().size();
        EXPECT_FALSE(Projects().OpenProject(damaged.c_str(), false));
        // Guards the next line: calling back() on an empty list of boxes is undefined.
        ASSERT_GT(prompts_.Boxes().size(), boxes);
        const std::string shown = prompts_.Boxes().back().text;
        if (!c.text.empty()) {
            EXPECT_NE(shown.find(c.text), std::string::npos) << shown;
        }
        if (c.windowsLeft >= 0) {
            EXPECT_EQ(static_cast<int>(Client().Children().size()), c.windowsLeft);
        }
        // The workspace was bound to the good project by the save at the start of the test; a
        // failed opening must undo that.
        EXPECT_FALSE(Client().ProjectOpen());
    }
}

// A real project cut at every 64th byte and with a seeded handful of bit
// flips, loaded by the client's own windows: each load ends, whole or with
// its error box.
TEST_F(ProjectTest, DamagedProjectsLoadOrFail)
{
    MakeWorkspace();
    const std::string path = TestTempPath("ganz.qpr");
    ASSERT_TRUE(Save(path));
    const Bytes good = ReadAll(path);
    std::vector<Bytes> damaged;
    // The first cut is at 0 and gives an empty file, which loads as a new project; the count of
    // failures at the end allows for that.
    for (size_t cut = 0; cut < good.size(); cut += 64)
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    // The seed is fixed and the sequence of mt19937 is laid down by the standard, so each run
    // flips the same bits and a failure can be repeated.
    std::mt19937 rng(4114);
    for (int i = 0; i < 24; ++i) {
        Bytes b = good;
        // Three flips for each copy, all from byte 1024 on, so the start of the file stays as it
        // was. The project must be longer than 1024 bytes: at exactly that size the modulus would
        // be zero.
        for (int k = 0; k < 3; ++k)
            b[1024 + rng() % (b.size() - 1024)] ^= static_cast<uint8_t>(1u << (rng() % 8));
        damaged.push_back(std::move(b));
    }
    const std::string target = TestTempPath("beschaedigt.qpr");
    int failed = 0;
    for (const Bytes& b : damaged) {
        WriteAll(target, b);
        Client().Sets().SetModified(false);
        Client().WindowsRequest(4, -1);
        // The sets, the description and bit 0 in the flags of each set are all cleared. A load
        // that went through in the round before may have left marks, and no answer to a question
        // about unsaved data is queued here.
        Client().Description().changed = false;
        for (uint32_t n = 0; n < Client().Sets().SetCount(); ++n)
            Client().Sets().GetSet(n)->flags &= ~1u;
        const size_t boxes = prompts_.Boxes().size();
        if (!Projects().OpenProject(target.c_str(), false)) {
            ++failed;
            // A load that fails without a word would count as an error too: the user has to see a
            // box.
            EXPECT_GT(prompts_.Boxes().size(), boxes);
        }
        // Lets late events of closed or half-loaded windows run within the round that caused them.
        QApplication::processEvents();
    }
    // Example: 200 bytes are cut at 0, 64, 128 and 192; the empty file loads and the three others
    // must fail, which is 200 / 64 = 3. If the size is a multiple of 64, the cuts give one failure
    // fewer than asked for, and at least one of the copies with flipped bits has to fail.
    EXPECT_GE(failed, static_cast<int>(good.size() / 64));
}

TEST_F(ProjectTest, ANewerVersionIsOpenedOnlyWhenConfirmed)
{
    MakeWorkspace();
    const std::string path = TestTempPath("neu.qpr");
    ASSERT_TRUE(Save(path));
    Bytes b = ReadAll(path);
    const Bytes kind = {0x01, 0x6A, 0x72, 0x50};
    const size_t k = Find(b, kind);
    ASSERT_NE(k, std::string::npos);
    // Only the first of the four bytes changes, from 1 to 3; the rest still marks the file as a
    // project.
    b[k] = 0x03;
    WriteAll(path, b);
    // Set 1 is empty in the file and serves as a marker: it keeps its value after "No" and is
    // empty after "Yes".
    FillSet(1, {5});
    // FillSet may have marked the data as changed. With the mark cleared, the queued answer goes
    // to the question about the version and not to one about unsaved data.
    Client().Sets().SetModified(false);
    const size_t windows = Client().Children().size();
    prompts_.QueueAnswer(IDNO);
    EXPECT_FALSE(Projects().OpenProject(path.c_str(), false));
    EXPECT_EQ(prompts_.Boxes().back().caption, "Projekt öffnen");
    EXPECT_EQ(Client().Children().size(), windows);
    EXPECT_FALSE(Client().Sets().GetSet(1)->X.IsEmpty());
    // Refusing must leave the file on disk as it was.
    EXPECT_EQ(ReadAll(path), b);

    prompts_.QueueAnswer(IDYES);
    EXPECT_TRUE(Projects().OpenProject(path.c_str(), false));
    EXPECT_TRUE(Client().Sets().GetSet(1)->X.IsEmpty());
}

TEST_F(ProjectTest, AnEmptyFileStartsANewProjectUnderItsName)
{
    FillSet(2, {1});
    Client().Sets().SetModified(false);
    const std::string path = TestTempPath("frisch.qpr");
    // Zero bytes, not a damaged project: this is the one length that opens without an error.
    WriteAll(path, {});
    ASSERT_TRUE(Projects().OpenProject(path.c_str(), false));
    EXPECT_TRUE(Client().ProjectOpen());
    EXPECT_EQ(Client().ProjectFile(), path);
    std::string top;
    // A project opened this way also goes to the top of the recent list, like one read from a file
    // with content.
    ASSERT_TRUE(TheRecentMenus().FileMenu(RL_PROJECTS).profile.GetItem(0, top));
    EXPECT_EQ(top, path);
    // Either outcome is accepted: the store may have dropped set 2 or kept it empty. The test for
    // null comes first, so that the set is not used when it is gone.
    EXPECT_TRUE(Client().Sets().GetSet(2) == nullptr || Client().Sets().GetSet(2)->X.IsEmpty());
}

TEST_F(ProjectTest, ATemplateSavedWithoutRecentNamesHoldsNoRecentList)
{
    FillSet(0, {1});
    const std::string path = TestTempPath("vorlage-ohne.qpr");
    prompts_.QueueFiles({path});
    // Answers the question whether the recent names go into the template; TheDefaultTemplate takes
    // the other answer and finds bit 0x100 set.
    prompts_.QueueAnswer(IDNO);
    ASSERT_TRUE(Projects().SaveProject("", ClientProjects::kTemplate));
    const Bytes b = ReadAll(path);
    const size_t h = Find(b, kHeaderTag);
    ASSERT_NE(h, std::string::npos);
    // 0x7F00 covers bits 8 to 14, where bit 8 (0x100) stands for recent list 0. None of them may
    // be set.
    EXPECT_EQ(GetU32LE(&b[h + 12]) & 0x7F00u, 0u);
}

// Every n-th write failing: the old project stays whole, the error box shows
// and the workspace still counts as changed.
TEST_F(ProjectTest, AFailingSaveLeavesTheOldProjectWhole)
{
    MakeWorkspace();
    const std::string path = TestTempPath("alt.qpr");
    ASSERT_TRUE(Save(path));
    // Set after the first save, so that the mode checked at the end has to be carried over from
    // this file and cannot be the default for a new one.
    chmod(path.c_str(), 0640);
    const Bytes old = ReadAll(path);
    // Changes the content, so that a save that works must give other bytes than the old file; the
    // check after the loop depends on it.
    FillSet(1, {3, 4, 5});
    Client().Sets().SetModified(true);
    int failures = 0;
    // The fault moves one write further in each round. Once n is larger than the number of writes
    // a save makes, nothing fails and the loop ends: a save with 12 writes fails for n = 1 to 12
    // and works at 13.
    for (int n = 1; n < 400; ++n) {
        const bool saved = WithWriteFault(n, [&] { return Save(path, false); });
        if (saved)
            break;
        ++failures;
        ASSERT_EQ(ReadAll(path), old) << "write " << n;
        EXPECT_EQ(prompts_.Boxes().back().caption, "Fehler beim Schreiben der Projekt-Datei");
        // The mark may be cleared only once the new file is in place; otherwise the next close
        // would drop the data without asking.
        EXPECT_TRUE(Client().Sets().Modified());
    }
    // Makes sure that the fault did strike. If it had no effect, the first save would work and the
    // loop would prove nothing.
    EXPECT_GT(failures, 3);
    // Holds only if the loop ended with a save that worked; after 399 failures the old bytes would
    // still be there.
    EXPECT_NE(ReadAll(path), old);
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the saved file keeps the target's mode";
    // The file time remembered is the renamed file's: saving again asks nothing.
    const size_t boxes = prompts_.Boxes().size();
    ASSERT_TRUE(Projects().SaveProject(nullptr, ClientProjects::kSave));
    EXPECT_EQ(prompts_.Boxes().size(), boxes);
}

TEST_F(ProjectTest, AnImageWindowComesBackWithItsImage)
{
    BitmapFrame* frame = Client().CreateImageWindow(-1, nullptr, false, nullptr);
    ASSERT_NE(frame, nullptr);
    frame->ImageView()->Document().SetLocalImage(GreyImage(6, 4, 1234), false);
    // Read now, because the frame is closed during the round trip.
    const int32_t id = frame->WindowId();
    BitmapFrame* back = SavedAndReopenedImageWindow("bild.qpr");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->WindowId(), id);
    const Arry& image = back->ImageView()->Document().LocalImage();
    ASSERT_FALSE(image.IsEmpty());
    // The last pixel of the 6 by 4 image, so an image that came back smaller or cut short would
    // not pass.
    EXPECT_EQ(PixelAt(image, 5, 3).Red(), 1234);
}

// An image opened into a window through "Bilder auswählen, erstes öffnen"
// (Strg+O) comes back from the project with its pixels.
TEST_F(ProjectTest, AnImageOpenedThroughTheImageChoiceComesBack)
{
    const std::string fits = TestTempPath("m42.fits");
    // The result is null when the file could be written.
    ASSERT_EQ(WriteStarField(fits, 48, 32, 6), nullptr);
    BitmapFrame* frame = Client().CreateImageWindow(-1, nullptr, false, nullptr);
    ASSERT_NE(frame, nullptr);
    prompts_.QueueFiles({fits});
    // The format settings that follow the first image are taken as shown.
    ModalDriver driver;
    // Prepared before the command, because the command does not return until its dialog has been
    // closed.
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, IDOK); });
    frame->ImageView()->HandleCommand(CM_SELECTIMAGES, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    Arry before;
    // A copy, as the document it comes from goes away with its window when the project is
    // reopened.
    ASSERT_TRUE(frame->ImageView()->Document().CopyCurrentImage(before, false, false));
    ASSERT_EQ(before.GetDimSize(0), 48u);
    BitmapFrame* back = SavedAndReopenedImageWindow("auswahl.qpr");
    ASSERT_NE(back, nullptr);
    Arry after;
    ASSERT_TRUE(back->ImageView()->Document().CopyCurrentImage(after, false, false)) << "an empty grey window";
    ASSERT_EQ(after.GetDimSize(0), before.GetDimSize(0));
    ASSERT_EQ(after.GetDimSize(1), before.GetDimSize(1));
    // Samples every 7th column and every 5th row, 49 pixels in all, which covers the image without
    // comparing all 1536.
    for (uint32_t x = 0; x < 48; x += 7)
        for (uint32_t y = 0; y < 32; y += 5)
            EXPECT_EQ(PixelAt(after, x, y).Red(), PixelAt(before, x, y).Red()) << x << "," << y;
}

TEST_F(ProjectTest, AFitWindowComesBackWithItsId)
{
    FillSet(0, {1, 2, 3, 4});
    FitFrame* fit = Client().NewFitWindow(nullptr);
    ASSERT_NE(fit, nullptr);
    const int32_t id = fit->WindowId();
    const std::string path = TestTempPath("fit.qpr");
    ASSERT_TRUE(Save(path));
    Client().WindowsRequest(5, -1);
    prompts_.QueueAnswer(IDYES);
    ASSERT_TRUE(Projects().OpenProject(path.c_str(), false));
    const std::vector<WindowInfo> after = Windows();
    // One window and no more: the fit window itself must come back, without others opened beside
    // it.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].kind, WK_FIT);
    EXPECT_EQ(after[0].id, id);
}

// The data-set manager comes back where it stood; a project saved without it
// leaves it closed.
TEST_F(ProjectTest, TheSetManagerComesBackAtItsPlace)
{
    FillSet(0, {1, 2, 3});
    // As used in this test, the second argument picks the action: 2 opens the manager at the given
    // place, 0 looks it up and gives null when it is closed, and 3 closes it.
    ASSERT_NE(ClientSetDialogs(Client()).ModelessDialogRequest(0, 2, 0, PackPosition(120, 80)), nullptr);
    QApplication::processEvents();
    HDialog* manager = ClientSetDialogs(Client()).ModelessDialogRequest(0, 0, 0);
    ASSERT_NE(manager, nullptr);
    // The position is read back from the open dialog and not taken to be (120, 80), so the
    // comparison after loading holds wherever the dialog ended up.
    const uint32_t stored = Projects().ManagerPosition();
    ASSERT_NE(stored, ProjectHeader::kManagerClosed);
    const std::string path = TestTempPath("manager.qpr");
    ASSERT_TRUE(Save(path));
    // Loading closes the manager first, then opens it at the stored place.
    manager->move(manager->pos() + QPoint(200, 150));
    prompts_.QueueAnswer(IDYES);
    ASSERT_TRUE(Projects().OpenProject(path.c_str(), false));
    QApplication::processEvents();
    // Looked up again: the pointer from before belongs to the dialog that loading has closed.
    ASSERT_NE(ClientSetDialogs(Client()).ModelessDialogRequest(0, 0, 0), nullptr);
    EXPECT_EQ(Projects().ManagerPosition(), stored);

    // Nothing was typed into it: it closes without asking to apply entries.
    const size_t boxes = prompts_.Boxes().size();
    ClientSetDialogs(Client()).ModelessDialogRequest(0, 3, 0);
    QApplication::processEvents();
    ASSERT_EQ(ClientSetDialogs(Client()).ModelessDialogRequest(0, 0, 0), nullptr);
    for (size_t i = boxes; i < prompts_.Boxes().size(); ++i)
        ADD_FAILURE() << prompts_.Boxes()[i].text;
    // Overwrites the same project, now without the manager, so the second load reads the closed
    // state.
    ASSERT_TRUE(Save(path));
    prompts_.QueueAnswer(IDYES);
    ASSERT_TRUE(Projects().OpenProject(path.c_str(), false));
    QApplication::processEvents();
    EXPECT_EQ(ClientSetDialogs(Client()).ModelessDialogRequest(0, 0, 0), nullptr);
}

// Unsaved data before a project is replaced: the button box with its three
// answers, and the check box only while a plot's placement changed.
TEST_F(ProjectTest, ReplacingUnsavedDataAsksWithTheButtonBox)
{
    FillSet(0, {1});
    Client().Sets().SetModified(true);
    // The button numbers start at 1 and are turned into control ids by adding IDC_BUTTON_FIRST -
    // 1. The answer is what QueryCloseProject returns, true meaning that the project may be
    // replaced.
    struct Case {
        int button;  // 1 Ja, 2 Nein, 3 Abbrechen
        bool withPlot;
        bool answer;
    };
    const Case cases[] = {{3, false, false}, {2, false, true}, {2, true, true}, {1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Removes the plot of the round before; left open, it would make the check box appear in a
        // case that expects none.
        Client().WindowsRequest(5, -1);
        if (c.withPlot) {
            ASSERT_NE(Client().NewPlotWindow(nullptr, "Plot", nullptr), nullptr);
        }
        Client().Sets().SetModified(true);
        ModalDriver driver;
        std::string caption;
        std::string text;
        bool option = false;
        // Runs while QueryCloseProject waits in its dialog, so caption and option are read before
        // the click closes it. They are checked after the call, where a failure is reported with
        // the case's trace.
        driver.Then([&](QWidget* modal) {
            caption = modal->windowTitle().toStdString();
            // Controls are found by an object name made of "id" and their number. A check box that
            // does not exist leaves option false, the same as a hidden one.
            if (QWidget* t = modal->findChild<QWidget*>(QString("id%1").arg(IDC_INPUT_OPTION)))
                option = t->isVisible();
            if (c.withPlot)
                SaveArtefactShot(modal, "dialogs/project_close_question");
            ModalDriver::ClickCtrl(modal, IDC_BUTTON_FIRST + c.button - 1);
        });
        // "Ja" saves under no name yet: the save dialog is cancelled.
        EXPECT_EQ(Projects().QueryCloseProject(nullptr), c.answer);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(caption, "Orvanex Projektverwaltung");
        EXPECT_EQ(option, c.withPlot);
    }
}

// Closing the program: unsaved data bring the project question (Abbrechen
// keeps the program and the data, Nein closes without saving, Ja saves the
// bound project and closes); with nothing unsaved nothing is asked.
TEST_F(ProjectTest, ClosingTheProgramAsksAboutUnsavedData)
{
    const std::string path = TestTempPath("schluss.qpr");
    ASSERT_TRUE(Save(path));
    struct Case {
        const char* name;
        bool unsaved;
        int button;  // 0 none asked, 1 Ja, 2 Nein, 3 Abbrechen
        bool closes;
        bool written;
    };
    // "Nein" closes the program but writes nothing, so the data still count as unsaved afterwards;
    // "Ja" is the one answer that changes the file.
    const Case cases[] = {
        {"nothing unsaved", false, 0, true, false},
        {"Abbrechen", true, 3, false, false},
        {"Nein", true, 2, true, false},
        {"Ja", true, 1, true, true},
    };
    // Raised in each unsaved case, so that each holds data of its own: 11 for "Abbrechen", 12 for
    // "Nein" and 13 for "Ja". The file must end up with 13.
    int32_t value = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have closed the frame, which hides it; it has to be visible again
        // for close() to mean something.
        app_->Frame()->show();
        QApplication::processEvents();
        if (c.unsaved) {
            FillSet(1, {static_cast<double>(++value)});
            Client().Sets().SetModified(true);
        }
        const Bytes before = ReadAll(path);
        ModalDriver driver;
        std::string text;
        // Without a question to answer no step is prepared, and the count of zero steps below is
        // then checked against the driver.
        if (c.button)
            driver.Then([&](QWidget* question) {
                if (QWidget* t = question->findChild<QWidget*>(QString("id%1").arg(IDC_INPUT_PROMPT)))
                    text = t->property("text").toString().toStdString();
                ModalDriver::ClickCtrl(question, IDC_BUTTON_FIRST + c.button - 1);
            });
        // The call returns only after the question has been answered; its result tells whether the
        // frame took the closing.
        EXPECT_EQ(app_->Frame()->close(), c.closes);
        EXPECT_EQ(app_->Frame()->isVisible(), !c.closes);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(driver.Acted(), c.button ? 1 : 0);
        if (c.button) {
            EXPECT_EQ(text, "Das aktuelle Projekt enthält ungesicherte Daten!\n\nProjekt vor dem Schließen speichern?");
        }
        EXPECT_EQ(ReadAll(path) != before, c.written);
        // Example: for "Nein" unsaved is true and written false, so unsaved data must be reported
        // even though the frame has closed.
        EXPECT_EQ(Projects().HasUnsavedData(), c.unsaved && !c.written);
        EXPECT_TRUE(prompts_.FileQuestions().empty()) << "the bound file is saved without a dialog";
    }
    // What "Ja" saved is the data of the moment.
    Client().Sets().SetModified(false);
    // Overwrites set 1 with 0, so that the value found after loading can come only from the file.
    FillSet(1, {0});
    Client().Sets().SetModified(false);
    // No answer is queued for the load that follows, so the marks of unsaved data on the single
    // sets are cleared as well.
    for (uint32_t n = 0; n < Client().Sets().SetCount(); ++n)
        Client().Sets().GetSet(n)->flags &= ~1u;
    ASSERT_TRUE(Projects().OpenProject(path.c_str(), false));
    EXPECT_EQ(ArryToVector(Client().Sets().GetSet(1)->Y), (std::vector<double>{static_cast<double>(value)}));
}

// A project named on the command line opens at start-up in place of the
// image window a bare start opens.
TEST(ProjectStartup, AProjectNamedOnTheCommandLineOpensItsWindows)
{
    // Declared before the application and so destroyed after it, as in the fixture: boxes shown
    // while closing still find their prompts.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ProfileSection(GetProductKey(), "Client").WriteInt("StartupProject", 0);
    const std::string path = TestTempPath("demo.qpr");
    {
        // The block ends the first application before the second one is made, as a program holds
        // one application object at a time.
        QuelmoApp app{{"orvanex"}};
        app.InitMainWindow();
        Quelmo& client = *app.Client();
        (void)QTest::qWaitFor([&] { return client.StartupStage() >= 2; }, 30000);
        QTest::qWait(20);
        // Closes what the bare start has opened, so that just the plot and the editor below get
        // into the project.
        client.WindowsRequest(5, -1);
        ASSERT_NE(client.NewPlotWindow(nullptr, "Demo", nullptr), nullptr);
        client.HandleCommand(CM_NEWEDITOR, 0, nullptr);
        ASSERT_TRUE(ClientProjects::Of(client).SaveProject(path.c_str(), ClientProjects::kSave));
    }
    QuelmoApp app{{"orvanex", path}};
    app.InitMainWindow();
    app.Frame()->show();
    Quelmo& client = *app.Client();
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.Children().size() == 2; }, 30000));
    // Gives a window that comes late time to appear; an image window opened after the project
    // would then show up among the kinds.
    QTest::qWait(50);
    std::set<WindowKind> kinds;
    for (DMDIChild* c : client.Children())
        kinds.insert(c->Kind());
    EXPECT_EQ(kinds, (std::set<WindowKind>{WK_PLOT, WK_EDITOR}));
    EXPECT_TRUE(client.ProjectOpen());
    EXPECT_EQ(client.ProjectFile(), path);
}

TEST(ProjectCrashNames, NameBesideTheProject)
{
    struct Case {
        const char* project;
        bool named;
        const char* rescue;
    };
    // With a named project "~" goes before the last extension: "x.y.qpr" keeps its first dot, and
    // the dot in the directory "d.e" is not taken for an extension. Without a name the copy is
    // called CrashSave.qpr, in the directory of the path given or, for an empty path, with no
    // directory at all.
    const Case cases[] = {
        {"/d/a.qpr", true, "/d/a~.qpr"},
        {"/d/x.y.qpr", true, "/d/x.y~.qpr"},
        {"/d.e/ohne", true, "/d.e/ohne~.qpr"},
        {"/d/a.qpr", false, "/d/CrashSave.qpr"},
        {"", false, "CrashSave.qpr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientProjects::CrashFileName(c.project, c.named), c.rescue) << c.project;
}

TEST_F(ProjectTest, AnUnknownExceptionLeavesARescueCopy)
{
    const std::string path = TestTempPath("gerettet.qpr");
    // Binds the workspace to a file, which decides where the rescue copy goes: beside the project
    // and named after it.
    ASSERT_TRUE(Save(path));
    FillSet(0, {1, 2});
    Client().Sets().SetModified(true);
    app_->HandleCrash(std::make_exception_ptr(std::runtime_error("x")));
    // Takes off the four characters of ".qpr" and adds "~.qpr", so "gerettet.qpr" becomes
    // "gerettet~.qpr".
    const std::string rescue = path.substr(0, path.size() - 4) + "~.qpr";
    EXPECT_NE(Find(ReadAll(rescue), kHeaderTag), std::string::npos);
    ASSERT_FALSE(prompts_.Boxes().empty());
    EXPECT_EQ(prompts_.Boxes().back().caption, "Unbehandelte Exception! Das Projekt wurde gesichert in:");
    EXPECT_EQ(prompts_.Boxes().back().text, rescue);

    // A rescue that fails itself shows only its box.
    const size_t boxes = prompts_.Boxes().size();
    // The very first write fails, so no copy comes about. Exactly one more box means that the
    // message naming a saved copy does not follow the error.
    WithWriteFault(1, [&] { app_->HandleCrash(std::make_exception_ptr(std::runtime_error("y"))); });
    ASSERT_EQ(prompts_.Boxes().size(), boxes + 1);
    EXPECT_EQ(prompts_.Boxes().back().caption, "Fehler beim Schreiben der Projekt-Datei");

    // An error of the program's own only shows its box.
    app_->HandleCrash(std::make_exception_ptr(AnyError("eigener Fehler")));
    EXPECT_EQ(prompts_.Boxes().back().text, "eigener Fehler");
}

TEST_F(ProjectTest, RecentProjectsByMessageAndCleaning)
{
    std::vector<std::string> paths;
    for (const char* name : {"r1.qpr", "r2.qpr", "r3.qpr"}) {
        paths.push_back(TestTempPath(name));
        ASSERT_TRUE(Save(paths.back()));
    }
    // The list holds r3, r2, r1: the third item is r1; the list number in
    // the high byte does not count.
    Client().Sets().SetModified(false);
    // 256 * 7 + 52 = 1844. The low byte, 52, picks the third project of the list; the 7 above it
    // is ignored.
    EXPECT_EQ(SendMessageTo(&Client(), UM_OPENRECENT, 256 * 7 + 52, 0), 1);
    EXPECT_EQ(Client().ProjectFile(), paths[0]);
    // 5000 is 19 * 256 + 136, and 136 picks no item: the message returns 0.
    EXPECT_EQ(SendMessageTo(&Client(), UM_OPENRECENT, 5000, 0), 0);

    // "Be&reinigen" (after the three items) drops the missing ones, opens nothing.
    std::remove(paths[1].c_str());
    RecentMenu& menu = TheRecentMenus().FileMenu(RL_PROJECTS);
    // Read once and used for both loops and for the command number, so the items before and after
    // are counted over the same range. The check is on the difference of one, whatever else the
    // list may hold.
    const int count = menu.GetCount();
    int items = 0;
    std::string name;
    for (int i = 0; i < count; ++i)
        items += menu.profile.GetItem(i, name) ? 1 : 0;
    Client().HandleCommand(15950 + count, 0, nullptr);
    EXPECT_EQ(Client().ProjectFile(), paths[0]);
    int after = 0;
    for (int i = 0; i < count; ++i)
        after += menu.profile.GetItem(i, name) ? 1 : 0;
    EXPECT_EQ(after, items - 1);
    EXPECT_EQ(menu.profile.Find(paths[1]), -1);
}

// A recent data file that is gone: the search question, and No takes it
// off the list and loads nothing.
TEST_F(ProjectTest, AMissingRecentDataFileIsAskedForAndDropped)
{
    // Nothing is written to this path; the name alone goes into the list.
    const std::string gone = TestTempPath("weg.xdf");
    RecentProfile& files = TheRecentMenus().FileMenu(RL_DATA).profile;
    files.AddTop(gone);
    ASSERT_EQ(files.Find(gone), 0);
    prompts_.QueueAnswer(IDNO);
    // 0 picks the first data file, the one just put on top. The result is 1 even though nothing
    // gets loaded: the item existed and was dealt with.
    EXPECT_EQ(SendMessageTo(&Client(), UM_OPENRECENT, 0, 0), 1);
    ASSERT_FALSE(prompts_.Boxes().empty());
    EXPECT_NE(prompts_.Boxes().back().text.find("konnte nicht gefunden werden!"), std::string::npos);
    EXPECT_EQ(files.Find(gone), -1);
    EXPECT_TRUE(Client().Sets().GetSet(0)->X.IsEmpty());
}

// Alt+P shows the project menu at the client point (100, 100), its recent
// projects after the empty item 7120; the main menu's project popup, opened
// before and after, holds them once.
TEST_F(ProjectTest, ProjectMenuAtTheClientPoint)
{
    RecentProfile& recent = TheRecentMenus().FileMenu(RL_PROJECTS).profile;
    // The function says yes to each name, which empties the list, so the first round below starts
    // without recent projects.
    recent.Clean([](const std::string&) { return true; });
    QMenu* mainProject = nullptr;
    for (QMenu* m : app_->Frame()->menuBar()->findChildren<QMenu*>())
        if (m->title().startsWith("Pro&jekt"))
            mainProject = m;
    ASSERT_NE(mainProject, nullptr);
    // The texts of the items after 7120.
    auto recentItems = [](QMenu* m) {
        std::vector<std::string> texts;
        bool after = false;
        for (QAction* a : m->actions()) {
            if (after)
                texts.push_back(a->text().toStdString());
            after = after || ActionCommandId(a) == CM_PROJECTRECENT;
        }
        return texts;
    };
    const std::string path = TestTempPath("menu.qpr");
    for (bool withRecent : {false, true}) {
        SCOPED_TRACE(withRecent);
        if (withRecent) {
            ASSERT_TRUE(Save(path));
        }
        const std::vector<std::string> expected =
            withRecent ? std::vector<std::string>{"&1 " + path, "Be&reinigen"} : std::vector<std::string>{};
        // Sends the signal a menu gives before it opens, which fills in the recent items without
        // putting the menu on the screen.
        emit mainProject->aboutToShow();
        EXPECT_EQ(recentItems(mainProject), expected);
        Client().HandleCommand(CM_PROJECTMENU, 0, nullptr);
        QMenu* shown = nullptr;
        (void)QTest::qWaitFor([&] {
            // The menu opened by the command is not returned, so it is looked for among the
            // visible top-level widgets. The main menu's popup was not shown, only signalled, and
            // is not found here.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
                    shown = m;
            return shown != nullptr;
        }, 30000);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pos(), Client().mapToGlobal(QPoint(100, 100)));
        EXPECT_EQ(shown->actions().value(0)->text().toStdString(), "Projekt ö&ffnen...\tStrg+Shift+O");
        EXPECT_EQ(recentItems(shown), expected);
        EXPECT_TRUE(recentItems(mainProject).empty()) << "the items stand in the shown menu only";
        shown->close();
        QApplication::processEvents();
        // processEvents does not carry out deletions asked for with deleteLater, so they are sent
        // by hand here. A closed menu waiting for that is then gone before the main menu is filled
        // again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        emit mainProject->aboutToShow();
        EXPECT_EQ(recentItems(mainProject), expected);
        mainProject->close();
    }
}

// The default template: saved under the name the dialog gives, which the
// settings then keep; opened, it starts an unnamed project from its content.
TEST_F(ProjectTest, TheDefaultTemplate)
{
    MakeWorkspace();
    const std::string path = TestTempPath("standard.qpr");
    // The file name answers the save dialog, the Yes after it the question about the recent names.
    prompts_.QueueFiles({path});
    prompts_.QueueAnswer(IDYES);
    Client().HandleCommand(CM_TEMPLATESAVE, 0, nullptr);
    char stored[ProfileSection::kFileNameSize] = {};
    ASSERT_TRUE(ProfileSection(GetProductKey(), "Client").ReadString("DefProject", stored, sizeof stored, ""));
    EXPECT_EQ(std::string(stored), path);
    // Saving a template does not bind the workspace to it, so a later plain save cannot overwrite
    // the template.
    EXPECT_FALSE(Client().ProjectOpen());
    const size_t h = Find(ReadAll(path), kHeaderTag);
    ASSERT_NE(h, std::string::npos);
    EXPECT_NE(GetU32LE(&ReadAll(path)[h + 12]) & 0x100u, 0u) << "Yes: the recent names go with it";

    Client().WindowsRequest(5, -1);
    Client().Sets().SetModified(false);
    Client().HandleCommand(CM_PROJECTFROMTEMPLATE, 0, nullptr);
    // All windows were closed just before, so these three come from the template.
    EXPECT_EQ(Client().Children().size(), 3u);
    EXPECT_FALSE(Client().ProjectOpen());
    EXPECT_EQ(ArryToVector(Client().Sets().GetSet(4)->Y), (std::vector<double>{6, 7, 8, 9}));

    // Without a template file the open fails with its box.
    ProfileSection(GetProductKey(), "Client").WriteString("DefProject", TestTempPath("fehlt.qpr").c_str());
    // Nothing is left to ask about, so the last box must be the error about the template.
    Client().Sets().SetModified(false);
    Client().WindowsRequest(4, -1);
    Client().HandleCommand(CM_PROJECTFROMTEMPLATE, 0, nullptr);
    EXPECT_EQ(prompts_.Boxes().back().caption, "Fehler beim Öffnen der Projektvorlage!");
}

TEST_F(ProjectTest, TemplateAtStartToggles)
{
    // SetUp started the application with this value at 0. A check mark in the next step therefore
    // shows that the setting is read when the menu state is asked for, not remembered from the
    // start.
    ProfileSection(GetProductKey(), "Client").WriteInt("StartupProject", 1);
    CommandEnabler ce(CM_TEMPLATEATSTART);
    Client().EnableCommand(ce);
    EXPECT_EQ(ce.checked, 1);
    Client().HandleCommand(CM_TEMPLATEATSTART, 0, nullptr);
    // The fallback is 1, so a missing entry would fail: the command must have written the 0.
    EXPECT_EQ(ProfileSection(GetProductKey(), "Client").ReadInt("StartupProject", 1), 0);
    // A fresh object, so that the 1 left in the first one cannot be mistaken for the new state.
    CommandEnabler after(CM_TEMPLATEATSTART);
    Client().EnableCommand(after);
    EXPECT_EQ(after.checked, 0);
}

}  // namespace ORV_UNITY_ID
