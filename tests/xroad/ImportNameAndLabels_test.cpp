// Two first encounters with the program's data through the window system:
// the import dialog proposes the file imported last, and a path the user
// types replaces that name; a data view of values in the millions shows every
// digit of its Y axis's labels inside the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::XSession;

class XImportNameAndLabels : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("import_and_labels", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Datei > Import > Textformate... (Alt+D, I, I, T) in the main window's
    // menus; true once the file dialog is the active window.
    bool OpenTextImport()
    {
        x.Key("alt+d");
        x.Key("i");
        x.Key("i");
        x.Key("t");
        return x.WaitActive("^Text-Datei importieren");
    }

    XSession x;
};

bool Dark(uint32_t c)
{
    return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255) < 3 * 110;
}

bool White(uint32_t c)
{
    return ((c >> 16) & 255) > 245 && ((c >> 8) & 255) > 245 && (c & 255) > 245;
}

// The Y axis's labels of the data view in the picture, left of the axis:
// the axis's column, the window's left edge there (the column left of the
// labels where the window's frame runs down every row; -1 at the
// picture's edge), the first column right of the edge that carries a
// label's ink, and the ink width of each label from top to bottom (the
// labels end at the same column, beside the ticks). axis < 0 when no
// diagram shows.
struct LabelColumns {
    int axis = -1, edge = -1, firstInk = -1;
    std::vector<int> widths;
};

LabelColumns FindLabelColumns(const XSession::Picture& p)
{
    LabelColumns out;
    // The X axis: the lowest row of 150 black pixels and more; the Y axis
    // is the black column that runs up furthest from it (a label beside the
    // axis's end is black in that row too).
    int axisRow = -1;
    for (int y = 0; y < p.h; ++y) {
        int n = 0;
        for (int xx = 0; xx < p.w; ++xx)
            n += p.At(xx, y) == 0;
        if (n >= 150)
            axisRow = y;
    }
    if (axisRow < 0)
        return out;
    int top = axisRow;
    for (int xx = 0; xx < p.w; ++xx) {
        if (p.At(xx, axisRow) != 0)
            continue;
        // The curve may cross the axis: a gap of a few pixels is bridged.
        int y = axisRow;
        for (int gap = 0; y > 0 && gap <= 4; --y)
            gap = p.At(xx, y - 1) == 0 ? 0 : gap + 1;
        y += 5;
        if (y < top) {
            top = y;
            out.axis = xx;
        }
    }
    if (out.axis < 0 || axisRow - top < 60) {
        out.axis = -1;
        return out;
    }
    // The rows of the labels: the axis's height, half a line more above
    // and below.
    const int from = std::max(0, top - 10), to = std::min(p.h - 1, axisRow + 10);
    const int rows = to - from + 1;
    const auto notWhite = [&](int xx) {
        int n = 0;
        for (int y = from; y <= to; ++y)
            n += !White(p.At(xx, y));
        return n;
    };
    const auto ink = [&](int xx) {
        int n = 0;
        for (int y = from; y <= to; ++y)
            n += Dark(p.At(xx, y));
        return n;
    };
    // Left of the ticks: the first column (going left) that is not white
    // in nearly every row is the window's edge.
    for (int xx = out.axis - 12; xx >= 0; --xx)
        if (notWhite(xx) >= rows * 9 / 10) {
            out.edge = xx;
            break;
        }
    const int last = out.axis - 7;  // left of the ticks
    for (int xx = out.edge + 1; xx < last && out.firstInk < 0; ++xx)
        if (ink(xx) > 0)
            out.firstInk = xx;
    // Each run of rows with ink is one label.
    int left = -1, right = -1;
    for (int y = from; y <= to + 1; ++y) {
        int l = -1, r = -1;
        for (int xx = out.edge + 1; y <= to && xx < last; ++xx)
            if (Dark(p.At(xx, y))) {
                if (l < 0)
                    l = xx;
                r = xx;
            }
        if (l >= 0) {
            left = left < 0 ? l : std::min(left, l);
            right = std::max(right, r);
        } else if (left >= 0) {
            out.widths.push_back(right - left + 1);
            left = right = -1;
        }
    }
    return out;
}

}  // namespace

