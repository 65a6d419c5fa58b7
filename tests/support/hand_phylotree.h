#pragma once

#include "haplogroups/phylotree.h"

namespace keldo {

// A five-haplogroup tree small enough to score by hand:
//   root (10A 20C) -> A (30G 40T) -> A1 (50C) -> A1a (60T, back mutation 30G!)
//   root -> B (70A), root -> C (deletion 100-102)
// Every item weighs 1 but 30G, which weighs 2.
inline Phylotree hand_phylotree() {
    return Phylotree::parse("# haplogroup\tparent\tchanges\n"
                            "root\t\t10A 20C\n"
                            "A\troot\t30G 40T\n"
                            "A1\tA\t50C\n"
                            "A1a\tA1\t60T 30G!\n"
                            "B\troot\t70A\n"
                            "C\troot\t100-102d\n",
                            "10A\t1.0\n20C\t1.0\n30G\t2.0\n30G!\t1.0\n40T\t1.0\n50C\t1.0\n60T\t1.0\n70A\t1.0\n"
                            "100d\t1.0\n101d\t1.0\n102d\t1.0\n",
                            "hand tree");
}

}  // namespace keldo
