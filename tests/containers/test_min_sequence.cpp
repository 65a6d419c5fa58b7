#include "containers/min_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

// Random inserts and range additions against a plain vector of (handle, key): after every
// step the first smallest key, that of a random range, every position and every key must agree. Small key ranges
// make ties common, so the first-in-order rule is exercised.
TEST(MinSequence, AgreesWithAPlainVector) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        MinSequence sequence;
        std::vector<std::pair<int, std::int64_t>> model;
        EXPECT_EQ(sequence.first_min(), -1);
        for (int step = 0; step < 600; ++step) {
            const int n = static_cast<int>(model.size());
            if (n == 0 || rng() % 3 == 0) {
                int position = static_cast<int>(rng() % (n + 1));
                std::int64_t key = static_cast<std::int64_t>(rng() % 7) - 3;
                int handle = sequence.insert(position, key);
                model.insert(model.begin() + position, {handle, key});
            } else {
                int first = static_cast<int>(rng() % n);
                int last = first + static_cast<int>(rng() % (n - first + 1)) - 1;  // may be empty
                std::int64_t delta = static_cast<std::int64_t>(rng() % 5) - 2;
                sequence.add(first, last, delta);
                for (int p = first; p <= last; ++p) model[p].second += delta;
            }
            ASSERT_EQ(sequence.size(), static_cast<int>(model.size()));
            auto smallest = std::min_element(model.begin(), model.end(),
                                             [](const auto& x, const auto& y) { return x.second < y.second; });
            ASSERT_EQ(sequence.first_min(), smallest->first);
            ASSERT_EQ(sequence.min_key(), smallest->second);
            int first = static_cast<int>(rng() % model.size());
            int last = first + static_cast<int>(rng() % (model.size() - first));
            auto in_range = std::min_element(model.begin() + first, model.begin() + last + 1,
                                             [](const auto& x, const auto& y) { return x.second < y.second; });
            MinSequence::Found found = sequence.range_min(first, last);
            ASSERT_EQ(found.key, in_range->second);
            ASSERT_EQ(found.handle, in_range->first);
            ASSERT_EQ(found.position, static_cast<int>(in_range - model.begin()));
            for (int p = 0; p < static_cast<int>(model.size()); ++p) {
                ASSERT_EQ(sequence.position(model[p].first), p);
                ASSERT_EQ(sequence.key(model[p].first), model[p].second);
            }
        }
    }
}

// 100,000 elements appended in order: the treap stays shallow enough for its recursion.
TEST(MinSequence, LongSequenceStaysUsable) {
    MinSequence sequence;
    for (int i = 0; i < 100000; ++i) sequence.insert(i, 100000 - i);
    EXPECT_EQ(sequence.position(sequence.first_min()), 99999);
    sequence.add(0, 49999, -200000);
    EXPECT_EQ(sequence.position(sequence.first_min()), 49999);
    EXPECT_EQ(sequence.key(0), 100000 - 200000);
}
