// Start values typed into the docked fit dialog through the X server, as a
// newcomer types them: into the fields one after the other, Tab between
// them, and "x  Iterieren" pressed without a Return in any field. The fit
// starts from what the fields show, the fit window's plot then shows data
// and fit over its height, on axes that its labels name and that cover
// both (from a start far from the data too), and a project saved and
// loaded again shows the fit's digits and chi-square in the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <iostream>
#include <string>
#include <vector>

#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::WaitUntil;
using xroad::XSession;

// The decay the data file holds: 0.5 + 3·e^(-t/2) = y0 + e^((t - x1)/t1).
constexpr double kY0 = 0.5;
const double kX1 = 2.0 * std::log(3.0);
constexpr double kT1 = -2.0;

class XFitDialogValues : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("fit_values", testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // A fresh program with the measured decay named on its command line;
    // Strg+Shift+F opens a fit window on it, Strg+M and the letter E choose
    // "Exponentieller Anstieg/Abfall" with one term (Return twice): the fit
    // dialog docks beside the window. Returns the dialog.
    Window FitWindowWithDialog()
    {
        const std::string data = xroad::WriteTwoColumns(x.Dir() + "/abklingen.txt");
        if (!x.Start({data}) || !xroad::AnswerStartImport(x))
            return {};
        x.WaitActive("^Orvanex");
        x.Key("ctrl+shift+f");
        if (!x.WaitMainTitle(".") || !x.WaitActive("^Orvanex"))
            return {};
        const std::vector<Window> before = x.Windows();
        x.Key("ctrl+m");
        if (!x.WaitActive("^Fitmodell auswählen$"))
            return {};
        x.Type("E");
        x.Key("Return");
        // The number of terms: one, as proposed.
        if (!xroad::AnswerWithReturn(x, "^Exponentieller"))
            return {};
        Window dialog;
        xroad::WaitUntil([&] {
            for (const Window& w : x.Windows()) {
                bool old = false;
                for (const Window& b : before)
                    old = old || b.id == w.id;
                if (!old && !w.title.empty() && w.title.rfind("Fitmodell", 0) != 0 && w.title.rfind("Expo", 0) != 0)
                    dialog = w;
            }
            return !dialog.id.empty();
        });
        return dialog;
    }

    XSession x;
};

// The user clicks into the dialog's field at height y (the first parameter
// value at 102, the chi-square at 266).
void ClickField(const XSession& s, const Window& dialog, int y)
{
    s.Activate(dialog.id);
    const std::vector<int> g = s.Geometry(dialog.id);
    s.Click(dialog.id, g[2] * 2 / 3, y);
}
// The text of the field with the focus, as the user selects it with End and
// Shift+Pos1: X's primary selection then holds it (an empty field selects
// nothing, and the marker put there before stays).
std::string FocusedFieldText(const XSession& s)
{
    const std::string marker = s.Dir() + "/empty-marker";
    {
        std::ofstream out(marker);
        out << "(empty)";
    }
    pid_t clip = xroad::Spawn({"xclip", "-selection", "primary", "-i", marker}, s.Env(), s.Dir() + "/xclip.log");
    xroad::WaitUntil([&] { return !xroad::Running(clip); }, 5);
    xroad::WaitUntil([&] {
        return xroad::Capture({"xclip", "-selection", "primary", "-o"}, s.Env(), nullptr, 10) == "(empty)";
    }, 5);
    s.Key("End");
    s.Key("shift+Home");
    std::string text;
    xroad::WaitUntil([&] {
        text = xroad::Capture({"xclip", "-selection", "primary", "-o"}, s.Env(), nullptr, 10);
        return text != "(empty)";
    }, 3);
    s.Key("End");
    return text == "(empty)" ? std::string() : text;
}
// The values the dialog's first rows show, read field by field (Tab).
std::vector<double> ShownValues(const XSession& s, const Window& dialog, int rows)
{
    ClickField(s, dialog, 102);
    std::vector<double> values;
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            s.Key("Tab");
        values.push_back(std::strtod(FocusedFieldText(s).c_str(), nullptr));
    }
    return values;
}
std::string ChiSquareText(const XSession& s, const Window& dialog)
{
    ClickField(s, dialog, 266);
    return FocusedFieldText(s);
}
// A number typed key by key (xdotool takes a leading minus of a text to type
// for an option of its own).
void TypeNumber(const XSession& s, const std::string& number)
{
    for (char c : number)
        s.Key(c == '-' ? "minus" : c == '.' ? "period" : std::string(1, c));
}
// The start values typed into the first rows, Tab between them, no Return;
// each field's text replaced whole.
void TypeStartValues(const XSession& s, const Window& dialog, const std::vector<std::string>& values)
{
    ClickField(s, dialog, 102);
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            s.Key("Tab");
        s.Key("End");
        s.Key("shift+Home");
        TypeNumber(s, values[i]);
    }
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance * std::max(1.0, std::fabs(b)); }

