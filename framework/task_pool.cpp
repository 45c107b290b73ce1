/*
 * Runs tasks on detached threads that share one queue under one mutex. spawn adds a task and wakes
 * a worker, which takes the oldest one and runs it with the mutex free, so tasks can overlap and
 * can spawn others. Destroying the pool sets stopping, and workers then leave without running what
 * is still queued.
 */
#include "framework/task_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zuvo::fw {

struct task_pool::shared_state {
    unsigned worker_count;
    bool started = false;
    bool stopping = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
};

namespace {

void work(const std::shared_ptr<task_pool::shared_state>& state) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(state->mutex);
            // The condition is tested before sleeping, so a task queued while this worker was busy
            // is not missed.
            state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
            if (state->stopping) return;
            task = std::move(state->queue.front());
            state->queue.pop_front();
        }
        task();
    }
}

}  // namespace

task_pool::task_pool(unsigned worker_count) : state_(std::make_shared<shared_state>()) {
    // With no worker at all, tasks would stay queued for ever, so 0 becomes 1.
    state_->worker_count = worker_count == 0 ? 1 : worker_count;
}

task_pool::~task_pool() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
}

void task_pool::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->started) {
            state_->started = true;
            // New workers need the mutex held here, so they first see the queue with the task in
            // it.
            for (unsigned i = 0; i < state_->worker_count; ++i) std::thread([s = state_] { work(s); }).detach();
        }
        state_->queue.push_back(std::move(task));
    }
    state_->wake.notify_one();
}

}  // namespace zuvo::fw
