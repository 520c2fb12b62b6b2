// Programs of the command language run from command files in the real client:
// a closed plot window answers none of their requests, SETAXIS keeps a limit
// that is not given, GETCMNT reads the name SETCMNT wrote, CREATE makes as
// many sets as asked within the limit, a set a program made can be filled
// and plotted, the sets a program writes carry the unsaved mark, and an
// event handler that changes the set it watches runs once per outside change.
// Programs reach the window and the set they name: FIND counts windows from
// 1 and writes back only in object notation, data views refuse set numbers
// that name no set, SETDATA copies a set's Z matrix into an image window,
// SETSTYLES takes a plot curve's layout into a set, COPY refuses a closed
// plot, SHOW with 2 minimises a window and leaves the active one active, and
// the section dialog follows the sets a program removes.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

#include "CommandPrograms.h"
#include "app/ClientEvents.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/QuelmoSubDialog.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> ProgramValues(const Arry& a)
{
    std::vector<double> v;
    for (uint32_t i = 0; !a.IsEmpty() && i < a.GetSize1D(); ++i)
        v.push_back(a.GetDouble1D(i));
    return v;
}

class ProgramRequests : public CommandProgramTest {
protected:
    void SetUp() override
    {
        CommandProgramTest::SetUp();
        ASSERT_TRUE(EnsureInitialDataSets(Client()));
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
    // The data views, in the order they were made.
    std::vector<DataFrame*> DataViews()
    {
        std::vector<DataFrame*> views;
        for (DMDIChild* child : Client().Children())
            if (auto* frame = dynamic_cast<DataFrame*>(child))
                views.push_back(frame);
        return views;
    }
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
        EXPECT_TRUE(out != "0;" && out.back() == ';' && out.find("fehler") == std::string::npos) << out;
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
    EXPECT_TRUE(QTest::qWaitFor(settled, 30000)) << "the handler keeps running itself";
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(ProgramValues(Set(1).Y), (std::vector<double>{11, 21, 31}));

    // A second change from outside runs it once more.
    RunFile("@Y(DS(2)) = VECTOR(0, 0, 0)\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ProgramValues(Set(1).Y)[0] == 1 && settled(); }, 30000));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(ProgramValues(Set(1).Y), (std::vector<double>{1, 1, 1}));
    EXPECT_TRUE(prompts_.Boxes().empty());
}


// Two plot windows and an image window; the program counts the windows of a
// kind from 1, as it counts data sets.
TEST_F(ProgramRequests, FindNumbersTheWindowsOfAKindFromOne)
{
    const std::string out = RunFile(
        "@HANDLE FP1, FP2, FW, FH\n"
        "@FP1 = PLOT()\n"
        "@FP1.SETTITLE(\"Temperatur\")\n"
        "@FP2 = PLOT()\n"
        "@FP2.SETTITLE(\"Druck\")\n"
        "@FW = IMAGE()\n"
        "@FH = FIND(2, 1)\n"
        "@PRINT(FORMAT(\"%s;\", FH.GETTITLE()))\n"
        "@FH = FIND(2, 2)\n"
        "@PRINT(FORMAT(\"%s;\", FH.GETTITLE()))\n"
        "@PRINT(FORMAT(\"%g;\", ISVALID(FIND(2, 3))))\n"
        "@PRINT(FORMAT(\"%g;\", ISVALID(FIND(2, 0))))\n"
        "@FH = FIND(2)\n"
        "@PRINT(FORMAT(\"%s;\", FH.GETTITLE()))\n"
        "@FH = FIND(5, 1)\n"
        "@PRINT(FORMAT(\"%g;\", ISVALID(FH)))\n"
        "@PRINT(FORMAT(\"%g;\", ISVALID(FIND(5, 2))))\n"
        "@PRINT(FORMAT(\"%s;\", FH.GETINFO()))\n"
        "@PRINT(FORMAT(\"%s\", FW.GETINFO()))\n");
    const std::string answers = "Temperatur;Druck;0;0;Temperatur;1;0;";
    ASSERT_EQ(out.substr(0, answers.size()), answers);
    const std::string found = out.substr(answers.size(), out.find(';', answers.size()) - answers.size());
    EXPECT_EQ(found.rfind("Bildbearbeitung", 0), 0u) << found;
    EXPECT_EQ(out.substr(answers.size() + found.size() + 1), found) << "the image window made";
    EXPECT_TRUE(TakeBoxes().empty());
}

// A handle given as the kind names only the kind: the plain call leaves it
// alone, object notation takes the window found.
TEST_F(ProgramRequests, FindWritesTheWindowFoundBackOnlyInObjectNotation)
{
    const std::string out = RunFile(
        "@HANDLE P1, P2, H2\n"
        "@P1 = PLOT()\n"
        "@P1.SETTITLE(\"Erster\")\n"
        "@P2 = PLOT()\n"
        "@P2.SETTITLE(\"Zweiter\")\n"
        "@H2 = FIND(P1, \"Zweiter\", 1)\n"
        "@PRINT(FORMAT(\"%s;\", P1.GETTITLE()))\n"
        "@PRINT(FORMAT(\"%s;\", H2.GETTITLE()))\n"
        "@H2 = FIND(P1, \"Keiner\", 1)\n"
        "@PRINT(FORMAT(\"%g;\", ISVALID(P1)))\n"
        "@PRINT(FORMAT(\"%g;\", ISVALID(H2)))\n"
        "@P1.ADDCURVE(VECTOR(0, 1, 2), VECTOR(3.5, 4.25, 5))\n"
        "@P1.FIND(\"Zweiter\", 1)\n"
        "@PRINT(FORMAT(\"%s;\", P1.GETTITLE()))\n"
        "@P1.ADDCURVE(VECTOR(0, 1), VECTOR(7, 8))\n");
    EXPECT_EQ(out, "Erster;Zweiter;1;0;Zweiter;");
    const std::vector<PlotWidget*> plots = Plots();
    ASSERT_EQ(plots.size(), 2u);
    for (PlotWidget* plot : plots) {
        ASSERT_EQ(plot->diagrams.Count(), 1);
        EXPECT_EQ(plot->diagrams.GetDiagram(0)->CurveCount(), 1) << "one curve in each plot";
    }
}

// A set number below 1, NaN or beyond the index range names no set: the
// data view is neither opened nor changed, and the program hears why.
TEST_F(ProgramRequests, DataViewsRefuseSetNumbersThatNameNoSet)
{
    RunFile("@X(DS(1)) = VECTOR(0, 1, 2)\n"
            "@Y(DS(1)) = VECTOR(1.5, 1.75, 2)\n"
            "@X(DS(2)) = VECTOR(0, 1, 2)\n"
            "@Y(DS(2)) = VECTOR(5.2, 6.1, 7.4)\n"
            "@HANDLE V\n"
            "@V = VIEW(1)\n");
    ASSERT_EQ(DataViews().size(), 1u);
    const std::string title = DataViews()[0]->windowTitle().toStdString();
    const char* const calls[] = {
        "VIEW(0/0)", "VIEW(3e9)", "VIEW(0)", "VIEW(-1)", "VIEW(2, -4)", "VIEW(VECTOR(2, 0))",
        "V.ADD(3e9)", "V.ADD(0/0)", "V.ADD(2, 0)", "V.REMOVE(-4)", "V.REMOVE(1, 0/0)", "VIEW(V, 2, -1)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        TakeBoxes();
        const std::string out = RunFile(std::string("@PRINT(\"vorher;\")\n@PRINT(") + call + ")\n@PRINT(\"danach\")\n");
        EXPECT_EQ(out.find("danach"), std::string::npos) << out;
        const std::vector<std::string> boxes = TakeBoxes();
        const bool refused = out.find("Ungültiger Datensatzindex!") != std::string::npos ||
                             (boxes.size() == 1 && boxes[0].find("Ungültiger Datensatzindex!") != std::string::npos);
        EXPECT_TRUE(refused) << out;
        ASSERT_EQ(DataViews().size(), 1u) << "no view opened";
        EXPECT_EQ(DataViews()[0]->windowTitle().toStdString(), title);
        EXPECT_EQ(DataViews()[0]->DataView()->diagram.CurveCount(), 1) << "the view still shows set 1 alone";
    }
    // Numbers that name sets still work, truncated as before.
    EXPECT_EQ(RunFile("@PRINT(FORMAT(\"%g;\", V.ADD(2.7)))\n"), "1;");
    EXPECT_EQ(DataViews()[0]->DataView()->diagram.CurveCount(), 2);
}

// SETDATA with a copy takes the set's Z matrix as the window's own image:
// later changes of the set do not reach it.
TEST_F(ProgramRequests, SetDataCopiesASetsMatrixIntoAnImageWindow)
{
    const std::string out = RunFile(
        "@HANDLE W\n"
        "@Z(DS(3)) = MATRIX(4, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33)\n"
        "@W = IMAGE()\n"
        "@PRINT(FORMAT(\"%g;\", W.SETDATA(DS(3), 0)))\n"
        "@PRINT(SHAPE(W.GETDATA()))\n"
        "@Z(DS(3)) = MATRIX(2, 1, 2)\n"
        "@PRINT(SHAPE(W.GETDATA()))\n"
        "@PRINT(SHAPE(Z(DS(3))))\n");
    // Each SHAPE printed as its two counts.
    EXPECT_EQ(out, "0;4  3  4  3  2  1  ");
    EXPECT_TRUE(TakeBoxes().empty());
}

// SETSTYLES from a plot curve into a set: a new plot of the set draws it
// with the curve's symbol and size.
TEST_F(ProgramRequests, SetStylesTakesAPlotCurvesLayoutIntoASet)
{
    const std::string out = RunFile(
        "@HANDLE P, SQ\n"
        "@X1 = VECTOR(1, 2, 3)\n"
        "@Y1 = VECTOR(1, 4, 9)\n"
        "@P = PLOT()\n"
        "@P.ADDDIAG(2)\n"
        "@P.ADDCURVE(VECTOR(1, 2), VECTOR(3, 4))\n"
        "@P.SETSYMBOL(7, 55)\n"
        "@PRINT(FORMAT(\"%g;\", DS(1).SETSTYLES(P)))\n"
        "@SQ = PLOT()\n"
        "@SQ.ADDCURVE(DS(1))\n");
    EXPECT_EQ(out, "1;");
    EXPECT_EQ(Set(0).symbol, 10);  // symbol 7, stored plus 3
    EXPECT_EQ(Set(0).symbolSize, 55);
    const std::vector<PlotWidget*> plots = Plots();
    ASSERT_EQ(plots.size(), 2u);
    ASSERT_EQ(plots[1]->diagrams.Count(), 1);
    const Curve* drawn = plots[1]->diagrams.GetDiagram(0)->GetCurve(0);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->style.symbol, 10);
    EXPECT_EQ(drawn->style.symbolSize, 55);
    // A curve that is not there gives nothing to copy.
    EXPECT_EQ(RunFile("@P.SELECT(1, 5)\n@PRINT(FORMAT(\"%g;\", DS(2).SETSTYLES(P)))\n"), "0;");
}

// SHOW with 2 minimises a window without activating it: the window active
// before keeps the activation, and with it the main window's menus and keys.
TEST_F(ProgramRequests, ShowTwoMinimisesAWindowAndTheActiveOneStaysActive)
{
    RunFile("@HANDLE P1, P2\n"
            "@P1 = PLOT()\n"
            "@P1.SETTITLE(\"Temperatur\")\n"
            "@P2 = PLOT()\n"
            "@P2.SETTITLE(\"Druck\")\n");
    DMDIChild* before = Client().ActiveChild();
    ASSERT_NE(before, nullptr);
    const std::string activeTitle = before->windowTitle().toStdString();
    const std::vector<PlotWidget*> plots = Plots();
    ASSERT_EQ(plots.size(), 2u);
    for (const auto& [handle, title] : {std::pair{"P1", "Temperatur"}, std::pair{"P2", "Druck"}}) {
        SCOPED_TRACE(title);
        const std::string out = RunFile(std::string("@PRINT(FORMAT(\"%g;\", ") + handle + ".SHOW(2)))\n");
        EXPECT_TRUE(out != "0;" && out.back() == ';' && out.find("fehler") == std::string::npos) << out;
        QApplication::processEvents();
        DMDIChild* shown = nullptr;
        for (DMDIChild* child : Client().Children())
            if (child->windowTitle().toStdString() == title)
                shown = child;
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isMinimized());
        EXPECT_EQ(Client().ActiveChild(), before) << "active before: " << activeTitle << ", now: "
            << (Client().ActiveChild() ? Client().ActiveChild()->windowTitle().toStdString() : "none");
    }
}

