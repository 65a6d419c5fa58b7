#include "align/local_alignment.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "align/word_code.h"

namespace keldo {

LocalFragmentChain::~LocalFragmentChain() = default;

LocalFragmentNode* LocalFragmentChain::add(unsigned long startA, unsigned long startB, unsigned int length) {
    LocalFragmentNode* node = &nodes_.emplace_back(startA, startB, length, nullptr);
    if (tail == nullptr)
        head = node;
    else
        tail->next = node;
    tail = node;
    return node;
}

void LocalFragmentChain::FreeLocalFragment() {
    nodes_.clear();
    head = tail = best = nullptr;
}

void LocalFragmentChain::print(int flag) const {
    const LocalFragmentNode* node = flag == 0 ? head : best;
    while (node != nullptr) {
        std::printf(" A: from %u to %u B: from %u to %u length: %u\n", node->startA, node->startA + node->length - 1,
                    node->startB, node->startB + node->length - 1, node->length);
        node = flag == 0 ? node->next : node->prev;
    }
}

namespace {

// The number of equal letters at the start of a and b, at most `room`: eight letters to a
// comparison, the first differing byte found from the lowest set bit of their difference.
unsigned int equal_prefix(const char* a, const char* b, unsigned int room) {
    unsigned int k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 8 <= room; k += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + k, sizeof x);
            std::memcpy(&y, b + k, sizeof y);
            if (x != y) return k + static_cast<unsigned int>(std::countr_zero(x ^ y)) / 8;
        }
    }
    while (k < room && a[k] == b[k]) ++k;
    return k;
}

// codes[i] = the code of four letters at i, then that of the four at i + 4: with SSE2, sixteen
// codes to a step, the two bytes of each interleaved (the low one first, as x86 stores them).
void join_halves(const unsigned char* halves, unsigned short* codes, unsigned int windows) {
    unsigned int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= windows; i += 16) {
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(halves + i));     // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(halves + i + 4));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i), _mm_unpacklo_epi8(low, high));      // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes + i + 8), _mm_unpackhi_epi8(low, high));  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    }
#endif
    for (; i < windows; ++i) codes[i] = static_cast<unsigned short>((halves[i] << 8) | halves[i + 4]);
}

}  // namespace

LocalAlignment::LocalAlignment()
    : wordStart(seeds::table_length + 1), wordPositions(poolPositions) {}

// wordCodes[i] = code of the word s[i..i + wordLength), for every window i. Rolling one code
// into the next takes a dependent step per window; here the codes are put together by
// doubling instead, the letters' two-bit values into codes of two, four and eight letters,
// in four passes that each run over whole vector registers.
void LocalAlignment::ComputeWordCodes(const char* s, unsigned int windows) {
    static_assert(wordLength == 8 && seeds::table_length == 65536, "a code is eight letters of two bits");
    const unsigned int letters = windows + wordLength - 1;
    unsigned char* scratch = letterValues.ensure(2 * static_cast<std::size_t>(letters));
    unsigned char* const shorter = scratch;  // values, then codes of four letters
    unsigned char* const pairs = scratch + letters;
    for (unsigned int i = 0; i < letters; ++i) {
        const char c = s[i];  // as seeds::letter_value: T 1, C 2, G 3, any other byte 0
        shorter[i] = static_cast<unsigned char>((c == 'T') | ((c == 'C') << 1) | ((c == 'G') * 3));
    }
    for (unsigned int i = 0; i + 1 < letters; ++i) pairs[i] = static_cast<unsigned char>((shorter[i] << 2) | shorter[i + 1]);
    for (unsigned int i = 0; i + 3 < letters; ++i) shorter[i] = static_cast<unsigned char>((pairs[i] << 4) | pairs[i + 2]);
    join_halves(shorter, wordCodes.ensure(windows), windows);
}

