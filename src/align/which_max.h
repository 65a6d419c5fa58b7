#pragma once

namespace keldo {

// Index of the first largest of v[0..n); ties go to the lowest index. The aligners' tie
// rules (diagonal before insertion before deletion) rest on this order.
template <class T>
int which_max(int n, const T* v) {
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (v[i] > v[best]) best = i;
    return best;
}

}  // namespace keldo
