/*
 * Runs an HTTPS server whose handlers work on the library's threads while the test thread reads
 * what they recorded. The constructor binds the port before it starts the listening thread, so
 * Url() is usable at once, provided Running() is true. One mutex guards the recorded request, the
 * count of held requests and the release flag, and the condition variable wakes the held handlers.
 * The destructor releases them first, then stops the server and joins its thread.
 */
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// An HTTPS server on a loopback port, run on its own thread for the length of a test.
//   POST /echo   records the request (any size) and answers 200 "received"
//   POST /fail   answers 500 "server exploded"
//   POST /slow   holds the answer until Release() (or the server stops)
class TestHttpsServer {
public:
    struct Seen {
        int count = 0;
        std::string body;
        std::string contentType;
        std::string contentLength;
        bool expectHeader = false;
    };

    TestHttpsServer(const std::string& certPath, const std::string& keyPath)
        : _server(certPath.c_str(), keyPath.c_str()) {
        // Idle kept-alive connections are dropped after a second, so a client that keeps one open
        // can't hold up the join in the destructor for long.
        _server.set_keep_alive_timeout(1);
        _server.set_payload_max_length(64u << 20);
        // Read through a content reader: the plain route caps url-encoded bodies at 8 KiB.
        _server.Post("/echo", [this](const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& reader) {
            std::string body;
            reader([&](const char* data, size_t length) {
                body.append(data, length);
                return true;
            });
            {
                // The body is gathered before the lock is taken, so LastSeen() doesn't wait for an
                // upload and sees one request's fields together.
                std::lock_guard lock(_mutex);
                ++_seen.count;
                _seen.body = std::move(body);
                _seen.contentType = request.get_header_value("Content-Type");
                _seen.contentLength = request.get_header_value("Content-Length");
                _seen.expectHeader = request.has_header("Expect");
            }
            response.set_content("received", "text/plain");
        });
        _server.Post("/fail", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("server exploded", "text/plain");
        });
        _server.Post("/slow", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(_mutex);
            ++_slowArrived;
            // Waiting gives up the mutex, so further slow requests and SlowArrived() can get in.
            // The flag is the condition: a release that came before the wait isn't lost.
            _released.wait_for(lock, std::chrono::seconds(10), [this] { return _release; });
            response.set_content("late", "text/plain");
        });
        _port = _server.is_valid() ? _server.bind_to_any_port("127.0.0.1") : -1;
        if (_port > 0) _thread = std::thread([this] { _server.listen_after_bind(); });
    }

    ~TestHttpsServer() {
        Release();
        _server.stop();
        if (_thread.joinable()) _thread.join();
    }

    bool Running() const { return _port > 0; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(_port) + path; }

    Seen LastSeen() {
        std::lock_guard lock(_mutex);
        return _seen;
    }
    int SlowArrived() {
        std::lock_guard lock(_mutex);
        return _slowArrived;
    }
    void Release() {
        {
            std::lock_guard lock(_mutex);
            _release = true;
        }
        _released.notify_all();
    }

private:
    httplib::SSLServer _server;
    int _port = -1;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _released;
    bool _release = false;
    int _slowArrived = 0;
    Seen _seen;
};
