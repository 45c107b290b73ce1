#pragma once
// How long a second copy looks for the running copy and waits for its answer.
namespace zuvo::fw {

struct hand_over_timing {
    int find_attempts = 40;
    int find_interval_ms = 25;
    int answer_timeout_ms = 10000;
};

}  // namespace zuvo::fw
