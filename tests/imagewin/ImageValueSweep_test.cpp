// The image window's picture-making commands checked on their values: each
// command run from the window's menu, its dialog or question answered as a
// user does, on four sources (an 8-bit colour PNG, a 16-bit grey PNG, a float
// FITS file and a data set shown as an image), the result read back and
// compared pixel by pixel with an expectation worked out here from the
// source's pixels.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ImageWindowOpen.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/MasterImages.h"
#include "data/d2DSet.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/DataSetExchange.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BayerPatternDialog.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DataSetController.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/WindowFactory.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 12;
constexpr int kH = 8;

// One pixel's three channels on the 16-bit scale.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A picture as the test sees it: width, height, rows from the bottom.
struct Plane {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    Rgb& At(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    static Plane Sized(int w, int h)
    {
        Plane p;
        p.w = w;
        p.h = h;
        p.px.resize(size_t(w) * size_t(h));
        return p;
    }
};

// The 8-bit colour file's channels at (x, row from the top): red runs with
// x, green with the row, blue with both, so every pixel differs and a turn,
// a mirror or swapped channels show.
int Red8(int x, int) { return 10 + 20 * x; }
int Green8(int, int row) { return 200 - 25 * row; }
int Blue8(int x, int row) { return 30 + 7 * x + 3 * row; }
// The 16-bit grey file's value at (x, row from the top).
int Grey16(int x, int row) { return 1000 + 5000 * x + 300 * row; }
// The float FITS file's value at (x, FITS row from the bottom).
float FitsValue(int x, int y) { return 100.25f + 150.0f * float(x) + 9.5f * float(y); }

std::string WriteColourPng()
{
    QImage image(kW, kH, QImage::Format_RGB888);
    for (int row = 0; row < kH; ++row)
        for (int x = 0; x < kW; ++x)
            image.setPixel(x, row, qRgb(Red8(x, row), Green8(x, row), Blue8(x, row)));
    const std::string path = TestTempPath("farbe8.png");
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

std::string WriteGreyPng()
{
    QImage image(kW, kH, QImage::Format_Grayscale16);
    for (int row = 0; row < kH; ++row) {
        auto* line = reinterpret_cast<uint16_t*>(image.scanLine(row));
        for (int x = 0; x < kW; ++x)
            line[x] = uint16_t(Grey16(x, row));
    }
    const std::string path = TestTempPath("grau16.png");
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

// A FITS file of 32-bit floats written card by card, as a camera program
// writes one.
std::string WriteFloatFits()
{
    std::string header;
    auto card = [&header](const std::string& text) {
        std::string c = text;
        c.resize(80, ' ');
        header += c;
    };
    card("SIMPLE  =                    T");
    card("BITPIX  =                  -32");
    card("NAXIS   =                    2");
    card("NAXIS1  =                   " + std::to_string(kW).insert(0, 2 - std::to_string(kW).size(), ' '));
    card("NAXIS2  =                   " + std::to_string(kH).insert(0, 2 - std::to_string(kH).size(), ' '));
    card("END");
    header.resize(2880, ' ');
    std::string data;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float v = FitsValue(x, y);
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            for (int k = 3; k >= 0; --k)
                data += char((bits >> (8 * k)) & 0xFF);
        }
    data.resize(2880, '\0');
    const std::string path = TestTempPath("hell.fits");
    std::ofstream(path, std::ios::binary) << header << data;
    return path;
}

// The element of a data set holding the 8-bit colour picture as a data set
// reads it: R + 256 G + 65536 B, rows from the bottom.
Arry ColourDataSet()
{
    Arry a;
    const int32_t ext[2] = {kW, kH};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int row = kH - 1 - y;
            *reinterpret_cast<double*>(it.SetPos(uint32_t(x), uint32_t(y))) =
                double(Red8(x, row) + 256 * Green8(x, row) + 65536 * Blue8(x, row));
        }
    return a;
}

// The picture a document shows, read by its data kind: 16-bit words, the
// value's bytes times 256 (8-bit colour) or grey 8.8 times 256.
Plane Shown(const ImageDocument& doc)
{
    const Arry* a = doc.GetImageArray();
    if (!a || a->Rank() != 2)
        return {};
    const int kind = doc.EffectiveFormat() & kFormatKindMask;
    Plane p = Plane::Sized(int(a->GetDimSize(0)), int(a->GetDimSize(1)));
    Arr2DIter it;
    it.Init(a);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const double* e = reinterpret_cast<const double*>(it.SetPos(uint32_t(x), uint32_t(y)));
            Rgb& o = p.At(x, y);
            if (kind == kKindRGB16) {
                const dRGB16Pixel q = dRGB16Pixel::FromElement(e);
                o = {q.Red(), q.Green(), q.Blue()};
            } else if (kind == kKindRGB8) {
                const int64_t v = std::isfinite(*e) ? int64_t(*e) : 0;
                o = {int(v & 0xFF) << 8, int((v >> 8) & 0xFF) << 8, int((v >> 16) & 0xFF) << 8};
            } else {
                const int v = std::isfinite(*e) ? int(std::clamp(*e * 256.0, 0.0, 65535.0)) : 0;
                o = {v, v, v};
            }
        }
    return p;
}