TEST_F(ProgramRequests, CopyOfAClosedPlotIsRefused)
{
    const std::string out = RunFile(
        "@HANDLE P\n"
        "@P = PLOT()\n"
        "@P.ADDCURVE(VECTOR(0, 1, 2), VECTOR(3, 1, 2))\n"
        "@PRINT(FORMAT(\"%g;\", COPY(P)))\n"
        "@P.CLOSE()\n"
        "@PRINT(COPY(P))\n"
        "@PRINT(\"danach\")\n");
    EXPECT_EQ(out.find("danach"), std::string::npos) << out;
    const std::vector<std::string> boxes = TakeBoxes();
    const bool refused = out.find("1;Dieser Datentyp kann nicht kopiert werden!") != std::string::npos ||
                         (out == "1;" && boxes.size() == 1 &&
                          boxes[0].find("Dieser Datentyp kann nicht kopiert werden!") != std::string::npos);
    EXPECT_TRUE(refused) << out;
}

// The section dialog shows set 1 while a program removes it with the sets
// after it; the dialog then shows the set left, and closing and opening it
// again brings no error. Allocations in between reuse what the removed sets
// freed, as they do in a working program.
TEST_F(ProgramRequests, TheSectionDialogFollowsTheSetsAProgramRemoves)
{
    const auto dialog = [&] {
        return Client().findChild<QuelmoSubDialog*>(QString(), Qt::FindDirectChildrenOnly);
    };
    // VECTOR(1, 2, ..., n) as program text.
    const auto ramp = [](int n) {
        std::string text = "VECTOR(1";
        for (int i = 2; i <= n; ++i)
            text += ", " + std::to_string(i);
        return text + ")";
    };
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        const int left = 5 + round % 7;
        EXPECT_EQ(RunFile("@CREATE(DS(3))\n"
                "@X(DS(1)) = " + ramp(10) + "\n"
                "@Y(DS(1)) = X(DS(1)) * 2\n"
                "@X(DS(2)) = VECTOR(0.5, 1, 1.5, 2)\n"
                "@Y(DS(2)) = X(DS(2)) + 1\n"
                "@X(DS(3)) = " + ramp(left) + "\n"
                "@Y(DS(3)) = X(DS(3)) * X(DS(3))\n"
                "@DS(1).SETACTIVE()\n"), "");
        ASSERT_EQ(Client().Sets().SetCount(), 3u);
        Client().HandleCommand(7186, 0, nullptr);
        ASSERT_TRUE(dialog() && dialog()->IsCreated());
        ASSERT_EQ(dialog()->Last(), 9u);
        EXPECT_EQ(RunFile("@DS(1).REMOVE(100)\n"
                "@VAR A\n"
                "@A = " + ramp(20 + round) + "\n"
                "@CREATE(DS(2))\n"
                "@X(DS(2)) = " + ramp(3) + "\n"), "");
        ASSERT_TRUE(dialog()->IsCreated());
        EXPECT_EQ(dialog()->CurrentSet(), 0);
        EXPECT_EQ(dialog()->Last(), static_cast<uint32_t>(left - 1)) << "the set left is shown";
        Client().HandleCommand(7186, 0, nullptr);
        EXPECT_FALSE(dialog()->IsCreated());
        Client().HandleCommand(7186, 0, nullptr);
        ASSERT_TRUE(dialog()->IsCreated());
        EXPECT_EQ(dialog()->CurrentSet(), 0);
        EXPECT_EQ(dialog()->Last(), static_cast<uint32_t>(left - 1));
        // The range goes to the set left.
        auto* last = qobject_cast<QLineEdit*>(FindCtrl(dialog(), IDC_RANGE_LAST));
        ASSERT_NE(last, nullptr);
        last->setText("2");
        last->setModified(true);
        ModalDriver::ClickCtrl(dialog(), CM_APPLY);
        EXPECT_EQ(Set(0).X.GetDimRecord(0).count, 3u);
        EXPECT_EQ(Set(0).Y.GetDimRecord(0).count, 3u);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
        Client().HandleCommand(7186, 0, nullptr);
        ASSERT_TRUE(Client().Sets().DeleteSets(1, 10));
    }
}

