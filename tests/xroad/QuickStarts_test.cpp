// The README's two quick starts followed step by step as written, in the
// program as a user starts it (fresh settings) on an X server with a window
// manager, with the keys and menus the README names, typed and clicked
// through the server; what the user gets is checked against the data: the
// saved stack's values against the frames it was made of, the plotted sets
// against the file's columns under the typed axis limits, the printed file.
//
// Where a step needs a click into a field that has no access key, the click
// goes to the field's place in its dialog, counted from the dialog's corner
// that the field keeps when the dialog's width changes (the screenshots of
// the steps in build/tests/artefacts/xroad/ show where it went).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "xroad/XRoadFrames.h"
#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::XSession;

class XQuickStart : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("quick_start", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // The dialog whose title matches re, once it is the active window.
    Window ActiveDialog(const std::string& re, double seconds = xroad::kWaitSeconds)
    {
        return x.WaitActive(re, seconds) ? x.Active() : Window{};
    }
    // A click at x, y of the window, x counted from its right edge when
    // negative.
    void ClickIn(const Window& w, int cx, int cy)
    {
        if (cx < 0)
            cx += x.Geometry(w.id)[2];
        x.Click(w.id, cx, cy);
    }
    // The text of the focused field replaced by typing.
    void Retype(const std::string& text)
    {
        x.Key("ctrl+a");
        x.Type(text);
    }
    // Where the file dialog asks, a path typed into its name field and
    // Return.
    void ChoosePath(const std::string& re, const std::string& path)
    {
        ASSERT_FALSE(ActiveDialog(re).id.empty()) << "no file dialog " << re << "; active: " << x.ActiveTitle();
        Retype(path);
        x.Key("Return");
        EXPECT_TRUE(x.WaitGone(re)) << "the file dialog stayed";
    }

    XSession x;
};
// Each quick start runs alone, beside the other.
class XStackQuickStart : public XQuickStart {};
class XPlotQuickStart : public XQuickStart {};

// The stack read back, compared with the sky the frames show (in the first
// frame's pixels, where the stack lies). Pixels within 12 px of the border,
// which not every frame covers, are left out.
struct StackCheck {
    double skyMedian = 1e9;   // of stack - sky, away from stars
    int starsChecked = 0, starsBlurred = 0, fluxOff = 0;
    int hotPlaces = 0, hotLeft = 0;  // the first frame's hot pixels, those still above the sky
    std::string worst;
};
StackCheck CheckStack(const xroad::StarField& field, const xroad::FitsPlane& stack)
{
    using xroad::StarField;
    StackCheck c;
    const auto inside = [](double px, double py) {
        return px >= 12 && py >= 12 && px <= StarField::kWidth - 13 && py <= StarField::kHeight - 13;
    };
    std::vector<double> sky;
    for (long y = 0; y < stack.h; ++y)
        for (long px = 0; px < stack.w; ++px)
            if (inside(px, y) && field.Stars(px, y) < 5)
                sky.push_back(stack.At(px, y) - field.At(px, y));
    if (sky.empty())
        return c;
    std::nth_element(sky.begin(), sky.begin() + long(sky.size() / 2), sky.end());
    c.skyMedian = sky[sky.size() / 2];
    // Each star: its light in a 9 x 9 box (resampling moves light between
    // neighbours, never out of the box) and its peak, which a frame put
    // beside its place by a pixel would lower by a fifth and more.
    for (const StarField::Star& s : field.stars) {
        const long cx = std::lround(s.x), cy = std::lround(s.y);
        if (!inside(cx - 4, cy - 4) || !inside(cx + 4, cy + 4))
            continue;
        double got = 0, want = 0;
        for (long dy = -4; dy <= 4; ++dy)
            for (long dx = -4; dx <= 4; ++dx) {
                got += stack.At(cx + dx, cy + dy) - StarField::Background(cx + dx, cy + dy);
                want += field.Stars(cx + dx, cy + dy);
            }
        ++c.starsChecked;
        const double peak = (stack.At(cx, cy) - StarField::Background(cx, cy)) / field.Stars(cx, cy);
        if (peak < 0.85)
            ++c.starsBlurred;
        if (std::fabs(got / want - 1) > 0.03)
            ++c.fluxOff;
        std::ostringstream o;
        o << "star at " << cx << "," << cy << ": peak " << peak << ", light " << got / want << "; ";
        if (peak < 0.85 || std::fabs(got / want - 1) > 0.03)
            c.worst += o.str();
    }
    for (const auto& h : field.hot) {
        if (!inside(h[0], h[1]))
            continue;
        ++c.hotPlaces;
        c.hotLeft += stack.At(h[0], h[1]) - field.At(h[0], h[1]) > 100;
    }
    return c;
}

