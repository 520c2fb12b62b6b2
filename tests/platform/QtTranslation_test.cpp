/*
 * Checks that Qt's own German translation reaches the buttons of a file dialog. OpenFiles blocks
 * until the dialog closes, so the step that looks at it is queued with ModalDriver first and runs
 * while the dialog is open. That step collects the button texts, saves a picture and closes the
 * dialog, which gives an answer without files.
 */
#include "platform/QtTranslation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTranslator>

#include "platform/Controls.h"
#include "platform/QtPrompts.h"
#include "support/ModalDriver.h"

namespace ORV_UNITY_ID {

namespace {

// A button's text as the user reads it: without the mnemonic mark.
std::string Shown(const QAbstractButton* b)
{
    QString t = b->text();
    // Every '&' goes, so "&Abbrechen" becomes "Abbrechen".
    t.remove('&');
    return FromQ(t);
}

TEST(QtTranslation, TheFileDialogSpeaksGerman)
{
    QTranslator* german = InstallQtGerman();
    ASSERT_NE(german, nullptr) << "qtbase_de.qm (Debian qt6-translations-l10n) is missing";
    std::vector<std::string> texts;
    ModalDriver driver;
    driver.Then([&](QWidget* dialog) {
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                texts.push_back(Shown(b));
        const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
        QDir().mkpath(dir);
        EXPECT_TRUE(dialog->grab().save(dir + "/file_dialog_german.png"));
        dialog->close();
    });
    FileQuestion q;
    q.caption = "Bilddatei öffnen";
    q.filter = "FITS - FITS Datei (*.fits)|*.fits|Alle Dateien (*.*)|*.*|";
    q.folder = QDir::tempPath().toStdString();
    QtPrompts prompts;
    const FileAnswer answer = prompts.OpenFiles(nullptr, q);
    EXPECT_TRUE(answer.files.empty());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(texts, (std::vector<std::string>{"Öffnen", "Abbrechen"}));
    // The translator works for the whole application and belongs to the caller; it is removed and
    // deleted so that later tests do not run with it.
    QCoreApplication::removeTranslator(german);
    delete german;
}

} // namespace

}  // namespace ORV_UNITY_ID
