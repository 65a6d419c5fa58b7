#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace keldo {

// A rows x cols matrix in one block, with a pointer to the start of every row so that
// recurrences read it as `T**`. Cells are left uninitialised: pages of a large matrix that
// are never touched cost no memory.
template <class T>
class Matrix {
public:
    Matrix() = default;
    Matrix(std::size_t rows, std::size_t cols)
        : block_(std::make_unique_for_overwrite<T[]>(rows * cols)), rows_(rows) {
        for (std::size_t r = 0; r < rows; ++r) rows_[r] = block_.get() + r * cols;
    }

    T* operator[](std::size_t r) const { return rows_[r]; }
    T** rows() { return rows_.data(); }
    std::size_t row_count() const { return rows_.size(); }

private:
    std::unique_ptr<T[]> block_;
    std::vector<T*> rows_;
};

}  // namespace keldo
