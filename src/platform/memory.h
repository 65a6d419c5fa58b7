#pragma once

namespace keldo {

// Hands the heap's free pages back to the system. Memory freed in many small blocks (one
// string per genome) stays with the process and cannot serve a later large block, which the
// allocator maps apart; without this the peak holds both.
void return_free_memory();

}  // namespace keldo
