// Keyed parameter blocks that windows hand to the client: a block of doubles
// whose element 0 counts its leading elements (n, itself included) and whose
// element n - 1 counts the trailing ones (m) after them; and the node of a
// keyed list of blocks. A count that is NaN, negative, fractional or passes
// the elements there are makes the block empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ParamBlock {
public:
    ParamBlock() = default;
    explicit ParamBlock(std::vector<double> elements) : e_(std::move(elements)) {}

    // n + m; 0 for an empty or damaged block.
    size_t Count() const;
    bool Empty() const { return Count() == 0; }
    std::vector<double>& Elements() { return e_; }
    const std::vector<double>& Elements() const { return e_; }
    double At(size_t i) const { return i < e_.size() ? e_[i] : 0.0; }
    // Whether elements 1 .. Count() - 1 hold the same bits as the other's.
    bool SameData(const ParamBlock& other) const;
    // Takes element 0 and elements 1 .. Count() - 1 of the source.
    void TakeFrom(const ParamBlock& source);

private:
    std::vector<double> e_;
};

class ParamNode {
public:
    // No block, no link.
    void Init(int32_t secondKey, int32_t key);
    // The key (second key 0) and, for a block that is not empty, an owned
    // copy of it whose element 3 is the key.
    void InitFrom(const ParamBlock* block, int32_t key);
    // As InitFrom; false for a missing or empty block.
    bool SetBlock(const ParamBlock* block, int32_t key);
    // A new block of k + 8 elements: 5, second key, 513, key, k + 2 (3 for
    // k = 0), 0, k, then k elements for the caller. False without a second
    // key.
    bool MakeBlock(int k);

    ParamNode* next = nullptr;
    int32_t key = 0;
    int32_t secondKey = 0;
    std::unique_ptr<ParamBlock> block;
};
