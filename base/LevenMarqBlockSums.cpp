// The sums of one block of points of the Levenberg-Marquardt walk (see
// LevenMarqFit.h): the products of the weighted derivatives with the
// derivatives and the residual, summed in vector registers in an order of
// their own that is the same on every processor (with AVX2 four lanes at
// once, the bits of the two-lane sums).
#include "base/LevenMarqFit.h"

#include <cstring>

namespace {

// Two doubles in one vector register; loads and stores go through memcpy.
using DoublePair = double __attribute__((vector_size(16)));

inline DoublePair LoadPair(const double* p)
{
    DoublePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, DoublePair v)
{
    std::memcpy(p, &v, sizeof v);
}

// The four partial sums of a product: lanes of points p and p + 1, and of
// p + 2 and p + 3, over points 0 .. m - 1 (m a multiple of 4).
inline double SumLanes(DoublePair even, DoublePair odd)
{
    return (even[0] + odd[0]) + (even[1] + odd[1]);
}

double BlockDot(const double* a, const double* b, int m)
{
    DoublePair s0 = {0.0, 0.0};
    DoublePair s1 = s0;
    for (int p = 0; p < m; p += 4) {
        s0 += LoadPair(a + p) * LoadPair(b + p);
        s1 += LoadPair(a + p + 2) * LoadPair(b + p + 2);
    }
    return SumLanes(s0, s1);
}

// The sums of a against four columns at once, each summed as BlockDot sums:
// a is read once for all four.
void BlockDot4(const double* a, const double* const* b, int m, double* out)
{
    const DoublePair zero = {0.0, 0.0};
    DoublePair s00 = zero, s01 = zero, s10 = zero, s11 = zero;
    DoublePair s20 = zero, s21 = zero, s30 = zero, s31 = zero;
    const double* b0 = b[0];
    const double* b1 = b[1];
    const double* b2 = b[2];
    const double* b3 = b[3];
    for (int p = 0; p < m; p += 4) {
        const DoublePair lo = LoadPair(a + p);
        const DoublePair hi = LoadPair(a + p + 2);
        s00 += lo * LoadPair(b0 + p);
        s01 += hi * LoadPair(b0 + p + 2);
        s10 += lo * LoadPair(b1 + p);
        s11 += hi * LoadPair(b1 + p + 2);
        s20 += lo * LoadPair(b2 + p);
        s21 += hi * LoadPair(b2 + p + 2);
        s30 += lo * LoadPair(b3 + p);
        s31 += hi * LoadPair(b3 + p + 2);
    }
    out[0] = SumLanes(s00, s01);
    out[1] = SumLanes(s10, s11);
    out[2] = SumLanes(s20, s21);
    out[3] = SumLanes(s30, s31);
}

#if defined(__x86_64__)
// The same sums four lanes to a vector where the processor has AVX2: lane k
// sums the points p with p % 4 == k in the same order, and the lanes are
// added as SumLanes adds them, so the bits are those above.
using DoubleQuad = double __attribute__((vector_size(32)));

__attribute__((target("avx2"))) inline DoubleQuad LoadQuad(const double* p)
{
    DoubleQuad v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((target("avx2"))) inline double SumQuad(DoubleQuad s)
{
    return (s[0] + s[2]) + (s[1] + s[3]);
}

__attribute__((target("avx2"))) double BlockDotWide(const double* a, const double* b, int m)
{
    DoubleQuad s = {0.0, 0.0, 0.0, 0.0};
    for (int p = 0; p < m; p += 4)
        s += LoadQuad(a + p) * LoadQuad(b + p);
    return SumQuad(s);
}

__attribute__((target("avx2"))) void BlockDot4Wide(const double* a, const double* const* b, int m, double* out)
{
    DoubleQuad s0 = {0.0, 0.0, 0.0, 0.0};
    DoubleQuad s1 = s0, s2 = s0, s3 = s0;
    const double* b0 = b[0];
    const double* b1 = b[1];
    const double* b2 = b[2];
    const double* b3 = b[3];
    for (int p = 0; p < m; p += 4) {
        const DoubleQuad q = LoadQuad(a + p);
        s0 += q * LoadQuad(b0 + p);
        s1 += q * LoadQuad(b1 + p);
        s2 += q * LoadQuad(b2 + p);
        s3 += q * LoadQuad(b3 + p);
    }
    out[0] = SumQuad(s0);
    out[1] = SumQuad(s1);
    out[2] = SumQuad(s2);
    out[3] = SumQuad(s3);
}
#endif

struct BlockKernels {
    double (*dot)(const double*, const double*, int);
    void (*dot4)(const double*, const double* const*, int, double*);
};

BlockKernels ChooseBlockKernels()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return {BlockDotWide, BlockDot4Wide};
#endif
    return {BlockDot, BlockDot4};
}

}  // namespace

void LevenMarqFit::AddBlock(int m, int nf, double** matrix, double* vector, bool unitWeights)
{
    static const BlockKernels kernels = ChooseBlockKernels();
    if (m == 0)
        return;
    // Padding points of weight and derivatives 0 add nothing.
    const int padded = (m + 3) & ~3;
    double* d = blockDerivs_.get();
    double* r = blockResiduals_.get();
    double* w = blockWeights_.get();
    double* wd = blockWeighted_.get();
    for (int p = m; p < padded; ++p) {
        r[p] = 0.0;
        w[p] = 0.0;
        for (int j = 0; j < nf; ++j)
            d[j * kBlockPoints + p] = 0.0;
    }
    // Row j of the sums takes the products of (w2·df_j) with df_0 .. df_j
    // (alpha, lower triangle) and with the residual (beta): the products of
    // the point walk, summed per block.
    const double** columns = blockColumns_.get();
    for (int j = 0; j < nf; ++j)
        columns[j] = d + j * kBlockPoints;
    for (int j = 0; j < nf; ++j) {
        const double* dj = columns[j];
        // A weight of 1 leaves a derivative as it is (dj · 1 == dj).
        const double* wdj = wd;
        if (unitWeights)
            wdj = dj;
        else
            for (int p = 0; p < padded; p += 2)
                StorePair(wd + p, LoadPair(dj + p) * LoadPair(w + p));
        // The residual as column j + 1 for this row.
        const double* keep = columns[j + 1];
        columns[j + 1] = r;
        double* sums = blockSums_.get();
        int l = 0;
        for (; l + 4 <= j + 2; l += 4)
            kernels.dot4(wdj, columns + l, padded, sums + l);
        for (; l < j + 2; ++l)
            sums[l] = kernels.dot(wdj, columns[l], padded);
        columns[j + 1] = keep;
        double* row = matrix[j + 1] + 1;
        for (l = 0; l <= j; ++l)
            row[l] += sums[l];
        vector[j + 1] += sums[j + 1];
    }
}
