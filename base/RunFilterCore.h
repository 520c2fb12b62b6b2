// The engine behind the running window filters: a plane of elements seen as
// lines (lane 0) following each other (lane 1), a ring of the window's lines
// stored column by column, and the walk that filters a band of output lines
// in place. Bands run in parallel; each has its own ring, so the result is
// the same as one band over the whole plane, and a band's failure reaches
// the caller as it would from one band.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

namespace runfilter {

template <class T>
inline T Load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
inline void Store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Window of n lines (or columns) around position i: i - Before(n) .. i + After(n);
// an even window reaches one element further towards larger positions.
inline uint32_t Before(uint32_t n) { return n - 1 - n / 2; }
inline uint32_t After(uint32_t n) { return n / 2; }

struct Plane {
    uint8_t* ptr = nullptr;
    uint32_t width = 0;   // elements per line (lane 0)
    uint32_t lines = 0;   // lines (lane 1)
    int64_t step0 = 0;
    int64_t step1 = 0;

    uint8_t* At(uint32_t x, uint32_t y) const
    {
        return ptr + static_cast<int64_t>(x) * step0 + static_cast<int64_t>(y) * step1;
    }
};

template <class T>
void ReadLine(const Plane& p, uint32_t y, T* dst)
{
    const uint8_t* src = p.At(0, y);
    for (uint32_t x = 0; x < p.width; ++x, src += p.step0)
        dst[x] = Load<T>(src);
}

template <class T>
void WriteLine(const Plane& p, uint32_t y, const T* src)
{
    uint8_t* dst = p.At(0, y);
    for (uint32_t x = 0; x < p.width; ++x, dst += p.step0)
        Store<T>(dst, src[x]);
}

// Copies of the lines a band reads outside its own range, taken before any
// band writes: the band above writes the lines this one reads at its top.
template <class T>
struct Halo {
    uint32_t first = 0;
    uint32_t count = 0;
    std::vector<T> values;

    void Take(const Plane& p, uint32_t from, uint32_t to)
    {
        first = from;
        count = to > from ? to - from : 0;
        values.resize(static_cast<size_t>(count) * p.width);
        for (uint32_t k = 0; k < count; ++k)
            ReadLine(p, from + k, values.data() + static_cast<size_t>(k) * p.width);
    }
};

// The h lines of the window, column by column: ring[c * h + slot]; virtual
// line v (may lie outside the plane) lives in slot v mod h.
template <class T>
struct Ring {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<T> values;
    std::vector<T> line;

    void Init(uint32_t w, uint32_t h)
    {
        width = w;
        height = h;
        values.assign(static_cast<size_t>(w) * h, T());
        line.resize(w);
    }
    uint32_t Slot(int64_t v) const
    {
        const int64_t m = v % static_cast<int64_t>(height);
        return static_cast<uint32_t>(m < 0 ? m + height : m);
    }
    const T* Column(uint32_t c) const { return values.data() + static_cast<size_t>(c) * height; }
};

// One band [y0, y1) of output lines; reads clamp to the plane and take the
// lines outside the band from the halos.
template <class T>
class Band {
public:
    Band(const Plane& p, uint32_t y0, uint32_t y1, const Halo<T>* top, const Halo<T>* bottom)
        : p_(p), y0_(y0), y1_(y1), top_(top), bottom_(bottom)
    {
    }

    void Read(int64_t v, T* dst) const
    {
        const uint32_t y = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, p_.lines - 1));
        const Halo<T>* h = y < y0_ ? top_ : (y >= y1_ ? bottom_ : nullptr);
        if (!h) {
            ReadLine(p_, y, dst);
            return;
        }
        const T* src = h->values.data() + static_cast<size_t>(y - h->first) * p_.width;
        std::copy(src, src + p_.width, dst);
    }

    // Filters the band. The kernel gets Start(ring) once the ring is full,
    // Replace(ring, slot, line) before a new line enters the slot, and
    // Line(ring, oldestSlot, out) for every output line.
    template <class Kernel>
    void Run(uint32_t h, Kernel& k) const
    {
        Ring<T> ring;
        ring.Init(p_.width, h);
        std::vector<T> out(p_.width);
        const int64_t before = Before(h);
        const int64_t after = After(h);
        for (int64_t v = static_cast<int64_t>(y0_) - before; v <= static_cast<int64_t>(y0_) + after; ++v) {
            Read(v, ring.line.data());
            Put(ring, ring.Slot(v));
        }
        k.Start(ring);
        for (uint32_t y = y0_; y < y1_; ++y) {
            if (y > y0_) {
                const int64_t v = static_cast<int64_t>(y) + after;
                Read(v, ring.line.data());
                const uint32_t s = ring.Slot(v);
                k.Replace(ring, s, ring.line.data());
                Put(ring, s);
            }
            k.Line(ring, ring.Slot(static_cast<int64_t>(y) - before), out.data());
            WriteLine(p_, y, out.data());
        }
    }

private:
    static void Put(Ring<T>& ring, uint32_t s)
    {
        for (uint32_t c = 0; c < ring.width; ++c)
            ring.values[static_cast<size_t>(c) * ring.height + s] = ring.line[c];
    }

    Plane p_;
    uint32_t y0_;
    uint32_t y1_;
    const Halo<T>* top_;
    const Halo<T>* bottom_;
};

// Number of bands for the plane: one per thread, at least 16 lines each.
int BandCount(const Plane& p);

// Splits the plane into bands, snapshots their halos and runs a fresh kernel
// (made by make()) on every band, in parallel when OpenMP is on.
template <class T, class MakeKernel>
void RunBands(const Plane& p, uint32_t h, MakeKernel make)
{
    const int bands = BandCount(p);
    std::vector<uint32_t> starts(bands + 1);
    for (int b = 0; b <= bands; ++b)
        starts[b] = static_cast<uint32_t>(static_cast<uint64_t>(p.lines) * b / bands);
    std::vector<Halo<T>> tops(bands), bottoms(bands);
    for (int b = 0; b < bands; ++b) {
        const uint32_t y0 = starts[b], y1 = starts[b + 1];
        tops[b].Take(p, y0 > Before(h) ? y0 - Before(h) : 0, y0);
        bottoms[b].Take(p, y1, std::min<uint32_t>(p.lines, y1 + After(h)));
    }
    // No exception may leave the parallel region: each band keeps its
    // failure (an allocation of its kernel or ring, say), and the first
    // band's in band order reaches the caller once all have ended.
    std::vector<std::exception_ptr> failures(bands);
#pragma omp parallel for schedule(static, 1) if (bands > 1)
    for (int b = 0; b < bands; ++b) {
        try {
            auto kernel = make();
            Band<T>(p, starts[b], starts[b + 1], &tops[b], &bottoms[b]).Run(h, kernel);
        } catch (...) {
            failures[b] = std::current_exception();
        }
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

}  // namespace runfilter
