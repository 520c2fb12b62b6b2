// Saves a picture of a widget as <name>.png in the test program's artefacts
// folder, after the pending events have run. A name may start with folders
// ("dialogs/..."): they are made, whichever test saves into them first.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

// The path of <name> in the artefacts folder, its folders made.
inline QString ArtefactPath(const QString& name)
{
    const QString path = QCoreApplication::applicationDirPath() + "/artefacts/" + name;
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

inline void SaveArtefactShot(QWidget* w, const char* name)
{
    const QString path = ArtefactPath(QString(name) + ".png");
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(path)) << name;
}

// Saves image as name (with its extension) in the artefacts folder.
inline void SaveArtefactImage(const QImage& image, const char* name)
{
    EXPECT_TRUE(image.save(ArtefactPath(name), "PNG")) << name;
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
