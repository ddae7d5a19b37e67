// gm-dev-server: a local HTTPS stand-in for the GM backend of Inkstride.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/gmdevserver/server/GmDevServer.h"

// NOLINTNEXTLINE(bugprone-exception-escape): only option setup is left outside the try; its faults end the program
int main(int argc, char** argv) {
    // The initial values of these fields are the program's defaults. capture_default_str() copies
    // them into the help text at the moment an option is added, so a default must be set before
    // its add_option call.
    gmdev::GmDevServerOptions options;
    bool report = false;
    bool quiet = false;
    // CLI11 writes into this string, which starts as the default folder and goes back into options
    // after the parse, so leaving out --data-dir keeps the default.
    std::string dataDir = options.dataDir.string();
    std::string requestLog;

    CLI::App app{"gm-dev-server: a local HTTPS stand-in for the GM backend"};
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
    app.add_option("--port", options.port, "port to listen on (0 picks a free one)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--data-dir", dataDir, "folder of the store, certificate and settings files")->capture_default_str();
    app.add_option("--game-id", options.gameId, "the game id clients must send")->capture_default_str();
    // Not echoed in --help; the environment keeps it out of the process list.
    app.add_option("--secret-key", options.secretKey, "the secret key clients must send (default: the development key)")
        ->envname("INKSTRIDE_GM_SECRET_KEY");
    app.add_option("--request-log", requestLog, "append every request as a JSON line to FILE");
    app.add_option("--fail-status", options.faults.failStatus, "answer with this HTTP status")
        ->check(CLI::Range(100, 599));
    app.add_option("--delay-ms", options.faults.delayMs, "answer this many milliseconds late")
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--malformed", options.faults.malformed, "answer with bodies that are not JSON");
    app.add_flag("--reject", options.faults.reject, "answer with \"ServerReturnCode\" 1");
    app.add_option("--fault-path", options.faults.paths,
                   "limit the faults to this path, e.g. /initialize (repeatable; default all)");
    app.add_option("--quality-setting", options.qualitySetting,
                   "\"qualitySetting\" of the handshake answer (0 leaves it out)")
        ->capture_default_str()
        ->check(CLI::Range(0, 10));
    app.add_option("--ab-test-id", options.abTestId, "A/B test new players are put in (0: none)")
        ->capture_default_str();
    app.add_flag("--quiet", quiet, "no line per request on stderr");
    app.add_flag("--report", report, "print what the store holds per player as JSON and exit");
    // The macro returns from main on --help and on a bad or out-of-range value, with CLI11's exit
    // code, so nothing below runs with half-read options.
    CLI11_PARSE(app, argc, argv);

    options.dataDir = dataDir;
    options.requestLog = requestLog;
    options.verbose = !quiet;

    try {
        // The report needs no running server. It is done before the signals are blocked, so Ctrl+C
        // still ends a long report in the usual way.
        if (report) {
            std::cout << gmdev::GmDevServer::ReportOf(options.dataDir).dump(2) << std::endl;
            return 0;
        }

        // Worker threads inherit this mask, so the signals reach only the sigwait below.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // This has to come before the server is built: a thread started earlier would keep the old
        // mask, and a SIGTERM delivered to it would end the process without Stop().
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        gmdev::GmDevServer server(options);
        server.Start();
        // The addresses are read after Start(), because with --port 0 the port is known only once
        // the socket is bound.
        std::printf("gm-dev-server: certificate %s\n", server.CertificatePath().c_str());
        std::printf("gm-dev-server: game id %d\n", options.gameId);
        std::printf("gm-dev-server: listening on %s\n", server.BaseUrl().c_str());
        std::printf("gm-dev-server: dashboard %s\n", server.DashboardUrl().c_str());
        // Output to a pipe or file is buffered in full, so without the flush a script waiting for
        // the address would see nothing while sigwait blocks.
        std::fflush(stdout);

        int received = 0;
        // A blocked signal that arrived during start-up stays pending and is returned here at
        // once, so it is not lost.
        sigwait(&signals, &received);
        std::fprintf(stderr, "gm-dev-server: stopping (signal %d)\n", received);
        // This runs on the main thread and not in a signal handler, so stopping may take locks and
        // join threads.
        server.Stop();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
