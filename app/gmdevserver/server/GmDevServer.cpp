/*
 * Runs an HTTPS server that answers the game clients' form requests, stores what they send and can
 * inject faults. Start prepares the data directory, certificate, settings, store and dashboard,
 * then listens on its own thread until Stop. A request goes from HandleWithBody or the GET route
 * to Handle, which picks a refusal, a fault or Dispatch; Dispatch checks the fields and the
 * identity and calls one method per path. Those methods validate first and write to the store
 * last, reporting bad input by throwing RequestError. Request threads share the faults and the
 * stop flag with the owner's thread, each under its own mutex.
 */
#include "app/gmdevserver/server/GmDevServer.h"

#include <csignal>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include <httplib.h>

#include "app/gmdevserver/server/Dashboard.h"
#include "app/gmdevserver/server/DashboardApi.h"
#include "app/gmdevserver/server/FormBody.h"
#include "app/gmdevserver/server/GmStore.h"
#include "app/gmdevserver/server/HttpsServer.h"
#include "app/gmdevserver/server/RecentRequests.h"
#include "app/gmdevserver/server/RequestLog.h"
#include "app/gmdevserver/server/Secrets.h"
#include "app/gmdevserver/server/SelfSignedCertificate.h"
#include "app/gmdevserver/server/SettingsFiles.h"
#include "app/gmdevserver/server/Utf8.h"

namespace gmdev {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// CheckIdentity compares this as text, not as a number, so "1.20" is refused as well.
constexpr const char* ClientApiVersion = "1.2";

// "ServerReturnCode" values of this server's answers.
enum ReturnCode : int {
    Success = 0,
    Rejected = 1,        // the --reject fault
    InvalidRequest = 2,  // a field is missing or malformed
    UnknownPlayer = 3,
    UnknownPath = 4,
    ReceiptTaken = 5,  // the receipt was stored for another player
    // Authentication failures, server faults and injected failures: the clients keep their
    // data and retry on -1.
    Failure = -1,
};

// A request the server refuses; the message names the field, never a secret value.
struct RequestError {
    // Dispatch puts httpStatus on the response and returnCode into "ServerReturnCode". The type
    // does not derive from std::exception, so it needs its own catch clause there.
    int httpStatus;
    int returnCode;
    std::string message;
};

// Being noreturn lets callers use a value right after the check that guards it, and lets
// ParseJsonText end in a catch block without a return.
[[noreturn]] void Invalid(const std::string& message) { throw RequestError{400, InvalidRequest, message}; }

// Removes GmBasePath when a "/" follows it, and otherwise returns the path unchanged. Handle
// relies on that: an unchanged path means the request came without the base. The test for "/"
// keeps a longer first segment that merely starts like the base from matching.
std::string StripBase(const std::string& path) {
    const std::string base = GmBasePath;
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/') {
        return path.substr(base.size());
    }
    return path;
}

