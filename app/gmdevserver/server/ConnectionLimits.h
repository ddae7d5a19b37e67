#pragma once

#include <cstddef>

namespace gmdev {

// What one client connection may take of the server, so slow, idle or oversized clients cannot
// hold it up for the others.
struct ConnectionLimits {
    // The TLS handshake and the first request, or any later request (head and body), must have
    // arrived this long after they began.
    int requestDeadlineMs = 10000;
    // How long an open connection may wait for its next request.
    int keepAliveMs = 1000;
    // The request line and the header fields together; more is answered with 431.
    size_t maxHeaderBytes = 32 * 1024;
    int maxHeaderCount = 100;
    size_t maxBodyBytes = 1 << 20;
    // Connections served at once; later ones wait for a free worker.
    int maxWorkers = 512;
};

}  // namespace gmdev
