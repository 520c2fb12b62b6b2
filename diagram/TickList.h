// The ticks of one axis, sized once by a counting pass, and the label set
// that walks them together with the axis and its label layout values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Axis;

struct TickEntry {
    double value = 0;   // axis value
    int32_t flags = 0;
};

class TickList {
public:
    static constexpr int32_t kLabelled = 1;
    static constexpr int32_t kIntermediate = 2;
    static constexpr int kMaxTicks = 1001;

    // Empties the list and makes room for capacity ticks.
    void Reset(int capacity);
    // Ignored when the list is full.
    void Add(double value, int32_t flags);
    int Count() const { return static_cast<int>(entries_.size()); }
    int Capacity() const { return capacity_; }
    const TickEntry& At(int i) const { return entries_[static_cast<size_t>(i)]; }
    TickEntry& At(int i) { return entries_[static_cast<size_t>(i)]; }
    // Removes the unlabelled ticks, keeping the order; the new count.
    int KeepLabelled();
    void Sort(bool ascending);

    uint8_t labelIntermediate = 0;   // copied from a log axis

private:
    std::vector<TickEntry> entries_;
    int capacity_ = 0;
};

class LabelSet {
public:
    explicit LabelSet(const Axis& axis) : axis_(&axis) {}

    const Axis& GetAxis() const { return *axis_; }
    double RelativeAt(int i) const;
    // The next tick after i (the first for i = -1), only labelled ones when
    // asked; -1 at the end.
    int Next(int i, bool labelledOnly) const;

    TickList ticks;
    int decimals = 0;
    bool omitLeadingZero = false;
    bool exponentForm = false;
    int maxLength = 0;

private:
    const Axis* axis_;
};
