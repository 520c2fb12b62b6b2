// Saves a picture of a widget as <name>.png in the test program's artefacts
// folder, after the pending events have run.
#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

inline void SaveArtefactShot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}

// Saves image as name (with its extension) in the artefacts folder.
inline void SaveArtefactImage(const QImage& image, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + "/" + name, "PNG"));
}

// Two widgets side by side in one picture (a window and its dialog).
inline QImage SideBySideShot(QWidget* left, QWidget* right)
{
    const QImage a = left->grab().toImage();
    const QImage b = right->grab().toImage();
    QImage both(a.width() + b.width() + 8, std::max(a.height(), b.height()), QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter p(&both);
    p.drawImage(0, 0, a);
    p.drawImage(a.width() + 8, 0, b);
    return both;
}
