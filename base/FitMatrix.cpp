// Index-1 matrices and vectors of the fit engines and the Gauss-Jordan solver
// with full pivoting (the classic published form: pivot on the largest
// remaining element, unscramble the columns at the end).
#include "base/FitMatrix.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "base/Errors.h"

const char* const kSingularMatrixText =
    "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)";

double** AllocMatrix(int n, int m)
{
    // A negative size would turn into a huge size_t in the casts below, so it is reported as an
    // allocation failure first.
    if (n < 0 || m < 0)
        throw std::bad_alloc();
    // Row i starts (i - 1) * m doubles into the block, so element (i, j) is
    // block[(i - 1) * m + j]; block[0] is never used. rows[0] keeps the block.
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(m) + 1;
    // Owned by the smart pointer until the row array exists, so a failure of the second allocation
    // does not leak it. The trailing () zeroes the cells.
    std::unique_ptr<double[]> block(new double[cells]());
    double** rows = new double*[static_cast<size_t>(n) + 1];
    rows[0] = block.get();
    // With n = 3 and m = 4 there are 13 doubles; rows[2] points to block[4], so element (2, 1) is
    // block[5] and (3, 4) is block[12], the last one.
    for (int i = 1; i <= n; ++i)
        rows[i] = block.get() + static_cast<size_t>(i - 1) * static_cast<size_t>(m);
    block.release();
    return rows;
}

void FreeMatrix(double** matrix)
{
    if (!matrix)
        return;
    // The block has to go first, as its address is stored in the row array. Slot 0 still holds it
    // after GaussJordan, which swaps row pointers from index 1 up only.
    delete[] matrix[0];
    delete[] matrix;
}

double* AllocVector(int n)
{
    if (n < 0)
        throw std::bad_alloc();
    return new double[static_cast<size_t>(n) + 1]();
}

void FreeVector(double* vector)
{
    delete[] vector;
}

void ThrowMathError(const char* text)
{
    throw MathError(text);
}

namespace {

// Scratch of the three index arrays; small systems stay on the stack.
class PivotScratch {
public:
    explicit PivotScratch(int n)
    {
        // Each array has n + 1 entries for indexing from 1. At n = 32 the need is 99, just what
        // the stack holds; n = 33 goes to the heap.
        const size_t need = 3 * (static_cast<size_t>(n) + 1);
        if (need > kStack) {
            heap_.reset(new int[need]);
            base_ = heap_.get();
        }
        for (size_t i = 0; i < need; ++i)
            base_[i] = 0;
        used = base_;
        pivotRow = base_ + n + 1;
        pivotCol = base_ + 2 * (n + 1);
    }
    // These may point into the object's own stack_, so the object must stay where it was
    // constructed.
    int* used;
    int* pivotRow;
    int* pivotCol;

private:
    static constexpr size_t kStack = 3 * 33;
    int stack_[kStack];
    int* base_ = stack_;
    std::unique_ptr<int[]> heap_;
};

} // namespace

void GaussJordan(double** a, int n, double* b)
{
    PivotScratch s(n);
    for (int pass = 1; pass <= n; ++pass) {
        double big = 0.0;
        int row = 0;
        int col = 0;
        for (int j = 1; j <= n; ++j) {
            if (s.used[j] == 1)
                continue;
            const double* aj = a[j];
            for (int k = 1; k <= n; ++k) {
                if (s.used[k] == 0) {
                    const double v = std::fabs(aj[k]);
                    // A NaN can never be a pivot; the system has no solution.
                    if (std::isnan(v))
                        ThrowMathError(kSingularMatrixText);
                    // With >= even a zero is accepted, so an all-zero remainder still yields a
                    // position and is caught by the pivot test below. Among equal magnitudes the
                    // last one wins.
                    if (v >= big) {
                        big = v;
                        row = j;
                        col = k;
                    }
                } else if (s.used[k] > 1) {
                    ThrowMathError(kSingularMatrixText);
                }
            }
        }
        if (row == 0)
            ThrowMathError(kSingularMatrixText);
        ++s.used[col];
        if (row != col) {
            // Brings the pivot onto the diagonal by exchanging row pointers; the values stay put,
            // so the rows may end up in a different memory order.
            std::swap(a[row], a[col]);
            std::swap(b[row], b[col]);
        }
        s.pivotRow[pass] = row;
        s.pivotCol[pass] = col;
        double* pr = a[col];
        if (pr[col] == 0.0)
            ThrowMathError(kSingularMatrixText);
        const double inv = 1.0 / pr[col];
        // Putting 1 here before the scaling leaves 1/pivot in the slot, which builds the inverse
        // in place: a pivot of 4 becomes 0.25.
        pr[col] = 1.0;
        for (int k = 1; k <= n; ++k)
            pr[k] *= inv;
        b[col] *= inv;
        for (int r = 1; r <= n; ++r) {
            if (r == col)
                continue;
            double* ar = a[r];
            const double f = ar[col];
            if (f == 0.0)
                continue;
            // Cleared after f is saved, so the loop leaves -f/pivot here, the inverse's entry. For
            // rows (4, 2), (2, 3) and b = (8, 8), the first pass turns row 2 into (-0.5, 2) and
            // b[2] into 4.
            ar[col] = 0.0;
            for (int k = 1; k <= n; ++k)
                ar[k] -= pr[k] * f;
            b[r] -= b[col] * f;
        }
    }
    // Row exchanges in a reappear as column exchanges in its inverse and must be undone last one
    // first. The solution in b is already in order.
    for (int pass = n; pass >= 1; --pass) {
        const int r = s.pivotRow[pass];
        const int c = s.pivotCol[pass];
        if (r == c)
            continue;
        for (int k = 1; k <= n; ++k)
            std::swap(a[k][r], a[k][c]);
    }
}

void RotateRowIntoTriangle(double* r, double* row, size_t n, double* z, double rhs)
{
    for (size_t j = 0; j < n; ++j) {
        const double b = row[j];
        // Nothing to eliminate; skipping also ensures that h is above 0 in the divisions below.
        if (b == 0.0)
            continue;
        double* rj = r + j * n;
        const double h = std::hypot(rj[j], b);
        const double cs = rj[j] / h;
        const double sn = b / h;
        // For a diagonal of 3 and b = 4, h is 5, cs 0.6 and sn 0.8. row[j] is not cleared, because
        // later steps read only the columns after j.
        rj[j] = h;
        for (size_t k = j + 1; k < n; ++k) {
            const double u = rj[k];
            rj[k] = cs * u + sn * row[k];
            row[k] = cs * row[k] - sn * u;
        }
        if (z) {
            const double u = z[j];
            z[j] = cs * u + sn * rhs;
            rhs = cs * rhs - sn * u;
        }
    }
}
