// A handler that throws ends its command with one box, shown by the command
// table, and the window goes on taking commands.
#include "shell/CommandTable.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "support/ScriptedPrompts.h"
#include "ui/MessageBoxes.h"

namespace ORV_UNITY_ID {

namespace {

// A window whose handler throws what the command id says.
class ThrowingWindow : public QWidget {
public:
    void Run(int id, int, QObject*)
    {
        // Counted before the switch, so a run that throws counts too: the four throwing ids and
        // the quiet id 5 make up the 5 expected at the end.
        ++runs;
        // Four kinds of failure: an error with its own text, exhausted memory, a standard
        // exception whose text is empty, and an int, which a handler for std::exception does not
        // catch. Id 5 takes the default and returns normally.
        switch (id) {
        case 1: throw AnyError("Die Datei ist zu kurz!");
        case 2: throw std::bad_alloc();
        case 3: throw std::runtime_error("");
        case 4: throw 42;
        default: break;
        }
    }
    static const CommandRow<ThrowingWindow> kRows[];
    int runs = 0;
};

const CommandRow<ThrowingWindow> ThrowingWindow::kRows[] = {
    Commands<ThrowingWindow>(1, 5, &ThrowingWindow::Run),
};

// A window with its own report of a failed command.
class ReportingWindow {
public:
    void Run(int, int, QObject*) { throw AnyError("Kaputt"); }
    // The exception_ptr has to be thrown again to get at the error's type and text. Only AnyError
    // is caught here, so another type would leave this method.
    void ReportCommandFailure(int id, std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const AnyError& e) {
            reports.push_back(std::to_string(id) + ":" + e.What());
        }
    }
    static const CommandRow<ReportingWindow> kRows[];
    std::vector<std::string> reports;
};

const CommandRow<ReportingWindow> ReportingWindow::kRows[] = {
    Command<ReportingWindow>(7, &ReportingWindow::Run),
};

struct FailureCase {
    int id;
    const char* text;
};

} // namespace

TEST(CommandTableFailure, AThrowingHandlerShowsOneErrorBoxAndTheWindowGoesOn)
{
    const FailureCase cases[] = {
        {1, "Die Datei ist zu kurz!"},
        {2, "Nicht genügend Speicher verfügbar!"},
        {3, "Ausnahmefehler"},
        {4, "Ausnahmefehler"},
    };
    const CommandTable<ThrowingWindow> table{ThrowingWindow::kRows};
    ThrowingWindow window;
    // Table and window last through all cases while the prompts are new in each, so the boxes of
    // one failure can be counted alone.
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.id);
        ScriptedPrompts prompts;
        PromptsScope scope(prompts);
        // True although Run threw: the id counts as handled and the exception does not reach the
        // caller.
        EXPECT_TRUE(table.Handle(window, c.id, 0, nullptr));
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].text, PadMessageText(c.text));
        EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    }
    // A command that does not throw shows nothing.
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    EXPECT_TRUE(table.Handle(window, 5, 0, nullptr));
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(window.runs, 5);
}

TEST(CommandTableFailure, AWindowWithItsOwnReportGetsTheCommandAndTheError)
{
    const CommandTable<ReportingWindow> table{ReportingWindow::kRows};
    ReportingWindow window;
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    EXPECT_TRUE(table.Handle(window, 7, 0, nullptr));
    EXPECT_TRUE(table.Handle(window, 7, 0, nullptr));
    // The second entry shows that the first failure did not block the command; no box appears
    // beside the window's own report.
    EXPECT_EQ(window.reports, (std::vector<std::string>{"7:Kaputt", "7:Kaputt"}));
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
