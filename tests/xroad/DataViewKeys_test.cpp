// The marked curve of a data view as the user handles it through the window
// system: clicked in the view, Enter opens its style dialog, Strg+C puts
// its data set on the X clipboard in the program's own format, which other
// clients see there.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::XSession;

constexpr const char* kSetFormat = "application/x-qt-windows-mime;value=\"Quelmo-Datensatzobjekt\"";

class XDataViewKeys : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("data_view_keys", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The formats the X clipboard offers (xclip's list; empty without an
    // owner).
    std::string ClipboardTargets() const
    {
        return xroad::Capture({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, x.Env(), nullptr, 10);
    }
    std::string ClipboardData(const std::string& format) const
    {
        return xroad::Capture({"xclip", "-selection", "clipboard", "-t", format, "-o"}, x.Env(), nullptr, 10);
    }

    XSession x;
};

// Where the red curve crosses the middle of the diagram's X axis in the picture: (x, y), or (-1, -1).
std::array<int, 2> RedCurveInTheMiddle(const XSession::Picture& p)
{
    // The X axis: the lowest row of 150 black pixels and more, from its
    // first black pixel to its last.
    int left = -1, right = -1;
    for (int y = 0; y < p.h; ++y) {
        int n = 0, first = -1, last = -1;
        for (int xx = 0; xx < p.w; ++xx)
            if (p.At(xx, y) == 0) {
                ++n;
                if (first < 0)
                    first = xx;
                last = xx;
            }
        if (n >= 150) {
            left = first;
            right = last;
        }
    }
    if (left < 0 || right - left < 100)
        return {-1, -1};
    const int mid = (left + right) / 2;
    for (int y = 0; y < p.h; ++y) {
        const uint32_t c = p.At(mid, y);
        if (int(c >> 16) > 150 && int((c >> 8) & 255) < 100 && int(c & 255) < 100)
            return {mid, y};
    }
    return {-1, -1};
}

}  // namespace

TEST_F(XDataViewKeys, EnterEditsAndStrgCCopiesTheClickedCurve)
{
    ASSERT_TRUE(xroad::OnPath("xclip")) << "xclip reads the X clipboard here; ./build.sh installs it";
    const std::string data = xroad::WriteTwoColumns(x.Dir() + "/pegel.txt");
    // Fenster > Datenansichtsfenster... (Strg+Shift+D): the set marked for
    // the view (Alt+A), OK.
    ASSERT_EQ(xroad::StartWithFileInDataView(x, data), "");

    // The user clicks on the curve in the middle of the diagram.
    std::array<int, 2> at{-1, -1};
    ASSERT_TRUE(xroad::WaitUntil([&] { return (at = RedCurveInTheMiddle(x.Grab(x.MainWindow().id)))[0] >= 0; }, 15))
        << "no curve shown";
    x.Click(x.MainWindow().id, at[0], at[1]);
    x.Shot("data_view_keys", "01_marked");

    // Enter: the style dialog of the marked curve, on its first curve.
    x.Key("Return");
    ASSERT_TRUE(x.WaitActive("^Symbole und Kurven-Stile \\(Datenansicht")) << "active: " << x.ActiveTitle();
    EXPECT_NE(x.ActiveTitle().find("1. Kurve (DS 1)"), std::string::npos) << x.ActiveTitle();
    x.Shot("data_view_keys", "02_enter");
    x.Key("Escape");
    ASSERT_TRUE(x.WaitGone("^Symbole und Kurven-Stile"));
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();

    // Strg+C: the clipboard holds the curve's data set.
    EXPECT_EQ(ClipboardTargets().find(kSetFormat), std::string::npos) << "the clipboard held a set before";
    x.Key("ctrl+c");
    EXPECT_TRUE(xroad::WaitUntil([&] { return ClipboardTargets().find(kSetFormat) != std::string::npos; }, 10))
        << "no data set on the clipboard; it offers: " << ClipboardTargets();
    EXPECT_GT(ClipboardData(kSetFormat).size(), 40u * 8u) << "the set's 40 values are not there";
    EXPECT_TRUE(x.ProgramRunning());
}

}  // namespace ORV_UNITY_ID
