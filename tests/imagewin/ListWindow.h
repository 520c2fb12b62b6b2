// Image windows of the tests: one on a file, and one that shows the master
// frame of a list and holds the list, painted once so that its display
// image exists.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <string>

#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"

// An image window of the tests on a file (or empty), shown in the client.
inline BitmapFrame* OpenImageFrame(QMdiArea& client, int32_t& counter, const std::string& file)
{
    auto* view = new BitmapView(&client, -1, file);
    auto* frame = new BitmapFrame(&client, &counter, view);
    frame->SetupWindow();
    frame->CreateInLayer(640, 480, -1);
    QApplication::processEvents();
    return frame;
}

inline BitmapView* OpenListWindow(QMdiArea& client, int32_t& counter, const ImageList& list)
{
    auto* view = new BitmapView(&client, -1, list.Name(0));
    auto* frame = new BitmapFrame(&client, &counter, view);
    frame->SetupWindow();
    frame->CreateInLayer(400, 300, -1);
    view->TakeImageList(list);
    QApplication::processEvents();
    view->viewport()->grab();
    return view;
}
