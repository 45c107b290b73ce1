#pragma once
// A second copy's side of the hand-over: find the running copy's message window, let that
// process take the foreground, and send it one WM_COPYDATA.
#include <cstdint>
#include <string_view>

#include "framework/hand_over_timing.h"
#include "framework/win32/instance_lock.h"
#include "support/result.h"

namespace zuvo::fw::win32 {

// An error says which step failed; callers of a second start treat every outcome alike.
result<void> send_hand_over(const instance_names& names, std::uint64_t kind, std::string_view payload,
                            const hand_over_timing& timing = {});

}  // namespace zuvo::fw::win32