// --- Expectations, worked out on the source's pixels. ---

Plane TurnedLeft(const Plane& s)
{
    // A quarter turn against the clock (rows from the bottom): the source's
    // bottom row becomes the right column, read upwards.
    Plane o = Plane::Sized(s.h, s.w);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            o.At(s.h - 1 - y, x) = s.At(x, y);
    return o;
}

Plane HalvedAndMirrored(const Plane& s)
{
    // 2 x 2 means (truncated), then every row reversed.
    Plane o = Plane::Sized(s.w / 2, s.h / 2);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x) {
            Rgb sum;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgb p = s.At(2 * x + dx, 2 * y + dy);
                    sum.r += p.r, sum.g += p.g, sum.b += p.b;
                }
            o.At(o.w - 1 - x, y) = {sum.r / 4, sum.g / 4, sum.b / 4};
        }
    return o;
}

Plane TurnedRight(const Plane& s)
{
    // A quarter turn with the clock: the source's bottom row becomes the
    // left column, read downwards.
    Plane o = Plane::Sized(s.h, s.w);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            o.At(y, s.w - 1 - x) = s.At(x, y);
    return o;
}

Plane HalvedBySums(const Plane& s)
{
    // 2 x 2 sums, saturated at 65535.
    Plane o = Plane::Sized(s.w / 2, s.h / 2);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x) {
            Rgb sum;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Rgb p = s.At(2 * x + dx, 2 * y + dy);
                    sum.r += p.r, sum.g += p.g, sum.b += p.b;
                }
            o.At(x, y) = {std::min(sum.r, 65535), std::min(sum.g, 65535), std::min(sum.b, 65535)};
        }
    return o;
}

Plane Median3x3(const Plane& s)
{
    // Each channel's median of the 3 x 3 window, the edges replicated.
    Plane o = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            std::vector<int> c[3];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Rgb p = s.At(std::clamp(x + dx, 0, s.w - 1), std::clamp(y + dy, 0, s.h - 1));
                    c[0].push_back(p.r), c[1].push_back(p.g), c[2].push_back(p.b);
                }
            for (auto& v : c)
                std::sort(v.begin(), v.end());
            o.At(x, y) = {c[0][4], c[1][4], c[2][4]};
        }
    return o;
}

// The levels the levels row sets: offset -2000, gain 1.5.
int Levelled(int v) { return v - 2000 <= 0 ? 0 : int(std::min(65535.0, (v - 2000) * 1.5)); }

// The section the section rows use: x 3..8, y 2..5 (from the bottom).
constexpr int kSecX = 3, kSecY = 2, kSecW = 6, kSecH = 4;

Plane SectionOf(const Plane& s)
{
    Plane o = Plane::Sized(kSecW, kSecH);
    for (int y = 0; y < kSecH; ++y)
        for (int x = 0; x < kSecW; ++x)
            o.At(x, y) = s.At(kSecX + x, kSecY + y);
    return o;
}

// The second image of the combinations: a colour pattern that differs in
// every channel and covers both sides of the source's values.
Rgb Second(int x, int y) { return {(x * 5003 + y * 997) % 60000, 64000 - 4100 * y - 300 * x, 2500 * ((x + y) % 9)}; }

Plane Combined(const Plane& s, int (*op)(int, int))
{
    Plane o = s;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const Rgb l = s.At(x, y), p = Second(x, y);
            o.At(x, y) = {op(l.r, p.r), op(l.g, p.g), op(l.b, p.b)};
        }
    return o;
}

int Add(int l, int p) { return std::min(l + p, 65535); }
int Subtract(int l, int p) { return std::max(l - p, 0); }
int Minimum(int l, int p) { return std::min(l, p); }
int Maximum(int l, int p) { return std::max(l, p); }
int Mean(int l, int p) { return (l + p) >> 1; }
int Product(int l, int p) { return int((int64_t(l) * p) >> 16); }