// Expects a path without the base, as StripBase returns it.
bool IsGmPath(const std::string& path) {
    const auto& paths = GmPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Accepts a whole decimal number that fills the text. "12a" stops before the end, " 12" and "+12"
// do not start with a digit or "-", and a number beyond 64 bits sets the error; each gives none.
std::optional<int64_t> ParseInteger(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// A decimal number in the invariant format ("1.3", "0.99").
std::optional<double> ParseDecimal(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent, so "1e3" stops at the "e" and is refused. from_chars
    // does accept "inf" and "nan", which is why the result is also tested for being finite.
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Typed, validated access to a request's form.
class FormReader {
public:
    // Keeps a reference, so the fields must outlive the reader and the pointers and references it
    // hands out.
    explicit FormReader(const FormFields& fields) : _fields(fields) {}

    const std::string* Find(const char* name) const { return FindField(_fields, name); }

    // Requires the field to be present but lets it be empty; NonEmptyText refuses that too.
    // Optional fields go through Find, which gives null when the field was not sent.
    const std::string& Text(const char* name) const {
        const std::string* value = Find(name);
        if (!value) Invalid(std::string("missing field \"") + name + "\"");
        return *value;
    }
    const std::string& NonEmptyText(const char* name) const {
        const std::string& value = Text(name);
        if (value.empty()) Invalid(std::string("field \"") + name + "\" is empty");
        return value;
    }
    // Both bounds are inclusive. The message names the field and the range but not the value that
    // was sent.
    int64_t Integer(const char* name, int64_t min, int64_t max) const {
        const auto value = ParseInteger(Text(name));
        if (!value || *value < min || *value > max) {
            Invalid(std::string("field \"") + name + "\" must be a whole number from " + std::to_string(min) + " to " +
                    std::to_string(max));
        }
        return *value;
    }
    // The cast loses nothing as long as the bounds given lie within 32 bits, as the defaults do.
    // Callers usually narrow just the lower one.
    int32_t Int32(const char* name, int64_t min = std::numeric_limits<int32_t>::min(),
                  int64_t max = std::numeric_limits<int32_t>::max()) const {
        return static_cast<int32_t>(Integer(name, min, max));
    }
    // Takes the numbers 0 and 1; "true" or an empty text is refused by Integer.
    bool Flag(const char* name) const { return Integer(name, 0, 1) == 1; }

private:
    const FormFields& _fields;
};

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Answer(int returnCode, const std::string& error = {}) {
    Json answer{{"ServerReturnCode", returnCode}};
    if (!error.empty()) answer["error"] = error;
    // With the replace handler, invalid UTF-8 in the error text becomes a replacement character.
    // The default handler would throw while the refusal is being written.
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Every field is checked before anything reads it: invalid UTF-8 is refused, never stored, and
// no message built from a field can carry it.
void CheckFields(const FormFields& fields) {
    // The views point into the fields, which outlive this set.
    std::unordered_set<std::string_view> names;
    for (const auto& [name, value] : fields) {
        // The name is checked before the value because the next two messages quote it.
        if (!IsValidUtf8(name)) Invalid("a field name is not valid UTF-8");
        if (!IsValidUtf8(value)) Invalid("field \"" + name + "\" is not valid UTF-8");
        // FindField returns the first match, so a second field of the same name would otherwise be
        // ignored without notice.
        if (!names.insert(name).second) Invalid("field \"" + name + "\" is sent twice");
    }
}

// The optional "requestId" a client sends so that a repeat of the request is stored once.
std::optional<std::string> RequestIdOf(const FormReader& form) {
    constexpr size_t MaxLength = 128;
    const std::string* requestId = form.Find("requestId");
    if (!requestId) return std::nullopt;
    // The length is counted in bytes, so a text with multi-byte characters reaches the limit with
    // fewer than 128 characters.
    if (requestId->empty() || requestId->size() > MaxLength) {
        Invalid("field \"requestId\" must be 1 to " + std::to_string(MaxLength) + " bytes long");
    }
    return *requestId;
}

Json ParseJsonText(const std::string& text, const char* field) {
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception&) {
        Invalid(std::string("field \"") + field + "\" is not valid JSON");
    }
}

// Reads a whole number within min and max, both inclusive. A JSON number with a fraction part,
// even 3.0, is not an integer here and is refused. max must not be negative, because it is
// compared as an unsigned number below.
int64_t JsonInteger(const Json& object, const char* key, int64_t min, int64_t max, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        Invalid(where + ": \"" + key + "\" must be a whole number");
    }
    // Tested before the conversion to int64_t, where a number above the signed range would wrap:
    // 18446744073709551615 would read as -1 and could pass a range that includes it.
    if (found->is_number_unsigned() && found->get<uint64_t>() > static_cast<uint64_t>(max)) {
        Invalid(where + ": \"" + key + "\" is out of range");
    }
    const int64_t value = found->get<int64_t>();
    if (value < min || value > max) Invalid(where + ": \"" + key + "\" is out of range");
    return value;
}

std::string JsonText(const Json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        Invalid(where + ": \"" + key + "\" must be a text");
    }
    return found->get<std::string>();
}

constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();

// Session entry keys are the player id and a time in seconds: "<id>_<seconds>".
bool IsSessionKey(const std::string& key) {
    const size_t underscore = key.find('_');
    if (underscore == std::string::npos) return false;
    const auto player = ParseInteger(std::string_view(key).substr(0, underscore));
    const auto seconds = ParseInteger(std::string_view(key).substr(underscore + 1));
    return player && seconds && *player > 0 && *seconds >= 0;
}

Json KeyList(const std::vector<std::string>& keys) {
    // Starting from an explicit array makes an empty list print as [] instead of null.
    Json list = Json::array();
    for (const auto& key : keys) list.push_back(key);
    return list;
}

}  // namespace

// The served paths without GmBasePath. Handle answers 404 for others, and ValidateFaults refuses
// them as fault paths. A path added here also needs its branch in Dispatch, whose last else takes
// whatever is left.
const std::vector<std::string>& GmPaths() {
    static const std::vector<std::string> paths{
        "/initialize",
        "/performance",
        "/updatePlayerProgress",
        "/updateSession",
        "/updateSessionData",
        "/updateSessionDataSuccess",
        "/payment",
        "/updatePlayerPushAttributes",
        "/updatePlayerAbTestAttributes",
        "/updatePlayerAdvertiserId",
    };
    return paths;
}

// Start and SetFaults both call this before they take over new faults. A failStatus of 0 means no
// failure is injected, so it is exempt from the 100 to 599 range. Fault paths may be written with
// or without the base.
void ValidateFaults(const FaultOptions& faults) {
    if (faults.failStatus != 0 && (faults.failStatus < 100 || faults.failStatus > 599)) {
        throw std::invalid_argument("gm-dev-server: the fail status must be an HTTP status (100-599)");
    }
    if (faults.delayMs < 0) throw std::invalid_argument("gm-dev-server: the delay must not be negative");
    for (const auto& path : faults.paths) {
        if (!IsGmPath(StripBase(path))) {
            throw std::invalid_argument("gm-dev-server: unknown fault path " + path);
        }
    }
}

bool FaultOptions::AppliesTo(const std::string& path) const {
    // An empty list means the faults apply to every path, including those this server does not
    // know.
    if (paths.empty()) return true;
    const std::string wanted = StripBase(path);
    return std::any_of(paths.begin(), paths.end(),
                       [&](const std::string& candidate) { return StripBase(candidate) == wanted; });
}

// Holds the server's state and request handling. The data members are public because the
// GmDevServer methods at the end read them directly. The store, the request log and the dashboard
// remain after Stop; the HTTPS server and its thread do not.
class GmDevServer::Impl {
public:
    explicit Impl(GmDevServerOptions options) : _options(std::move(options)) {}
    ~Impl() { Stop(); }

    void Start();
    void Stop();
    // "https://<host>:<port>"
    std::string Origin() const { return "https://" + _options.host + ":" + std::to_string(_port); }