// Where a curve of the colour class runs in the picture: true when it
// passes within 3 px of (px, py).
bool CurveNear(const XSession::Picture& p, int px, int py, bool red)
{
    for (int y = py - 3; y <= py + 3; ++y)
        for (int xx = px - 3; xx <= px + 3; ++xx) {
            if (xx < 0 || y < 0 || xx >= p.w || y >= p.h)
                continue;
            const uint32_t c = p.At(xx, y);
            const int r = int(c >> 16), g = int((c >> 8) & 255), b = int(c & 255);
            if (red ? (r > 150 && g < 100 && b < 100) : (g > 150 && r < 100 && b < 100))
                return true;
        }
    return false;
}

// The diagram's frame: the black lines of at least 150 px (curves may
// cross them) that enclose the curves (left, top, right, bottom in the
// picture); all -1 when none.
std::array<int, 4> DiagramFrame(const XSession::Picture& p)
{
    std::array<int, 4> f{-1, -1, -1, -1};
    const auto black = [&](int xx, int y) { return p.At(xx, y) == 0; };
    for (int y = 0; y < p.h; ++y) {
        int n = 0;
        for (int xx = 0; xx < p.w; ++xx)
            n += black(xx, y);
        if (n >= 150) {
            if (f[1] < 0)
                f[1] = y;
            f[3] = y;
        }
    }
    for (int xx = 0; xx < p.w; ++xx) {
        int n = 0;
        for (int y = 0; y < p.h; ++y)
            n += black(xx, y);
        if (n >= 150) {
            if (f[0] < 0)
                f[0] = xx;
            f[2] = xx;
        }
    }
    return f;
}

}  // namespace

