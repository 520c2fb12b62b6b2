// Programs of the command language run from command files in the real client:
// a closed plot window answers none of their requests, SETAXIS keeps a limit
// that is not given, GETCMNT reads the name SETCMNT wrote, CREATE makes as
// many sets as asked within the limit, a set a program made can be filled
// and plotted, the sets a program writes carry the unsaved mark, and an
// event handler that changes the set it watches runs once per outside change.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

#include "app/ClientEvents.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> ProgramValues(const Arry& a)
{
    std::vector<double> v;
    for (uint32_t i = 0; !a.IsEmpty() && i < a.GetSize1D(); ++i)
        v.push_back(a.GetDouble1D(i));
    return v;
}

class ProgramRequests : public testing::Test {
protected:
    void SetUp() override
    {
        app_.InitMainWindow();
        app_.Client()->SetStartupStage(2);  // the start-up sequence has run
        app_.Frame()->show();
        ASSERT_TRUE(EnsureInitialDataSets(Client()));
    }
    Quelmo& Client() { return *app_.Client(); }

    // Runs the program as a command file; the text it wrote into the
    // command window.
    std::string RunFile(const std::string& program)
    {
        const std::string path = TestTempPath("programm.qcm");
        std::ofstream(path) << program;
        const size_t before = WindowText().size();
        EXPECT_EQ(Client().RunCmdFileMessage(path.c_str()), 1);
        // Without the window's prompts and line breaks.
        std::string out = WindowText().substr(before);
        std::erase_if(out, [](char c) { return c == '>' || c == '\n'; });
        return out;
    }
    std::string WindowText()
    {
        CmdFrame* frame = CmdFrame::Find(&Client());
        return frame ? frame->Edit()->toPlainText().toStdString() : std::string();
    }
    // The plot windows, in the order they were made.
    std::vector<PlotWidget*> Plots()
    {
        std::vector<PlotWidget*> plots;
        for (DMDIChild* child : Client().Children())
            if (auto* frame = dynamic_cast<PlotFrame*>(child))
                plots.push_back(frame->PlotView());
        return plots;
    }
    const QuelmoData& Set(uint32_t n) { return *Client().Sets().GetSet(n); }

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    QuelmoApp app_{{"orvanex"}};
};

}  // namespace

TEST_F(ProgramRequests, AClosedPlotWindowAnswersNoRequestAndItsNumberServesTheNextWindow)
{
    const std::string out = RunFile(
        "@HANDLE P, P2\n"
        "@P = PLOT()\n"
        "@PRINT(FORMAT(\"%g;\", P.ADDCURVE(VECTOR(0, 10, 20, 30), VECTOR(14.2, 15.1, 16.3, 15.8))))\n"
        "@PRINT(FORMAT(\"%g;\", P.CLOSE()))\n"
        "@PRINT(FORMAT(\"%g;\", ISVALID(P)))\n"
        "@PRINT(FORMAT(\"%g;\", P.ADDCURVE(VECTOR(0, 10), VECTOR(1, 2))))\n"
        "@PRINT(FORMAT(\"%g;\", P.ADDDIAG(2)))\n"
        "@PRINT(FORMAT(\"%g;\", P.SETAXIS(1, , 0)))\n"
        "@PRINT(FORMAT(\"%g;\", P.GETSEL(0)))\n"
        "@PRINT(FORMAT(\"%g;\", P.SETSYMBOL(5)))\n"
        "@P2 = PLOT()\n"
        "@PRINT(FORMAT(\"%g;\", P2.ADDDIAG(2)))\n");
    EXPECT_EQ(out, "1;1;0;0;0;0;0;0;1;");
    // The closed window goes with the event loop; the new one took its
    // number and keeps answering under it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(RunFile("@HANDLE P3\n"
                      "@P3 = PLOT(1)\n"
                      "@PRINT(FORMAT(\"%g;\", P3.ADDCURVE(VECTOR(0, 10), VECTOR(1, 2))))\n"),
              "1;");
    const std::vector<PlotWidget*> plots = Plots();
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0]->diagrams.Count(), 1);
    EXPECT_EQ(plots[0]->diagrams.GetDiagram(0)->CurveCount(), 1);
}

TEST_F(ProgramRequests, SetAxisKeepsTheLimitThatIsNotGiven)
{
    // Y of a temperature log from -5 to 100 on an axis set to -10 ... 150.
    struct AxisCase {
        const char* call;
        double lower, upper;
    };
    const AxisCase cases[] = {
        {"P.SETAXIS(1, , 0)", 0, 150},  // "start Y at 0"
        {"P.SETAXIS(1, , , 50)", -10, 50},
        {"P.SETAXIS(1, , -20, 250)", -20, 250},
    };
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string out = RunFile(std::string("@HANDLE P\n"
                                                    "@P = PLOT()\n"
                                                    "@P.ADDCURVE(VECTOR(0, 6, 12, 18, 24), VECTOR(-5, 12.5, 40, 73, 100))\n"
                                                    "@P.SETAXIS(1, , -10, 150)\n"
                                                    "@PRINT(FORMAT(\"%g;\", ") +
                                        c.call + "))\n");
        EXPECT_EQ(out, "1;");
        const Axis& y = *Plots().back()->diagrams.GetDiagram(0)->GetAxis(1);
        EXPECT_EQ(y.scale.lower, c.lower);
        EXPECT_EQ(y.scale.upper, c.upper);
    }
}