// A file named on the command line is imported at the start; the user
// moves it away. The import dialog then proposes that file's name, and the
// user types another file's path straight away; so again, typing the first
// file's new path: each time the typed file is imported, with no message.
TEST_F(XImportNameAndLabels, APathTypedIntoTheImportDialogReplacesTheProposedName)
{
    const std::string first = xroad::WriteTwoColumns(x.Dir() + "/pegel.txt");
    std::filesystem::create_directories(x.Dir() + "/zweite");
    const std::string second = xroad::WriteTwoColumns(x.Dir() + "/zweite/abfluss.txt", 25);
    const std::string moved = x.Dir() + "/zweite/pegel_alt.txt";
    ASSERT_TRUE(x.Start({first}));
    ASSERT_TRUE(xroad::AnswerStartImport(x));
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    std::filesystem::rename(first, moved);
    int step = 0;
    for (const std::string& file : {second, moved}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(OpenTextImport()) << "active: " << x.ActiveTitle();
        // Typed where the focus is as soon as the dialog shows: no click,
        // no Strg+A.
        x.Type(file);
        x.Shot("import_and_labels", "0" + std::to_string(++step) + "_path_typed");
        x.Key("Return");
        ASSERT_TRUE(x.WaitGone("^Text-Datei importieren")) << "the file dialog stayed; active: " << x.ActiveTitle();
        ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Datei im Textformat laden$", 30))
            << "no text import for " << file << "; active: " << x.ActiveTitle();
        xroad::AnswerWithReturnWhereAsked(x, {"^Datensatzauswahl$"}, 0, 15);
        ASSERT_TRUE(x.WaitActive("^Orvanex")) << "active: " << x.ActiveTitle();
        x.Shot("import_and_labels", "0" + std::to_string(++step) + "_imported");
        for (const std::string& title : x.Titles())
            EXPECT_EQ(title.find("Fehler"), std::string::npos) << title;
    }
    EXPECT_TRUE(x.ProgramRunning());
}

// Counts of particles in the millions over a day: the data view's Y axis
// is labelled up to seven digits, right-aligned at the axis; the widest
// label keeps free space to the window's edge.
TEST_F(XImportNameAndLabels, EveryDigitOfTheYAxisLabelsIsInsideTheDataView)
{
    const std::string data = x.Dir() + "/zaehlrate.txt";
    {
        std::ofstream out(data);
        out << "Stunde\tImpulse\n";
        for (int h = 0; h <= 24; ++h)
            out << h << "\t" << static_cast<long>(150000 + 950000.0 * std::sin(h * 3.14159265 / 24)) + h * 37
                << "\n";
    }
    ASSERT_EQ(xroad::StartWithFileInDataView(x, data), "");
    LabelColumns c;
    // The view draws, and lays itself out again where the labels need it.
    ASSERT_TRUE(xroad::WaitUntil([&] { return (c = FindLabelColumns(x.Grab(x.MainWindow().id))).axis >= 0; }, 15))
        << "no diagram shown";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    c = FindLabelColumns(x.Grab(x.MainWindow().id));
    x.Shot("import_and_labels", "11_data_view");
    ASSERT_GE(c.axis, 0);
    ASSERT_GE(c.firstInk, 0) << "no labels left of the axis";
    ASSERT_GE(c.widths.size(), 4u) << "the Y axis shows too few labels";
    // The labels are right-aligned: seven digits (1100000, at the top) are
    // a digit wider than the six of the others; a label cut at the window's
    // edge is not.
    std::vector<int> sorted = c.widths;
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    std::string widths;
    for (int w : c.widths)
        widths += std::to_string(w) + " ";
    EXPECT_GE(c.widths.front() * 100, median * 110) << "label widths from the top: " << widths;
    EXPECT_GE(c.firstInk - c.edge, 3) << "a label runs into the window's edge at " << c.edge << " (axis " << c.axis
                                      << ")";
}

}  // namespace ORV_UNITY_ID
