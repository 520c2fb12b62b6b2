// The diagram window as a widget, offscreen: a host frame showing a diagram
// (a screenshot goes to build/tests/artefacts/), the page kept at the
// paper's proportions, the frame resized by the 5 % rule, the focus click,
// change notices to the frame, and both capture dialogs driven as a user
// would: captions and prompts, OK stores to "PlotWin", Cancel writes nothing.
#include "plotwin/DiagWindowWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/PrivateMessages.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/InputDescr.h"

namespace ORV_UNITY_ID {

namespace {

QString ArtefactPath(const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// A frame that records the frame-state notices of its window.
class Frame : public QWidget, public PWindow {
public:
    Frame() : PWindow(this) { setWindowTitle("Plot 1"); }
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == UM_FRAMESTATE)
            states.push_back(static_cast<int>(wParam * 10 + lParam));
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
    std::vector<int> states;
};

int32_t StoredInt(const char* name)
{
    ProfileSection section(GetProductKey(), "PlotWin");
    return section.ReadInt(name, -99);
}

class DiagWindowHost : public testing::Test {
protected:
    DiagWindowHost()
    {
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
        diagram.SetTitle("Titel \\ga\\^2");
        diagram.SetCaption("Zeit in s");
        diagram.s.dataAreaColor = 0xE0FFE0;
        window = new DiagWindowWidget(&frame, "Diagramm");
        window->SetCurrentDiagram(&diagram);
        window->setGeometry(0, 0, 400, 300);
        frame.resize(400, 300);
    }
    ~DiagWindowHost() override { window->SetCurrentDiagram(nullptr); }

    ScriptedPrompts prompts;
    ModalDriver driver;
    Frame frame;
    Diagram diagram{DT_2D};
    DiagWindowWidget* window;
};

}  // namespace

TEST_F(DiagWindowHost, PaintsTheDiagramOnAPageOfThePapersProportions)
{
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));
    const QImage shot = window->grab().toImage();
    shot.save(ArtefactPath("DiagWindowWidget.png"));
    // A4 landscape in 400 x 300: the page is 400 wide and 283 high, at the top.
    const QRgb area = qRgb(0xE0, 0xFF, 0xE0);
    EXPECT_EQ(shot.pixel(200, 140), area);
    EXPECT_EQ(shot.pixel(61, 239), area);
    EXPECT_NE(shot.pixel(59, 239), area);
    EXPECT_NE(shot.pixel(200, 243), area);
    EXPECT_EQ(shot.pixel(200, 295), qRgb(255, 255, 255));
    // The title draws dark pixels above the box, the caption below it.
    const auto darkIn = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 100; x < 300; ++x)
                n += qGray(shot.pixel(x, y)) < 160;
        return n;
    };
    EXPECT_GT(darkIn(0, 28), 8);
    EXPECT_GT(darkIn(245, 283), 8);
    // The same on an image, and the window's title is its frame's.
    QImage image(400, 300, QImage::Format_RGB32);
    window->RenderTo(image);
    EXPECT_EQ(image.pixel(200, 140), area);
    EXPECT_EQ(window->GetTitle(), "Plot 1");
}

TEST_F(DiagWindowHost, ChangesReachTheFrameAndTheFocusClickIsIgnored)
{
    window->DiagramChanged(nullptr);
    EXPECT_EQ(frame.states, (std::vector<int>{1}));
    EXPECT_TRUE(window->Modified());
    DiagChange labels{DC_Labels};
    window->DiagramChanged(&labels);
    EXPECT_EQ(frame.states.size(), 2u);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));
    window->setFocus();
    QCoreApplication::processEvents();
    if (window->hasFocus()) {
        EXPECT_TRUE(window->IgnoresNextPress());
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_FALSE(window->IgnoresNextPress());
    }
}

TEST_F(DiagWindowHost, FrameTakesThePapersProportionsBeyondFivePercent)
{
    window->Page().Settings().aspectMode = AM_AdjustFrame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 30000));
    frame.resize(600, 400);
    window->resize(600, 400);   // 1.5 against 1.414
    EXPECT_EQ(frame.size(), QSize(566, 400));
    EXPECT_EQ(window->size(), QSize(566, 400));
    frame.resize(580, 400);
    window->resize(580, 400);   // 2.5 % off
    EXPECT_EQ(frame.size(), QSize(580, 400));
}

TEST_F(DiagWindowHost, CaptureDialogsStoreOnOkOnly)
{
    PageMapping::ForgetCaptureSettings();
    window->EnsureCaptureSettings();
    EXPECT_EQ(PageMapping::CaptureRange(), 10);
    EXPECT_EQ(PageMapping::HitTolerance(), 10);
    const auto look = [&](const char* caption, const char* prompt, const char* shot) {
        return [=](QWidget* w) {
            EXPECT_EQ(CtrlText(w), caption);
            EXPECT_EQ(CtrlText(FindCtrl(w, IDC_INPUT_PROMPT)), prompt);
            w->grab().save(ArtefactPath(shot));
        };
    };
    driver.Then([&](QWidget* w) {
        look("Fangbereich einstellen", "Breite des Fangbereichs in Pixeln:", "CaptureRangeDialog.png")(w);
        FindCtrlAs<QLineEdit>(w, 1276)->setText("55");
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_FALSE(window->AskCaptureRange());
    EXPECT_EQ(StoredInt("CaptureRange"), -99);
    EXPECT_EQ(PageMapping::CaptureRange(), 10);
    driver.Then([&](QWidget* w) {
        look("Selektionstoleranz einstellen", "Abstandstoleranz für das Markieren mit der Maus in Pixeln:",
             "HitToleranceDialog.png")(w);
        auto* edit = FindCtrlAs<QLineEdit>(w, 1276);
        edit->setText("7");
        edit->setModified(true);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_TRUE(window->AskHitTolerance());
    EXPECT_EQ(StoredInt("HitTolerance"), 7);
    EXPECT_EQ(StoredInt("CaptureRange"), 10);
    driver.Then([&](QWidget* w) {
        auto* edit = FindCtrlAs<QLineEdit>(w, 1276);
        edit->setText("25");
        edit->setModified(true);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_TRUE(window->AskCaptureRange());
    EXPECT_EQ(StoredInt("CaptureRange"), 25);
    // A new window reads what was stored once the settings are read again.
    PageMapping::ForgetCaptureSettings();
    DiagWindowWidget other;
    EXPECT_EQ(PageMapping::CaptureRange(), 25);
    EXPECT_EQ(PageMapping::HitTolerance(), 7);
    EXPECT_FALSE(driver.TimedOut());
    PageMapping::ForgetCaptureSettings();
}

}  // namespace ORV_UNITY_ID
