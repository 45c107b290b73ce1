#pragma once
// The background worker pool. Started with the first task; tasks run detached and are abandoned,
// not awaited, when the process ends.
#include <functional>
#include <memory>

namespace zuvo::fw {

class task_pool {
public:
    explicit task_pool(unsigned worker_count);
    ~task_pool();
    task_pool(const task_pool&) = delete;
    task_pool& operator=(const task_pool&) = delete;

    void spawn(std::function<void()> task);

    struct shared_state;

private:
    // Workers hold the state too, so a worker still inside a long task outlives the pool safely.
    std::shared_ptr<shared_state> state_;
};

}  // namespace zuvo::fw
