#pragma once

#include <openssl/ssl.h>

#include <array>
#include <chrono>
#include <string>

#include <httplib.h>

#include "app/gmdevserver/server/ConnectionLimits.h"

namespace gmdev {

// One accepted TLS connection as the HTTP library's stream, held to the server's limits: every
// wait ends at the current deadline or when the server shuts down, and the head of each request
// (request line and header fields) is counted as it is read, so an oversized one is refused
// before it is all in memory.
class TlsStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // wakeFd turns readable when the server shuts down; socket stays owned by the caller.
    TlsStream(SSL_CTX* context, int socket, int wakeFd, const ConnectionLimits& limits);
    ~TlsStream() override;
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // The stream of the connection a request came in on (none for a request without TLS).
    static TlsStream* Of(const httplib::Request& request);

    bool IsValid() const { return _ssl != nullptr; }
    SSL* Ssl() const { return _ssl; }

    void SetDeadline(Clock::time_point deadline) { _deadline = deadline; }
    bool Handshake();
    // Waits until the next request begins to arrive or until idleUntil; true when it does.
    bool AwaitRequest(Clock::time_point idleUntil);
    // Starts counting the head of a new request.
    void BeginRequest();

    // Why the head of the current request was refused; empty while it was not.
    const std::string& HeadRefusal() const { return _headRefusal; }
    // Sends bytes past the library (the answer to a refused head).
    bool SendRaw(const std::string& bytes);

    // Reads and drops what the client still sends, until it stops, the deadline passes or
    // maxBytes went by, so closing does not reset the connection under an answer not yet read.
    void Drain(Clock::time_point deadline, size_t maxBytes);

    void RequestClose() { _closeRequested = true; }
    bool CloseRequested() const { return _closeRequested; }
    // A read ended without data (deadline, shutdown, end of stream or error): the connection
    // cannot carry another request.
    bool ReadFailed() const { return _readFailed; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return _socket; }

private:
    // Waits for the socket as OpenSSL asked (after a call that failed with sslError).
    bool WaitAfter(int sslError, Clock::time_point deadline);
    bool Wait(short events, Clock::time_point deadline) const;
    bool WriteAll(const char* data, size_t size);
    bool Fill();
    // Counts the next count buffered bytes into the head; returns how many may be handed out.
    size_t CountHead(size_t count);
    void RefuseHead(std::string reason);

    SSL* _ssl = nullptr;
    int _socket;
    int _wakeFd;
    ConnectionLimits _limits;
    Clock::time_point _deadline;
    bool _broken = false;
    bool _closeRequested = false;
    bool _readFailed = false;

    std::array<char, 16 * 1024> _buffer{};
    size_t _bufferAt = 0;
    size_t _bufferEnd = 0;

    bool _inHead = false;
    size_t _headBytes = 0;
    int _headLines = 0;
    size_t _lineBytes = 0;
    std::string _headRefusal;
};

}  // namespace gmdev