// A counting sort of the positions by word code. Positions are dealt from the end of
// each code's range in ascending order, so every range ends up descending.
void LocalAlignment::AddQueryToTable() {
    const unsigned int positions = lenA - wordLength + 1;
    indexValid = false;  // until the index and the copy of A are complete
    keyIndexValid = false;
    unsigned int* positionOf = wordPositions.ensure(positions);
    unsigned int* start = wordStart.get();
    ComputeWordCodes(seqA, positions);
    const unsigned short* codes = wordCodes.get();
    std::fill(start, start + seeds::table_length + 1, 0u);
    for (unsigned int i = 0; i < positions; ++i) ++start[codes[i]];
    unsigned int end = 0;
    for (int c = 0; c <= seeds::table_length; ++c) {
        end += start[c];
        start[c] = end;
    }
    for (unsigned int i = 0; i < positions; ++i) positionOf[--start[codes[i]]] = i;

    std::memcpy(indexedA.ensure(lenA), seqA, lenA);
    indexedLength = lenA;
    indexValid = true;
}

// A hash of the seed key at `word` (its word code and the bytes word[8 .. seedKeyLength)),
// reduced to `bits` bits.
unsigned int LocalAlignment::KeySlot(unsigned int code, const char* word, unsigned int bits) {
    static_assert(seedKeyLength == seeds::threshold, "a seed key spans the shortest fragment kept");
    std::uint64_t head;
    std::uint32_t tail;
    std::memcpy(&head, word + wordLength, sizeof head);
    std::memcpy(&tail, word + wordLength + sizeof head, sizeof tail);
    static_assert(wordLength + sizeof head + sizeof tail == seedKeyLength);
    std::uint64_t h = head * 0x9E3779B97F4A7C15ull;
    h ^= ((static_cast<std::uint64_t>(tail) << 16) | code) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return static_cast<unsigned int>(h >> (64 - bits));
}

// A counting sort of the positions of A that can start a fragment (p + seedKeyLength <= lenA)
// by the hash slot of their seed key, dealt like the word index so that every slot lists its
// positions in descending order.
void LocalAlignment::BuildKeyIndex() {
    const unsigned int positions = lenA >= seedKeyLength ? lenA - seedKeyLength + 1 : 0;
    keyBits = 1;
    while ((1u << keyBits) < positions) ++keyBits;
    const unsigned int slots = 1u << keyBits;
    unsigned int* start = keyStart.ensure(slots + 1);
    unsigned int* positionOf = keyPositions.ensure(positions);
    unsigned short* codeOf = keyCodes.ensure(positions);
    unsigned int* slotOf = keySlots.ensure(positions);
    std::fill(start, start + slots + 1, 0u);
    if (positions > 0) {
        unsigned int code = seeds::word_code(seqA);
        for (unsigned int p = 0; p < positions; ++p) {
            if (p > 0) code = seeds::next_word_code(code, seqA[p - 1], seqA[p + wordLength - 1]);
            slotOf[p] = KeySlot(code, seqA + p, keyBits);
            ++start[slotOf[p]];
        }
        unsigned int end = 0;
        for (unsigned int s = 0; s <= slots; ++s) {
            end += start[s];
            start[s] = end;
        }
        code = seeds::word_code(seqA);
        for (unsigned int p = 0; p < positions; ++p) {
            if (p > 0) code = seeds::next_word_code(code, seqA[p - 1], seqA[p + wordLength - 1]);
            const unsigned int k = --start[slotOf[p]];
            positionOf[k] = p;
            codeOf[k] = static_cast<unsigned short>(code);
        }
    }
    MarkRepeatedKeys();
    keyIndexValid = true;
}

// Positions with equal seed keys share a hash slot: sorting each slot's positions by their
// keys (word code, then the letters after the word) puts every repeated key next to its twins.
void LocalAlignment::MarkRepeatedKeys() {
    const unsigned int positions = lenA >= seedKeyLength ? lenA - seedKeyLength + 1 : 0;
    unsigned char* repeated = repeatedKey.ensure(positions + 1);
    std::fill(repeated, repeated + positions, static_cast<unsigned char>(0));
    const unsigned int slots = 1u << keyBits;
    struct Key {
        unsigned int position;
        unsigned short code;
    };
    auto compare = [this](const Key& x, const Key& y) {
        if (x.code != y.code) return x.code < y.code ? -1 : 1;
        return std::memcmp(seqA + x.position + wordLength, seqA + y.position + wordLength, seedKeyLength - wordLength);
    };
    std::vector<Key> members;
    for (unsigned int slot = 0; slot < slots; ++slot) {
        const unsigned int first = keyStart[slot], last = keyStart[slot + 1];
        if (last - first < 2) continue;
        members.clear();
        for (unsigned int k = first; k < last; ++k) members.push_back({keyPositions[k], keyCodes[k]});
        std::sort(members.begin(), members.end(), [&](const Key& x, const Key& y) { return compare(x, y) < 0; });
        for (std::size_t k = 1; k < members.size(); ++k)
            if (compare(members[k - 1], members[k]) == 0) repeated[members[k - 1].position] = repeated[members[k].position] = 1;
    }
}

