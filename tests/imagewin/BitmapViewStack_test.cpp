// The image window as a stack's result window: hidden while the stack runs,
// shown with the stack's mean (the same bits as the plain loop) and the
// stack's list when it is done, closed without a question when the stack is
// cancelled; the external start mean from a chosen window; and the choice
// of an image window.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <cstring>

#include "ImageWindowOpen.h"
#include "JobFixtures.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowChoice.h"
#include "imagewin/StackProgressDialog.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "stack/StackOptions.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

class StackWindowTest : public ImageWindowTest {
protected:
    StackWindowTest()
    {
        client.resize(800, 600);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapFrame* Open(const std::string& file, bool hidden = false)
    {
        BitmapFrame* frame = MakeImageWindow(client, counter, file, 320, 240);
        if (hidden)
            frame->hide();
        QApplication::processEvents();
        return frame;
    }

    // The source window shows the list's master and holds the list; the
    // result window, hidden, holds a copy of the master as its own image.
    void MakeWindows(const ImageList& list)
    {
        source = Open(list.Name(0))->ImageView();
        source->Document().List() = list;
        result = Open(std::string(), true);
        Arry copy;
        copy.Assign(*source->Document().GetImageArray(), 0);
        result->ImageView()->Document().SetLocalImage(std::move(copy), false);
    }

    // The stack job as the stack command hands it over.
    std::unique_ptr<StackJob> MakeJob()
    {
        auto job = std::make_unique<StackJob>(source->Document().List(), source->Document().View().ownParams);
        PrepareStack(*job);
        return job;
    }

    static StackProgressDialog* RunningDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<StackProgressDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }

    BitmapView* source = nullptr;
    QPointer<BitmapFrame> result;
};

} // namespace

TEST_F(StackWindowTest, TheHiddenResultWindowShowsTheStackOnceItIsDone)
{
    const ImageList list = TextureList("sw_done", 6, -1);
    MakeWindows(list);

    // The same stack in a plain loop.
    ImageList loopList = list;
    StackJob loop(loopList, source->Document().View().ownParams);
    PlainPassEnds ends;
    loop.passEnds = &ends;
    PrepareStack(loop);
    loop.PrepareMaster(result->ImageView()->Document().LocalImage());
    loop.Prepare();
    ASSERT_EQ(RunJobLoop(loop), StepFinished);
    Arry expected;
    loop.accumulator.GetResult(0, loopList.NormalGain, expected);

    BitmapView* view = result->ImageView();
    view->StartStackJob(MakeJob(), source);
    EXPECT_FALSE(result->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->RunningJob() == nullptr; }, 30000));
    QApplication::processEvents();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isVisible());
    const Arry& shown = view->Document().LocalImage();
    ASSERT_GT(expected.GetElemCount(), 0u);
    ASSERT_EQ(shown.GetElemCount(), expected.GetElemCount());
    ASSERT_EQ(shown.ElemSize(), expected.ElemSize());
    EXPECT_EQ(std::memcmp(shown.Data(), expected.Data(), shown.ElemSize() * shown.GetElemCount()), 0);
    EXPECT_NE(view->Document().CurrentDescription().find(" : Stack(6)"), std::string::npos)
        << view->Document().CurrentDescription();
    // The stack's list: every stacked frame marked, the master kept but not in force.
    const ImageList& adopted = view->Document().List();
    ASSERT_EQ(adopted.Count(), 6);
    EXPECT_EQ(adopted.Master_Index, ~0);
    EXPECT_FALSE(adopted.Is_Active);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(adopted.GetEntry(p).Select & (ImageListEntry::kMarked | ImageListEntry::kStacked),
                  ImageListEntry::kMarked)
            << p;
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(StackWindowTest, ACancelledStackClosesTheResultWindowWithoutAQuestion)
{
    const ImageList list = TextureList("sw_cancel", 5, 3);
    MakeWindows(list);
    BitmapView* view = result->ImageView();
    view->StartStackJob(MakeJob(), source);
    StackProgressDialog* dlg = RunningDialog();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.Boxes().empty() && dlg->RunState() == 0; }, 30000));
    // The unreadable frame's file error, over the stack dialog.
    EXPECT_EQ(prompts.Boxes()[0].owner, dlg);
    EXPECT_NE(prompts.Boxes()[0].text.find(list.Name(3)), std::string::npos);
    ModalDriver::ClickCtrl(dlg, IDCANCEL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !result || !result->isVisible(); }, 30000));
    QApplication::processEvents();
    EXPECT_TRUE(!result || view->RunningJob() == nullptr);
    EXPECT_EQ(prompts.Boxes().size(), 1u);
}

