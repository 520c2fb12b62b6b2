// What the road tests share: the program started as a user finds it, menu
// items chosen as a user chooses them (each popup opened, so that its
// enablers run, the item clicked only when it shows enabled), keys pressed
// where the keyboard is, and screenshots of every step under
// artefacts/roads/.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"

// Global names: the header is included once per batch of test files.

// The item at the end of path (texts as the menus show them, with their
// access marks and without the key after the tab), each popup on the way
// opened; null when an item is missing. A greyed popup does not open: it is
// returned in place of the item behind it.
inline QAction* RoadMenuItem(QMenuBar* bar, const std::vector<std::string>& path)
{
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const std::string& step : path) {
        found = nullptr;
        for (QAction* a : actions) {
            const std::string text = FromQ(a->text()).substr(0, FromQ(a->text()).find('\t'));
            if (text == step) {
                found = a;
                break;
            }
        }
        if (!found)
            return nullptr;
        if (!found->isEnabled())
            return found;
        if (QMenu* popup = found->menu()) {
            emit popup->aboutToShow();
            actions = popup->actions();
        }
    }
    return found;
}

// Chooses the item as a user does; false when it is missing or greyed.
inline bool ClickRoadMenu(QMenuBar* bar, const std::vector<std::string>& path)
{
    QAction* a = RoadMenuItem(bar, path);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    QApplication::processEvents();
    return true;
}

inline void PressRoadKey(QWidget* fallback, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A closed dialog gives the activation back to the main window, as the
    // window manager does (the offscreen platform has none).
    if (!QApplication::activeWindow()) {
        QApplication::setActiveWindow(fallback->window());
        QApplication::processEvents();
    }
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : fallback, static_cast<Qt::Key>(key), mods);
    QApplication::processEvents();
}

// The picture of a window as the user sees it, saved as step name.
inline void RoadShot(QWidget* w, const std::string& road, const std::string& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/roads/" + QString::fromStdString(road);
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + QString::fromStdString(name) + ".png")) << name;
}

// In the print dialog: the PDF printer (the last one listed) chosen and the
// file named.
inline void RoadPrintIntoPdf(QWidget* dialog, const std::string& pdf)
{
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(printers, nullptr);
    ASSERT_NE(name, nullptr);
    printers->setCurrentIndex(printers->count() - 1);
    QApplication::processEvents();
    name->setText(QString::fromStdString(pdf));
}

// The program with a fresh main window shown at 1366 x 768 and active.
struct RoadProgram {
    RoadProgram()
    {
        app.InitMainWindow();
        app.Client()->SetStartupStage(2);  // the start-up sequence has run
        app.Frame()->resize(1366, 768);
        app.Frame()->show();
        app.Frame()->activateWindow();
        QApplication::setActiveWindow(app.Frame());
        EXPECT_TRUE(QTest::qWaitForWindowActive(app.Frame(), 30000));
    }
    QMenuBar* Menus() { return app.Frame()->menuBar(); }
    Quelmo& Client() { return *app.Client(); }

    QuelmoApp app{{"orvanex"}};
};
