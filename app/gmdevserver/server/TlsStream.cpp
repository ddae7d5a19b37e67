/*
 * Carries HTTP bytes over a non-blocking TLS socket, with poll doing the waiting so that no
 * OpenSSL call can block past a deadline. Incoming data goes from Fill into one plaintext buffer,
 * through CountHead while a request head is being read, and out of read; answers go through
 * WriteAll. The expected order is to check IsValid, set a deadline, run Handshake, then call
 * AwaitRequest and BeginRequest before a request is parsed. Once a head is refused, read fails and
 * write discards until the next BeginRequest.
 */
#include "app/gmdevserver/server/TlsStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <openssl/err.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace gmdev {

namespace {

// Rounds up, so 0.4 ms left becomes 1 and poll does not give up early. A past deadline becomes 0,
// which still reports a socket that is ready now; a negative timeout would make poll wait forever.
int MillisecondsUntil(TlsStream::Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TlsStream::Clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX));
}

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text));
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
        port = ntohs(v6.sin6_port);
    }
    // For any other address family ip becomes empty and port keeps the caller's value.
    ip = text;
}

}  // namespace

TlsStream::TlsStream(SSL_CTX* context, int socket, int wakeFd, const ConnectionLimits& limits)
    : _socket(socket), _wakeFd(wakeFd), _limits(limits) {
    // Without O_NONBLOCK an SSL_read or SSL_write could sit in the kernel and ignore both the
    // deadline and wakeFd. A failure here or below leaves _ssl null, which IsValid reports.
    const int flags = fcntl(socket, F_GETFL);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return;
    _ssl = SSL_new(context);
    if (_ssl && SSL_set_fd(_ssl, socket) != 1) {
        SSL_free(_ssl);
        _ssl = nullptr;
    }
    // Of finds its way back from a request through this pointer, so the stream must stay at the
    // same address while the SSL object lives.
    if (_ssl) SSL_set_app_data(_ssl, this);
}

TlsStream::~TlsStream() {
    if (!_ssl) return;
    // After a fatal error OpenSSL must not send close_notify.
    if (!_broken) SSL_shutdown(_ssl);
    // Frees the TLS state only; SSL_set_fd leaves the descriptor open for its owner.
    SSL_free(_ssl);
}

TlsStream* TlsStream::Of(const httplib::Request& request) {
    return request.ssl ? static_cast<TlsStream*>(SSL_get_app_data(request.ssl)) : nullptr;
}

bool TlsStream::Handshake() {
    for (;;) {
        // SSL_get_error also looks at this thread's error queue, so an old entry left there could
        // make a plain "try again" look like a fatal error. The read and write loops clear it for
        // the same reason.
        ERR_clear_error();
        const int result = SSL_accept(_ssl);
        if (result == 1) return true;
        if (!WaitAfter(SSL_get_error(_ssl, result), _deadline)) return false;
    }
}

bool TlsStream::AwaitRequest(Clock::time_point idleUntil) {
    // Bytes already decrypted no longer show on the socket, so polling alone could wait for a
    // request that has already arrived.
    if (_bufferAt < _bufferEnd || SSL_pending(_ssl) > 0) return true;
    return Wait(POLLIN, idleUntil);
}

// Must run before the library reads a request: without it the head is not counted, and an earlier
// refusal would keep blocking the stream. The buffer is left alone because it may already hold the
// start of this request.
void TlsStream::BeginRequest() {
    _inHead = true;
    _headBytes = 0;
    _headLines = 0;
    _lineBytes = 0;
    _headRefusal.clear();
}

bool TlsStream::Wait(short events, Clock::time_point deadline) const {
    pollfd fds[2] = {{_socket, events, 0}, {_wakeFd, POLLIN, 0}};
    for (;;) {
        const int ready = poll(fds, 2, MillisecondsUntil(deadline));
        // The time left is worked out again on the next turn, so signals do not extend the wait.
        if (ready < 0 && errno == EINTR) continue;
        // Shutdown is tested before the socket, so it wins even when data is ready.
        if (ready <= 0 || fds[1].revents != 0) return false;
        // A hang-up still lets OpenSSL read what arrived before it.
        return (fds[0].revents & (events | POLLHUP)) != 0;
    }
}

bool TlsStream::WaitAfter(int sslError, Clock::time_point deadline) {
    switch (sslError) {
        case SSL_ERROR_WANT_READ:
            return Wait(POLLIN, deadline);
        case SSL_ERROR_WANT_WRITE:
            return Wait(POLLOUT, deadline);
        case SSL_ERROR_SYSCALL:
        case SSL_ERROR_SSL:
            // Remembered so that read returns -1 instead of 0 and the destructor skips
            // SSL_shutdown.
            _broken = true;
            return false;
        // Includes the peer's orderly close_notify, which ends the read without marking the
        // connection broken.
        default:
            return false;
    }
}

