// The preview of a data set in a dialog's diagram control, on the screen:
// axes over the data and the legend in the top right corner of the page.
#include "plot/PreviewDiagram.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QTest>

#include "data/d2DSet.h"
#include "diagram/Diagram.h"
#include "plotwin/DiagControl.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// Pixels in the rectangle that differ from the colour at its top left.
int MarkedPixels(const QImage& image, const QRect& r)
{
    const QRgb ground = image.pixel(r.topLeft());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += image.pixel(x, y) != ground;
    return n;
}

}  // namespace

TEST(PreviewDiagram, ShowsASetInADialogsControl)
{
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    QDialog dialog;
    dialog.setWindowTitle("Datensatz");
    dialog.resize(440, 330);
    auto* control = new DiagControl(&dialog, 1450);
    control->setGeometry(10, 10, 420, 300);
    control->SetAspectMode(AM_Ignore);
    d2DSet set;
    set.X.Swap(*ValuesArry({0, 1, 2, 3, 4, 5, 6, 7}));
    set.Y.Swap(*ValuesArry({1, 4, 9, 7, 3, 5, 8, 2}));
    Diagram* d = MakePreviewDiagram(*control, set, nullptr, "Messung");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(control->GetCurrentDiagram(), d);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    const QImage shot = control->grab().toImage();
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    shot.save(dir + "/preview_diagram.png");
    // The legend text sits in the top right corner, the curve in the box.
    EXPECT_GT(MarkedPixels(shot, QRect(330, 2, 85, 25)), 0);
    EXPECT_GT(MarkedPixels(shot, QRect(60, 40, 320, 200)), 100);
}

}  // namespace ORV_UNITY_ID
