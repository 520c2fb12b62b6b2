// Golden images of diagrams: a diagram window that paints onto a QImage
// through the QPainter surface, and the tolerant comparison with an image
// kept beside the test (font rendering may differ by a few pixels). The
// drawn image goes to the artefacts folder; ORV_UPDATE_GOLDEN=1 rewrites
// the golden image from it.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "plotwin/QtDrawSurface.h"
#include "support/TestEnv.h"

inline constexpr const char* kGoldenFontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Loads the font the golden images were drawn with.
inline void LoadGoldenFont()
{
    ASSERT_TRUE(QFileInfo::exists(kGoldenFontFile)) << "fonts-liberation2 is not installed";
    static const int id = QFontDatabase::addApplicationFont(kGoldenFontFile);
    ASSERT_GE(id, 0);
}

class GoldenImageWindow : public DiagWindow {
public:
    QImage Paint(Diagram& d, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QtDrawSurface surface(painter, SurfaceKind::Image);
        Page().SetDevice(&surface);
        Page().SetupPage({0, 0, w, h}, nullptr);
        Page().Mapping().FitAspect();
        DrawDiagram(d, &Page(), 0, false);
        surface.Flush();
        Page().SetDevice(nullptr);
        return image;
    }
};

// The share of pixels whose channels differ by more than 48.
inline double GoldenDiffering(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1;
    int64_t n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            n += d > 48;
        }
    return static_cast<double>(n) / (a.width() * a.height());
}

// Compares drawn with golden/<name> beside the test source file: at most
// the share tolerance of the pixels may differ by more than 48 in a channel.
inline void CompareWithGoldenImage(const QImage& drawn, const char* name, const char* sourceFile,
                                   double tolerance = 0.004)
{
    const QString artefacts = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(artefacts);
    drawn.save(artefacts + "/" + name);
    const QString golden = QString::fromStdString(TestSourcePath(sourceFile, std::string("golden/") + name));
    if (qEnvironmentVariableIsSet("ORV_UPDATE_GOLDEN"))
        drawn.save(golden);
    QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << golden.toStdString();
    EXPECT_LT(GoldenDiffering(drawn, expected.convertToFormat(QImage::Format_RGB32)), tolerance) << name;
}
