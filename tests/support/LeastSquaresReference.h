// An independent least-squares reference for polynomial fits: Householder
// QR in long double over the powers of the coordinates moved to their mean,
// giving the fitted values at the data points. The program's fits use
// neither this centring nor this solver.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace lsq_reference {

// Fitted values of z over the points (x_i, y_i) with the terms x^p y^q of
// powers; a 1-D fit passes y empty and powers (p, 0).
inline std::vector<long double> FittedValues(const std::vector<double>& x, const std::vector<double>& y,
                                             const std::vector<double>& z,
                                             const std::vector<std::pair<int, int>>& powers)
{
    const size_t n = x.size();
    const size_t m = powers.size();
    long double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y.empty() ? 0.0 : y[i];
    }
    mx /= static_cast<long double>(n);
    my /= static_cast<long double>(n);
    std::vector<std::vector<long double>> a(n, std::vector<long double>(m));
    for (size_t i = 0; i < n; ++i) {
        const long double u = x[i] - mx;
        const long double v = y.empty() ? 0.0L : y[i] - my;
        for (size_t k = 0; k < m; ++k)
            a[i][k] = std::pow(u, static_cast<long double>(powers[k].first)) *
                      std::pow(v, static_cast<long double>(powers[k].second));
    }
    std::vector<std::vector<long double>> basis = a;
    std::vector<long double> b(z.begin(), z.end());
    // Householder reflections column by column; b becomes Q^T z.
    for (size_t k = 0; k < m; ++k) {
        long double norm = 0;
        for (size_t i = k; i < n; ++i)
            norm += a[i][k] * a[i][k];
        norm = std::sqrt(norm);
        const long double alpha = a[k][k] > 0 ? -norm : norm;
        std::vector<long double> v(n, 0);
        v[k] = a[k][k] - alpha;
        for (size_t i = k + 1; i < n; ++i)
            v[i] = a[i][k];
        long double vv = 0;
        for (size_t i = k; i < n; ++i)
            vv += v[i] * v[i];
        if (vv == 0)
            continue;
        for (size_t j = k; j < m; ++j) {
            long double s = 0;
            for (size_t i = k; i < n; ++i)
                s += v[i] * a[i][j];
            for (size_t i = k; i < n; ++i)
                a[i][j] -= 2 * s / vv * v[i];
        }
        long double s = 0;
        for (size_t i = k; i < n; ++i)
            s += v[i] * b[i];
        for (size_t i = k; i < n; ++i)
            b[i] -= 2 * s / vv * v[i];
    }
    std::vector<long double> c(m, 0);
    for (size_t k = m; k-- > 0;) {
        long double s = b[k];
        for (size_t j = k + 1; j < m; ++j)
            s -= a[k][j] * c[j];
        c[k] = s / a[k][k];
    }
    std::vector<long double> fitted(n, 0);
    for (size_t i = 0; i < n; ++i)
        for (size_t k = 0; k < m; ++k)
            fitted[i] += basis[i][k] * c[k];
    return fitted;
}

// The terms of a polynomial of degree d in one variable.
inline std::vector<std::pair<int, int>> Powers1D(int degree)
{
    std::vector<std::pair<int, int>> p;
    for (int k = 0; k <= degree; ++k)
        p.emplace_back(k, 0);
    return p;
}

// The terms of an order-k polynomial in two variables.
inline std::vector<std::pair<int, int>> Powers2D(int order)
{
    std::vector<std::pair<int, int>> p;
    for (int q = 0; q <= order; ++q)
        for (int k = 0; k + q <= order; ++k)
            p.emplace_back(k, q);
    return p;
}

// The 31 points x = offset + i of the polynomial with the coefficients c
// (lowest power first, evaluated in long double): exact values, and values
// with a wobble of 0.37 (i mod 5 - 2) (1 + 1e-8 |value|); size is the largest
// magnitude of the exact values.
struct Samples {
    std::vector<double> x, exact, wobbled;
    double size = 0;
};

inline Samples SamplesAt(double offset, const std::vector<long double>& c)
{
    Samples s;
    for (int i = 0; i <= 30; ++i) {
        const long double t = offset + i;
        long double v = 0;
        for (size_t k = c.size(); k-- > 0;)
            v = v * t + c[k];
        const double exact = static_cast<double>(v);
        s.x.push_back(static_cast<double>(t));
        s.exact.push_back(exact);
        s.wobbled.push_back(exact + 0.37 * (i % 5 - 2) * (1 + std::fabs(exact) * 1e-8));
        s.size = std::max(s.size, std::fabs(exact));
    }
    return s;
}

}  // namespace lsq_reference