// "Quick start: stack 16 frames": sixteen frames of one field, shifted and
// turned, the sky brightening and darkening from frame to frame, with hot
// pixels of the camera; chosen in the start's empty image window, listed,
// aligned, stacked with sigma clipping, saved as FITS with the image's raw
// data. The stack holds the field: its sky the mean of all sixteen frames
// (one left out moves it by 5), every star as sharp as resampling leaves
// it and with all its light, the hot pixels clipped.
TEST_F(XStackQuickStart, SixteenFramesStackedAndSaved)
{
    const xroad::StarField field;
    std::filesystem::create_directories(x.Dir() + "/frames");
    const std::vector<std::string> frames = field.Write(x.Dir() + "/frames/m67");
    ASSERT_EQ(frames.size(), 16u);
    ASSERT_TRUE(x.Start());
    // 1. The start's empty image window is active.
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [](long empty) { return empty >= 0; }));

    // 2. Strg+O: the frames chosen in their folder, all sixteen typed into
    // the name field as the file dialog takes several; the settings dialog
    // opens over the first one, whose title counts the list: OK.
    x.Key("ctrl+o");
    ASSERT_FALSE(ActiveDialog("^Bilder auswählen").id.empty()) << "active: " << x.ActiveTitle();
    x.Type(x.Dir() + "/frames/");
    x.Key("Return");
    std::string names;
    for (int i = 1; i <= 16; ++i)
        names += "\"m67_" + std::to_string(i) + ".fits\" ";
    x.Type(names);
    x.Shot("quick_start", "s01_frames_chosen");
    x.Key("Return");
    const Window settings = ActiveDialog("^Bild 1: m67_1\\.fits");
    ASSERT_FALSE(settings.id.empty()) << "no settings dialog over the first frame; active: " << x.ActiveTitle();
    EXPECT_NE(settings.title.find(" 1/16 "), std::string::npos) << settings.title;
    x.Shot("quick_start", "s02_settings");
    x.Key("Return");
    ASSERT_TRUE(x.WaitGone("^Bild 1: m67_1\\.fits"));

    // 3. Strg+L: the list, closed with Ok.
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Key("ctrl+l");
    ASSERT_FALSE(ActiveDialog("^Bilderliste$").id.empty()) << "active: " << x.ActiveTitle();
    x.Shot("quick_start", "s03_list");
    x.Key("Return");
    ASSERT_TRUE(x.WaitGone("^Bilderliste$"));

    // 4. Strg+A: "Bilder automatisch ausrichten:" started with Ok (Alt+O);
    // the result window closed.
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Key("ctrl+a");
    ASSERT_FALSE(ActiveDialog("^Bilder automatisch ausrichten:$").id.empty()) << "active: " << x.ActiveTitle();
    x.Key("alt+o");
    ASSERT_FALSE(ActiveDialog("^Ausrichtungs-Ergebnis$", 60).id.empty()) << "active: " << x.ActiveTitle();
    x.Shot("quick_start", "s04_aligned");
    x.Key("Escape");
    ASSERT_TRUE(x.WaitGone("^Ausrichtungs-Ergebnis$"));

    // 5. Strg+I: Sigma-Clipping ticked (Alt+C), its kappa clicked into and
    // typed, Ok; the sigma question answered with Abbrechen (Escape); the
    // stack opens in a new window when the passes are done.
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Key("ctrl+i");
    const Window stackDialog = ActiveDialog("^Bilder überlagern:$");
    ASSERT_FALSE(stackDialog.id.empty()) << "active: " << x.ActiveTitle();
    x.Key("alt+c");
    ClickIn(stackDialog, -179, 71);
    Retype("2.5");
    x.Shot("quick_start", "s05_stack_options");
    x.Key("alt+o");
    ASSERT_FALSE(ActiveDialog("^Sigma-Export und Interpolation", 120).id.empty()) << "active: " << x.ActiveTitle();
    x.Key("Escape");
    ASSERT_TRUE(x.WaitGone("^Sigma-Export und Interpolation"));
    ASSERT_TRUE(x.WaitGone("^Bildaddition wird", 120)) << "the stack did not end";
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Shot("quick_start", "s06_stacked");

    // 6. Strg+S in the stack's window: "Grafik (des aktuellen
    // Bildausschnitts)" (Alt+G), "Rohdaten des Bildes" ticked (Alt+R; the
    // view is not stretched, so the dialog does not propose it), Speichern
    // (Alt+S); the file dialog proposes FITS, the name typed.
    x.Key("ctrl+s");
    ASSERT_FALSE(ActiveDialog("^Bild\\(er\\) speichern als:$").id.empty()) << "active: " << x.ActiveTitle();
    x.Key("alt+g");
    x.Key("alt+r");
    x.Shot("quick_start", "s07_save_options");
    x.Key("alt+s");
    const std::string out = x.Dir() + "/m67_summe.fits";
    ChoosePath("^Bild speichern als", out);
    ASSERT_TRUE(xroad::WaitUntil([&] { return std::filesystem::exists(out); })) << "no stack saved";
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Shot("quick_start", "s08_saved");

    // What the file holds.
    xroad::FitsPlane stack;
    ASSERT_TRUE(xroad::WaitUntil([&] { return (stack = xroad::ReadFitsPlane(out)).w > 0; }, 10)) << "no FITS image";
    ASSERT_EQ(stack.w, xroad::StarField::kWidth);
    ASSERT_EQ(stack.h, xroad::StarField::kHeight);
    const StackCheck c = CheckStack(field, stack);
    // The sky: the mean of the sixteen levels (frames left out move it by
    // 80 / 15 = 5.3; the stack's whole numbers take up to 1).
    EXPECT_NEAR(c.skyMedian, 0.0, 2.5) << "the sky of the stack is not the mean of all frames";
    std::cout << "stack - sky: " << c.skyMedian << "; hot pixels kept " << c.hotLeft << " of " << c.hotPlaces
              << "\n";
    EXPECT_GE(c.starsChecked, 30);
    EXPECT_EQ(c.starsBlurred, 0) << c.worst;
    EXPECT_EQ(c.fluxOff, 0) << c.worst;
    // A plain mean keeps 1/16 of every hot pixel (3,700 ADU); clipping
    // removes it, except where a second frame's hot pixel falls on the
    // same place (frames shifted alike), which clipping keeps.
    EXPECT_GE(c.hotPlaces, 10);
    EXPECT_LE(c.hotLeft * 2, c.hotPlaces) << c.hotLeft << " of " << c.hotPlaces << " hot pixels kept";
    EXPECT_TRUE(x.ProgramRunning());
}