// --- The window road. ---

enum class Source { Colour8Png, Grey16Png, FloatFits, DataSet };

const char* SourceName(Source s)
{
    switch (s) {
    case Source::Colour8Png: return "Farb_PNG_8Bit";
    case Source::Grey16Png: return "Grau_PNG_16Bit";
    case Source::FloatFits: return "FITS_float";
    case Source::DataSet: return "Datensatz";
    }
    return "";
}

class OneSet : public DataSetClient {
public:
    d2DSet set;
    int32_t ChooseTargetSet(const char*, int32_t, uint32_t) override { return 0; }
    d2DSet* Set(int32_t n) override { return n == 0 ? &set : nullptr; }
    void NotifySetChange(int32_t, int) override {}
    void ShowSet(int32_t) override {}
    void SetSetName(int32_t, const std::string&) override {}
    std::string SetTitle(int32_t) override { return "D"; }
    std::string SetComment(int32_t) override { return ""; }
};

void SetChecked(QWidget* d, int id, bool on)
{
    auto* box = FindCtrlAs<QAbstractButton>(d, id);
    ASSERT_NE(box, nullptr) << id;
    box->setChecked(on);
}

QAction* FindItem(QMenu* menu, int id)
{
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions()) {
        if (ActionCommandId(a) == id)
            return a;
        if (QAction* inner = FindItem(a->menu(), id))
            return inner;
    }
    return nullptr;
}

// The image window a sweep row works in, with the windows it opens, the
// prompts and the dialog driver.
class ValueSweep : public testing::TestWithParam<std::tuple<int, Source>> {
public:
    ValueSweep()
    {
        client.resize(900, 700);
        client.show();
        TheWindowFactory().Register(WK_IMAGE, [this](QWidget*, const WindowOpenRequest&) -> DMDIChild* {
            made = MakeImageWindow(client, counter, "", 400, 300);
            return made;
        });
        SetImageDataSetClient(&sets);
    }
    ~ValueSweep() override
    {
        SetImageDataSetClient(nullptr);
        TheWindowFactory().Register(WK_IMAGE, nullptr);
    }

    // Opens the source as the user does: a file through the window's open,
    // a data set as IMAGE(D) opens it; the view parameters linear.
    BitmapFrame* OpenSource(Source s)
    {
        BitmapFrame* frame = nullptr;
        if (s == Source::DataSet) {
            sets.set.Z.AssignCopy(ColourDataSet(), ArryCopyMode::Reset);
            auto* view = new BitmapView(&client, 0, "");
            frame = new BitmapFrame(&client, &counter, view);
            frame->SetupWindow();
            frame->CreateInLayer(640, 480, -1);
        } else {
            const std::string file = s == Source::Colour8Png  ? WriteColourPng()
                                     : s == Source::Grey16Png ? WriteGreyPng()
                                                              : WriteFloatFits();
            frame = MakeImageWindow(client, counter, file, 640, 480);
        }
        frame->SetMenuType(0);
        QApplication::processEvents();
        made = nullptr;
        return frame;
    }

    // Runs the menu item as the user picks it: enablers first, then the
    // item (which must be enabled) is triggered.
    void Pick(BitmapFrame* frame, int id)
    {
        QMenuBar* bar = frame->Menu();
        ASSERT_NE(bar, nullptr);
        QAction* item = nullptr;
        for (QAction* top : bar->actions()) {
            if (!top->menu())
                continue;
            RunMenuEnablers(top->menu(), frame);
            if (!item)
                item = FindItem(top->menu(), id);
        }
        if (item && item->menu() == nullptr) {
            for (QAction* top : bar->actions())
                if (QMenu* m = top->menu())
                    for (QAction* a : m->actions())
                        if (a->menu())
                            RunMenuEnablers(a->menu(), frame);
        }
        ASSERT_NE(item, nullptr) << "no menu item " << id;
        ASSERT_TRUE(item->isEnabled()) << "menu item " << id << " is grey";
        item->trigger();
        QApplication::processEvents();
    }

    // Section 3 set and shown, as the key "3" shows it.
    static void ShowSection(BitmapView* view)
    {
        const SubFieldRange s[2] = {{kSecX, kSecW, 1}, {kSecY, kSecH, 1}};
        view->Document().Sections().Set(2, s);
        view->HandleCommand(CM_SHOWSECTION3, 0, nullptr);
        QApplication::processEvents();
    }