// The dialog was closed on set 3 when a program removed that set: opened
// again it shows the active set and reads nothing of the set that went.
TEST_F(ProgramRequests, TheSectionDialogOpensOnWhatIsLeftAfterAProgramRemovedItsSet)
{
    const auto dialog = [&] {
        return Client().findChild<QuelmoSubDialog*>(QString(), Qt::FindDirectChildrenOnly);
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(RunFile("@CREATE(DS(3))\n"
                "@X(DS(1)) = VECTOR(1, 2, 3, 4, 5, 6)\n"
                "@Y(DS(1)) = X(DS(1)) * 2\n"
                "@X(DS(3)) = VECTOR(2, 4, 6, 8, 10, 12, 14, 16, 18)\n"
                "@Y(DS(3)) = X(DS(3)) - 1\n"
                "@DS(3).SETACTIVE()\n"), "");
        ASSERT_EQ(Client().Sets().ActiveSet(), 2);
        Client().HandleCommand(7186, 0, nullptr);
        ASSERT_TRUE(dialog() && dialog()->IsCreated());
        ASSERT_EQ(dialog()->CurrentSet(), 2);
        Client().HandleCommand(7186, 0, nullptr);
        ASSERT_FALSE(dialog()->IsCreated());
        EXPECT_EQ(RunFile("@DS(3).REMOVE()\n"
                "@DS(1).SETACTIVE()\n"
                "@VAR B\n"
                "@B = VECTOR(7, 8, 9) * " + std::to_string(round + 1) + "\n"), "");
        ASSERT_EQ(Client().Sets().SetCount(), 2u);
        Client().HandleCommand(7186, 0, nullptr);
        ASSERT_TRUE(dialog()->IsCreated());
        EXPECT_EQ(dialog()->CurrentSet(), 0);
        EXPECT_EQ(dialog()->Last(), 5u);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
        Client().HandleCommand(7186, 0, nullptr);
    }
}

}  // namespace ORV_UNITY_ID