// Step 4 of the stack's quick start with Return: as in the program's other
// dialogs, Return presses "Ok" of "Bilder automatisch ausrichten:" and the
// alignment runs to its result window.
TEST_F(XStackQuickStart, ReturnInTheAlignmentDialogStartsTheAlignment)
{
    const xroad::StarField field;
    std::filesystem::create_directories(x.Dir() + "/frames");
    const std::vector<std::string> frames = field.Write(x.Dir() + "/frames/m67");
    ASSERT_EQ(frames.size(), 16u);
    ASSERT_TRUE(x.Start());
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [](long empty) { return empty >= 0; }));
    x.Key("ctrl+o");
    ASSERT_FALSE(ActiveDialog("^Bilder auswählen").id.empty()) << "active: " << x.ActiveTitle();
    x.Type(x.Dir() + "/frames/");
    x.Key("Return");
    std::string names;
    for (int i = 1; i <= 16; ++i)
        names += "\"m67_" + std::to_string(i) + ".fits\" ";
    x.Type(names);
    x.Key("Return");
    ASSERT_FALSE(ActiveDialog("^Bild 1: m67_1\\.fits").id.empty()) << "active: " << x.ActiveTitle();
    x.Key("Return");
    ASSERT_TRUE(x.WaitGone("^Bild 1: m67_1\\.fits"));
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Key("ctrl+a");
    ASSERT_FALSE(ActiveDialog("^Bilder automatisch ausrichten:$").id.empty()) << "active: " << x.ActiveTitle();
    x.Key("Return");
    EXPECT_FALSE(ActiveDialog("^Ausrichtungs-Ergebnis$", 60).id.empty()) << "active: " << x.ActiveTitle();
    x.Shot("quick_start", "r04_aligned_by_return");
}

