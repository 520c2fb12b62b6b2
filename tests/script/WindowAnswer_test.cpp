// One answer for every window family: what a window's operation throws (a
// library error, a failed allocation, something that is no std::exception)
// the window reports as it shows its errors, and the program gets the
// refusal; a window that is gone gives the refusal without a report.
#include "data/DocumentWindowPort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "base/Errors.h"
#include "script/CmdPlotCalls.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"
#include "script/ImageWindowPort.h"
#include "diagram/PlotPort.h"

namespace ORV_UNITY_ID {

namespace {

template <class Base>
class Reporting : public Base {
public:
    int reports = 0;
    void ReportError(std::exception_ptr) override { ++reports; }
};

struct NotAStdException {
    int code = 0;
};

// Throws one of the kinds an operation meets: 0 a library error, 1 a failed
// allocation, 2 something that is no std::exception.
[[noreturn]] void Throw(int kind)
{
    if (kind == 0)
        throw MathError("Zu viele Parameter!");
    if (kind == 1)
        throw std::bad_alloc();
    throw NotAStdException{kind};
}

class WindowAnswer : public testing::TestWithParam<int> {};

TEST_P(WindowAnswer, EveryFamilyReportsWhatItsWindowThrowsAndAnswersTheRefusal)
{
    const int kind = GetParam();
    Reporting<PlotPort> plot;
    Reporting<ImageWindowPort> image;
    Reporting<FitPort> fit;

    EXPECT_EQ(CmdPlotCall(&plot, [&](PlotPort&) -> int32_t { Throw(kind); }), 0);
    EXPECT_EQ(CmdPlotCall(&plot, [&](PlotPort&) -> PlotSelectionNumbers { Throw(kind); }).diagram, 0);
    EXPECT_EQ(ImageWindowAnswer(&image, [&](ImageWindowPort&) -> bool { Throw(kind); }), 0);
    EXPECT_EQ(FitPortAnswer(&fit, -1.0, [&](FitPort&) -> double { Throw(kind); }), -1.0);
    EXPECT_EQ(FitPortAnswer(&fit, std::string(), [&](FitPort&) -> std::string { Throw(kind); }), "");
    EXPECT_EQ(CmdDocumentCall(fit, [&]() -> int32_t { Throw(kind); }), 0);

    EXPECT_EQ(plot.reports, 2);
    EXPECT_EQ(image.reports, 1);
    EXPECT_EQ(fit.reports, 3);
}

INSTANTIATE_TEST_SUITE_P(ThrownKinds, WindowAnswer, testing::Values(0, 1, 2));

TEST(WindowAnswerGone, AWindowThatIsGoneGivesTheRefusalAndCallsNothing)
{
    bool called = false;
    const auto call = [&](auto&) {
        called = true;
        return 5;
    };
    EXPECT_EQ(CmdPlotCall(static_cast<PlotPort*>(nullptr), call), 0);
    EXPECT_EQ(ImageWindowAnswer(static_cast<ImageWindowPort*>(nullptr), call), 0);
    EXPECT_EQ(FitPortAnswer(static_cast<FitPort*>(nullptr), -1, call), -1);
    EXPECT_FALSE(called);
}

TEST(WindowAnswerGone, AnAnswerThatIsNotThrownPassesThrough)
{
    Reporting<FitPort> fit;
    Reporting<ImageWindowPort> image;
    EXPECT_EQ(FitPortAnswer(&fit, -1.0, [](FitPort&) { return 2.5; }), 2.5);
    EXPECT_EQ(ImageWindowAnswer(&image, [](ImageWindowPort&) { return true; }), 1);
    EXPECT_EQ(fit.reports + image.reports, 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
