#pragma once

#include <cstddef>
#include <memory>

namespace keldo {

// A work array that is only ever grown. Growing drops the old contents; the new block is
// left uninitialised (or zeroed on request), so pages that are never touched cost nothing.
template <class T>
class GrowBuffer {
public:
    GrowBuffer() = default;
    explicit GrowBuffer(std::size_t elements) { ensure(elements); }

    // Makes room for `needed` elements. The contents survive only when no growth is needed.
    T* ensure(std::size_t needed) {
        if (needed > capacity_) replace(std::make_unique_for_overwrite<T[]>(needed), needed);
        return data_.get();
    }

    // As ensure(), but a new block starts all zero. A caller that keeps the array zero
    // between uses may rely on it staying zero.
    T* ensure_zeroed(std::size_t needed) {
        if (needed > capacity_) replace(std::make_unique<T[]>(needed), needed);
        return data_.get();
    }

    T* get() const { return data_.get(); }
    T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t capacity() const { return capacity_; }

    void swap(GrowBuffer& other) noexcept {
        data_.swap(other.data_);
        std::swap(capacity_, other.capacity_);
    }

private:
    std::unique_ptr<T[]> data_;
    std::size_t capacity_ = 0;

    void replace(std::unique_ptr<T[]> block, std::size_t elements) {
        data_ = std::move(block);
        capacity_ = elements;
    }
};

}  // namespace keldo
