// Saves a picture of a widget as <name>.png in the test program's artefacts
// folder, after the pending events have run.
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

inline void SaveArtefactShot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}
