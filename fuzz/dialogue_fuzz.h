// The fuzz target's checks, for the replay of recorded dialogues: the run
// of one input, with or without a test record, and its rules.
#ifndef FUZZ_DIALOGUE_FUZZ_H
#define FUZZ_DIALOGUE_FUZZ_H

#include <cstddef>
#include <cstdint>

// Runs the program on the input as its standard input, with --record on a
// temporary file when record is set, and checks every rule; a broken rule
// aborts with the rule and the output on standard error.
void check_dialogue(const uint8_t* data, std::size_t size, bool record);

#endif  // FUZZ_DIALOGUE_FUZZ_H
