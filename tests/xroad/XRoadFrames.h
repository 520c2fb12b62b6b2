// Frames of one star field as a camera program writes them (16-bit FITS by
// the FITS library, not by the program), and the sky they show without
// noise, to check what the program makes of them.
#pragma once

#include <fitsio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace xroad {

// A 16-bit grey FITS file of w x h pixels (rows from row 0 as FITS stores
// them), with its OBJECT card, as a camera program writes it.
inline bool WriteFits16(const std::string& file, long w, long h, const std::vector<uint16_t>& pixels,
                        const char* objectName)
{
    std::remove(file.c_str());
    fitsfile* out = nullptr;
    int status = 0;
    long naxes[2] = {w, h};
    fits_create_file(&out, file.c_str(), &status);
    fits_create_img(out, USHORT_IMG, 2, naxes, &status);
    std::string object = objectName;
    fits_update_key(out, TSTRING, "OBJECT", object.data(), "", &status);
    fits_write_img(out, TUSHORT, 1, LONGLONG(pixels.size()), const_cast<uint16_t*>(pixels.data()), &status);
    fits_close_file(out, &status);
    return status == 0;
}

// The sky in the first frame's pixels (FITS storage order, row 0 first): a
// background rising across the field, stars of FWHM 3.5 px, and per frame a
// shift, a slight turn and a level of its own (the sky brightening and
// darkening by 160 ADU between frames, half of them up and half down, so
// that the mean of all of them is the field's and leaving out any one frame
// moves it by 5.3). The camera adds hot pixels at fixed places and noise of 25 ADU.
struct StarField {
    static constexpr int kWidth = 220, kHeight = 160, kFrames = 16;
    static constexpr double kNoise = 25, kLevelStep = 160;
    struct Star {
        double x, y, peak;
    };
    std::vector<Star> stars;
    std::vector<std::array<int, 2>> hot;  // camera pixels at 60000

    StarField()
    {
        std::mt19937 rng(1843);
        std::uniform_real_distribution<double> px(14, kWidth - 15), py(14, kHeight - 15), peak(4000, 30000);
        // Two of them blended, 3 px apart, as a pair the detection meets.
        for (int i = 0; i < 34; ++i)
            stars.push_back({px(rng), py(rng), peak(rng)});
        stars.push_back({stars[3].x + 3.0, stars[3].y + 1.0, 9000});
        std::uniform_int_distribution<int> hx(2, kWidth - 3), hy(2, kHeight - 3);
        for (int i = 0; i < 24; ++i)
            hot.push_back({hx(rng), hy(rng)});
    }
    static double Background(double x, double y) { return 900 + 0.9 * x + 0.5 * y; }
    double Stars(double x, double y) const
    {
        double v = 0;
        for (const Star& s : stars) {
            const double dx = x - s.x, dy = y - s.y, r2 = dx * dx + dy * dy;
            if (r2 < 100)
                v += s.peak * std::exp(-r2 / 4.5);
        }
        return v;
    }
    double At(double x, double y) const { return Background(x, y) + Stars(x, y); }
    // Frame f's pixel (x, y) in the first frame's pixels: a shift of up to
    // 9 px and a turn of up to 0.6 degrees about the frame's centre.
    static std::array<double, 2> ToField(int f, double x, double y)
    {
        if (f == 0)
            return {x, y};
        const double dx = 9.0 * std::sin(f * 1.7), dy = 7.0 * std::cos(f * 2.3);
        const double a = 0.6 * std::sin(f * 0.9) * M_PI / 180;
        const double cx = kWidth / 2.0, cy = kHeight / 2.0;
        const double u = x - cx, v = y - cy;
        return {cx + dx + std::cos(a) * u - std::sin(a) * v, cy + dy + std::sin(a) * u + std::cos(a) * v};
    }
    static double Level(int f) { return (f % 2 ? -0.5 : 0.5) * kLevelStep; }

    // The frames as path + "_<n>.fits"; an empty list when one could not be
    // written.
    std::vector<std::string> Write(const std::string& path) const
    {
        std::vector<std::string> paths;
        for (int f = 0; f < kFrames; ++f) {
            std::mt19937 rng(500 + f);
            std::normal_distribution<double> noise(0, kNoise);
            std::vector<uint16_t> pixels(size_t(kWidth) * kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    // The pixel's light, its area sampled 3 x 3.
                    double light = 0;
                    for (int sy = -1; sy <= 1; ++sy)
                        for (int sx = -1; sx <= 1; ++sx) {
                            const auto p = ToField(f, x + sx / 3.0, y + sy / 3.0);
                            light += At(p[0], p[1]);
                        }
                    const double v = light / 9 + Level(f) + noise(rng);
                    pixels[size_t(y) * kWidth + x] = uint16_t(std::clamp(std::lround(v), 0L, 65535L));
                }
            for (const auto& h : hot)
                pixels[size_t(h[1]) * kWidth + h[0]] = 60000;
            const std::string file = path + "_" + std::to_string(f + 1) + ".fits";
            if (!WriteFits16(file, kWidth, kHeight, pixels, "M 67"))
                return {};
            paths.push_back(file);
        }
        return paths;
    }
};

// The first image of a FITS file as doubles (width, height, rows from row 0).
struct FitsPlane {
    long w = 0, h = 0;
    std::vector<double> v;
    double At(long x, long y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
};
inline FitsPlane ReadFitsPlane(const std::string& path)
{
    FitsPlane p;
    fitsfile* f = nullptr;
    int status = 0;
    if (fits_open_image(&f, path.c_str(), READONLY, &status))
        return {};
    long dims[3] = {0, 0, 0};
    fits_get_img_size(f, 3, dims, &status);
    if (status == 0 && dims[0] > 0 && dims[1] > 0 && dims[0] * dims[1] < 50'000'000) {
        p.w = dims[0];
        p.h = dims[1];
        p.v.resize(size_t(p.w) * size_t(p.h));
        int anyNull = 0;
        fits_read_img(f, TDOUBLE, 1, LONGLONG(p.v.size()), nullptr, p.v.data(), &anyNull, &status);
    }
    fits_close_file(f, &status);
    if (status != 0)
        return {};
    return p;
}

}  // namespace xroad