// The user clicks "x  Iterieren": the button right of the iteration count,
// at the same distance from the dialog's right edge whatever its width.
void ClickIterate(const XSession& s, const Window& dialog)
{
    s.Activate(dialog.id);
    const std::vector<int> g = s.Geometry(dialog.id);
    s.Click(dialog.id, g[2] - 167, 210);
}

// The iterations of one run typed into their field, left of the button,
// without Return.
void TypeIterations(const XSession& s, const Window& dialog, const std::string& count)
{
    s.Activate(dialog.id);
    s.Click(dialog.id, 100, 210);
    s.Key("End");
    s.Key("shift+Home");
    TypeNumber(s, count);
}

// The limits of the fit window's axis (1: x, 2: y) as its scaling dialog
// shows them: Bearbeiten > Diagrammoptionen > "Achsen skalieren...", the
// axis chosen by its number (Alt+1, Alt+2), then "Untergrenze" (Alt+U) and
// "Obergrenze" (Alt+O) read; the dialog left with Escape. Empty when the
// dialog did not open.
std::vector<double> AxisLimits(const XSession& s, int axis)
{
    s.Activate(s.MainWindow().id);
    const std::string main = s.MainWindow().id;
    s.Key("alt+b");
    s.Key("d");
    s.Key("s");
    Window dialog;
    if (!WaitUntil([&] {
            dialog = s.Active();
            return !dialog.id.empty() && dialog.id != main && dialog.title.rfind("Kurvenfit", 0) != 0;
        }, 15))
        return {};
    s.Key("alt+" + std::to_string(axis));
    s.Shot("fit_values", "axis_dialog_" + std::to_string(axis));
    s.Key("alt+u");
    const double lower = std::strtod(FocusedFieldText(s).c_str(), nullptr);
    s.Key("alt+o");
    const double upper = std::strtod(FocusedFieldText(s).c_str(), nullptr);
    s.Key("Escape");
    WaitUntil([&] { return s.Active().id != dialog.id; }, 10);
    return {lower, upper};
}

// The data curve (black) inside the fit window's axes: the main window's
// pixels left of the docked dialog, between the vertical axis (the column
// of the left half with the longest black run) and the dialog, above the
// horizontal axis
// (the row with the longest black run); a margin of 8 pixels leaves out the
// axes' lines and marks.
long DataPixels(const XSession& s, int left)
{
    const XSession::Picture p = s.Grab(s.MainWindow().id);
    // Short of the window borders beside the dialog.
    const int w = std::min(p.w, left) - 12;
    if (w < 100 || p.h < 100)
        return -1;
    const auto black = [&](int xx, int yy) {
        const uint32_t c = p.At(xx, yy);
        return ((c >> 16) & 0xFF) < 60 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
    };
    int axisRow = -1, rowRun = 0, axisColumn = -1, columnRun = 0, columnTop = 0;
    for (int yy = 0; yy < p.h; ++yy) {
        int run = 0;
        for (int xx = 0; xx < w; ++xx) {
            run = black(xx, yy) ? run + 1 : 0;
            if (run > rowRun)
                rowRun = run, axisRow = yy;
        }
    }
    for (int xx = 0; xx < w / 2; ++xx) {
        int run = 0;
        for (int yy = 0; yy < p.h; ++yy) {
            run = black(xx, yy) ? run + 1 : 0;
            if (run > columnRun)
                columnRun = run, axisColumn = xx, columnTop = yy - run + 1;
        }
    }
    if (axisRow < 0 || axisColumn < 0)
        return -1;
    // The vertical axis goes on above where a curve crossed it.
    for (int yy = columnTop - 1; yy >= 0 && columnTop - yy <= 12; --yy)
        if (black(axisColumn, yy))
            columnTop = yy;
    long n = 0;
    for (int yy = columnTop; yy < axisRow - 8; ++yy)
        for (int xx = axisColumn + 8; xx < w - 8; ++xx)
            n += black(xx, yy);
    return n;
}

}  // namespace

