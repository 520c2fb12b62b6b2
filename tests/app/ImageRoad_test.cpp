// The image road as a newcomer walks it, driven through keys and clicks only:
// a new window takes the keys at once, the texts of the dialogs show their
// access keys instead of an '&'.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QTest>
#include <QMimeData>
#include <QUrl>
#include <QDropEvent>
#include <algorithm>
#include <fitsio.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <array>
#include <cmath>
#include <iostream>
#include <random>
#include <QDialog>
#include <QAbstractButton>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/FileInfoDialog.h"
#include "platform/Controls.h"
#include "settings/RegistryStore.h"
#include "app/Quelmo.h"
#include "shell/DMDIChild.h"
#include "shell/WindowKind.h"
#include "ImageWindows.h"
#include "RoadFixtures.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "imagedoc/ImageDocument.h"
#include "image/FitsWriter.h"
#include "imagewin/BitmapView.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/HistoDialog.h"
#include "imagewin/TransformDialog.h"
#include "ui/ProgressDialog.h"
#include <QTimer>
#include "imagewin/SaveDialog.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "platform/Controls.h"
#include <QListWidget>
#include "imagewin/StarFieldFits.h"
#include "stack/ImageList.h"

namespace ORV_UNITY_ID {

namespace {

// The program started with a fresh profile, its main window shown and
// active, as a user finds it.
// Sixteen frames of one star field, each shifted by a pixel or two, with a
// noise of its own, as 16-bit grey FITS files.
std::vector<std::string> WriteRoadFrames()
{
    constexpr int w = 240, h = 180;
    std::mt19937 placing(4711);
    std::uniform_int_distribution<int> px(12, w - 13), py(12, h - 13);
    std::uniform_real_distribution<double> peak(20000, 50000);
    std::vector<std::array<double, 3>> stars;
    for (int i = 0; i < 60; ++i)
        stars.push_back({double(px(placing)), double(py(placing)), peak(placing)});
    std::vector<std::string> paths;
    for (int f = 0; f < 16; ++f) {
        std::mt19937 rng(100 + f);
        std::normal_distribution<double> noise(900, 30);
        std::vector<double> sky(size_t(w) * h);
        for (double& v : sky)
            v = noise(rng);
        const double sx = f % 4, sy = f / 4;
        for (const auto& s : stars)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double dx = x - s[0] - sx, dy = y - s[1] - sy;
                    if (dx * dx + dy * dy < 64)
                        sky[size_t(y) * w + x] += s[2] * std::exp(-(dx * dx + dy * dy) / 4.5);
                }
        paths.push_back(TestTempPath("road_" + std::to_string(f + 1) + ".fits"));
        EXPECT_EQ(WriteFitsPlanes(paths.back().c_str(), w, h, 1, false, false,
                                  [&](int, void* samples) {
                                      auto* out = static_cast<uint16_t*>(samples);
                                      for (int y = 0; y < h; ++y)
                                          for (int x = 0; x < w; ++x)
                                              out[size_t(y) * w + x] = static_cast<uint16_t>(
                                                  std::min(65535.0, sky[size_t(h - 1 - y) * w + x]));
                                  },
                                  "Strasse"),
                  nullptr);
    }
    return paths;
}

// The median of the first image of a FITS file (the primary one or the
// first extension, compressed or not), read by the FITS library.
double FitsImageMedian(const std::string& path)
{
    fitsfile* f = nullptr;
    int status = 0;
    if (fits_open_image(&f, path.c_str(), READONLY, &status))
        return -1;
    long dims[3] = {0, 0, 0};
    fits_get_img_size(f, 3, dims, &status);
    std::vector<double> values(size_t(std::max(0L, dims[0])) * size_t(std::max(0L, dims[1])));
    int anyNull = 0;
    if (!values.empty())
        fits_read_img(f, TDOUBLE, 1, static_cast<LONGLONG>(values.size()), nullptr, values.data(), &anyNull, &status);
    fits_close_file(f, &status);
    if (status != 0 || values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// In the settings dialog over an image: the level slider moved up by steps
// pages with the keys, then OK.
void StretchAndClose(QWidget* dialog, int steps)
{
    QWidget* level = FindCtrl(dialog, HistoDialog::kLevel);
    ASSERT_NE(level, nullptr);
    level->setFocus();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(level, Qt::Key_PageUp);
    ModalDriver::ClickCtrl(dialog, IDOK);
}

// A result lies one cascade step below and right of its source window.
void ExpectCascadedFrom(const QWidget* result, const QWidget* source)
{
    const QPoint step = result->pos() - source->pos();
    EXPECT_GT(step.x(), 0);
    EXPECT_EQ(step.x(), step.y()) << "one cascade step below and right of its source";
    EXPECT_LE(step.x(), 40);
}

class ImageRoad : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }
    void Press(int key, Qt::KeyboardModifiers mods) { PressRoadKey(program.app.Frame(), key, mods); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

}  // namespace

TEST_F(ImageRoad, NewWindowTakesTheKeysAtOnce)
{
    // Strg+Shift+I makes an image window; Strg+O right after is its "Bilder
    // auswählen", not the main window's data-set loader.
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    DMDIChild* image = Client().ActiveChild();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Kind(), WK_IMAGE);
    prompts.QueueFiles({});
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Bilder auswählen");

    // Every kind of window a key makes has the keyboard at once.
    struct Made {
        int key;
        WindowKind kind;
    };
    for (const Made m : {Made{Qt::Key_D, WK_DATAVIEW}, Made{Qt::Key_E, WK_EDITOR},
                         Made{Qt::Key_I, WK_IMAGE}}) {
        SCOPED_TRACE(m.kind);
        // An empty data view asks at once which sets it is to show.
        if (m.kind == WK_DATAVIEW)
            driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
        Press(m.key, Qt::ControlModifier | Qt::ShiftModifier);
        DMDIChild* made = Client().ActiveChild();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Kind(), m.kind);
        // The closed dialog gives the activation back, as a window manager
        // does (the offscreen platform has none).
        if (!QApplication::activeWindow()) {
            QApplication::setActiveWindow(made->window());
            QApplication::processEvents();
        }
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && made->widget() && (focus == made->widget() || made->widget()->isAncestorOf(focus)))
            << (focus ? focus->metaObject()->className() : "no focus");
        // A key the main window has as well (Strg+O loads data sets there)
        // is the editor's own.
        if (m.kind == WK_EDITOR) {
            prompts.QueueFiles({});
            const size_t asked = prompts.FileQuestions().size();
            Press(Qt::Key_O, Qt::ControlModifier);
            ASSERT_EQ(prompts.FileQuestions().size(), asked + 1);
            const std::string caption = prompts.FileQuestions().back().question.caption;
            EXPECT_NE(caption.find("atei öffnen"), std::string::npos) << caption;
        }
    }
}