    // The second image on the clipboard as the window copies its raw array.
    void CopySecond(int w, int h)
    {
        BitmapFrame* other = MakeImageWindow(client, counter, "", 320, 240);
        other->ImageView()->Document().SetLocalImage(MasterImage(w, h, [](int x, int y) {
                                                         const Rgb p = Second(x, y);
                                                         return dRGB16Pixel(uint16_t(p.r), uint16_t(p.g), uint16_t(p.b));
                                                     }),
                                                     false);
        other->ImageView()->Document().View().ownParams.format = kKindRGB16;
        other->ImageView()->Redraw(true);
        QApplication::processEvents();
        other->ImageView()->HandleCommand(CM_COPYRAWARRAY, 0, nullptr);
    }

    // The transform dialog's answers.
    struct TransformAnswer {
        const char* scale = "1";
        const char* angle = "0";
        bool mirrorH = false;
        bool sum = false;
        const char* median = "0";
        bool newWindow = false;
    };

    // Answers the transform dialog as given; the dialog keeps its settings
    // while the program runs, so every field is set.
    void AnswerTransform(const TransformAnswer& t)
    {
        const std::string scale = t.scale, angle = t.angle, median = t.median;
        const bool mirror = t.mirrorH, sum = t.sum, newWindow = t.newWindow;
        driver.Then([=](QWidget* d) {
            SetCtrlText(FindCtrl(d, 19001), scale.c_str());
            SetCtrlText(FindCtrl(d, 19002), angle.c_str());
            SetCtrlText(FindCtrl(d, 19003), median.c_str());
            for (int id : {19004, 19005, 19006, 19007})
                SetCtrlText(FindCtrl(d, id), "0");
            SetChecked(d, 19013, mirror);
            SetChecked(d, 19014, false);
            SetChecked(d, 19015, sum);
            SetChecked(d, 19011, false);
            SetChecked(d, 19010, newWindow);
            ModalDriver::ClickCtrl(d, IDOK);
        });
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    QMdiArea client;
    OneSet sets;
    int32_t counter = 20502;
    BitmapFrame* made = nullptr;
};

// What a row expects: a picture worked out from the source, or a message.
struct Outcome {
    Plane picture;
    std::string message;
};

struct Command {
    const char* name;
    // Runs the command on the source window; the document that holds the result.
    std::function<ImageDocument*(ValueSweep&, BitmapFrame*)> run;
    std::function<Outcome(const Plane& source, Source)> expect;
};

ImageDocument* Same(BitmapFrame* frame) { return &frame->ImageView()->Document(); }

ImageDocument* Made(ValueSweep& t) { return t.made ? &t.made->ImageView()->Document() : nullptr; }

std::function<ImageDocument*(ValueSweep&, BitmapFrame*)> Paste(int id)
{
    return [id](ValueSweep& t, BitmapFrame* f) {
        t.CopySecond(kW, kH);
        t.Pick(f, id);
        return Same(f);
    };
}

std::function<Outcome(const Plane&, Source)> Combination(int (*op)(int, int))
{
    return [op](const Plane& s, Source) { return Outcome{Combined(s, op), {}}; };
}

const std::vector<Command>& Commands()
{
    static const std::vector<Command> table = {
        {"Vierteldrehung_neues_Fenster",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.angle = "90", .newWindow = true});
             t.Pick(f, CM_TRANSFORM);
             return Made(t);
         },
         [](const Plane& s, Source) { return Outcome{TurnedLeft(s), {}}; }},
        {"Halbe_Groesse_gespiegelt",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.scale = "0.5", .mirrorH = true});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{HalvedAndMirrored(s), {}}; }},
        {"Drehung_minus_90_halbe_Groesse_summiert",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.scale = "0.5", .angle = "-90", .sum = true});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{TurnedRight(HalvedBySums(s)), {}}; }},
        {"Medianfilter_Radius_1",
         [](ValueSweep& t, BitmapFrame* f) {
             t.AnswerTransform({.median = "1"});
             t.Pick(f, CM_TRANSFORM);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{Median3x3(s), {}}; }},
        {"Ergebnisbild_Ja",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.prompts.QueueAnswer(IDYES);
             t.Pick(f, CM_RESULTIMAGE);
             return Made(t);
         },
         [](const Plane& s, Source) { return Outcome{SectionOf(s), {}}; }},
        {"Ergebnisbild_Nein",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_RESULTIMAGE);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{SectionOf(s), {}}; }},
        {"Ergebnisbild_mit_Pegeln",
         [](ValueSweep& t, BitmapFrame* f) {
             // The levels as the histogram dialog leaves them.
             ImageViewParams& p = f->ImageView()->Document().View().ownParams;
             p.offset = -2000;
             p.gain = 1.5;
             f->ImageView()->Redraw(true);
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_RESULTIMAGE);
             return Same(f);
         },
         [](const Plane& s, Source) {
             Plane o = s;
             for (Rgb& p : o.px)
                 p = {Levelled(p.r), Levelled(p.g), Levelled(p.b)};
             return Outcome{o, {}};
         }},
        {"Ergebnisbild_nur_Rot",
         [](ValueSweep& t, BitmapFrame* f) {
             t.Pick(f, CM_CHANNEL_RED);
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_RESULTIMAGE);
             return Same(f);
         },
         [](const Plane& s, Source) {
             Plane o = s;
             for (Rgb& p : o.px)
                 p = {p.r, 0, 0};
             return Outcome{o, {}};
         }},
        {"Master_Dark_abgezogen",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopySecond(kW, kH);
             t.Pick(f, CM_DARKPASTE);
             CommandEnabler on(CM_DARKON);
             f->ImageView()->EnableCommand(on);
             if (!on.checked)
                 t.Pick(f, CM_DARKON);
             t.prompts.QueueAnswer(IDNO);
             t.Pick(f, CM_RESULTIMAGE);
             return Same(f);
         },
         Combination(Subtract)},
        {"Bayer_Bild_RG_GB",
         [](ValueSweep& t, BitmapFrame* f) {
             t.driver.Then([](QWidget* d) {
                 ModalDriver::ClickCtrl(d, BayerPatternDialog::kGroup + 1 + 2);  // "&RG\nGB"
                 SetChecked(d, BayerPatternDialog::kPreviewBox, false);
                 SetChecked(d, BayerPatternDialog::kNewWindowBox, false);
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.Pick(f, CM_MAKEBAYER);
             return Same(f);
         },
         [](const Plane& s, Source) {
             // The top row reads red, green; rows count from the bottom and
             // the height is even, so red sits on odd rows and even columns,
             // blue on even rows and odd columns, green elsewhere; each pixel
             // holds its colour's value in all three channels.
             Plane o = s;
             for (int y = 0; y < s.h; ++y)
                 for (int x = 0; x < s.w; ++x) {
                     const Rgb p = s.At(x, y);
                     const int v = (y & 1) && !(x & 1) ? p.r : !(y & 1) && (x & 1) ? p.b : p.g;
                     o.At(x, y) = {v, v, v};
                 }
             return Outcome{o, {}};
         }},
        {"Auf_Ausschnitt_reduzieren",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.Pick(f, CM_CROPTOSECTION);
             return Same(f);
         },
         [](const Plane& s, Source) { return Outcome{SectionOf(s), {}}; }},
        {"Einfuegen_in_Ausschnitt",
         [](ValueSweep& t, BitmapFrame* f) {
             ValueSweep::ShowSection(f->ImageView());
             t.CopySecond(kSecW, kSecH);
             t.Pick(f, CM_PASTESECTION);
             return Same(f);
         },
         [](const Plane& s, Source) {
             Plane o = s;
             for (int y = 0; y < kSecH; ++y)
                 for (int x = 0; x < kSecW; ++x)
                     o.At(kSecX + x, kSecY + y) = Second(x, y);
             return Outcome{o, {}};
         }},
        {"Farbebene_mischen_in_Gruen",
         [](ValueSweep& t, BitmapFrame* f) {
             t.CopySecond(kW, kH);
             // Into green: half the clipboard's red and a quarter of its blue;
             // the own plane counts only with weights, which this image lacks.
             t.driver.Then([](QWidget* d) {
                 const char* values[] = {"2", "0.5", "0.5", "0", "0.25", "0"};
                 for (int k = 0; k < 6; ++k)
                     SetCtrlText(FindCtrl(d, 1221 + k), values[k]);
                 ModalDriver::ClickCtrl(d, IDOK);
             });
             t.Pick(f, CM_PASTECOLOUR);
             return Same(f);
         },
         [](const Plane& s, Source) {
             Plane o = s;
             for (int y = 0; y < s.h; ++y)
                 for (int x = 0; x < s.w; ++x) {
                     const Rgb p = Second(x, y);
                     const float v = float(p.r) * 0.5f + float(p.b) * 0.25f;
                     o.At(x, y).g = int(std::min(v, 65535.0f));
                 }
             return Outcome{o, {}};
         }},
        {"Einfuegen_Addieren", Paste(CM_PASTEADD), Combination(Add)},
        {"Einfuegen_Subtrahieren", Paste(CM_PASTESUB), Combination(Subtract)},
        {"Einfuegen_Minimum", Paste(CM_PASTEMIN), Combination(Minimum)},
        {"Einfuegen_Maximum", Paste(CM_PASTEMAX), Combination(Maximum)},
        {"Einfuegen_Mittelwert", Paste(CM_PASTEMEAN), Combination(Mean)},
        {"Einfuegen_Produkt", Paste(CM_PASTEPRODUCT), Combination(Product)},
    };
    return table;
}

