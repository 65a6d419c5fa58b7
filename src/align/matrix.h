#pragma once

// Small numeric helpers shared by the aligners and the search tree.

template <class T>
T max(T a, T b) {
    return a > b ? a : b;
}

// Index of the first largest of v[0..n); ties go to the lowest index.
template <class T>
int which_max(int n, const T* v) {
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (v[i] > v[best]) best = i;
    return best;
}

// A rows x cols matrix in one block; row r points at cell r * cols. Contents are left
// uninitialised so that untouched pages of a large matrix cost no memory.
template <class T>
T** dmatrix(int rows, int cols) {
    T* block = new T[static_cast<long>(rows) * cols];
    T** row = new T*[rows];
    for (int r = 0; r < rows; ++r) row[r] = block + static_cast<long>(r) * cols;
    return row;
}

template <class T>
void free_dmatrix(T** m) {
    if (m == nullptr) return;
    delete[] m[0];
    delete[] m;
}