// The values 0, 10 and -3 typed, "x  Iterieren" (Alt+I) pressed: first with
// a value that cannot be read, which is refused with the field's message
// before anything runs; then, mended, three times: the fit of the decay from
// those values, y0 0.5, x1 2.197 and t1 -2. The fit window's plot then shows
// data and fit over its height, not on the bottom edge of the start curve's
// axis.
TEST_F(XFitDialogValues, ValuesTypedWithoutReturnAreTheFitsStart)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    const Window dialog = FitWindowWithDialog();
    ASSERT_FALSE(dialog.id.empty()) << "no fit dialog beside the fit window";
    x.Shot("fit_values", "01_dialog");

    TypeStartValues(x, dialog, {"0", "10", "-3x"});
    x.Key("alt+i");
    Window message;
    ASSERT_TRUE(xroad::WaitUntil([&] {
        message = x.Active();
        return !message.id.empty() && message.id != dialog.id && message.id != x.MainWindow().id;
    }, 15)) << "no message for the value that cannot be read; active: " << x.ActiveTitle();
    x.Shot("fit_values", "02_unreadable");
    x.Key("Return");
    EXPECT_TRUE(x.WaitGone("^" + std::regex_replace(message.title, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "$", 10));
    // The user mends the value in its field, where the focus went back.
    x.Key("End");
    x.Key("shift+Home");
    TypeNumber(x, "-3");
    // Nothing ran: the chi-square field is still empty and the values are
    // those typed.
    EXPECT_EQ(ChiSquareText(x, dialog), "");
    EXPECT_EQ(ShownValues(x, dialog, 3), (std::vector<double>{0, 10, -3}));
    x.Shot("fit_values", "03_typed");
    for (int run = 0; run < 3; ++run) {
        x.Key("alt+i");
        ASSERT_TRUE(xroad::WaitUntil([&] { return x.Active().id == dialog.id; }, 15))
            << "the dialog is not active after the fit; active: " << x.ActiveTitle();
    }
    x.Shot("fit_values", "04_fitted");
    const std::vector<double> v = ShownValues(x, dialog, 3);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(Near(v[0], kY0, 0.02)) << "y0 " << v[0];
    EXPECT_TRUE(Near(v[1], kX1, 0.02)) << "x1 " << v[1];
    EXPECT_TRUE(Near(v[2], kT1, 0.02)) << "t1 " << v[2];

    // The fitted curve (red) in the fit window, left of the docked dialog,
    // spans a good part of the main window's height.
    const int left = x.Geometry(dialog.id)[0] - x.Geometry(x.MainWindow().id)[0];
    int top = -1, bottom = -1, height = 0;
    xroad::WaitUntil([&] {
        const XSession::Picture p = x.Grab(x.MainWindow().id);
        height = p.h;
        top = bottom = -1;
        for (int yy = 0; yy < p.h; ++yy)
            for (int xx = 0; xx < std::min(p.w, left); ++xx) {
                const uint32_t c = p.At(xx, yy);
                if (((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90) {
                    if (top < 0)
                        top = yy;
                    bottom = yy;
                    break;
                }
            }
        return top >= 0 && bottom - top > height / 3;
    }, 15);
    EXPECT_GT(bottom - top, height / 3) << "the fitted curve spans rows " << top << " to " << bottom << " of " << height;
    EXPECT_TRUE(x.ProgramRunning());
}

// The user's own decay written in "Fitfunktion bearbeiten" (Strg+M, the
// list's first entry) and taken with Alt+O; "Bearbeiten > Fitfunktion..."
// opened again, another formula tried with "Testen mit:" (Alt+T, its box
// answered with Return) and the editor left with Esc; "x  Iterieren"
// (Alt+I) in the fit dialog then fits the decay the window shows: amplitude
// 3, time constant 2, offset 0.5, and no box comes up.
TEST_F(XFitDialogValues, EscAfterATestLeavesTheFunctionOnScreen)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    const std::string data = xroad::WriteTwoColumns(x.Dir() + "/abklingen.txt");
    ASSERT_TRUE(x.Start({data}) && xroad::AnswerStartImport(x));
    x.WaitActive("^Orvanex");
    x.Key("ctrl+shift+f");
    ASSERT_TRUE(x.WaitMainTitle(".") && x.WaitActive("^Orvanex"));
    const std::vector<Window> before = x.Windows();
    x.Key("ctrl+m");
    ASSERT_TRUE(x.WaitActive("^Fitmodell auswählen$"));
    x.Key("Home");
    x.Key("Return");
    ASSERT_TRUE(x.WaitActive("^Fitfunktion bearbeiten$")) << x.ActiveTitle();
    x.Key("ctrl+a");
    x.Type("Var A=1, tau=1, U0=0; y = A*exp(-x/tau) + U0");
    x.Key("alt+o");
    ASSERT_TRUE(x.WaitGone("^Fitfunktion bearbeiten$"));
    Window dialog;
    ASSERT_TRUE(xroad::WaitUntil([&] {
        for (const Window& w : x.Windows()) {
            bool old = false;
            for (const Window& b : before)
                old = old || b.id == w.id;
            if (!old && !w.title.empty() && w.title.rfind("Fit", 0) != 0)
                dialog = w;
        }
        return !dialog.id.empty();
    })) << "no fit dialog beside the fit window";

    x.Activate(x.MainWindow().id);
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Key("alt+b");
    x.Key("u");
    ASSERT_TRUE(x.WaitActive("^Fitfunktion bearbeiten$")) << x.ActiveTitle();
    x.Key("ctrl+a");
    x.Type("Var A=1, tau=1, U0=0; y = A*x*x + tau*x + U0");
    x.Key("alt+t");
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Benutzerdefinierte Funktion$")) << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Fitfunktion bearbeiten$")) << x.ActiveTitle();
    x.Shot("fit_values", "05_tested");
    x.Key("Escape");
    ASSERT_TRUE(x.WaitGone("^Fitfunktion bearbeiten$"));

    for (int run = 0; run < 4; ++run) {
        x.Activate(dialog.id);
        x.Key("alt+i");
        ASSERT_TRUE(xroad::WaitUntil([&] { return x.Active().id == dialog.id; }, 15))
            << "the dialog is not active after the fit; active: " << x.ActiveTitle();
    }
    x.Shot("fit_values", "06_fitted");
    const std::vector<double> v = ShownValues(x, dialog, 3);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(Near(v[0], 3.0, 0.02)) << "A " << v[0];
    EXPECT_TRUE(Near(v[1], 2.0, 0.02)) << "tau " << v[1];
    EXPECT_TRUE(Near(v[2], 0.5, 0.02)) << "U0 " << v[2];
    EXPECT_TRUE(x.ProgramRunning());
}

