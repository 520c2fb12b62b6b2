// Screenshots of the command-line and editor windows' tests go to the
// artefacts folder beside the test program.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

inline void SaveWindowArtefact(QWidget& widget, const char* name)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(folder);
    widget.grab().save(folder + "/" + name + ".png");
}