TEST_F(ProgramRequests, SetNamesCountsAndMovesAnswerAsTheyAct)
{
    const std::string out = RunFile(
        "@HANDLE HD\n"
        "@HD = DS(2)\n"
        "@PRINT(FORMAT(\"%g;\", HD.SETCMNT(\"Quadrate\")))\n"
        "@PRINT(FORMAT(\"%s;\", HD.GETCMNT()))\n"
        "@HD.SETLEGEND(\"Temperatur Nord\")\n"
        "@PRINT(FORMAT(\"%s;\", HD.GETCMNT()))\n"
        "@PRINT(CREATE(DS(10), 3))\n"
        "@PRINT(FORMAT(\";%g;\", HD.MOVETO(DS(2))))\n"
        "@PRINT(CREATE(DS(999999), 5))\n");
    EXPECT_EQ(out, "1;Quadrate;Temperatur Nord;Datensatz 10;0;Datensatz (ungültig)");
    // Sets 4 to 9 fill the gap, 10 to 12 are the three asked for.
    EXPECT_EQ(Client().Sets().SetCount(), 12u);
    EXPECT_STREQ(Set(1).Title(), "Temperatur Nord");
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_NE(prompts_.Boxes()[0].text.find("Zu viele Datensätze!"), std::string::npos);
}

TEST_F(ProgramRequests, ASetAProgramMadeIsFilledAndPlotted)
{
    const std::string out = RunFile(
        "@HANDLE HD, HE, P\n"
        "@HD = CREATE()\n"
        "@X(HD) = VECTOR(0, 0.5, 1, 1.5)\n"
        "@ASSIGN(Y(HD), VECTOR(2.1, 2.9, 4.2, 5))\n"
        "@HE = CREATE()\n"
        "@DIM(X(HE), 3)\n"
        "@P = PLOT()\n"
        "@PRINT(FORMAT(\"%g;\", P.ADDCURVE(HD)))\n");
    EXPECT_EQ(out, "1;");
    ASSERT_EQ(Client().Sets().SetCount(), 5u);
    EXPECT_EQ(ProgramValues(Set(3).X), (std::vector<double>{0, 0.5, 1, 1.5}));
    EXPECT_EQ(ProgramValues(Set(3).Y), (std::vector<double>{2.1, 2.9, 4.2, 5}));
    EXPECT_EQ(ProgramValues(Set(4).X), (std::vector<double>{0, 0, 0}));
    // PLOT() opened an empty page; the curve brought a diagram with it.
    const std::vector<PlotWidget*> plots = Plots();
    ASSERT_EQ(plots.size(), 1u);
    ASSERT_EQ(plots[0]->diagrams.Count(), 1);
    const Diagram& d = *plots[0]->diagrams.GetDiagram(0);
    EXPECT_EQ(d.CurveCount(), 1);
    ASSERT_NE(d.GetAxis(1), nullptr);
    EXPECT_LE(d.GetAxis(1)->scale.lower, 2.1);
    EXPECT_GE(d.GetAxis(1)->scale.upper, 5);
}

TEST_F(ProgramRequests, SetsAProgramWritesCarryTheUnsavedMark)
{
    const char* const writes[] = {
        "X(DS(2)) = VECTOR(3, 4, 5)",
        "ASSIGN(Y(DS(2)), VECTOR(7.5, 8.25, 9))",
        "FILL(Y(DS(2)), 1, 0.5)",
        "DS(2).EXCHXY()",
        "DS(2) = DS(1)",
    };
    for (const char* write : writes) {
        SCOPED_TRACE(write);
        const std::string out = RunFile(std::string("@X(DS(1)) = VECTOR(0, 1, 2)\n"
                                                     "@Y(DS(1)) = VECTOR(1.5, 1.75, 2)\n"
                                                     "@X(DS(2)) = VECTOR(0, 1, 2)\n"
                                                     "@Y(DS(2)) = VECTOR(5.2, 6.1, 7.4)\n"
                                                     "@DS(2).SETDIRTY(0)\n"
                                                     "@PRINT(FORMAT(\"%g;\", DS(2).ISDIRTY()))\n"
                                                     "@") +
                                         write + "\n@PRINT(FORMAT(\"%g;\", DS(2).ISDIRTY()))\n");
        EXPECT_EQ(out, "0;1;");
        QApplication::processEvents();
        EXPECT_TRUE(Set(1).flags & CSF_Modified) << "the mark stays after the run";
    }
}

TEST_F(ProgramRequests, AHandlerThatChangesTheSetItWatchesRunsOncePerOutsideChange)
{
    RunFile("@SETEVENTLINK(3, DS(2), \"Y(DS(2)) = Y(DS(2)) + 1\", 1)\n"
            "@X(DS(2)) = VECTOR(0, 1, 2)\n"
            "@Y(DS(2)) = VECTOR(10, 20, 30)\n");
    const ClientEvents* events = ClientEvents::Of(&Client());
    ASSERT_NE(events, nullptr);
    const auto settled = [&] {
        return ProgramValues(Set(1).Y) != std::vector<double>{10, 20, 30} && events->Queue().Empty() &&
               !events->Queue().Running();
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, 5000)) << "the handler keeps running itself";
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(ProgramValues(Set(1).Y), (std::vector<double>{11, 21, 31}));

    // A second change from outside runs it once more.
    RunFile("@Y(DS(2)) = VECTOR(0, 0, 0)\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProgramValues(Set(1).Y)[0] == 1 && settled(); }, 5000));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(ProgramValues(Set(1).Y), (std::vector<double>{1, 1, 1}));
    EXPECT_TRUE(prompts_.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
