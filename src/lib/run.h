#pragma once
// The program's entry: assembles the configuration on a thread of its own, settles which copy
// this process is, and hands over to the shell module. Never returns.
namespace zuvo::lib {

[[noreturn]] void run(int argc, char** argv);

}  // namespace zuvo::lib