TEST_F(ImageRoad, WindowMenuListsTheWindowsOpenedAfterItWasFirstOpenedEmpty)
{
    // Looked at before any window exists: no list yet.
    QAction* windows = RoadMenuItem(program.Menus(), {"&Fenster"});
    ASSERT_NE(windows, nullptr);
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(Client().Children().size(), 2u);
    DMDIChild* first = Client().Children()[0];
    DMDIChild* second = Client().Children()[1];
    EXPECT_EQ(Client().ActiveChild(), second);
    // Opened again, the menu lists both, the active one checked.
    RoadMenuItem(program.Menus(), {"&Fenster"});
    std::vector<std::string> listed;
    QAction* firstItem = nullptr;
    for (QAction* a : windows->menu()->actions()) {
        const std::string text = FromQ(a->text());
        if (text.rfind(FromQ(first->windowTitle()), 0) == 0 || text.rfind(FromQ(second->windowTitle()), 0) == 0) {
            listed.push_back(text.substr(0, text.find('\t')));
            if (!firstItem)
                firstItem = a;
            EXPECT_EQ(a->isChecked(), listed.size() == 2) << text;
        }
    }
    EXPECT_EQ(listed, (std::vector<std::string>{FromQ(first->windowTitle()), FromQ(second->windowTitle())}));
    ASSERT_NE(firstItem, nullptr);
    firstItem->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Client().ActiveChild(), first);
    // The first one closed, the next opening lists the second alone.
    const std::string firstTitle = FromQ(first->windowTitle());
    first->close();
    QApplication::processEvents();
    ASSERT_EQ(Client().Children().size(), 1u);
    RoadMenuItem(program.Menus(), {"&Fenster"});
    int rows = 0;
    for (QAction* a : windows->menu()->actions()) {
        const std::string text = FromQ(a->text());
        EXPECT_NE(text.rfind(firstTitle, 0), 0u) << text;
        rows += text.rfind(FromQ(second->windowTitle()), 0) == 0;
    }
    EXPECT_EQ(rows, 1);
}

