#pragma once
// The program's entry on Windows: assembles the configuration on a thread of its own, settles
// which copy this process is, and goes on with start-up. Never returns.
namespace zuvo::lib {

[[noreturn]] void run_windows();

}  // namespace zuvo::lib
