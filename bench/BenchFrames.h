// Frames the benchmarks work on: a 6000 x 4000 frame of packed pixels, a
// base level with seeded noise of 0..200 on top; a colour frame has green
// 500 and blue 900 above red.
#pragma once

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/Dib.h"
#include "image/dRGB16Pixel.h"

#include <cstdint>
#include <memory>
#include <random>

constexpr int kBenchW = 6000, kBenchH = 4000;

inline Arry NoisyFrame(uint16_t base, unsigned seed, bool colour = false)
{
    Arry a;
    const int32_t ext[2] = {kBenchW, kBenchH};
    a.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(0, 200);
    Arr2DIter it;
    it.Init(&a);
    do {
        const uint16_t v = static_cast<uint16_t>(base + noise(rng));
        dRGB16Pixel(v, colour ? uint16_t(v + 500) : v, colour ? uint16_t(v + 900) : v)
            .StoreTo(reinterpret_cast<double*>(it.Ptr()));
    } while (it.StepYFirst());
    return a;
}

// A 6000 x 4000 display bitmap of 24 bits with random bytes.
inline std::unique_ptr<Dib> RandomDisplayBitmap()
{
    std::unique_ptr<Dib> dib = Dib::Create(kBenchW, kBenchH, 24);
    std::mt19937 random(7);
    for (uint64_t i = 0; i < dib->BitsSize(); ++i)
        dib->Bits()[i] = static_cast<uint8_t>(random() >> 24);
    return dib;
}
