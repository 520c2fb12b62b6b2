// Generated star fields for the matcher's tests and benchmarks: a master
// list and an image list related by a known transform, with decoys of
// random brightness in each list that the other lacks.
#pragma once

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "align/MatchStar.h"
#include "align/Trans.h"

inline constexpr double kPi = std::numbers::pi;

inline TRANS Similarity(double dx, double dy, double degrees, double inverseScale)
{
    const double t = degrees * kPi / 180.0;
    TRANS tr;
    tr.A = dx;
    tr.I = dy;
    tr.B = tr.K = std::cos(t) / inverseScale;
    tr.C = -std::sin(t) / inverseScale;
    tr.J = std::sin(t) / inverseScale;
    return tr;
}

// Two star lists of `count` stars over +-500 pixels: the first `common` are
// the same stars (the second list's mapped by truth, shifted by noise), the
// rest of each list are decoys of random brightness that the other lacks.
struct StarFields {
    std::vector<MatchStar> master;
    std::vector<MatchStar> image;
    int common = 0;
};

inline StarFields MakeFields(const TRANS& truth, int count, int common, double noise, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> pos(-500.0, 500.0);
    std::uniform_real_distribution<double> mag(-1.0, 0.0);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    StarFields f;
    f.common = common;
    std::string msg;
    for (int i = 0; i < count; ++i) {
        MatchStar a;
        a.id = i;
        a.x = pos(gen);
        a.y = pos(gen);
        a.mag = mag(gen);
        MatchStar b;
        b.id = i;
        if (i < common) {
            b = a;
            calc_trans_coords(truth, b, msg);
            b.x += jitter(gen);
            b.y += jitter(gen);
        } else {
            b.x = pos(gen);
            b.y = pos(gen);
            b.mag = mag(gen);
        }
        f.master.push_back(a);
        f.image.push_back(b);
    }
    return f;
}