TEST_F(ImageRoad, AFailedOpenLeavesTheWindowsAsTheyWereAndOpensNoDialog)
{
    const std::string broken = TestTempPath("kaputt.fits");
    std::ofstream(broken, std::ios::binary) << "SIMPLE  =                    T / kein ganzer Kopf";
    // Dropped on the main window: an error, and no window is left for it
    // (a FITS file opens in an image window unless "Links" says otherwise).
    RegistryStore::Shared(RegistryStore::Root::CurrentUser).Delete("Software\\Morwent\\Orvanex\\Links", "fits");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(broken))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(program.app.Frame(), &enter);
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(program.app.Frame(), &drop);
    QApplication::processEvents();
    EXPECT_FALSE(prompts.Boxes().empty()) << "the error is shown";
    EXPECT_TRUE(Client().Children().empty());
    EXPECT_EQ(driver.Acted(), 0) << "no dialog for an image that is not there";

    // Chosen in an empty image window with Strg+O: the window stays empty
    // under its own title, and no settings dialog opens.
    prompts.Clear();
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    DMDIChild* image = Client().ActiveChild();
    ASSERT_NE(image, nullptr);
    const QString title = image->windowTitle();
    prompts.QueueFiles({broken});
    Press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(prompts.Boxes().empty()) << "the error is shown";
    EXPECT_EQ(image->windowTitle(), title);
    EXPECT_EQ(ClientImageWindows(Client()).front()->ImageView()->Document().List().Count(), 0);
    EXPECT_EQ(driver.Acted(), 0);
    RoadShot(program.app.Frame(), "image", "00_failed_open");
}

TEST_F(ImageRoad, AResultOpensCascadedFromItsSourceAndActive)
{
    const std::string path = TestTempPath("quelle.fits");
    ASSERT_EQ(WriteStarField(path, 160, 120, 20), nullptr);
    // Two image windows; the first, moved aside, shows the file.
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    DMDIChild* source = Client().ActiveChild();
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_NE(source, nullptr);
    source->move(300, 120);
    Client().setActiveSubWindow(source);
    QApplication::processEvents();
    prompts.QueueFiles({path});
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });  // the settings after the first image
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Client().ActiveChild(), source);
    // "Ergebnisbild erzeugen" in a new window.
    prompts.QueueAnswer(IDYES);
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Nachbearbeitung", "&Ergebnisbild erzeugen"}));
    DMDIChild* result = Client().ActiveChild();
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, source) << "the result is the active window";
    ExpectCascadedFrom(result, source);
    RoadShot(program.app.Frame(), "image", "01_result_cascaded");
}

TEST_F(ImageRoad, AMedianFilteredResultShowsAsTheStretchedSource)
{
    const std::string path = TestTempPath("gestreckt.fits");
    ASSERT_EQ(WriteStarField(path, 160, 120, 20), nullptr);
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    auto* source = dynamic_cast<BitmapFrame*>(Client().ActiveChild());
    ASSERT_NE(source, nullptr);
    // Opened and stretched in the settings dialog with the level slider.
    prompts.QueueFiles({path});
    driver.Then([](QWidget* d) { StretchAndClose(d, 4); });
    Press(Qt::Key_O, Qt::ControlModifier);
    const double stretched = source->ImageView()->Document().View().ownParams.gain;
    ASSERT_GT(stretched, 1.0);
    // "Bild transformieren" (Strg+T): median radius 1 into a new window.
    driver.Then([](QWidget* d) {
        QWidget* median = FindCtrl(d, IDC_TRANSFORM_MEDIAN);
        ASSERT_NE(median, nullptr);
        median->setFocus();
        QTest::keyClick(median, Qt::Key_End);
        QTest::keyClick(median, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(median, "1");
        FindCtrlAs<QAbstractButton>(d, IDC_TRANSFORM_CHECK_FIRST)->setChecked(true);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    Press(Qt::Key_T, Qt::ControlModifier);
    BitmapFrame* result = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (BitmapFrame* f : ClientImageWindows(Client()))
                if (f != source && !f->ImageView()->Document().LocalImage().IsEmpty())
                    result = f;
            return result != nullptr;
        },
        30000));
    EXPECT_EQ(result->ImageView()->Document().View().ownParams.gain, stretched);
    EXPECT_EQ(Client().ActiveChild(), result);
    ExpectCascadedFrom(result, source);
    RoadShot(program.app.Frame(), "image", "03_median_stretched");
}

