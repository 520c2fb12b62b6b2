// The polynomial part of a frame's transform as the resampler uses it: the
// matcher's coefficients classified by kind, rescaled to the output grid and
// evaluated on offsets from the target centre.
#pragma once

struct TRANS;

struct ResamplePoly {
    // 0 similarity, 1 general linear, 2 quadratic, 3 third order, 4 linear
    // alignment followed by distortion.
    int kind = 0;
    double D = 0, E = 0, F = 0, G = 0, H = 0;
    double L = 0, M = 0, N = 0, O = 0, P = 0;
    double A = 0, B = 1, C = 0;
    double I = 0, J = 0, K = 1;

    void Load(const TRANS& trans);
    // Output grid q times finer; returns the mean linear scale afterwards.
    double Rescale(double q);
    // Offset from the target centre to offset from the source centre.
    void Map(double& dx, double& dy) const;
};
