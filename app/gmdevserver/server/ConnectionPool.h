#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

namespace gmdev {

// The worker pool behind the server's connections: a thread per waiting connection, up to a
// maximum, so a few slow clients never leave the others queued behind them.
class ConnectionPool final : public httplib::TaskQueue {
public:
    explicit ConnectionPool(size_t maxWorkers);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs the queued jobs to their end, then joins the workers.
    void shutdown() override;

private:
    void Work();

    const size_t _maxWorkers;
    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<std::function<void()>> _jobs;
    std::vector<std::thread> _workers;
    size_t _idle = 0;
    bool _shuttingDown = false;
};

}  // namespace gmdev
