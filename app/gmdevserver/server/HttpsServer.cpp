/*
 * Serves each accepted connection on a pool worker: process_and_close_socket wraps the socket in a
 * TlsStream, completes the handshake under a deadline, and lets Serve loop over the requests that
 * arrive on it. The streams share _wakeFd, which Shutdown signals to end their waits, and take
 * their timeouts from _limits. A port has to be bound before the library's accept loop can run.
 */
#include "app/gmdevserver/server/HttpsServer.h"

#include <netdb.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/gmdevserver/server/ConnectionPool.h"
#include "app/gmdevserver/server/TlsStream.h"

namespace gmdev {

namespace {

using Clock = TlsStream::Clock;

// Serve does its own counting against this number; the library is given the same value in the
// constructor.
constexpr size_t RequestsPerConnection = 100;
// What a client may still send after a refusal before the connection is closed under it.
constexpr size_t MaxDrainedBytes = 64u << 20;

// Why host:port cannot be bound, found by trying it the way the server does.
std::string BindFailure(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int error = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0) {
        return gai_strerror(error);
    }
    std::string reason = "unknown error";
    const int sock = socket(found->ai_family, found->ai_socktype, found->ai_protocol);
    if (sock >= 0) {
        const int yes = 1;
        // The same option the server sets on its own socket; without it, old connections in
        // TIME_WAIT could make this probe fail for a different reason.
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (bind(sock, found->ai_addr, found->ai_addrlen) != 0) {
            // errno is read here because the close below may overwrite it. If the probe binds
            // after all, the reason stays "unknown error".
            reason = errno == EADDRINUSE ? "port in use" : std::strerror(errno);
        }
        close(sock);
    } else {
        reason = std::strerror(errno);
    }
    freeaddrinfo(found);
    return reason;
}

}  // namespace

HttpsServer::HttpsServer(const std::filesystem::path& certificate, const std::filesystem::path& key,
                         const ConnectionLimits& limits)
    : httplib::SSLServer(certificate.c_str(), key.c_str()), _limits(limits) {
    _wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (_wakeFd < 0) throw std::runtime_error(std::string("gm-dev-server: eventfd: ") + std::strerror(errno));
    // Runs when the listen loop starts; the library takes ownership of the returned pool.
    new_task_queue = [this] { return new ConnectionPool(static_cast<size_t>(_limits.maxWorkers)); };
    // The library's default adds SO_REUSEPORT, which lets a second server share the port and
    // split the clients between two stores.
    set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    set_payload_max_length(_limits.maxBodyBytes);
    set_keep_alive_max_count(RequestsPerConnection);
    // The library counts in whole seconds: 5500 ms becomes 5, and 500 ms would become 0, so it is
    // raised to 1. Serve waits with the exact milliseconds.
    set_keep_alive_timeout(std::max(1, _limits.keepAliveMs / 1000));
}

HttpsServer::~HttpsServer() {
    // Must come before the close, since it writes to _wakeFd.
    Shutdown();
    ::close(_wakeFd);
}

int HttpsServer::Bind(const std::string& host, int port) {
    // bind_to_port reports only success, so the requested port is returned itself;
    // bind_to_any_port yields the port it picked.
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        throw std::runtime_error("gm-dev-server: cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                 BindFailure(host, port));
    }
    // The library listens with a backlog of 5; a burst of clients should wait, not be refused.
    ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

void HttpsServer::Shutdown() {
    // An eventfd accepts only writes of eight bytes, hence the uint64_t.
    const uint64_t one = 1;
    // Level-triggered: every wait of every connection ends from now on.
    [[maybe_unused]] const ssize_t written = ::write(_wakeFd, &one, sizeof(one));
    stop();
}

void HttpsServer::CloseAfterResponse(const httplib::Request& request, httplib::Response& response) {
    // The header only informs the client; the flag set on the stream is what makes Serve drain and
    // close.
    response.set_header("Connection", "close");
    if (TlsStream* stream = TlsStream::Of(request)) stream->RequestClose();
}

bool HttpsServer::process_and_close_socket(socket_t sock) {
    {
        // The inner scope destroys the stream while the descriptor is still open; the socket is
        // closed only afterwards.
        TlsStream stream(ssl_context(), sock, _wakeFd, _limits);
        // Covers the handshake and the first request together, which is why Serve sets a new
        // deadline only from the second request on.
        stream.SetDeadline(Clock::now() + std::chrono::milliseconds(_limits.requestDeadlineMs));
        if (stream.IsValid() && stream.Handshake()) Serve(stream);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

void HttpsServer::Serve(TlsStream& stream) {
    const auto deadline = [this] { return Clock::now() + std::chrono::milliseconds(_limits.requestDeadlineMs); };
    for (size_t served = 0; svr_sock_ != INVALID_SOCKET; ++served) {
        if (served > 0) {
            // Idle time has its own limit; the request deadline starts once the wait has
            // succeeded.
            if (!stream.AwaitRequest(Clock::now() + std::chrono::milliseconds(_limits.keepAliveMs))) return;
            stream.SetDeadline(deadline());
        }
        stream.BeginRequest();
        // With a limit of 100, this is true when served is 99, the hundredth request.
        const bool last = served + 1 >= RequestsPerConnection;
        bool clientCloses = false;
        const bool answered =
            process_request(stream, last, clientCloses, [&](httplib::Request& request) { request.ssl = stream.Ssl(); });
        if (!stream.HeadRefusal().empty()) {
            AnswerRefusedHead(stream);
            // Closing a socket with unread input can reset the connection and lose the answer, so
            // what the client still sends is read first, bounded in time and bytes.
            stream.Drain(deadline(), MaxDrainedBytes);
            return;
        }
        if (stream.CloseRequested()) {
            stream.Drain(deadline(), MaxDrainedBytes);
            return;
        }
        if (!answered || clientCloses || last || stream.ReadFailed()) return;
    }
}

void HttpsServer::AnswerRefusedHead(TlsStream& stream) {
    std::string ip;
    int port = 0;
    stream.get_remote_ip_and_port(ip, port);
    // Without a handler the body is empty and Content-Length is 0.
    const std::string body = _headRefused ? _headRefused(ip + ":" + std::to_string(port), stream.HeadRefusal()) : "";
    stream.SendRaw(
        "HTTP/1.1 431 Request Header Fields Too Large\r\n"
        "Content-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(body.size()) +
        "\r\n"
        "Connection: close\r\n\r\n" +
        body);
}

}  // namespace gmdev
