// Image windows as the image-window tests open them: a window in the MDI
// client on a file (or on none), shown at a size, and a colour image put
// into its document as the program holds one it made itself.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include <cstdint>
#include <string>
#include <utility>

#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

// Global names: the header is included once per batch of test files.

// The MDI client the image windows of a test open in, with scripted prompts
// and a driver for the modal dialogs; the windows are numbered from firstId
// on.
class ImageWindowTest : public testing::Test {
protected:
    explicit ImageWindowTest(int32_t firstId = 20302) : counter(firstId) {}

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    QMdiArea client;
    int32_t counter;
};

// Makes an image window on the file (none for an empty name) in the client,
// width x height, numbered from counter on; its frame.
inline BitmapFrame* MakeImageWindow(QMdiArea& client, int32_t& counter, const std::string& file, int width,
                                    int height)
{
    auto* view = new BitmapView(&client, -1, file);
    auto* frame = new BitmapFrame(&client, &counter, view);
    frame->SetupWindow();
    frame->CreateInLayer(width, height, -1);
    return frame;
}

// Makes the window and lets the window system show it; its frame.
inline BitmapFrame* OpenImageWindow(QMdiArea& client, int32_t& counter, const std::string& file, int width,
                                    int height)
{
    BitmapFrame* frame = MakeImageWindow(client, counter, file, width, height);
    QApplication::processEvents();
    return frame;
}

// Puts the packed colour image into the window's document, all three
// channels shown and no raw development, and draws it anew.
inline void ShowColourImage(BitmapView* view, Arry&& image)
{
    ImageDocument& doc = view->Document();
    doc.View().ownParams.correctionFlags = 0x1C;
    doc.View().ownParams.rawFlags = 0;
    doc.SetLocalImage(std::move(image), false);
    doc.View().ownParams.format = kKindRGB16;
    doc.Redraw(true);
}