TEST_F(ImageRoad, SixteenFramesListedAlignedSigmaStackedAndSavedAsFitsAndTiff)
{
    const std::vector<std::string> frames = WriteRoadFrames();
    const auto title = [](QWidget* d) { return FromQ(d->windowTitle()); };
    // 1. A new image window, the frames chosen with Strg+O: the settings
    // dialog opens over the first one.
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    auto* window = dynamic_cast<BitmapFrame*>(Client().ActiveChild());
    ASSERT_NE(window, nullptr);
    ImageDocument& doc = window->ImageView()->Document();
    prompts.QueueFiles(frames);
    // The image stretched there: the level slider moved up with the keys.
    driver.Then([](QWidget* d) { StretchAndClose(d, 3); });
    Press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(driver.Acted(), 1);
    const double stretched = doc.View().ownParams.gain;
    EXPECT_GT(stretched, 1.0);
    EXPECT_EQ(doc.List().Count(), 16);
    ASSERT_NE(doc.GetImageArray(), nullptr);
    RoadShot(program.app.Frame(), "image", "10_frames_chosen");

    // 2. The list (Strg+L): a row per frame.
    int rows = -1;
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(title(d), "Bilderliste");
        if (auto* list = d->findChild<QListWidget*>())
            rows = list->count();
        RoadShot(d, "image", "11_list");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(rows, 16);

    // 3. Aligned to the master (Strg+A), the result window closed.
    std::string aligned;
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(title(d), "Bilder automatisch ausrichten:");
        ModalDriver::ClickCtrl(d, 19339);
    });
    driver.Then([&](QWidget* d) {
        aligned = title(d);
        RoadShot(d, "image", "12_aligned");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.Acted() == 4; }, 30000));
    EXPECT_EQ(aligned, "Ausrichtungs-Ergebnis");
    int matched = 0;
    for (int f = 1; f < 16; ++f)
        matched += (doc.List().GetEntry(f).Select & ImageListEntry::kMatched) != 0;
    EXPECT_GE(matched, 14);

    // 4. Stacked with sigma clipping (Strg+I) into a new window.
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(title(d), "Bilder überlagern:");
        FindCtrlAs<QAbstractButton>(d, 19125)->click();
        QWidget* kappa = FindCtrl(d, 19110);
        ASSERT_NE(kappa, nullptr);
        kappa->setFocus();
        QTest::keyClick(kappa, Qt::Key_End);
        QTest::keyClick(kappa, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(kappa, "2.5");
        RoadShot(d, "image", "13_stack_options");
        ModalDriver::ClickCtrl(d, 19146);
    });
    driver.Then([&](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    // The stack's progress window, as soon as it shows: centred on the
    // window the stack was started in, and a dialog of the main window, so
    // that it stays above it.
    QPoint progressCentre, progressOffset(-1, -1);
    QWidget* progressOwner = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<ProgressDialog*>(w) && w->isVisible() && !progressOwner) {
                progressOwner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
                progressCentre = w->frameGeometry().center();
                progressOffset = progressCentre - QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).center();
                RoadShot(w, "image", "13b_stack_progress");
            }
    });
    watch.start(1);
    Press(Qt::Key_I, Qt::ControlModifier);
    BitmapFrame* result = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (BitmapFrame* f : ClientImageWindows(Client()))
                if (f != window && f->isVisible() && f->ImageView()->RunningJob() == nullptr &&
                    !f->ImageView()->Document().LocalImage().IsEmpty())
                    result = f;
            return result != nullptr;
        },
        30000));
    watch.stop();
    EXPECT_EQ(progressOwner, program.app.Frame()) << "the progress window is owned by the main window";
    EXPECT_LE(std::abs(progressOffset.x()) + std::abs(progressOffset.y()), 2) << "centred on the stacked window";
    EXPECT_EQ(Client().ActiveChild(), result) << "the stack is the active window";
    ExpectCascadedFrom(result, window);
    EXPECT_EQ(result->ImageView()->Document().View().ownParams.gain, stretched) << "the stack shows as stretched";
    RoadShot(program.app.Frame(), "image", "14_stacked");

    // 5. Saved with Strg+S right away (the stack's window takes the key), as
    // a graphic, once as FITS and once as TIFF: the display is stretched,
    // so both formats, which hold data, are proposed the stack's own data.
    const struct {
        const char* name;
        int filter;
        const char* magic;
    } saves[] = {{"strasse_summe.fits", 6, "SIMPLE"}, {"strasse_summe.tif", 4, "MM"}};
    std::string savedFits;
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const std::string out = TestTempPath(save.name);
        if (save.filter == 6)
            savedFits = out;
        std::filesystem::remove(out);
        prompts.QueueFiles({out}, save.filter);
        // The focus left in the main window, as a window manager may leave it
        // when the stack's progress window closes: the stack's window, shown
        // active, still takes Strg+S.
        QApplication::setActiveWindow(program.app.Frame());
        QApplication::processEvents();
        program.app.Frame()->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), program.app.Frame());
        bool rawProposed = false;
        driver.Then([&](QWidget* d) {
            EXPECT_EQ(title(d), "Bild(er) speichern als:");
            ModalDriver::ClickCtrl(d, 18974);  // as a graphic
            rawProposed = FindCtrlAs<QAbstractButton>(d, SaveDialog::kFirstCheck + 2)->isChecked();

            ModalDriver::ClickCtrl(d, SaveDialog::kSaveButton);
        });
        const size_t asked = prompts.FileQuestions().size();
        Press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(rawProposed) << "Rohdaten des Bildes";
        // With the data ticked and no type chosen before in this window, the
        // file dialog starts at FITS, which holds them (PNG, the first of
        // the list, would hold the picture as shown); afterwards at the
        // type chosen last.
        ASSERT_EQ(prompts.FileQuestions().size(), asked + 1);
        EXPECT_EQ(prompts.FileQuestions().back().question.filterIndex, 6);
        std::ifstream in(out, std::ios::binary);
        std::string head(6, '\0');
        in.read(head.data(), 6);
        EXPECT_EQ(head.substr(0, std::strlen(save.magic)), save.magic);
        EXPECT_GT(std::filesystem::file_size(out), 240u * 180u);
    }
    // The FITS holds the stack's sky, about 900 with a noise of 30 in each
    // frame, not the stretched picture.
    EXPECT_NEAR(FitsImageMedian(savedFits), 900.0, 30.0);
    for (const auto& b : prompts.Boxes())
        ADD_FAILURE() << b.caption << ": " << b.text;

    // 6. The stack dialog opened again over the frames keeps sigma clipping
    // and its kappa.
    Client().setActiveSubWindow(window);
    QApplication::processEvents();
    bool sigma = false;
    std::string kappaText;
    driver.Then([&](QWidget* d) {
        sigma = FindCtrlAs<QAbstractButton>(d, 19125)->isChecked();
        kappaText = CtrlText(FindCtrl(d, 19110));
        RoadShot(d, "image", "15_stack_options_again");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    Press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(sigma);
    EXPECT_EQ(kappaText, "2.5");

    // The stack's window zoomed in twice and fitted to the image, as the
    // README shows it.
    Client().setActiveSubWindow(result);
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Ansicht           ", "Bild &vergrößern"}));
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Ansicht           ", "&Fenstergröße an Bild anpassen"}));
    EXPECT_GE(result->ImageView()->width(), 360);
    RoadShot(result, "image", "16_stack_window");
}

TEST_F(ImageRoad, FileInfoOpensOnTheShownImageAndTakesATypedPath)
{
    const std::string first = TestTempPath("info_1.fits");
    const std::string second = TestTempPath("info_2.fits");
    ASSERT_EQ(WriteStarField(first, 64, 48, 4), nullptr);
    ASSERT_EQ(WriteStarField(second, 80, 60, 4), nullptr);
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    prompts.QueueFiles({first});
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Datei-&Info"}));
    FileInfoDialog* info = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<FileInfoDialog*>(w); d && d->isVisible())
            info = d;
    ASSERT_NE(info, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(CtrlText(FindCtrl(info, FileInfoIds::kName)), first);
    EXPECT_EQ(CtrlText(FindCtrl(info, FileInfoIds::kFormat)), "Bild: FITS");
    RoadShot(info, "image", "02_file_info");
    // Another path typed into "Datei:" and Enter.
    auto* box = qobject_cast<QComboBox*>(FindCtrl(info, FileInfoIds::kFileName));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    driver.Then([](QWidget* d) { std::cout << "MODAL " << FromQ(d->windowTitle()) << " " << d->metaObject()->className() << "\n"; });
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QString::fromStdString(second));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(CtrlText(FindCtrl(info, FileInfoIds::kName)), second);
    EXPECT_EQ(CtrlText(FindCtrl(info, FileInfoIds::kFormat)), "Bild: FITS");
    EXPECT_TRUE(prompts.FileQuestions().size() == 1u) << "no file dialog for a typed path";
    info->close();
}