// "Stellen" set to 8, the fit run and the project saved; the program started
// again with the project and the dialog opened (Strg+M): it shows the values
// with 8 digits and the fit's chi-square.
TEST_F(XFitDialogValues, AProjectLoadShowsTheFitsDigitsAndChiSquare)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    const Window dialog = FitWindowWithDialog();
    ASSERT_FALSE(dialog.id.empty()) << "no fit dialog beside the fit window";
    TypeStartValues(x, dialog, {"0", "10", "-3"});
    for (int run = 0; run < 3; ++run) {
        x.Key("alt+i");
        ASSERT_TRUE(xroad::WaitUntil([&] { return x.Active().id == dialog.id; }, 15));
    }
    x.Key("alt+s");
    x.Key("End");
    x.Key("shift+Home");
    x.Type("8");
    x.Key("Tab");
    const std::vector<double> fitted = ShownValues(x, dialog, 3);
    const std::string chi = ChiSquareText(x, dialog);
    ASSERT_FALSE(chi.empty()) << "no chi-square after the fit";
    x.Shot("fit_values", "11_before_save");

    const std::string project = x.Dir() + "/abklingen.qpr";
    ASSERT_TRUE(x.Activate(x.MainWindow().id));
    x.Key("ctrl+shift+s");
    ASSERT_TRUE(x.WaitActive("^Projekt speichern")) << "active: " << x.ActiveTitle();
    x.Key("ctrl+a");
    x.Type(project);
    x.Key("Return");
    xroad::AnswerWithReturnWhereAsked(x, {"."}, 0, 10);
    ASSERT_TRUE(xroad::WaitUntil([&] { return std::filesystem::exists(project); })) << "no project written";

    XSession y;
    ASSERT_TRUE(y.Ready());
    ASSERT_TRUE(y.Start({project}));
    // The fit window comes back with the parameters on its curve; Strg+M
    // ("Fitparameter...") opens the dialog beside it.
    ASSERT_TRUE(y.WaitMainTitle("abklingen\\.qpr", 60)) << y.MainTitle();
    ASSERT_TRUE(y.WaitActive("^Orvanex"));
    y.Key("ctrl+m");
    Window loaded;
    ASSERT_TRUE(xroad::WaitUntil([&] {
        for (const Window& w : y.Windows())
            if (w.title.rfind("Kurvenfit", 0) == 0)
                loaded = w;
        return !loaded.id.empty();
    }, 60)) << "no fit dialog after the project load; active: " << y.ActiveTitle()
            << (y.Shot("fit_values", "12_load_failed").empty() ? "" : "");
    y.Shot("fit_values", "12_loaded");
    const std::vector<double> shown = ShownValues(y, loaded, 3);
    const std::string shownChi = ChiSquareText(y, loaded);
    ClickField(y, loaded, 102);
    const std::string first = FocusedFieldText(y);
    EXPECT_EQ(shownChi, chi);
    // Eight significant digits: the value's text holds eight digits.
    int digits = 0;
    for (char c : first)
        digits += c >= '0' && c <= '9';
    EXPECT_GE(digits, 7) << first;
    ASSERT_EQ(shown.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(shown[i], fitted[i], 1e-6)) << i << ": " << shown[i] << " vs " << fitted[i];
}

