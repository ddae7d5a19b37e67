/*
 * Jobs pass through one queue under one mutex: enqueue() either starts a thread or wakes a
 * sleeping one, and each thread loops in Work(), taking jobs from the front, until shutdown() has
 * set its flag and the queue is empty.
 */
#include "app/gmdevserver/server/ConnectionPool.h"

#include <algorithm>

namespace gmdev {

// At least one worker is allowed, since with a maximum of 0 no thread would start and jobs would
// wait forever.
ConnectionPool::ConnectionPool(size_t maxWorkers) : _maxWorkers(std::max<size_t>(1, maxWorkers)) {}

ConnectionPool::~ConnectionPool() { shutdown(); }

void ConnectionPool::enqueue(std::function<void()> job) {
    std::lock_guard lock(_mutex);
    _jobs.push_back(std::move(job));
    // Idle workers may not have woken for earlier jobs yet, so compare with everything queued.
    if (_jobs.size() > _idle && _workers.size() < _maxWorkers) {
        _workers.emplace_back([this] { Work(); });
    } else {
        _ready.notify_one();
    }
}

void ConnectionPool::shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(_mutex);
        _shuttingDown = true;
        // Taking the threads out of the member lets the destructor call shutdown() again with
        // nothing left to join. The joins happen after the lock is released, because workers need
        // the mutex to finish.
        workers.swap(_workers);
    }
    _ready.notify_all();
    for (auto& worker : workers) worker.join();
}

void ConnectionPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            ++_idle;
            _ready.wait(lock, [this] { return !_jobs.empty() || _shuttingDown; });
            --_idle;
            // An empty queue here means shutdown. While jobs remain the flag is ignored, so they
            // are still run.
            if (_jobs.empty()) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

}  // namespace gmdev