// The source as the window first shows it, checked against the file or
// set it came from (the float file: its order, as its scale is the reader's).
void CheckSource(const Plane& p, Source s)
{
    ASSERT_EQ(p.w, kW);
    ASSERT_EQ(p.h, kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int row = kH - 1 - y;
            const Rgb v = p.At(x, y);
            switch (s) {
            case Source::Colour8Png:
            case Source::DataSet:
                wrong += !(v == Rgb{Red8(x, row) << 8, Green8(x, row) << 8, Blue8(x, row) << 8});
                break;
            case Source::Grey16Png:
                wrong += !(v == Rgb{Grey16(x, row), Grey16(x, row), Grey16(x, row)});
                break;
            case Source::FloatFits:
                wrong += v.r != v.g || v.r != v.b || (x > 0 && v.r <= p.At(x - 1, y).r) ||
                         (y > 0 && v.r <= p.At(x, y - 1).r);
                break;
            }
        }
    EXPECT_EQ(wrong, 0) << "the source as read";
}

std::string Describe(const Plane& p)
{
    std::string t;
    for (int y = p.h - 1; y >= 0; --y) {
        for (int x = 0; x < p.w; ++x) {
            const Rgb v = p.At(x, y);
            t += " " + std::to_string(v.r) + "/" + std::to_string(v.g) + "/" + std::to_string(v.b);
        }
        t += "\n";
    }
    return t;
}

} // namespace