bool LocalAlignment::IndexHolds(const char* a, unsigned int length) const {
    return indexValid && length == indexedLength && std::memcmp(a, indexedA.get(), length) == 0;
}

int LocalAlignment::TestHit(const LocalFragmentNode* found, const LocalFragmentNode* candidate) {
    const bool sameDiagonal = found->startA - found->startB == candidate->startA - candidate->startB;
    const bool inside = found->startA <= candidate->startA && candidate->startA < found->startA + found->length;
    return sameDiagonal && inside ? 0 : 1;
}

int LocalAlignment::TestHitTable(const LocalFragmentNode* candidate) const {
    for (const LocalFragmentNode* found = chain->head; found != nullptr; found = found->next)
        if (TestHit(found, candidate) == 0) return 0;
    return 1;
}

int LocalAlignment::ExtendHit(LocalFragmentNode* candidate) const {
    const unsigned int nextA = candidate->startA + candidate->length;
    const unsigned int nextB = candidate->startB + candidate->length;
    const unsigned int room = std::min(lenA - nextA, lenB - nextB);
    candidate->length += equal_prefix(seqA + nextA, seqB + nextB, room);
    return candidate->length >= static_cast<unsigned int>(seeds::threshold) ? 1 : 0;
}

// A candidate extends letter by letter beyond its word, so it reaches `threshold` exactly when
// the letters after its word, up to that length, are equal in A and B. Most candidates of a
// relative are chance word matches off its diagonal; one comparison of those letters turns
// them away before the letter-by-letter extension.
bool LocalAlignment::ReachesThreshold(unsigned int startA, unsigned int startB) const {
    constexpr unsigned int rest = seeds::threshold - wordLength;
    return startA + seeds::threshold <= lenA && startB + seeds::threshold <= lenB &&
           std::memcmp(seqA + startA + wordLength, seqB + startB + wordLength, rest) == 0;
}

// Fragments on one diagonal are found in ascending startB and never overlap, and a
// candidate starts no earlier than any fragment found before it on its diagonal: it can
// only lie inside the most recent one, and only if it starts before that one's end. This
// gives the answer of TestHitTable's scan over the whole chain in constant time.
bool LocalAlignment::StartsInsideFoundFragment(unsigned int startA, unsigned int startB) const {
    return startA < diagonalEnd[startA - startB + lenB - 1];
}

// Tests one candidate against the fragments found so far, extends it and keeps it when it
// reaches `threshold`.
inline void LocalAlignment::TryCandidate(unsigned int startA, unsigned int startB, bool indexed) {
    // Most candidates are chance word matches that fail the threshold test; it reads only the
    // two texts, so it goes before the test against the fragments found.
    if (!ReachesThreshold(startA, startB)) return;
    LocalFragmentNode candidate(startA, startB, wordLength, nullptr);
    const bool fresh = indexed ? !StartsInsideFoundFragment(startA, startB) : TestHitTable(&candidate) == 1;
    if (!fresh || ExtendHit(&candidate) == 0) return;
    const LocalFragmentNode* kept = chain->add(candidate.startA, candidate.startB, candidate.length);
    if (!indexed) return;
    diagonalEnd[kept->startA - kept->startB + lenB - 1] = kept->startA + kept->length;
    if (kept->startB + kept->length > coverEndB) {
        coverStartA = kept->startA;
        coverStartB = kept->startB;
        coverEndB = kept->startB + kept->length;
    }
}

