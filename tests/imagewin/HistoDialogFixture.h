// The window of the histogram dialog's tests: an image window in a shown
// MDI client, scripted prompts, a recording help port and a modal-dialog
// driver whose time-out fails the test; and what the tests read of it (the
// mean grey of the display picture, the view parameters as their record).
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QMdiArea>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/HistoDialog.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"

namespace histo_fixture {

// The mean grey value of the window's display picture.
inline double MeanGrey(BitmapView* view)
{
    const QImage& shown = view->Shown();
    double sum = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            sum += qGray(shown.pixel(x, y));
    return shown.isNull() ? 0 : sum / (double(shown.width()) * shown.height());
}

inline std::vector<uint8_t> Record(const ImageViewParams& p)
{
    std::vector<uint8_t> bytes(ImageViewParams::kRecordSize);
    p.EncodeRecord(bytes.data());
    return bytes;
}

class HistoWindowTest : public testing::Test {
protected:
    // The windows the test opens are numbered from firstId on, in a client
    // of that size.
    explicit HistoWindowTest(int32_t firstId, int width = 1000, int height = 760) : counter(firstId)
    {
        client.resize(width, height);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    // Opens the file in an image window, painted once.
    BitmapView* Open(const std::string& path)
    {
        frame = OpenImageWindow(client, counter, path, 360, 280);
        BitmapView* view = frame->ImageView();
        view->viewport()->grab();
        return view;
    }
    // "2x2 Superpixel" chosen from the dialog's own loop, where its divisor
    // question shows.
    static void ChooseSuperpixel(QWidget* d, HistoDialog* dialog)
    {
        qobject_cast<QComboBox*>(FindCtrl(d, HistoDialog::kDecode))->setCurrentIndex(6);
        dialog->HandleCommand(HistoDialog::kDecode, CBN_SELENDOK, nullptr);
    }
    // The mosaic file opened as a list window whose frame is shifted by
    // 10 px: "2x2 Superpixel" chosen and kept with OK (its divisor question
    // cancelled, the question about the shifts answered with OK) halves the
    // shift. The window's document.
    ImageDocument& ExpectSuperpixelHalvesTheShift(const std::string& path)
    {
        BitmapView* view = Open(path);
        ImageDocument& doc = view->Document();
        doc.List().AddStrings(path.c_str(), 1);
        ImageListEntry e = doc.List().GetEntry(0);
        e.X = 10;
        doc.List().PutEntry(0, e);
        driver.Then([&](QWidget* d) {
            auto* dialog = dynamic_cast<HistoDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            QTimer::singleShot(0, d, [d, dialog] {
                ChooseSuperpixel(d, dialog);
                ModalDriver::ClickCtrl(d, IDOK);
            });
        });
        driver.Then([](QWidget* ask) { ModalDriver::ClickCtrl(ask, IDCANCEL); });
        driver.Then([](QWidget* resize) {
            EXPECT_EQ(resize->windowTitle().toStdString(), "Ausrichtungen korrigieren nach Größenänderung");
            ModalDriver::ClickCtrl(resize, IDOK);
        });
        view->HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
        EXPECT_EQ(driver.Acted(), 3);
        EXPECT_EQ(doc.View().ownParams.decodeChoice, 1);
        EXPECT_FLOAT_EQ(doc.List().GetEntry(0).X, 5.0f) << "the 10 px shift is halved";
        return doc;
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    RecordingHelpPort help;
    HelpScope helpScope{help};
    ModalDriver driver;
    QMdiArea client;
    int32_t counter;
    BitmapFrame* frame = nullptr;
};

}  // namespace histo_fixture
