// The plot window's clipboard on a clipboard in memory: a whole plot pasted
// into another page with the page-name rule, a diagram pasted and marked,
// a cut diagram that returns by undo, and the failures of the paste.
#include "plot/PlotClipboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"
#include "support/RecordingSurface.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

// Pastes, cuts and copies between small plot pages over a clipboard held in memory. The page class
// builds one diagram for each title, so a list of titles shows which diagrams a page holds after
// an operation. Messages and questions are collected instead of shown, and the answer to a
// question is set beforehand. A test copies from a source page, pastes into a second one and then
// compares titles, page name, marks and messages. Where undo matters, a scope object sets the undo
// depth for the length of the test.
class PageUnderTest : public PlotWindow {
public:
    explicit PageUnderTest(const std::string& name, const std::vector<std::string>& titles)
    {
        // Stretch mode comes before the set-up, so the page is laid out in it from the start.
        Page().Settings().SetStretchMode(true);
        Page().SetDevice(&surface);
        Page().SetupPage({0, 0, 1000, 1000}, nullptr);
        Page().Settings().SetName(name);
        for (const std::string& t : titles) {
            // The pointer owns the diagram while axes, curve and title are added; release() then
            // hands it to the page.
            auto d = std::make_unique<Diagram>(DT_2D);
            AddPlainAxes(*d, 2);
            d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0.2, 0.4}).release(), nullptr, 1, true, false);
            d->s.title = t;
            AddDiagram(d.release(), true, t.c_str(), -1);
        }
        // Makes the first diagram the current one. Selecting is not marking: a new page has no
        // marked object until a test marks one.
        SelectDiagram(0, true);
        DrawDiagrams();
    }
    void ShowError(const std::string& text, const std::string& caption) override
    {
        errors.push_back(caption + ": " + text);
    }
    // The last argument is ignored, and the question gets the same answer until a test changes it.
    PlotAnswer Ask(const std::string& text, const std::string& caption, bool) override
    {
        questions.push_back(caption + ": " + text);
        return answer;
    }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> out;
        for (int i = 0; i < diagrams.Count(); ++i)
            out.push_back(diagrams.GetDiagram(i)->s.title);
        return out;
    }
    RecordingSurface surface;
    std::vector<std::string> errors, questions;
    // No lets a paste go ahead without saving; Cancel makes it stop.
    PlotAnswer answer = PlotAnswer::No;
};

const std::string kInsertQuestion = "Plot einfügen: sollen die Plotdaten zuvor gesichert werden?";

}  // namespace

TEST(PlotClipboard, WholePlotPastedWithThePageNameRule)
{
    // A window named "Plot" with a number keeps that and takes only the text after the colon. A
    // window with another name gets the text alone, and a pasted name without such a prefix is
    // taken as it is.
    const struct {
        const char* pasted;
        const char* window;
        const char* expected;
    } cases[] = {
        {"Plot 7: Messung", "Plot 4", "Plot 4: Messung"},
        {"Plot 7: Messung", "Messung im Labor", "Messung"},
        {"Aufnahme", "Plot 4", "Aufnahme"},
    };
    for (const auto& c : cases) {
        PageUnderTest source(c.pasted, {"eins", "zwei"});
        FakeClipboard clip;
        // The diagram titles prove that both diagrams travelled and that "alt" was replaced, not
        // kept beside them.
        ASSERT_TRUE(CopyPlotToClipboard(source, clip)) << c.pasted;
        PageUnderTest target(c.window, {"alt"});
        EXPECT_TRUE(PlotCanPaste(target, clip));
        ASSERT_TRUE(PlotPaste(target, clip, true)) << c.pasted;
        EXPECT_EQ(target.Titles(), (std::vector<std::string>{"eins", "zwei"})) << c.pasted;
        EXPECT_EQ(target.Page().Settings().Name(), c.expected) << c.window;
        EXPECT_TRUE(target.errors.empty());
    }
}

// The pasted plot takes the page's place through the plot reader's adding
// mode: a changed page asks first, the page is then the pasted one, changed
// and no longer the plot file's; the steps of the old diagrams are gone.
TEST(PlotClipboard, PastedPlotReplacesTheChangedPageAfterTheQuestion)
{
    undo_fixture::DepthScope depth(10);
    PageUnderTest source("Plot 7: Messung", {"eins", "zwei"});
    FakeClipboard clip;
    ASSERT_TRUE(CopyPlotToClipboard(source, clip));

    PageUnderTest target("Plot 4", {"alt", "älter", "am ältesten"});
    // Both flags are set so that the later checks can see a change: the paste has to clear the
    // first, while the second brings up the question.
    target.SetNamedByFile(true);
    target.SetModified(true);
    target.answer = PlotAnswer::Cancel;
    // Cancelling makes the paste return false like a failure, but without an error message and
    // with the page left as it was.
    EXPECT_FALSE(PlotPaste(target, clip, true));
    EXPECT_EQ(target.questions, (std::vector<std::string>{"Plot 4: " + kInsertQuestion}));
    EXPECT_EQ(target.Titles(), (std::vector<std::string>{"alt", "älter", "am ältesten"})) << "kept";
    EXPECT_TRUE(target.errors.empty()) << "the user kept the page";

    // Makes the third diagram current and records a step before its title changes. The pasted page
    // has only two diagrams, so neither the index 2 nor this step may survive.
    ASSERT_TRUE(PlotMarkDiagram(target, 2));
    target.RecordUndo();
    target.GetCurrentDiagram()->s.title = "geändert";
    target.answer = PlotAnswer::No;
    ASSERT_TRUE(PlotPaste(target, clip, true));
    EXPECT_EQ(target.questions.size(), 2u);
    EXPECT_EQ(target.Titles(), (std::vector<std::string>{"eins", "zwei"}));
    EXPECT_EQ(target.Page().Settings().Name(), "Plot 4: Messung");
    EXPECT_TRUE(target.Modified());
    EXPECT_FALSE(target.NamedByFile());
    // The index falls back to 0, as the old 2 would lie beyond the two new diagrams.
    EXPECT_EQ(target.diagrams.GetCurrentIndex(), 0);
    // Undo has to refuse; a leftover step would put an old diagram into the new page.
    EXPECT_FALSE(target.Undo()) << "no step of the old page is left";
    EXPECT_EQ(target.Titles(), (std::vector<std::string>{"eins", "zwei"}));
    EXPECT_TRUE(target.errors.empty());

    // An unchanged page is replaced without a question.
    PageUnderTest fresh("Plot 5", {"neu"});
    // Clears the mark so that no question is due; the paste sets it again.
    fresh.SetModified(false);
    ASSERT_TRUE(PlotPaste(fresh, clip, true));
    EXPECT_TRUE(fresh.questions.empty());
    EXPECT_EQ(fresh.Titles(), (std::vector<std::string>{"eins", "zwei"}));
    EXPECT_TRUE(fresh.Modified());
}

