// Classification, rescaling and evaluation of the resampler's polynomial.
#include "stack/ResamplePoly.h"

#include "align/Trans.h"

#include <cmath>

// Prepares and evaluates the polynomial of a transform: Load copies the coefficients and picks the
// kind, Rescale fits them to a finer grid, and Map evaluates them. The kind decides which terms
// the other two use, so Load comes first. Rescale divides in place, so a second call compounds the
// first. Map leaves out the constants A and I.
void ResamplePoly::Load(const TRANS& t)
{
    A = t.A, B = t.B, C = t.C, D = t.D, E = t.E, F = t.F, G = t.G, H = t.H;
    I = t.I, J = t.J, K = t.K, L = t.L, M = t.M, N = t.N, O = t.O, P = t.P;
    switch (t.order) {
    case 1: kind = TransIsSimilarity(t) ? 0 : 1; break;
    case 2: kind = 2; break;
    case 3: kind = 3; break;
    case 4: kind = 4; break;
    default: kind = 0; break;
    }
}

double ResamplePoly::Rescale(double q)
{
    // For q = 2, quadratic terms shrink to 1/4 and cubic ones to 1/8. Kind 4 is left out because
    // Map feeds its higher terms with u and v, which the divided linear part has already scaled.
    if (kind == 2 || kind == 3) {
        const double q2 = 1.0 / (q * q);
        D *= q2, E *= q2, F *= q2, L *= q2, M *= q2, N *= q2;
    }
    if (kind == 3) {
        const double q3 = 1.0 / (q * q * q);
        G *= q3, H *= q3, O *= q3, P *= q3;
    }
    A /= q, B /= q, C /= q, I /= q, J /= q, K /= q;
    auto term = [](double u, double v) {
        const double n2 = u * u + v * v;
        return n2 < 1e-22 ? 1.0 : 1.0 / std::sqrt(n2);
    };
    // With B = K = 1, C = J = 0 and q = 2 each row has length 0.5, so the result is 2.
    return (term(B, C) + term(J, K)) / 2.0;
}

void ResamplePoly::Map(double& dx, double& dy) const
{
    const double x = dx, y = dy;
    if (kind == 4) {
        const double u = B * x + C * y, v = J * x + K * y;
        const double r2 = u * u + v * v;
        dx = u + D * u * u + E * u * v + F * v * v + G * u * r2 + H * v * r2;
        dy = v + L * u * u + M * u * v + N * v * v + O * u * r2 + P * v * r2;
        return;
    }
    double u = B * x + C * y, v = J * x + K * y;
    if (kind >= 2) {
        u += D * x * x + E * x * y + F * y * y;
        v += L * x * x + M * x * y + N * y * y;
    }
    if (kind == 3) {
        const double r2 = x * x + y * y;
        u += G * x * r2 + H * y * r2;
        v += O * x * r2 + P * y * r2;
    }
    dx = u;
    dy = v;
}
