// Image windows of the tests: one on a file, and one that shows the master
// frame of a list and holds the list, painted once so that its display
// image exists; the screenshots of the list's dialogs, and a private
// desktop data folder (with its trash) for the lifetime of a scope.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QMdiArea>
#include <string>

#include <gtest/gtest.h>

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

// Saves the widget as artefacts/imagelist/<name>.png. A grid sets itself up
// at its first paint and draws from the next, so the widget is grabbed twice.
inline void SaveListShot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/imagelist";
    QDir().mkpath(dir);
    w->grab();
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png", "PNG")) << name;
}

// XDG_DATA_HOME points at the folder while the scope lasts.
class DataHomeScope {
public:
    explicit DataHomeScope(const std::string& folder)
        : old_(qgetenv("XDG_DATA_HOME")), had_(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        QDir().mkpath(QString::fromStdString(folder));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder));
    }
    ~DataHomeScope()
    {
        if (had_)
            qputenv("XDG_DATA_HOME", old_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    DataHomeScope(const DataHomeScope&) = delete;
    DataHomeScope& operator=(const DataHomeScope&) = delete;

private:
    QByteArray old_;
    bool had_;
};
