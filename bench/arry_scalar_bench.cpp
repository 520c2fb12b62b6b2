// Throughput of the array's scalar engine and of its walks on a 6000 x 4000
// double image (extents width, height: y innermost), in megapixels per
// second: along the contiguous columns (y innermost) and across x.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/ArryBroadcastIter.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr double kPixels = double(kWidth) * kHeight;

Arry& Image()
{
    static Arry image = [] {
        Arry a;
        int32_t ext[2] = {kWidth, kHeight};
        a.InitN(ArryElemType::Double, 2, ext);
        a.FillLinear(1, 1000);
        return a;
    }();
    return image;
}

void SetRate(benchmark::State& state)
{
    state.counters["MPix"] =
        benchmark::Counter(double(state.iterations()) * kPixels / 1e6, benchmark::Counter::kIsRate);
}

// The engine on the whole image: runs are the contiguous columns.
void BM_ScalarOp_YInner(benchmark::State& state)
{
    const ArryOp op = static_cast<ArryOp>(state.range(0));
    Arry& img = Image();
    double s = 1.0000001, t = 500;
    for (auto _ : state) {
        double acc = op == ArryOp::Product ? 1 : 0;
        switch (op) {
        case ArryOp::Sum:
        case ArryOp::Min:
        case ArryOp::Max: img.ScalarOp(op, &acc, nullptr); break;
        case ArryOp::MinAbove: img.ScalarOp(op, &acc, &t); break;
        default: img.ScalarOp(op, &s, nullptr); break;
        }
        benchmark::DoNotOptimize(acc);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_ScalarOp_YInner)
    ->ArgName("op")
    ->Arg(int(ArryOp::Add))
    ->Arg(int(ArryOp::Mul))
    ->Arg(int(ArryOp::Div))
    ->Arg(int(ArryOp::ClipLow))
    ->Arg(int(ArryOp::Sum))
    ->Arg(int(ArryOp::Min))
    ->Arg(int(ArryOp::MinAbove))
    ->Unit(benchmark::kMillisecond);

// The engine across x: one row view (y fixed) per call, moved down the
// image, so every run steps a whole column (32000 bytes) per element.
void BM_ScalarAdd_AcrossX(benchmark::State& state)
{
    Arry row;
    row.InitCopy(Image(), ArryElemType::Double, ArryCopyMode::Share);
    row.FixIndex(0, 1);
    double s = 1.0000001;
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            row.ScalarOp(ArryOp::Add, &s, nullptr);
            row.MoveFixedIndex(y + 1 < kHeight ? 1 : -(kHeight - 1), 1, true);
        }
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_ScalarAdd_AcrossX)->Unit(benchmark::kMillisecond);

// The broadcast walk of the image paired with one value per row index (a
// column of kHeight values repeated over x), adding with raw pointers.
void BM_BroadcastWalk_ColumnOverImage(benchmark::State& state)
{
    Arry& img = Image();
    Arry column;
    column.Init1D(ArryElemType::Double, kHeight);
    column.FillLinear(0, 1e-6);
    ArryBroadcastIter::CheckShapes(img, column);
    for (auto _ : state) {
        ArryBroadcastIter a, b;
        a.Init(img);
        b.InitPartner(column, a);
        while (a.Next(&b)) {
            double* x = reinterpret_cast<double*>(a.Run());
            const double* c = reinterpret_cast<const double*>(b.Run());
            for (uint32_t i = 0; i < a.RunCount(); ++i)
                x[i] += c[i];
        }
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_BroadcastWalk_ColumnOverImage)->Unit(benchmark::kMillisecond);

// The two-lane cursor adding a scalar pixel by pixel: y fastest (along the
// columns) and x fastest (across them).
void BM_Arr2DIter_AddScalar(benchmark::State& state)
{
    const bool yFirst = state.range(0) != 0;
    Arry& img = Image();
    Arr2DIter it;
    for (auto _ : state) {
        it.Init(&img);
        if (yFirst) {
            do
                *reinterpret_cast<double*>(it.Ptr()) += 1e-9;
            while (it.StepYFirst());
        } else {
            do
                *reinterpret_cast<double*>(it.Ptr()) += 1e-9;
            while (it.Step());
        }
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_Arr2DIter_AddScalar)->ArgName("yFirst")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
