// Pictures of the fit dialogs for the artefacts folder "dialogs".
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

inline void SaveFitDialogShot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/dialogs";
    QDir().mkpath(dir);
    // A window lays out its grids and lists once shown.
    const bool hidden = w->isWindow() && !w->isVisible();
    if (hidden)
        w->show();
    QApplication::processEvents();
    QApplication::processEvents();
    const QPixmap shot = w->grab();
    if (hidden)
        w->hide();
    EXPECT_LE(shot.width(), 1280) << name;
    EXPECT_LE(shot.height(), 720) << name;
    EXPECT_TRUE(shot.save(dir + "/" + name + ".png")) << name;
}