// Replaces the whole buffer, so it may be called only when _bufferAt has reached _bufferEnd. A
// deadline, a shutdown and an end of stream all set _readFailed.
bool TlsStream::Fill() {
    for (;;) {
        ERR_clear_error();
        const int count = SSL_read(_ssl, _buffer.data(), static_cast<int>(_buffer.size()));
        if (count > 0) {
            _bufferAt = 0;
            _bufferEnd = static_cast<size_t>(count);
            return true;
        }
        if (!WaitAfter(SSL_get_error(_ssl, count), _deadline)) {
            _readFailed = true;
            return false;
        }
    }
}

void TlsStream::RefuseHead(std::string reason) {
    _headRefusal = std::move(reason);
    _inHead = false;
}

size_t TlsStream::CountHead(size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const char byte = _buffer[_bufferAt + i];
        ++_headBytes;
        if (byte == '\n') {
            // An empty line after at least one other line ends the head. The full count is
            // returned, so body bytes behind it in the same buffer are handed out but not counted.
            if (_lineBytes == 0 && _headLines > 0) {
                _inHead = false;
                return count;
            }
            ++_headLines;
            _lineBytes = 0;
        } else if (byte != '\r') {
            ++_lineBytes;
        }
        // The request line has its own limit in the library (414).
        if (_headLines > 0 && _lineBytes > CPPHTTPLIB_HEADER_MAX_LENGTH) {
            // The tests run after each byte, so a field is refused while it is still arriving, not
            // at its line end.
            RefuseHead("a header field is longer than " + std::to_string(CPPHTTPLIB_HEADER_MAX_LENGTH) + " bytes");
        } else if (_headLines - 1 > _limits.maxHeaderCount) {
            RefuseHead("more than " + std::to_string(_limits.maxHeaderCount) + " header fields");
        } else if (_headBytes > _limits.maxHeaderBytes) {
            RefuseHead("the header fields are larger than " + std::to_string(_limits.maxHeaderBytes) + " bytes");
        }
        if (!_headRefusal.empty()) return 0;
    }
    return count;
}

ssize_t TlsStream::read(char* ptr, size_t size) {
    if (!_headRefusal.empty()) return -1;
    // 0 tells the library the data ended (deadline, shutdown or close), -1 that the connection
    // failed.
    if (_bufferAt == _bufferEnd && !Fill()) return _broken ? -1 : 0;
    size_t count = std::min(size, _bufferEnd - _bufferAt);
    if (_inHead) {
        // Counted before copying, so the bytes of the piece that broke a limit never reach the
        // caller. Only bytes about to be consumed are passed in, so none is counted twice.
        count = CountHead(count);
        if (!_headRefusal.empty()) return -1;
    }
    std::memcpy(ptr, _buffer.data() + _bufferAt, count);
    _bufferAt += count;
    return static_cast<ssize_t>(count);
}

// Skips the refusal test in write, which would otherwise swallow this answer too.
bool TlsStream::SendRaw(const std::string& bytes) { return WriteAll(bytes.data(), bytes.size()); }

bool TlsStream::WriteAll(const char* data, size_t size) {
    // One deadline covers the whole block, however many writes it takes. It is separate from
    // _deadline, so an answer can still go out after the time for reading has run out.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(_limits.requestDeadlineMs);
    size_t written = 0;
    while (written < size) {
        ERR_clear_error();
        const int count = SSL_write(_ssl, data + written, static_cast<int>(std::min<size_t>(size - written, INT_MAX)));
        if (count > 0) {
            // After a wait, written is unchanged, so SSL_write is repeated with the same data and
            // length, as OpenSSL requires.
            written += static_cast<size_t>(count);
        } else if (!WaitAfter(SSL_get_error(_ssl, count), deadline)) {
            return false;
        }
    }
    return true;
}

void TlsStream::Drain(Clock::time_point deadline, size_t maxBytes) {
    size_t dropped = 0;
    while (dropped < maxBytes && Wait(POLLIN, deadline)) {
        // Takes raw TLS records past OpenSSL and uses _buffer as scratch space, so nothing can be
        // read from the stream afterwards. The total may pass maxBytes by less than one buffer.
        const ssize_t count = recv(_socket, _buffer.data(), _buffer.size(), 0);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return;
        if (count > 0) dropped += static_cast<size_t>(count);
    }
}

ssize_t TlsStream::write(const char* ptr, size_t size) {
    // The library answers a refused head with its own 400; the server sends 431 instead.
    if (!_headRefusal.empty()) return static_cast<ssize_t>(size);
    return WriteAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
}

bool TlsStream::is_readable() const {
    return _bufferAt < _bufferEnd || SSL_pending(_ssl) > 0 || Wait(POLLIN, _deadline);
}

bool TlsStream::is_writable() const {
    return Wait(POLLOUT, Clock::now() + std::chrono::milliseconds(_limits.requestDeadlineMs));
}

void TlsStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    // If the lookup fails, ip and port keep the caller's values.
    if (getpeername(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
}

void TlsStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
}

}  // namespace gmdev
