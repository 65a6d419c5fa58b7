#pragma once

#include "tree/phylonode.h"

namespace keldo {

// One mutation event of a branch: a substitution is one marker; insertions (or deletions)
// in consecutive columns, following one another directly in the marker list, are one event
// however many columns they span.
struct MutationEvent {
    enum Kind { substitution, insertion, deletion };
    Kind kind;
    const marker* first;
    const marker* last;
    int length;  // markers in the event, 1 for a substitution
};

// Walks the markers of one branch event by event. `pos_id` maps a site to its column.
class MutationEvents {
public:
    MutationEvents(const phylonode* node, const int* pos_id) : next_(node->markers->next), pos_id_(pos_id) {}

    // Fills `event` with the next event; false after the last.
    bool next(MutationEvent& event) {
        if (next_ == nullptr) return false;
        const marker* first = next_;
        const MutationEvent::Kind kind = kind_of(first);
        const marker* last = first;
        int length = 1;
        if (kind != MutationEvent::substitution) {
            while (last->next != nullptr && kind_of(last->next) == kind &&
                   pos_id_[last->next->site] == pos_id_[last->site] + 1) {
                last = last->next;
                ++length;
            }
        }
        next_ = last->next;
        event = {kind, first, last, length};
        return true;
    }

    static MutationEvent::Kind kind_of(const marker* m) {
        if (m->from == '-') return MutationEvent::insertion;
        if (m->to == '-') return MutationEvent::deletion;
        return MutationEvent::substitution;
    }

private:
    const marker* next_;
    const int* pos_id_;
};

}  // namespace keldo