TEST(PlotClipboard, DiagramPastedIsAppendedAndMarked)
{
    PageUnderTest source("Plot 1", {"eins", "zwei"});
    ASSERT_TRUE(PlotMarkDiagram(source, 1));
    FakeClipboard clip;
    // A null result means success, here and for PlotCutMarked().
    ASSERT_EQ(source.CopyMarkedObject(clip), nullptr);
    PageUnderTest target("Plot 2", {"alt"});
    ASSERT_EQ(target.GetMarkedObject(), nullptr);
    EXPECT_TRUE(PlotCanPaste(target, clip));
    ASSERT_TRUE(PlotPaste(target, clip, true));
    // A single diagram is added behind the existing ones, unlike a whole plot, which replaces
    // them.
    EXPECT_EQ(target.Titles(), (std::vector<std::string>{"alt", "zwei"}));
    EXPECT_EQ(target.diagrams.GetCurrentIndex(), 1);
    // The mark is checked for null first, since the next line reads through it.
    ASSERT_NE(target.GetMarkedObject(), nullptr);
    EXPECT_EQ(target.GetMarkedObject()->kind, DOK_Frame);
}

TEST(PlotClipboard, CutDiagramReturnsByUndo)
{
    undo_fixture::DepthScope depth(10);
    PageUnderTest w("Plot 1", {"eins", "zwei"});
    ASSERT_TRUE(PlotMarkDiagram(w, 1));
    FakeClipboard clip;
    EXPECT_EQ(PlotCutMarked(w, clip), nullptr);
    EXPECT_EQ(w.Titles(), (std::vector<std::string>{"eins"}));
    EXPECT_EQ(w.GetMarkedObject(), nullptr);
    // The clipboard still holds the diagram after it has left the page, so it could be pasted as
    // well as brought back by undo.
    EXPECT_EQ(GetPastableClipFormat(clip), ClipDiagram);
    ASSERT_TRUE(w.Undo());
    EXPECT_EQ(w.Titles(), (std::vector<std::string>{"eins", "zwei"}));
}

TEST(PlotClipboard, CutTitleIsCopiedAndDeletedWithAnUndoStep)
{
    undo_fixture::DepthScope depth(10);
    PageUnderTest w("Plot 1", {"eins"});
    DiagObjRef r;
    // Marks the title and not the diagram's frame, so the cut empties the text and leaves the
    // diagram in place.
    r.Set(DOK_Title, 0, 0);
    ASSERT_TRUE(w.MarkObject(r, false));
    FakeClipboard clip;
    EXPECT_EQ(PlotCutMarked(w, clip), nullptr);
    EXPECT_EQ(GetPastableClipFormat(clip), ClipTitle);
    EXPECT_EQ(w.GetCurrentDiagram()->s.title, "");
    ASSERT_TRUE(w.Undo());
    EXPECT_EQ(w.GetCurrentDiagram()->s.title, "eins");
}

TEST(PlotClipboard, FailedPastesChangeNothing)
{
    PageUnderTest w("Plot 1", {"eins"});
    FakeClipboard clip;
    // Nothing on the clipboard, nothing marked: no paste, no message.
    EXPECT_FALSE(PlotCanPaste(w, clip));
    // An empty clipboard is no error: the paste returns false in silence, even with messages
    // allowed.
    EXPECT_FALSE(PlotPaste(w, clip, true));
    EXPECT_TRUE(w.errors.empty());
    // A plot block cut short.
    PageUnderTest source("Plot 7: Messung", {"zwei"});
    ASSERT_TRUE(CopyPlotToClipboard(source, clip));
    // The reference reaches into the clipboard's own store, so halving the block damages what the
    // next paste reads.
    std::vector<uint8_t>& block = clip.formats.at(ClipFormatRegName(ClipPlot));
    block.resize(block.size() / 2);
    EXPECT_FALSE(PlotPaste(w, clip, true));
    // Title and name are both unchanged, so the broken block was refused before anything of the
    // page was replaced.
    EXPECT_EQ(w.Titles(), (std::vector<std::string>{"eins"}));
    EXPECT_EQ(w.Page().Settings().Name(), "Plot 1");
    EXPECT_EQ(w.errors, (std::vector<std::string>{"Fehler beim Einfügen: Fehler beim Zugriff auf die Zwischenablage!"}));
    // Without the message in the command language.
    EXPECT_FALSE(PlotPaste(w, clip, false));
    EXPECT_EQ(w.errors.size(), 1u);
}

}  // namespace ORV_UNITY_ID