// Start values far from the data (0, 60 and -3: a start curve up to 5e8)
// typed without Return and "x  Iterieren" clicked: the fit window's plot
// then shows the data and the fitted curve on axes that its labels name,
// as Anzeige > "Diagrammgrenzen anpassen" shows them; the data are not
// pressed flat on the start curve's axis.
TEST_F(XFitDialogValues, AfterARunThePlotShowsDataAndFitOnOneScale)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X selection here; ./build.sh installs it";
    const Window dialog = FitWindowWithDialog();
    ASSERT_FALSE(dialog.id.empty()) << "no fit dialog beside the fit window";
    TypeStartValues(x, dialog, {"0", "60", "-3"});
    TypeIterations(x, dialog, "100");
    ClickIterate(x, dialog);
    // The run is over when its chi-square shows.
    std::string chi;
    ASSERT_TRUE(xroad::WaitUntil([&] { return !(chi = ChiSquareText(x, dialog)).empty(); }, 30))
        << "no chi-square after the run; active: " << x.ActiveTitle();
    const int left = x.Geometry(dialog.id)[0] - x.Geometry(x.MainWindow().id)[0];
    x.Shot("fit_values", "21_after_run");
    long afterRun = -1;
    xroad::WaitUntil([&] { return (afterRun = DataPixels(x, left)) > 100; }, 10);

    // The axes cover the data and the fitted curve, not the start curve's
    // 5e8: the data's and the fit's extremes lie between the limits, which
    // span no more than twice their range.
    const std::vector<double> v = ShownValues(x, dialog, 3);
    ASSERT_EQ(v.size(), 3u);
    double dataLow = HUGE_VAL, dataHigh = -HUGE_VAL;
    for (int i = 0; i < 40; ++i) {
        const double t = i * 0.25;
        const double data = 0.5 + 3.0 * std::exp(-t / 2.0) + 0.01 * std::sin(i * 12.9898);
        const double fit = v[0] + std::exp((t - v[1]) / v[2]);
        dataLow = std::min({dataLow, data, fit});
        dataHigh = std::max({dataHigh, data, fit});
    }
    const std::vector<double> yLimits = AxisLimits(x, 2);
    const std::vector<double> xLimits = AxisLimits(x, 1);
    ASSERT_EQ(yLimits.size(), 2u) << "no axis dialog; active: " << x.ActiveTitle();
    ASSERT_EQ(xLimits.size(), 2u) << "no axis dialog; active: " << x.ActiveTitle();
    EXPECT_LE(yLimits[0], dataLow);
    EXPECT_GE(yLimits[1], dataHigh);
    EXPECT_LE(yLimits[1] - yLimits[0], 2.0 * (dataHigh - dataLow)) << yLimits[0] << " .. " << yLimits[1];
    EXPECT_LE(xLimits[0], 0.0);
    EXPECT_GE(xLimits[1], 9.75);
    EXPECT_LE(xLimits[1] - xLimits[0], 2.0 * 9.75) << xLimits[0] << " .. " << xLimits[1];

    // Anzeige > "Diagrammgrenzen anpassen" from the main window's menu.
    ASSERT_TRUE(x.Activate(x.MainWindow().id));
    x.Key("alt+a");
    x.Key("d");
    x.Shot("fit_values", "22_limits_fitted");
    long afterFit = -1;
    xroad::WaitUntil([&] { return (afterFit = DataPixels(x, left)) > 100; }, 10);
    EXPECT_GT(afterFit, 100) << "no data curve after the limits were fitted";
    EXPECT_NEAR(static_cast<double>(afterRun), static_cast<double>(afterFit), 0.1 * static_cast<double>(afterFit))
        << "data pixels after the run " << afterRun << ", after fitting the limits " << afterFit;
    EXPECT_TRUE(x.ProgramRunning());
}

}  // namespace ORV_UNITY_ID
