#pragma once
// The program's entry: assembles the configuration on a thread of its own, settles which copy
// this process is, and hands over to the GUI module. Never returns.
#include "framework/process_services.h"

namespace zuvo::lib {

[[noreturn]] void run(fw::process_services& process);

}  // namespace zuvo::lib
