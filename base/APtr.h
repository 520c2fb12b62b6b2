// Arrays of pointers: PtrBase<T> holds the pointers and their count, APtr<T>
// owns the objects they point to (the file-name lists keep their strings in
// one). Entries are never null.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class PtrBase {
public:
    size_t Count() const { return items_.size(); }

    // Entry i, or null when i is not an index.
    T* At(size_t i) const { return i < items_.size() ? items_[i] : nullptr; }
    T& operator[](size_t i) const { return *items_[i]; }

protected:
    std::vector<T*> items_;
};

template <class T>
class APtr : public PtrBase<T> {
public:
    APtr() = default;
    ~APtr() { Clear(); }

    // Copies every entry (T's copy), replacing what the array held.
    APtr(const APtr& other) { CopyFrom(other); }
    APtr& operator=(const APtr& other)
    {
        if (this != &other) {
            APtr copy(other);
            this->items_.swap(copy.items_);
        }
        return *this;
    }
    APtr(APtr&& other) noexcept { this->items_.swap(other.items_); }
    APtr& operator=(APtr&& other) noexcept
    {
        if (this != &other) {
            Clear();
            this->items_.swap(other.items_);
        }
        return *this;
    }

    // Takes ownership of the object and appends it; returns its index.
    size_t Add(std::unique_ptr<T> item)
    {
        this->items_.push_back(item.get());
        item.release();
        return this->items_.size() - 1;
    }

    // Appends n default-made (empty) entries; returns the old count. On
    // failure the array is left as it was.
    size_t Grow(size_t n)
    {
        const size_t old = this->items_.size();
        try {
            this->items_.reserve(old + n);
            for (size_t i = 0; i < n; ++i)
                Add(std::make_unique<T>());
        } catch (...) {
            Truncate(old);
            throw;
        }
        return old;
    }

    // Deletes entry i and moves the later ones up; nothing for an index at
    // or beyond the end. Returns the new count.
    size_t RemoveAt(size_t i)
    {
        if (i < this->items_.size()) {
            delete this->items_[i];
            this->items_.erase(this->items_.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return this->items_.size();
    }

    // Deletes the entries from index n on.
    void Truncate(size_t n)
    {
        while (this->items_.size() > n) {
            delete this->items_.back();
            this->items_.pop_back();
        }
    }

    void Clear() { Truncate(0); }

private:
    void CopyFrom(const APtr& other)
    {
        this->items_.reserve(other.Count());
        try {
            for (const T* item : other.items_)
                Add(std::make_unique<T>(*item));
        } catch (...) {
            Clear();
            throw;
        }
    }
};