// "Quick start: plot a text file": the start's image window closed with
// Strg+F4; a file of three columns imported as two sets through Datei >
// Import > Textformate...; both plotted into one diagram through Fenster >
// Plotfenster...; the axis limits typed; printed into a PDF. The curves run
// where the file's values lie under the typed limits.
TEST_F(XPlotQuickStart, TwoColumnsPlottedAndPrinted)
{
    const std::string data = x.Dir() + "/messung.txt";
    {
        std::ofstream file(data);
        file << "x;a;b\n";
        for (int i = 0; i < 20; ++i)
            file << i * 0.5 << ";" << 2 + 0.3 * i << ";" << 10 * std::exp(-i * 0.5 / 3) << "\n";
    }
    ASSERT_TRUE(x.Start());
    ASSERT_TRUE(x.WaitActive("^Orvanex")) << x.ActiveTitle();
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [](long empty) { return empty >= 0; }));

    // 1. Strg+F4 closes the image window; Datei > Import > Textformate...
    // (Alt+D, I, I, T); the file typed; "Anzahl Ordinaten-Sätze" clicked
    // into and 2 typed, OK; "Datensatzauswahl" OK.
    const long before = x.EmptyDocumentArea();
    x.Key("ctrl+F4");
    ASSERT_TRUE(xroad::WaitDocumentArea(x, [&](long empty) { return empty > before + 20000; }));
    x.Key("alt+d");
    x.Key("i");
    x.Key("i");
    x.Key("t");
    ChoosePath("^Text-Datei importieren", data);
    const Window import = ActiveDialog("^Datei im Textformat laden$");
    ASSERT_FALSE(import.id.empty()) << "active: " << x.ActiveTitle();
    ClickIn(import, -76, 161);
    Retype("2");
    x.Shot("quick_start", "p01_import");
    x.Key("Return");
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Datensatzauswahl$")) << "active: " << x.ActiveTitle();

    // 2. Fenster > Plotfenster... (Alt+F, P): the first set clicked, the
    // box ticked, OK; "Diagramm erzeugen" OK.
    ASSERT_TRUE(x.WaitActive("^Orvanex"));
    x.Key("alt+f");
    x.Key("p");
    Window choose = ActiveDialog("^Plotkurven auswählen$");
    ASSERT_FALSE(choose.id.empty()) << "active: " << x.ActiveTitle();
    ClickIn(choose, 122, 38);
    ClickIn(choose, 317, 20);
    x.Shot("quick_start", "p02_first_set");
    x.Key("alt+o");
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Diagramm erzeugen$")) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(x.WaitActive("^Orvanex"));

    // 3. Again: the plot window chosen under "Plot:", the second set
    // clicked, the box ticked, OK.
    x.Key("alt+f");
    x.Key("p");
    choose = ActiveDialog("^Plotkurven auswählen$");
    ASSERT_FALSE(choose.id.empty()) << "active: " << x.ActiveTitle();
    ClickIn(choose, 122, 385);
    ClickIn(choose, 122, 52);
    ClickIn(choose, 317, 20);
    x.Shot("quick_start", "p03_second_set");
    x.Key("alt+o");
    ASSERT_TRUE(x.WaitGone("^Plotkurven auswählen$"));
    EXPECT_TRUE(x.Find("^Diagramm erzeugen$").id.empty()) << "a new diagram was made";
    ASSERT_TRUE(x.WaitActive("^Orvanex"));

    // 4. Achsen > Skalierung, Beschriftung, Layout... (Alt+A, A): X from 1
    // to 9 (the focus is in its Untergrenze, Obergrenze by Alt+O), the Y1
    // axis clicked in the list, 0 to 12; Ok (Return).
    x.Key("alt+a");
    x.Key("a");
    const Window axes = ActiveDialog("^Achsenlayout - ");
    ASSERT_FALSE(axes.id.empty()) << "active: " << x.ActiveTitle();
    Retype("1");
    x.Key("alt+o");
    Retype("9");
    ClickIn(axes, 42, 52);
    x.Key("alt+u");
    Retype("0");
    x.Key("alt+o");
    Retype("12");
    x.Shot("quick_start", "p04_axes");
    x.Key("Return");
    ASSERT_TRUE(x.WaitGone("^Achsenlayout - "));
    ASSERT_TRUE(x.WaitActive("^Orvanex"));

    // The diagram as the user sees it: each row of the file where the
    // typed limits put it, the first set's curve red, the second's green.
    std::array<int, 4> frame{};
    XSession::Picture p;
    const auto allThere = [&](std::string* missing) {
        p = x.Grab(x.MainWindow().id);
        frame = DiagramFrame(p);
        if (frame[0] < 0 || frame[2] - frame[0] < 200 || frame[3] - frame[1] < 150) {
            if (missing)
                *missing = "no diagram frame in a picture of " + std::to_string(p.w) + " x " + std::to_string(p.h) +
                           " (" + std::to_string(frame[0]) + "," + std::to_string(frame[1]) + "," +
                           std::to_string(frame[2]) + "," + std::to_string(frame[3]) + ")";
            return false;
        }
        bool all = true;
        for (int i = 2; i <= 18; ++i) {
            const double xv = i * 0.5;
            const int px = int(std::lround(frame[0] + (xv - 1) / 8 * (frame[2] - frame[0])));
            for (const bool red : {true, false}) {
                const double yv = red ? 2 + 0.3 * i : 10 * std::exp(-xv / 3);
                const int py = int(std::lround(frame[3] - yv / 12 * (frame[3] - frame[1])));
                if (!CurveNear(p, px, py, red)) {
                    all = false;
                    if (missing)
                        *missing += (red ? "a(" : "b(") + std::to_string(xv) + ") ";
                }
            }
        }
        return all;
    };
    std::string missing;
    EXPECT_TRUE(xroad::WaitUntil([&] { return allThere(nullptr); }, 10) || (allThere(&missing), false))
        << "not plotted where the values lie: " << missing;
    x.Shot("quick_start", "p05_limits");

    // 5. Datei > Drucken... (Alt+D, D): the PDF printer, the file typed
    // into "Ausgabedatei" (Alt+D), Drucken (Return).
    x.Key("alt+d");
    x.Key("d");
    ASSERT_FALSE(ActiveDialog("^Drucken$").id.empty()) << "active: " << x.ActiveTitle();
    const std::string pdf = x.Dir() + "/messung.pdf";
    x.Key("alt+d");
    Retype(pdf);
    x.Shot("quick_start", "p06_print");
    x.Key("Return");
    ASSERT_TRUE(x.WaitGone("^Drucken$"));
    EXPECT_TRUE(xroad::WaitUntil([&] {
        std::ifstream in(pdf, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        return text.rfind("%PDF-", 0) == 0 && text.find("%%EOF") != std::string::npos &&
               text.find("/Type /Page") != std::string::npos;
    })) << "no PDF printed";
    EXPECT_TRUE(x.ProgramRunning());
}

}  // namespace ORV_UNITY_ID