    GmDevServerOptions _options;
    // Empty until the first Start; CertificatePath uses that to tell whether it must work out the
    // directory itself.
    fs::path _dataDir;
    std::unique_ptr<GmStore> _store;
    std::unique_ptr<SettingsFiles> _settings;
    RequestLog _requestLog;
    // Set while the server runs and null otherwise. Start, Stop and IsRunning go by this pointer.
    std::unique_ptr<HttpsServer> _server;
    RecentRequests _recent;
    std::unique_ptr<DashboardApi> _dashboardApi;
    std::unique_ptr<Dashboard> _dashboard;
    std::thread _thread;
    // Set by the listening thread when its accept loop returns, so that Start does not wait
    // forever for a loop that ended at once.
    std::atomic<bool> _listenEnded{false};
    // The port Bind returned. It is 0 before the first bind and keeps its last value after Stop.
    int _port = 0;

    // Guards _faults, which SetFaults may replace while requests are running. Readers copy the
    // faults under the lock and work on the copy.
    std::mutex _faultMutex;
    FaultOptions _faults;

    // Guards _stopping, the condition that WaitMs sleeps on. Stop sets it and the next Start
    // clears it.
    std::mutex _stopMutex;
    std::condition_variable _stopSignal;
    bool _stopping = false;

private:
    void HandleWithBody(const httplib::Request& request, httplib::Response& response,
                        const httplib::ContentReader& reader);
    void RefuseBody(const httplib::Request& request, httplib::Response& response, bool tooLarge);
    void Handle(const httplib::Request& request, const std::string& body, httplib::Response& response);
    void LogRequest(const httplib::Request& request, const FormFields* fields, const std::string& refusal = {});
    // Keeps the request for the dashboard's list of the last requests.
    void Remember(const httplib::Request& request, const FormFields* fields, const httplib::Response& response,
                  std::vector<std::string> faults);
    Json ServerJson();
    void Dispatch(const std::string& path, const FormFields& fields, httplib::Response& response);
    void CheckIdentity(const FormReader& form) const;
    int64_t KnownPlayer(const FormReader& form) const;
    void WaitMs(int milliseconds);
    void Note(const std::string& line) const;

    std::string Initialize(const FormReader& form);
    std::string Performance(const FormReader& form);
    std::string UpdatePlayerProgress(const FormReader& form);
    std::string UpdateSession(const FormReader& form);
    std::string UpdateSessionData(const FormReader& form);
    std::string UpdateSessionDataSuccess(const FormReader& form);
    std::string Payment(const FormReader& form);
    std::string UpdatePlayerPushAttributes(const FormReader& form);
    std::string UpdatePlayerAbTestAttributes(const FormReader& form);
    std::string UpdatePlayerAdvertiserId(const FormReader& form);
};

void GmDevServer::Impl::Note(const std::string& line) const {
    if (_options.verbose) std::fprintf(stderr, "gm-dev-server: %s\n", line.c_str());
}

// Prepares everything a request needs before the port is bound, then returns once the accept loop
// runs. Setup failures are thrown, and because _server is assigned after the bind, a failure up to
// there leaves the object not running, so Start can be called again. It can also be called again
// after Stop.
void GmDevServer::Impl::Start() {
    if (_server) throw std::runtime_error("gm-dev-server: already running");
    if (_options.secretKey.empty()) throw std::runtime_error("gm-dev-server: the secret key is empty");
    if (_options.gameId == 0) throw std::runtime_error("gm-dev-server: the game id must not be 0");
    ValidateFaults(_options.faults);
    {
        std::lock_guard lock(_faultMutex);
        // Each Start goes back to the faults from the options, so those set earlier through
        // SetFaults do not carry over.
        _faults = _options.faults;
    }

    // Made absolute once, so a later change of the working directory does not move the files.
    _dataDir = fs::absolute(_options.dataDir);
    // The result is true when the directory was created by this call. The permissions of a
    // directory that already existed are left as they are.
    if (fs::create_directories(_dataDir)) {
        // It holds the private key.
        fs::permissions(_dataDir, fs::perms::owner_all, fs::perm_options::replace);
    }
    const fs::path certPath = _dataDir / "cert.pem";
    const fs::path keyPath = _dataDir / "key.pem";
    // Must come before the HttpsServer is built, since that loads both files.
    if (EnsureSelfSignedCertificate(certPath, keyPath)) Note("created certificate " + certPath.string());

    _settings = std::make_unique<SettingsFiles>(_dataDir);
    _settings->EnsureDefaults();
    _settings->GameSettingsText();  // refuse to start on a broken file rather than on the first handshake
    _settings->RemoteSettingsText();

    // Kept from an earlier run: after Stop, Report still reads this store, and a second Start goes
    // on with it.
    if (!_store) _store = std::make_unique<GmStore>(_dataDir / GmStore::FileName);
    // An empty path means no request log. A log opened by an earlier run stays open and is not
    // opened a second time.
    if (!_options.requestLog.empty() && !_requestLog.IsOpen()) _requestLog.Open(_options.requestLog);
    // ServerJson is passed as a function rather than as a value because the port is not known yet
    // and the faults can change later.
    _dashboardApi =
        std::make_unique<DashboardApi>(_dataDir / GmStore::FileName, _recent, [this] { return ServerJson(); });
    // Without a token in the options, each Start draws a new random one.
    _dashboard = std::make_unique<Dashboard>(_options.dashboardToken.empty() ? RandomHex(24) : _options.dashboardToken,
                                             *_dashboardApi, _options.chartJs);

    // A client that hangs up mid-answer must not end the process (OpenSSL writes to the socket).
    struct sigaction current {};
    // Replaces just the default action. A handler that the surrounding program has installed for
    // this signal stays in place.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        std::signal(SIGPIPE, SIG_IGN);
    }

    auto server = std::make_unique<HttpsServer>(certPath, keyPath, _options.limits);
    if (!server->is_valid()) {
        throw std::runtime_error("gm-dev-server: cannot load " + certPath.string() + " and " + keyPath.string() +
                                 " (delete both to create new ones)");
    }
    // Headers and body go out in separate writes; without this Nagle holds the body ~40 ms.
    server->set_tcp_nodelay(true);
    // Bodies are read here rather than by the library, whose own limit for forms is 8 KiB.
    const auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) { HandleWithBody(request, response, reader); };
    // The patterns match every path because Handle does its own routing. Other methods than POST
    // are routed too, so that they get this server's JSON answer with 405 and appear among the
    // recent requests.
    server->Post(".*", withBody);
    server->Put(".*", withBody);
    server->Patch(".*", withBody);
    server->Delete(".*", withBody);
    server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, request.body, response);
    });
    // Reached by exceptions that leave the handlers above, for example from the dashboard or the
    // request log. Errors from the path methods are already answered in Dispatch.
    server->set_exception_handler(
        [this](const httplib::Request&, httplib::Response& response, const std::exception_ptr&) {
            Note("internal error");
            response.status = 500;
            response.set_content(Answer(Failure, "internal error"), "application/json");
        });
    server->SetHeadRefusedHandler([this](const std::string& peer, const std::string& reason) {
        Note("refused a request from " + peer + ": " + reason);
        // There is no parsed request at this point, so the entry has an empty method and a
        // placeholder for the path. It is added directly because Remember needs a request and a
        // response.
        _recent.Add({NowMs(), "", "(head not read)", 431, InvalidRequest, std::nullopt, {}, reason});
        return Answer(InvalidRequest, reason);
    });
    // Bound before the thread starts, so Origin already has the port when the first request comes
    // in.
    _port = server->Bind(_options.host, _options.port);

    {
        std::lock_guard lock(_stopMutex);
        // Still true after an earlier Stop. If it stayed so, WaitMs would return at once and
        // injected delays would have no effect.
        _stopping = false;
    }
    _listenEnded = false;
    // The thread uses the plain pointer while _server owns the object. Hence the thread must be
    // joined before _server is reset, here and in Stop.
    httplib::SSLServer* raw = server.get();
    _server = std::move(server);
    _thread = std::thread([this, raw] {
        raw->listen_after_bind();
        _listenEnded = true;
    });
    // stop() only takes effect once the accept loop runs, so wait for it.
    while (!_server->is_running() && !_listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop ended, so the thread is finished or about to be. Joining it and clearing _server
    // brings the object back to the stopped state before the exception leaves.
    if (_listenEnded) {
        _thread.join();
        _server.reset();
        throw std::runtime_error("gm-dev-server: the server did not start");
    }
}