TEST_F(StackWindowTest, ANewStackReplacesTheOneTheWindowStillRuns)
{
    const ImageList list = TextureList("sw_again", 5, 2);
    MakeWindows(list);
    BitmapView* view = result->ImageView();
    view->StartStackJob(MakeJob(), source);
    QPointer<StackProgressDialog> first = RunningDialog();
    ASSERT_TRUE(first);
    // The first stack waits at its unreadable frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.Boxes().empty() && first->RunState() == 0; }, 30000));
    ImageList& own = source->Document().List();
    ImageListEntry e = own.GetEntry(2);
    e.Select = 0;
    own.PutEntry(2, e);
    view->StartStackJob(MakeJob(), source);
    EXPECT_FALSE(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->RunningJob() == nullptr; }, 30000));
    QApplication::processEvents();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isVisible());
    EXPECT_NE(view->Document().CurrentDescription().find(" : Stack(4)"), std::string::npos);
}

TEST_F(StackWindowTest, AnExternalStartMeanComesFromAChosenWindow)
{
    ImageList list = TextureList("sw_mean", 4, -1);
    list.StackOptions = static_cast<uint16_t>(list.StackOptions | StackOptVarianceClip);
    MakeWindows(list);
    source->Document().SetDescription("Mittelwert A\r\n");
    BitmapView* view = result->ImageView();
    auto job = MakeJob();
    job->flags |= StackJobExternalStart;
    StackJob* running = job.get();
    driver.Then([&](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Fenster auswählen");
        EXPECT_EQ(CtrlText(FindCtrl(modal, ImageWindowChoice::kLegend)), "Bildfenster mit Mittelwertbild auswählen:");
        auto* rows = FindCtrlAs<QListWidget>(modal, ImageWindowChoice::kList);
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->count(), 2);
        // The result window is preselected; the source is the first.
        EXPECT_EQ(rows->currentRow(), 1);
        rows->setCurrentRow(0);
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    view->StartStackJob(std::move(job), source);
    ASSERT_EQ(view->RunningJob(), running);
    // The first pass already clips against the chosen mean.
    EXPECT_EQ(running->combine.passIndex, 1);
    EXPECT_NE(view->Document().CurrentDescription().find(
                  "\r\n------- Externes Startmittelwertbild: Mittelwert A\r\n------------------------------------\r\n"),
              std::string::npos);
    // That first pass counts as pass 1: the spread-clipping dialog follows
    // it; cancelled, the stack is given up.
    driver.Then([](QWidget* modal) {
        EXPECT_EQ(modal->windowTitle().toStdString(), "Streuungs-Clipping:");
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->RunningJob() == nullptr; }, 30000));
}

TEST_F(StackWindowTest, NoChosenMeanGivesTheStackUp)
{
    ImageList list = TextureList("sw_nomean", 3, -1);
    list.StackOptions = static_cast<uint16_t>(list.StackOptions | StackOptVarianceClip);
    MakeWindows(list);
    BitmapView* view = result->ImageView();
    auto job = MakeJob();
    job->flags |= StackJobExternalStart;
    driver.Then([](QWidget* modal) { ModalDriver::ClickCtrl(modal, IDCANCEL); });
    view->StartStackJob(std::move(job), source);
    EXPECT_EQ(view->RunningJob(), nullptr);
    EXPECT_EQ(RunningDialog(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !result || !result->isVisible(); }, 30000));
}

TEST_F(StackWindowTest, ChoosingThisWindowWhenNotAllowedAsksAgain)
{
    BitmapView* a = Open(std::string())->ImageView();
    BitmapView* b = Open(std::string())->ImageView();
    auto pick = [](int row) {
        return [row](QWidget* modal) {
            FindCtrlAs<QListWidget>(modal, ImageWindowChoice::kList)->setCurrentRow(row);
            ModalDriver::ClickCtrl(modal, IDOK);
        };
    };
    driver.Then(pick(1));
    driver.Then(pick(0));
    EXPECT_EQ(b->ChooseImageWindow("Wähle:", false), a);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Dieses Bildfenster kann nicht gewählt werden!");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Achtung:");
    driver.Then(pick(1));
    EXPECT_EQ(b->ChooseImageWindow("Wähle:", true), b);
    driver.Then([](QWidget* modal) { ModalDriver::ClickCtrl(modal, IDCANCEL); });
    EXPECT_EQ(b->ChooseImageWindow("Wähle:", true), nullptr);
}

}  // namespace ORV_UNITY_ID
