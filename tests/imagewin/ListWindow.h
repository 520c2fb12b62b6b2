// An image window of the tests that shows the master frame of a list and
// holds the list, painted once so that its display image exists.
#pragma once

#include <QApplication>
#include <QMdiArea>

#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"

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
