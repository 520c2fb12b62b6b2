// The window of the histogram dialog's tests: an image window in a shown
// MDI client, scripted prompts, a recording help port and a modal-dialog
// driver whose time-out fails the test; and what the tests read of it (the
// mean grey of the display picture, the view parameters as their record).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>

#include <cstdint>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "image/ImageViewParams.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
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
    // The windows the test opens are numbered from firstId on.
    explicit HistoWindowTest(int32_t firstId) : counter(firstId)
    {
        client.resize(1000, 760);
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