// A FITS file as a camera program writes it, its object named in the header:
// the window's title shows the file and the object, not the header's first
// cards; "Bild-Info anzeigen" still shows the cards.
TEST_F(ImageRoad, AFitsFileGivesTheWindowItsObjectAndTheInfoItsCards)
{
    const std::string path = TestTempPath("ringnebel.fits");
    {
        fitsfile* f = nullptr;
        int status = 0;
        fits_create_file(&f, ("!" + path).c_str(), &status);
        long axes[2] = {64, 48};
        fits_create_img(f, USHORT_IMG, 2, axes, &status);
        char object[] = "M 57";
        char telescope[] = "Newton 200/1000";
        fits_write_key(f, TSTRING, "OBJECT", object, "Beobachtetes Objekt", &status);
        fits_write_key(f, TSTRING, "TELESCOP", telescope, nullptr, &status);
        double exposure = 120;
        fits_write_key(f, TDOUBLE, "EXPTIME", &exposure, "[s]", &status);
        std::vector<unsigned short> pixels(64 * 48);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned short>(900 + (i % 64) * 3 + ((i * 7919) % 31));
        fits_write_img(f, TUSHORT, 1, static_cast<LONGLONG>(pixels.size()), pixels.data(), &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);
    }
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    DMDIChild* window = Client().ActiveChild();
    ASSERT_NE(window, nullptr);
    prompts.QueueFiles({path});
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    Press(Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    const std::string title = FromQ(window->windowTitle());
    EXPECT_NE(title.find("ringnebel.fits"), std::string::npos) << title;
    EXPECT_NE(title.find("M 57"), std::string::npos) << title;
    EXPECT_EQ(title.find("SIMPLE"), std::string::npos) << title;
    EXPECT_EQ(title.find("conform"), std::string::npos) << title;
    // "Bild-Info anzeigen" (i): the header's cards.
    const size_t boxes = prompts.Boxes().size();
    Press(Qt::Key_I, Qt::NoModifier);
    ASSERT_EQ(prompts.Boxes().size(), boxes + 1);
    const std::string info = prompts.Boxes().back().text;
    EXPECT_NE(info.find("SIMPLE"), std::string::npos) << info;
    EXPECT_NE(info.find("TELESCOP"), std::string::npos) << info;
}

// Makro > Lupe, Schnitte, Blinken and Fourier-Transformation run command files
// of fixed names; where one is missing, the file dialog names it in its
// title and proposes its name, so the user knows what to look for.
TEST_F(ImageRoad, AMissingMacroFileIsNamedInTheDialogThatLooksForIt)
{
    const struct {
        const char* item;
        const char* file;
    } macros[] = {{"&Lupe", "Bild-Lupe.qcm"},
                  {"&Schnitte", "Bild-Schnitte.qcm"},
                  {"&Blinken", "Blink.qcm"},
                  {"&Fourier-Transformation", "Raw-Fourier.qcm"}};
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    DMDIChild* image = Client().ActiveChild();
    ASSERT_NE(image, nullptr);
    for (const auto& macro : macros) {
        SCOPED_TRACE(macro.item);
        Client().setActiveSubWindow(image);
        QApplication::processEvents();
        prompts.QueueFiles({});
        const size_t asked = prompts.FileQuestions().size();
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Makro  ", macro.item}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.FileQuestions().size() > asked; }, 30000));
        const FileQuestion& q = prompts.FileQuestions().back().question;
        EXPECT_NE(q.caption.find(macro.file), std::string::npos) << q.caption;
        EXPECT_EQ(q.fileName, macro.file);
    }
}

// A command file the image window hands over (its macro, or a file dropped
// on it) runs unseen in the command window, which opens minimised and leaves
// the image window active: the next keys are the image window's. Strg+B
// brings the command window up, the file's output ends with a line break,
// and the command typed next runs at a prompt of its own.
TEST_F(ImageRoad, AHandedOverCommandFileRunsUnseenAndTheImageWindowKeepsTheKeys)
{
    const std::string lupe = TestTempPath("Bild-Lupe.qcm");
    std::ofstream(lupe) << "@V0 = 4; V1 = 160 / V0\n"
                           "@PRINT(FORMAT(\"Lupe %g-fach, Ausschnitt %g Pixel;\", V0, V1))\n";
    Press(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    DMDIChild* image = Client().ActiveChild();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Kind(), WK_IMAGE);
    const struct {
        const char* route;
        std::function<void()> hand;
    } routes[] = {
        // Makro > Lupe: the file is looked for where the program stands;
        // the user points the dialog to it.
        {"Makro > Lupe",
         [&] {
             prompts.QueueFiles({lupe});
             ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Makro  ", "&Lupe"}));
         }},
        {"dropped on the image window",
         [&] {
             // Onto the picture's area.
             QWidget* picture = ClientImageWindows(Client()).front()->ImageView()->viewport();
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(QString::fromStdString(lupe))});
             QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(picture, &enter);
             QDropEvent drop(QPointF(60, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(picture, &drop);
         }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        ASSERT_EQ(CmdFrame::Find(&Client()), nullptr);
        r.hand();
        CmdFrame* command = nullptr;
        const auto shown = [&] {
            command = CmdFrame::Find(&Client());
            return command ? command->Edit()->toPlainText().toStdString() : std::string();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown().find("Lupe 4-fach") != std::string::npos; }, 5000))
            << shown();
        EXPECT_TRUE(command->isMinimized());
        EXPECT_EQ(Client().ActiveChild(), image) << "the command window took the activation";
        // Strg+O where the keys are: the image window's "Bilder auswählen".
        prompts.QueueFiles({});
        const size_t asked = prompts.FileQuestions().size();
        Press(Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(prompts.FileQuestions().size(), asked + 1);
        EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Bilder auswählen");
        // Strg+B: the command window, where the next command is typed.
        Press(Qt::Key_B, Qt::ControlModifier);
        EXPECT_FALSE(command->isMinimized());
        ASSERT_EQ(QApplication::focusWidget(), command->Edit());
        QTest::keyClicks(QApplication::focusWidget(), "PRINT(2 + 3)");
        Press(Qt::Key_Return, Qt::NoModifier);
        const std::string text = shown();
        EXPECT_NE(text.find("Lupe 4-fach, Ausschnitt 40 Pixel;\n>PRINT(2 + 3)\n5"), std::string::npos) << text;
        EXPECT_EQ(text.find("Syntaxfehler"), std::string::npos) << text;
        // Strg+F4 closes it; the image window is the active one again.
        Press(Qt::Key_F4, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return CmdFrame::Find(&Client()) == nullptr; }, 5000));
        Client().setActiveSubWindow(image);
        QApplication::processEvents();
    }
}

}  // namespace ORV_UNITY_ID
