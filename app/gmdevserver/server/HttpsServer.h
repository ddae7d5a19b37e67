#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <httplib.h>

#include "app/gmdevserver/server/ConnectionLimits.h"

namespace gmdev {

class TlsStream;

// The HTTP library's TLS server with the connections held by the server itself: the port is
// bound exclusively, every handshake and request must arrive within the deadline, oversized
// heads are answered with 431, and each waiting connection gets a worker of its own (up to the
// limit), so slow or idle clients cannot hold up the others.
class HttpsServer final : public httplib::SSLServer {
public:
    // Answers a refused head (on a worker thread): given why, returns the JSON body of the 431.
    using HeadRefusedHandler = std::function<std::string(const std::string& peer, const std::string& reason)>;

    HttpsServer(const std::filesystem::path& certificate, const std::filesystem::path& key,
                const ConnectionLimits& limits);
    ~HttpsServer() override;

    // Binds host:port (0 picks a free port) and returns the port. Throws std::runtime_error with
    // the reason ("port in use") when it cannot.
    int Bind(const std::string& host, int port);
    // Ends every open connection at once and stops listening.
    void Shutdown();

    void SetHeadRefusedHandler(HeadRefusedHandler handler) { _headRefused = std::move(handler); }

    // Closes the connection of this request once its answer is out (the rest of its body, say,
    // was never read).
    static void CloseAfterResponse(const httplib::Request& request, httplib::Response& response);

private:
    bool process_and_close_socket(socket_t sock) override;
    void Serve(TlsStream& stream);
    void AnswerRefusedHead(TlsStream& stream);

    ConnectionLimits _limits;
    int _wakeFd = -1;
    HeadRefusedHandler _headRefused;
};

}  // namespace gmdev