TEST_P(ValueSweep, ResultHasTheValuesWorkedOutFromTheSource)
{
    const Command& command = Commands()[size_t(std::get<0>(GetParam()))];
    const Source source = std::get<1>(GetParam());
    BitmapFrame* frame = OpenSource(source);
    const Plane before = Shown(frame->ImageView()->Document());
    CheckSource(before, source);
    if (HasFatalFailure())
        return;
    const Outcome expected = command.expect(before, source);
    ImageDocument* result = command.run(*this, frame);
    EXPECT_FALSE(driver.TimedOut());
    if (!expected.message.empty()) {
        ASSERT_FALSE(prompts.Boxes().empty());
        EXPECT_EQ(prompts.Boxes().back().text, expected.message);
        EXPECT_TRUE(Shown(frame->ImageView()->Document()).px == before.px) << "the picture stays";
        return;
    }
    for (const auto& box : prompts.Boxes())
        if (box.text != "Ergebnis in einem neuen Fenster anzeigen?")
            ADD_FAILURE() << "box: " << box.caption << " " << box.text;
    ASSERT_NE(result, nullptr) << "no result window";
    const Plane got = Shown(*result);
    ASSERT_EQ(got.w, expected.picture.w);
    ASSERT_EQ(got.h, expected.picture.h);
    int wrong = 0;
    for (size_t i = 0; i < got.px.size(); ++i)
        wrong += !(got.px[i] == expected.picture.px[i]);
    EXPECT_EQ(wrong, 0) << "expected:\n" << Describe(expected.picture) << "got:\n" << Describe(got);
}

INSTANTIATE_TEST_SUITE_P(ImageWindow, ValueSweep,
                         testing::Combine(testing::Range(0, int(Commands().size())),
                                          testing::Values(Source::Colour8Png, Source::Grey16Png, Source::FloatFits,
                                                          Source::DataSet)),
                         [](const testing::TestParamInfo<std::tuple<int, Source>>& info) {
                             return std::string(Commands()[size_t(std::get<0>(info.param))].name) + "_" +
                                    SourceName(std::get<1>(info.param));
                         });

} // namespace ORV_UNITY_ID
