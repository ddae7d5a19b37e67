/*
 * Opens a blocking socket to a port on this machine and moves bytes over it, plain until StartTls
 * has made a TLS session and through that session afterwards. Sending and reading both choose
 * their path by whether _ssl is set, so StartTls has to follow the connection and precede
 * encrypted traffic. What is read gathers in _received, and _closed stays set once the end is
 * seen, so ReadUntilClosed also returns bytes that an earlier wait picked up.
 */
#include "tests/app/gmdevserver/RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace gmdev::testing {

RawClient::RawClient(int port) {
    _socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(_socket);
        _socket = -1;
    }
}

RawClient::~RawClient() {
    if (_ssl) SSL_free(_ssl);
    if (_context) SSL_CTX_free(_context);
    if (_socket >= 0) close(_socket);
}

bool RawClient::StartTls() {
    _context = SSL_CTX_new(TLS_client_method());
    _ssl = SSL_new(_context);
    SSL_set_fd(_ssl, _socket);
    return SSL_connect(_ssl) == 1;
}

bool RawClient::Send(std::string_view bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const auto rest = bytes.substr(sent);
        // On the plain path a send may take only part of the bytes, hence the loop, and
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE.
        const ssize_t count = _ssl ? SSL_write(_ssl, rest.data(), static_cast<int>(rest.size()))
                                   : send(_socket, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (count <= 0) return false;
        sent += static_cast<size_t>(count);
    }
    return true;
}

void RawClient::FinishSending() { shutdown(_socket, SHUT_WR); }

bool RawClient::ClosedWithin(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!_closed) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 && (!_ssl || SSL_pending(_ssl) == 0)) return false;
        pollfd ready{_socket, POLLIN, 0};
        // Bytes already decrypted inside the TLS session do not make the socket readable, so they
        // are drained first, without polling and even past the deadline.
        if ((!_ssl || SSL_pending(_ssl) == 0) &&
            poll(&ready, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) {
            return false;
        }
        char buffer[16 * 1024];
        const ssize_t count = _ssl ? SSL_read(_ssl, buffer, sizeof(buffer)) : recv(_socket, buffer, sizeof(buffer), 0);
        if (count <= 0) {
            _closed = true;
        } else {
            _received.append(buffer, static_cast<size_t>(count));
        }
    }
    return true;
}

std::string RawClient::ReadUntilClosed(int timeoutMs) {
    ClosedWithin(timeoutMs);
    return _received;
}

}  // namespace gmdev::testing
