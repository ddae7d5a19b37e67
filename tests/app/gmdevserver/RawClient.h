#pragma once

#include <openssl/ssl.h>

#include <string>
#include <string_view>

namespace gmdev::testing {

// A loopback client for what curl will not do: stall before or inside the TLS handshake, trickle
// a request byte by byte, or send a head of any size. Blocking; it trusts any certificate.
class RawClient {
public:
    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool IsConnected() const { return _socket >= 0; }
    bool StartTls();
    // Through TLS once it is started, else as plain bytes.
    bool Send(std::string_view bytes);
    // Half-closes the connection: the server reads the end of what was sent.
    void FinishSending();
    // Whether the server closed the connection within timeoutMs (what it sent first is kept).
    bool ClosedWithin(int timeoutMs);
    // Everything received until the server closed the connection (or timeoutMs passed).
    std::string ReadUntilClosed(int timeoutMs);

private:
    int _socket = -1;
    SSL_CTX* _context = nullptr;
    SSL* _ssl = nullptr;
    bool _closed = false;
    std::string _received;
};

}  // namespace gmdev::testing