// The last window of the run of covered windows that starts at `startB` (which is covered).
// The cover changes only when a candidate is tried, so the run can be passed over whole.
unsigned int LocalAlignment::LastCoveredWindow(unsigned int startB) const {
    const unsigned int last = coverEndB - seedKeyLength;  // the last window the cover holds
    const unsigned char* repeated = repeatedKey.get() + coverStartA;  // by window - coverStartB
    unsigned int next = startB + 1 - coverStartB;
    const unsigned int end = last + 1 - coverStartB;
    for (std::uint64_t word = 0; next + 8 <= end; next += 8) {
        std::memcpy(&word, repeated + next, sizeof word);
        if (word != 0) break;
    }
    while (next < end && repeated[next] == 0) ++next;
    return next - 1 + coverStartB;
}

bool LocalAlignment::CoveredByUniqueKey(unsigned int startB) const {
    return startB >= coverStartB && startB + seedKeyLength <= coverEndB &&
           repeatedKey[coverStartA + (startB - coverStartB)] == 0;
}

void LocalAlignment::LocalAlign(const char* a, const char* b, int lengthA, int lengthB, LocalFragmentChain* fragments) {
    seqA = a;
    seqB = b;
    chain = fragments;
    if (lengthA < wordLength || lengthB < wordLength) {
        lenA = lenB = 0;
        return;
    }
    lenA = static_cast<unsigned int>(lengthA);
    lenB = static_cast<unsigned int>(lengthB);
    // The combined root changes only when a sequence opens new columns: most searches
    // reuse the index of the previous one.
    if (!IndexHolds(a, lenA)) AddQueryToTable();

    // Fragments already in the chain are not ordered by diagonal: test against them by scan.
    const bool indexed = chain->head == nullptr;
    if (indexed) {
        diagonalEnd.ensure_zeroed(static_cast<std::size_t>(lenA) + lenB);
        if (!keyIndexValid) BuildKeyIndex();
    }
    coverStartA = coverStartB = coverEndB = 0;

    const unsigned int windows = lenB - wordLength + 1;
    ComputeWordCodes(seqB, windows);
    // The index lookups of a window are random accesses: they are requested a few windows
    // ahead, the range start first and the positions it points at later.
    constexpr unsigned int startAhead = 16, positionsAhead = 8;
    const unsigned short* codes = wordCodes.get();
    const unsigned int* start = wordStart.get();
    const unsigned int* positionOf = wordPositions.get();
    for (unsigned int j = 0; j < windows; ++j) {
        if (j + startAhead < windows) __builtin_prefetch(start + codes[j + startAhead]);
        if (j + positionsAhead < windows) __builtin_prefetch(positionOf + start[codes[j + positionsAhead]]);
        if (indexed && CoveredByUniqueKey(j)) {
            j = LastCoveredWindow(j);  // the loop's step goes on with the first window not covered
            continue;
        }
        const unsigned int code = codes[j];
        const unsigned int first = start[code], last = start[code + 1];
        if (last - first <= largeWordBucket) {
            for (unsigned int k = first; k < last; ++k) TryCandidate(positionOf[k], j, indexed);
            continue;
        }
        // A candidate that fails to extend changes nothing, and only one whose seed key equals
        // the window's can extend to `threshold`: trying just those, in the same descending
        // order, keeps exactly the fragments the whole word bucket would.
        if (j + seedKeyLength > lenB) continue;
        if (!keyIndexValid) BuildKeyIndex();
        const char* window = seqB + j;
        const unsigned int slot = KeySlot(code, window, keyBits);
        const unsigned int slotEnd = keyStart[slot + 1];
        for (unsigned int k = keyStart[slot]; k < slotEnd; ++k) {
            const unsigned int p = keyPositions[k];
            if (keyCodes[k] == code &&
                std::memcmp(seqA + p + wordLength, window + wordLength, seedKeyLength - wordLength) == 0)
                TryCandidate(p, j, indexed);
        }
    }

    if (indexed)
        for (const LocalFragmentNode* f = chain->head; f != nullptr; f = f->next)
            diagonalEnd[f->startA - f->startB + lenB - 1] = 0;
}

}  // namespace keldo