// Does nothing when the server is not running, so the destructor can call it after an explicit
// Stop. The order matters: sleeping requests are woken first, then the server is shut down, then
// the thread is joined, and the server object goes last because the thread still uses it.
void GmDevServer::Impl::Stop() {
    if (!_server) return;
    {
        // The flag changes under the mutex, so a request cannot test it, miss the notification and
        // then sleep through its full delay.
        std::lock_guard lock(_stopMutex);
        _stopping = true;
    }
    _stopSignal.notify_all();
    _server->Shutdown();
    if (_thread.joinable()) _thread.join();
    _server.reset();
}

// Sleeps for an injected delay but ends early when Stop sets the flag, and returns at once if it
// is already set. The condition also keeps a spurious wake-up from cutting the delay short.
void GmDevServer::Impl::WaitMs(int milliseconds) {
    std::unique_lock lock(_stopMutex);
    _stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return _stopping; });
}

void GmDevServer::Impl::HandleWithBody(const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& reader) {
    std::string body;
    bool tooLarge = false;
    const bool complete = reader([&](const char* data, size_t length) {
        // Checked before appending, so the body does not grow past the limit: with a limit of 100
        // bytes and 90 held, a piece of 20 is refused, while one of 10 still fits. Returning false
        // stops the reading and makes the reader report failure.
        if (body.size() + length > _options.limits.maxBodyBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    // The library refuses a declared length over the limit itself, with 413.
    if (!complete) {
        RefuseBody(request, response, tooLarge || response.status == 413);
        return;
    }
    Handle(request, body, response);
}

// Answers a request whose body was not read to its end, with 413 for a body over the limit and 400
// for one that broke off. Handle is not called, so no faults apply and nothing is stored.
void GmDevServer::Impl::RefuseBody(const httplib::Request& request, httplib::Response& response, bool tooLarge) {
    const std::string reason =
        tooLarge ? "the body is larger than " + std::to_string(_options.limits.maxBodyBytes) + " bytes"
                 : "the body did not arrive whole";
    LogRequest(request, nullptr, reason);
    response.status = tooLarge ? 413 : 400;
    response.set_content(Answer(InvalidRequest, reason), "application/json");
    // What is left of the body is never read, so the connection cannot carry another request.
    HttpsServer::CloseAfterResponse(request, response);
    // Comes after the response is filled in, because Remember takes the status, the code and the
    // note from it.
    Remember(request, nullptr, response, {});
    Note("refused " + request.method + " " + request.path + ": " + reason);
}

// fields is null when the body was refused or is not a well-formed form. refusal stays empty for
// requests that reach Handle.
void GmDevServer::Impl::LogRequest(const httplib::Request& request, const FormFields* fields,
                                   const std::string& refusal) {
    if (!_requestLog.IsOpen()) return;
    _requestLog.Write(request.path, fields, {request.headers.begin(), request.headers.end()}, refusal);
}

void GmDevServer::Impl::Remember(const httplib::Request& request, const FormFields* fields,
                                 const httplib::Response& response, std::vector<std::string> faults) {
    RequestSummary summary{NowMs(),      request.method, request.path,      response.status,
                           std::nullopt, std::nullopt,   std::move(faults), {}};
    // Parsed without exceptions: a body that is not JSON, such as the malformed fault or an empty
    // one, gives a discarded value that is not an object, and the summary then stays without a
    // code and note.
    const Json answer = Json::parse(response.body, nullptr, false);
    if (answer.is_object()) {
        if (answer.contains("ServerReturnCode") && answer["ServerReturnCode"].is_number_integer()) {
            summary.returnCode = answer["ServerReturnCode"].get<int>();
        }
        if (answer.contains("error") && answer["error"].is_string()) summary.note = answer["error"];
        if (answer.contains("playerId") && answer["playerId"].is_number_integer()) {
            summary.playerId = answer["playerId"].get<int64_t>();
        }
    }
    // A player id in the form replaces the one from the answer. The answer's id serves for the
    // handshake, where the client does not have to send one. Text that is not a number is ignored.
    if (const std::string* playerId = fields ? FindField(*fields, "playerId") : nullptr) {
        if (const auto parsed = ParseInteger(*playerId)) summary.playerId = *parsed;
    }
    _recent.Add(std::move(summary));
}

Json GmDevServer::Impl::ServerJson() {
    // Copied under the lock, so the JSON is built from one consistent set of faults without
    // holding up requests.
    FaultOptions faults;
    {
        std::lock_guard lock(_faultMutex);
        faults = _faults;
    }
    return {{"baseUrl", Origin() + GmBasePath},
            {"gameId", _options.gameId},
            {"qualitySetting", _options.qualitySetting},
            {"abTestId", _options.abTestId},
            {"faults",
             {{"failStatus", faults.failStatus},
              {"delayMs", faults.delayMs},
              {"malformed", faults.malformed},
              {"reject", faults.reject},
              {"paths", faults.paths}}}};
}

// Decides what a request gets. The method and the path are checked first, then the faults in the
// order failStatus, malformed, reject, and after them the form itself. The first match wins, so
// with failStatus and reject both set the client sees failStatus. An injected answer replaces
// Dispatch, which means that nothing is stored for it.
void GmDevServer::Impl::Handle(const httplib::Request& request, const std::string& body, httplib::Response& response) {
    // Dashboard requests carry its token: they stay out of the request log.
    if (Dashboard::IsDashboardPath(request.path)) {
        _dashboard->Serve(request, response);
        return;
    }
    // Browsers ask for it with every page; it is no client's request.
    if (request.path == "/favicon.ico") {
        response.status = 204;
        return;
    }
    // Parsed before the routing so that refused requests are logged with their fields too. A
    // broken form is not refused here but further down, after the faults.
    const std::optional<FormFields> fields = ParseFormBody(body);
    LogRequest(request, fields ? &*fields : nullptr);

    // One copy serves the whole request. A SetFaults call that comes in meanwhile takes effect
    // with later requests.
    FaultOptions faults;
    {
        std::lock_guard lock(_faultMutex);
        faults = _faults;
    }
    const bool faulty = faults.AppliesTo(request.path);
    const std::string path = StripBase(request.path);

    // Names the faults that shaped this answer, for the list of recent requests.
    std::vector<std::string> shaped;
    if (request.method != "POST") {
        response.status = 405;
        response.set_content(Answer(InvalidRequest, "only POST is served"), "application/json");
    } else if (path == request.path || !IsGmPath(path)) {
        response.status = 404;
        response.set_content(Answer(UnknownPath, "unknown path"), "application/json");
    } else if (faulty && faults.failStatus != 0) {
        shaped.push_back("failStatus " + std::to_string(faults.failStatus));
        response.status = faults.failStatus;
        response.set_content(Answer(Failure, "injected failure"), "application/json");
    } else if (faulty && faults.malformed) {
        shaped.push_back("malformed");
        response.status = 200;
        response.set_content("<html><body>gm-dev-server: malformed answer</body></html>", "text/html");
    } else if (faulty && faults.reject) {
        shaped.push_back("reject");
        response.status = 200;
        response.set_content(Answer(Rejected, "injected rejection"), "application/json");
    } else if (!fields) {
        response.status = 400;
        response.set_content(Answer(InvalidRequest, "the body is not a well-formed form"), "application/json");
    } else {
        Dispatch(path, *fields, response);
    }

    // The delay comes after the work, so a client that gives up waiting has its data stored all
    // the same. It is added to whatever answer was chosen, refusals and other faults included.
    if (faulty && faults.delayMs > 0) {
        shaped.push_back("delayMs " + std::to_string(faults.delayMs));
        WaitMs(faults.delayMs);
    }
    Remember(request, fields ? &*fields : nullptr, response, std::move(shaped));
    Note(request.method + " " + request.path + " -> " + std::to_string(response.status));
}

// Expects a path from GmPaths without the base. The answer is written to the response once a path
// method has returned, so a throw leaves no half-made answer behind. RequestError carries its own
// status and message; other exceptions give 500 with a fixed text, and their details go to Note.
void GmDevServer::Impl::Dispatch(const std::string& path, const FormFields& fields, httplib::Response& response) {
    const FormReader form(fields);
    try {
        // Goes before CheckIdentity, which quotes the client's version in its message and so needs
        // it to be valid UTF-8.
        CheckFields(fields);
        CheckIdentity(form);
        std::string body;
        if (path == "/initialize")
            body = Initialize(form);
        else if (path == "/performance")
            body = Performance(form);
        else if (path == "/updatePlayerProgress")
            body = UpdatePlayerProgress(form);
        else if (path == "/updateSession")
            body = UpdateSession(form);
        else if (path == "/updateSessionData")
            body = UpdateSessionData(form);
        else if (path == "/updateSessionDataSuccess")
            body = UpdateSessionDataSuccess(form);
        else if (path == "/payment")
            body = Payment(form);
        else if (path == "/updatePlayerPushAttributes")
            body = UpdatePlayerPushAttributes(form);
        else if (path == "/updatePlayerAbTestAttributes")
            body = UpdatePlayerAbTestAttributes(form);
        else
            body = UpdatePlayerAdvertiserId(form);
        response.status = 200;
        response.set_content(body, "application/json");
    } catch (const RequestError& error) {
        Note("refused " + path + ": " + error.message);
        response.status = error.httpStatus;
        response.set_content(Answer(error.returnCode, error.message), "application/json");
    } catch (const std::exception& error) {
        Note("error on " + path + ": " + error.what());
        response.status = 500;
        response.set_content(Answer(Failure, "internal error"), "application/json");
    }
}

// Runs before every path method. A missing or different version gives 400. A wrong game id and a
// wrong key share one 401 answer with the code -1, so the message does not tell which of them
// failed.
void GmDevServer::Impl::CheckIdentity(const FormReader& form) const {
    const std::string* version = form.Find("clientApiVersion");
    if (!version) Invalid("missing field \"clientApiVersion\"");
    if (*version != ClientApiVersion) {
        Invalid("unsupported clientApiVersion " + *version + " (expected " + ClientApiVersion + ")");
    }
    const std::string* gameId = form.Find("gameId");
    const std::string* secretKey = form.Find("secretKey");
    // A missing game id and one that is not a number both become none, and so count as no match.
    const auto parsedGameId = gameId ? ParseInteger(*gameId) : std::nullopt;
    const bool gameMatches = parsedGameId && *parsedGameId == _options.gameId;
    const bool secretMatches = secretKey && SecretsEqual(*secretKey, _options.secretKey);
    if (!gameMatches || !secretMatches) {
        throw RequestError{401, Failure, "unknown game id or wrong secret key"};
    }
}

// Gives the player id after checking that it is positive and that the store has it. A malformed id
// is an InvalidRequest, an unregistered one an UnknownPlayer. The methods that write data for a
// player call this first.
int64_t GmDevServer::Impl::KnownPlayer(const FormReader& form) const {
    const int64_t playerId = form.Integer("playerId", 1, std::numeric_limits<int64_t>::max());
    if (!_store->HasPlayer(playerId)) {
        throw RequestError{400, UnknownPlayer, "unknown playerId " + std::to_string(playerId)};
    }
    return playerId;
}

// Registers the handshake and answers with the player id and the settings. The fields are checked
// before RegisterPlayer, so a refused handshake adds no player.
std::string GmDevServer::Impl::Initialize(const FormReader& form) {
    PlayerHandshake handshake;
    handshake.platform = form.Int32("platform");
    handshake.environment = form.Int32("environment");
    handshake.deviceId = form.NonEmptyText("deviceId");
    handshake.userAge = form.Int32("userAge", 0);
    handshake.language = form.Text("lang");
    handshake.deviceModel = form.Text("deviceModel");
    handshake.deviceOs = form.Text("deviceOs");
    handshake.clientVersion = form.Text("clientVersion");
    // Checks the form of the number but keeps the text as it was sent.
    if (!ParseDecimal(handshake.clientVersion)) Invalid("field \"clientVersion\" must be a decimal number");
    // Optional, but a client that sends it must give a value; leaving it out is the way to say
    // there is none.
    if (const std::string* advertiserId = form.Find("advertiserId")) {
        if (advertiserId->empty()) Invalid("field \"advertiserId\" is empty");
        handshake.advertiserId = *advertiserId;
    }
    // Read before registering, so a broken settings file does not half-handle the handshake.
    const std::string gameSettings = _settings->GameSettingsText();
    const std::string settings = _settings->RemoteSettingsText();

    const PlayerAssignment player = _store->RegisterPlayer(handshake, _options.abTestId);
    if (player.isNew) Note("new player " + std::to_string(player.playerId));

    Json answer;
    answer["ServerReturnCode"] = Success;
    answer["playerId"] = player.playerId;
    // Sent as a pair or not at all, so a client does not see a test without its group.
    if (player.abTestId && player.abTestGroup) {
        answer["abTestId"] = *player.abTestId;
        answer["abTestGroup"] = *player.abTestGroup;
    }
    // Both settings go in as JSON strings holding the file's text, not as nested objects, so the
    // client has to parse them a second time.
    answer["gameSettings"] = gameSettings;
    answer["settings"] = settings;
    answer["serverTime"] = NowMs();
    // 0 stands for no setting, and the field is then left out of the answer.
    if (_options.qualitySetting != 0) answer["qualitySetting"] = _options.qualitySetting;
    return answer.dump();
}

// Needs no player: the report is stored without an id, and CheckIdentity is the sole check on the
// sender. Both fps values may be as low as -1.
std::string GmDevServer::Impl::Performance(const FormReader& form) {
    PerformanceReport report;
    report.deviceModel = form.Text("deviceModel");
    report.deviceOs = form.Text("deviceOs");
    report.qualitySetting = form.Int32("qualitySetting", 1, 10);
    report.initialFps = form.Int32("initialFps", -1);
    report.finalFps = form.Int32("finalFps", -1);
    _store->AddPerformance(report);
    return Answer(Success);
}

// Stores a batch of progress records. The whole batch is checked before the store is called, so
// one bad record refuses all of them and the message names its position, such as progress[2]. An
// empty array is accepted and answered with "stored" 0.
std::string GmDevServer::Impl::UpdatePlayerProgress(const FormReader& form) {
    const int64_t playerId = KnownPlayer(form);
    const Json payload = ParseJsonText(form.Text("progress"), "progress");
    if (!payload.is_array()) Invalid("field \"progress\" must be a JSON array of records");
    std::vector<ProgressRecord> records;
    for (size_t i = 0; i < payload.size(); ++i) {
        const Json& item = payload[i];
        const std::string where = "progress[" + std::to_string(i) + "]";
        if (!item.is_object()) Invalid(where + " must be an object");
        ProgressRecord record;
        record.stepName = JsonText(item, "stepName", where);
        if (record.stepName.empty()) Invalid(where + ": \"stepName\" is empty");
        record.stepCount = static_cast<int32_t>(JsonInteger(item, "stepCount", 1, Int32Max, where));
        record.stepDuration = static_cast<int32_t>(JsonInteger(item, "stepDuration", 0, Int32Max, where));
        record.status = static_cast<int32_t>(JsonInteger(item, "status", 0, 1, where));
        records.push_back(std::move(record));
    }
    const std::optional<std::string> requestId = RequestIdOf(form);
    // Built before storing because the store takes the answer together with the records. The
    // client gets result.answer, not this text, so what the store hands back decides the reply to
    // a repeated request.
    const Json answer{{"ServerReturnCode", Success}, {"stored", records.size()}};
    const ProgressBatchResult result = _store->AddProgress(playerId, records, requestId, answer.dump());
    // Dereferencing requestId relies on the store reporting a batch as already stored just when an
    // id was sent.
    if (!result.stored) Note("progress request " + *requestId + " is already stored");
    return result.answer;
}

// Stores one session as plain counters. The duration must be at least 1, while the three counts
// may be 0.
std::string GmDevServer::Impl::UpdateSession(const FormReader& form) {
    const int64_t playerId = KnownPlayer(form);
    LegacySession session;
    session.duration = form.Int32("duration", 1);
    session.rewardedWatched = form.Int32("rewardedWatched", 0);
    session.interstitialWatched = form.Int32("interstitialWatched", 0);
    session.bannerWatched = form.Int32("bannerWatched", 0);
    _store->AddLegacySession(playerId, session);
    return Answer(Success);
}

// Stores session entries and tells the client which keys were stored and which were already held.
// Duplicates do not make the request fail. As with progress, one bad entry refuses the whole list.
std::string GmDevServer::Impl::UpdateSessionData(const FormReader& form) {
    const int64_t playerId = KnownPlayer(form);
    const Json container = ParseJsonText(form.Text("sessionData"), "sessionData");
    // find is used on an object only; for other JSON the iterator is a filler, and the is_object
    // test below comes first so that it is not dereferenced.
    const auto list = container.is_object() ? container.find("impressionDataList") : container.end();
    if (!container.is_object() || list == container.end() || !list->is_array()) {
        Invalid("field \"sessionData\" must be an object with the array \"impressionDataList\"");
    }
    std::vector<SessionEntry> entries;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& item = (*list)[i];
        const std::string where = "sessionData entry " + std::to_string(i);
        if (!item.is_object()) Invalid(where + " must be an object");
        SessionEntry entry;
        entry.key = JsonText(item, "k", where);
        if (!IsSessionKey(entry.key)) Invalid(where + ": \"k\" must read <playerId>_<seconds>");
        entry.duration = static_cast<int32_t>(JsonInteger(item, "d", 0, Int32Max, where));
        // "i" is JSON text inside a JSON string, for example "{\"a\":1}". A missing "i" counts as
        // "{}", and an empty text is stored as it is without being parsed.
        entry.impressionData = item.contains("i") ? JsonText(item, "i", where) : std::string("{}");
        if (!entry.impressionData.empty()) {
            const Json impressions = Json::parse(entry.impressionData, nullptr, false);
            if (!impressions.is_object()) Invalid(where + ": \"i\" must be the JSON text of an object");
        }
        entries.push_back(std::move(entry));
    }
    // Unlike a progress batch, a list without entries is refused.
    if (entries.empty()) Invalid("field \"sessionData\" holds no entries");
    const SessionEntriesResult result = _store->AddSessionEntries(playerId, entries);
    for (const auto& key : result.duplicates) Note("dropped session entry " + key + " (already held)");
    Json answer{
        {"ServerReturnCode", Success}, {"stored", KeyList(result.stored)}, {"duplicates", KeyList(result.duplicates)}};
    return answer.dump();
}

// Confirms stored session entries by their keys and sorts the keys into confirmed, already
// confirmed and unknown. It reads no playerId, since the keys alone select the entries. Unknown
// keys are listed in the answer and do not fail the request.
std::string GmDevServer::Impl::UpdateSessionDataSuccess(const FormReader& form) {
    const std::string& text = form.NonEmptyText("keys");
    std::vector<std::string> keys;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string key = text.substr(start, end - start);
        start = end + 1;
        // Empty pieces are skipped, so "17_100,,17_200," gives two keys. A text of nothing but
        // commas passes NonEmptyText and is refused after the loop.
        if (key.empty()) continue;
        if (!IsSessionKey(key)) Invalid("field \"keys\" holds a key that is not <playerId>_<seconds>");
        keys.push_back(std::move(key));
    }
    if (keys.empty()) Invalid("field \"keys\" holds no keys");
    const SessionConfirmResult result = _store->ConfirmSessionKeys(keys);
    Json answer{{"ServerReturnCode", Success},
                {"confirmed", KeyList(result.confirmed)},
                {"alreadyConfirmed", KeyList(result.alreadyConfirmed)},
                {"unknown", KeyList(result.unknown)}};
    return answer.dump();
}

// Stores a payment once per receipt. A repeat by the same player succeeds with the paymentId
// already on record, so a client that missed the first answer can send it again. A receipt held by
// another player gives 409.
std::string GmDevServer::Impl::Payment(const FormReader& form) {
    const int64_t playerId = KnownPlayer(form);
    PaymentRecord payment;
    payment.isSubscription = form.Flag("isSubscription");
    payment.receipt = form.NonEmptyText("receipt");
    if (const std::string* price = form.Find("price")) {
        const auto value = ParseDecimal(*price);
        if (!value || *value < 0) Invalid("field \"price\" must be a decimal number of at least 0");
        // The text is kept instead of the parsed number, so "0.99" is stored as sent and not as
        // its nearest binary fraction.
        payment.price = *price;
    }
    if (const std::string* currency = form.Find("currency")) {
        if (currency->empty()) Invalid("field \"currency\" is empty");
        payment.currency = *currency;
    }
    payment.userInitiated = form.Flag("userInitiated");
    const PaymentResult result = _store->AddPayment(playerId, payment);
    // result.playerId is the player the receipt is stored for, which differs from the sender when
    // someone else's payment came first.
    if (result.playerId != playerId) {
        throw RequestError{409, ReceiptTaken, "the receipt is stored for another player"};
    }
    if (!result.isNew) Note("payment " + std::to_string(result.paymentId) + " is already stored for this receipt");
    Json answer{{"ServerReturnCode", Success}, {"paymentId", result.paymentId}};
    return answer.dump();
}

// A missing or empty token is refused before the store is called.
std::string GmDevServer::Impl::UpdatePlayerPushAttributes(const FormReader& form) {
    const int64_t playerId = KnownPlayer(form);
    _store->AddPushToken(playerId, form.NonEmptyText("pushToken"));
    return Answer(Success);
}

// Sets the player's test and group to what the client reports. The 32-bit range is the one limit
// on them, and they are not compared with the abTestId from the options.
std::string GmDevServer::Impl::UpdatePlayerAbTestAttributes(const FormReader& form) {
    const int64_t playerId = KnownPlayer(form);
    const int32_t abTestId = form.Int32("abTestId");
    const int32_t abTestGroup = form.Int32("abTestGroup");
    _store->SetAbTest(playerId, abTestId, abTestGroup);
    return Answer(Success);
}

std::string GmDevServer::Impl::UpdatePlayerAdvertiserId(const FormReader& form) {
    const int64_t playerId = KnownPlayer(form);
    _store->AddAdvertiserId(playerId, form.NonEmptyText("advertiserId"), "update");
    return Answer(Success);
}

GmDevServer::GmDevServer(GmDevServerOptions options) : _impl(std::make_unique<Impl>(std::move(options))) {}

// Defined here, where Impl is a complete type, because the pointer to it has to be able to delete
// it. Impl's destructor stops the server.
GmDevServer::~GmDevServer() = default;

void GmDevServer::Start() { _impl->Start(); }
void GmDevServer::Stop() { _impl->Stop(); }
bool GmDevServer::IsRunning() const { return _impl->_server != nullptr; }
int GmDevServer::Port() const { return _impl->_port; }

// Holds the port of the last bind, so before the first Start the address ends in port 0.
std::string GmDevServer::BaseUrl() const { return _impl->Origin() + GmBasePath; }

std::string GmDevServer::DashboardUrl() const {
    // The dashboard is created in Start, so until then the result is empty. After Stop the last
    // address is still returned.
    if (!_impl->_dashboard) return {};
    return _impl->_dashboard->Address(_impl->Origin());
}

fs::path GmDevServer::CertificatePath() const {
    // Before the first Start the path is worked out the same way Start does it, so the caller can
    // ask for it early. The file itself may not exist yet.
    const fs::path dataDir = _impl->_dataDir.empty() ? fs::absolute(_impl->_options.dataDir) : _impl->_dataDir;
    return dataDir / "cert.pem";
}

// Replaces the whole set at once, also while the server runs. Invalid faults throw before the lock
// is taken, and the current ones stay in force.
void GmDevServer::SetFaults(FaultOptions faults) {
    ValidateFaults(faults);
    std::lock_guard lock(_impl->_faultMutex);
    _impl->_faults = std::move(faults);
}

// Before the first Start there is no open store, so the report is read from the file in the data
// directory, which throws if there is none. Afterwards the open store answers, even when the
// server has been stopped.
nlohmann::ordered_json GmDevServer::Report() {
    if (!_impl->_store) return ReportOf(_impl->_options.dataDir);
    return _impl->_store->Report();
}

// Opens a store just for this call, so it works without a server object. A missing file throws
// before GmStore gets the path, and the message shows where it was looked for.
nlohmann::ordered_json GmDevServer::ReportOf(const fs::path& dataDir) {
    const fs::path file = dataDir / GmStore::FileName;
    if (!fs::exists(file)) throw std::runtime_error("gm-dev-server: no store at " + file.string());
    return GmStore(file).Report();
}

}  // namespace gmdev
