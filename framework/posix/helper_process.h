#pragma once
// A helper program run as a child: its standard input and output are one end of a socket pair,
// so that a helper that ended early makes a write fail instead of raising SIGPIPE here.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/result.h"

namespace zuvo::fw::posix {

// Starts `program` (no arguments but its name, this process's environment, no other descriptor,
// moved at once to the idle scheduling class and I/O priority where the system has them),
// writes `input` and ends its input, then reads its output until it ends and waits for it. An
// output longer than `max_output` ends the helper and is an error; so is an exit other than 0.
result<std::string> run_helper_program(const std::filesystem::path& program, std::string_view input,
                                       std::size_t max_output);

// The nice value a helper runs at, below the window's processes; it counts where the idle
// scheduling class is refused.
inline constexpr int helper_niceness = 10;

// Called by a helper at its start: it is ended (SIGKILL) when the thread that started it ends, and
// it takes the idle scheduling class and I/O priority and the nice value helper_niceness.
void end_with_starter();

}  // namespace zuvo::fw::posix
