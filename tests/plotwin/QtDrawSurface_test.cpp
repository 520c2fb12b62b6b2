// The QPainter surface on an image: GDI's pixel conventions (line end
// pixels and the right and bottom edges of filled rectangles left out),
// line runs batched without changing a pixel, the tracker's XOR mark that
// a second call removes, clipping, and the metrics of Liberation Sans.
#include "plotwin/QtDrawSurface.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

namespace ORV_UNITY_ID {

namespace {

QImage Blank()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool Black(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgb(0, 0, 0);
}

}  // namespace

TEST(QtDrawSurface, PixelConventionsOfLinesAndRectangles)
{
    QImage image = Blank();
    {
        QPainter painter(&image);
        QtDrawSurface s(painter, SurfaceKind::Image);
        s.SetPen(0, 1, false);
        s.MoveTo(10, 10);
        s.LineTo(20, 10);
        s.SetBrush(0);
        s.FillRect(30, 30, 40, 40);
    }
    EXPECT_TRUE(Black(image, 10, 10));
    EXPECT_TRUE(Black(image, 19, 10));
    EXPECT_FALSE(Black(image, 20, 10));   // the end pixel is left out
    EXPECT_TRUE(Black(image, 30, 30));
    EXPECT_TRUE(Black(image, 39, 39));
    EXPECT_FALSE(Black(image, 40, 39));
    EXPECT_FALSE(Black(image, 39, 40));
}

TEST(QtDrawSurface, RunsOfLinesKeepEveryVertex)
{
    // A zigzag drawn as one run: every corner is drawn (the end pixel of one
    // segment is the start of the next), only the last point is left out;
    // repeated points change nothing.
    QImage once = Blank(), repeated = Blank();
    for (QImage* image : {&once, &repeated}) {
        QPainter painter(image);
        QtDrawSurface s(painter, SurfaceKind::Image);
        s.SetPen(0xFF, 1, false);
        s.MoveTo(2, 2);
        for (int k = 1; k < 30; ++k) {
            s.LineTo(2 + 2 * k, 2 + (k % 2) * 20);
            if (image == &repeated)
                s.LineTo(2 + 2 * k, 2 + (k % 2) * 20);
        }
    }
    EXPECT_EQ(once, repeated);
    const QRgb red = qRgb(255, 0, 0);
    for (int k = 0; k < 29; ++k)
        EXPECT_EQ(once.pixel(2 + 2 * k, 2 + (k % 2) * 20), red) << k;
    EXPECT_NE(once.pixel(60, 2), red);
}

TEST(QtDrawSurface, XorMarkGoesAgainAndClipLimits)
{
    QImage image = Blank();
    {
        QPainter painter(&image);
        QtDrawSurface s(painter, SurfaceKind::Image);
        s.SetBrush(0x00FF00);
        s.FillRect(0, 0, 32, 64);
    }
    const QImage before = image;
    {
        QPainter painter(&image);
        QtDrawSurface s(painter, SurfaceKind::Image);
        s.XorRect(5, 5, 50, 50);
    }
    EXPECT_NE(image, before);
    {
        QPainter painter(&image);
        QtDrawSurface s(painter, SurfaceKind::Image);
        s.XorRect(5, 5, 50, 50);
    }
    EXPECT_EQ(image, before);
    QImage clipped = Blank();
    {
        QPainter painter(&clipped);
        QtDrawSurface s(painter, SurfaceKind::Image);
        s.Save();
        s.SetClip(0, 0, 20, 64);
        s.SetBrush(0);
        s.FillRect(0, 0, 64, 64);
        s.Restore();
        s.FillRect(40, 40, 41, 41);
    }
    EXPECT_TRUE(Black(clipped, 19, 10));
    EXPECT_FALSE(Black(clipped, 20, 10));
    EXPECT_TRUE(Black(clipped, 40, 40));
}

TEST(QtDrawSurface, LiberationSansMetrics)
{
    const char* file = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    ASSERT_TRUE(QFileInfo::exists(file)) << "fonts-liberation2 is not installed";
    QFontDatabase::addApplicationFont(file);
    QImage image = Blank();
    QPainter painter(&image);
    QtDrawSurface s(painter, SurfaceKind::Image);
    SurfaceFont f;
    f.height = 100;   // the character height, as "Arial" at -100
    s.SetFont(f);
    SurfaceFontMetrics m;
    ASSERT_TRUE(s.GetFontMetrics(m));
    EXPECT_NEAR(m.ascent, 91, 2);
    EXPECT_NEAR(m.descent, 21, 2);
    EXPECT_NEAR(m.internalLeading, 12, 2);
    int32_t w = 0;
    ASSERT_TRUE(s.GetTextWidth("0", w));
    EXPECT_NEAR(w, 56, 1);   // digits are 0.556 em wide
    int32_t two = 0;
    s.GetTextWidth("00", two);
    EXPECT_EQ(s.Text(10, 50, "00", 0), two);
    // A metafile surface measures nothing: its window asks its measuring surface.
    QtDrawSurface meta(painter, SurfaceKind::Metafile);
    EXPECT_FALSE(meta.GetFontMetrics(m));
    EXPECT_FALSE(meta.GetTextWidth("0", w));
}

}  // namespace ORV_UNITY_ID
