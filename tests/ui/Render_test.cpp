// Renders the progress dialog and a message box offscreen into PNG files
// under the build folder, for a reviewer to look at (not compared).
#include "ui/ProgressDialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <memory>

#include "platform/QtPrompts.h"
#include "platform/WinDefs.h"
#include "ui/MessageBoxes.h"

namespace ORV_UNITY_ID {

namespace {

QString ArtefactPath(const char* name)
{
    QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

void SaveRendering(QWidget* w, const char* name)
{
    w->ensurePolished();
    w->adjustSize();
    QPixmap pixmap = w->grab();
    ASSERT_FALSE(pixmap.isNull());
    QString path = ArtefactPath(name);
    ASSERT_TRUE(pixmap.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
}

} // namespace

TEST(Render, ProgressDialogAndMessageBoxToPng)
{
    ProgressDialog dlg(nullptr, 0, "Bilder ausrichten", nullptr);
    dlg.SetTextFormat("%%d von %d Bildern ausgerichtet", 12);
    dlg.SetRange(0, 12);
    dlg.SetPos(3);
    dlg.SetPaused(true);
    SaveRendering(&dlg, "progress_dialog.png");
    dlg.Destroy(IDCANCEL);

    std::string text = PadMessageText("Datei nicht gefunden");
    std::unique_ptr<QDialog> box(
        MakeMessageBoxDialog(nullptr, text, "Fehler:", MB_ICONERROR | MB_OK | MB_HELP));
    SaveRendering(box.get(), "message_box.png");
}

}  // namespace ORV_UNITY_ID
