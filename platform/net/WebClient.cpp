/*
 * Runs form POSTs through one libcurl multi handle without blocking the caller. Post builds a
 * Transfer that owns what libcurl points into, and parks it either among the running transfers or,
 * when setup fails, in a list of failures. Poll drives the running ones, completes the requests
 * from both places, and runs the callbacks at the end. Aborting takes a transfer out of the same
 * containers, so Poll no longer finds it. A CA bundle is held in memory and handed to each later
 * request.
 */
#include "platform/net/WebClient.h"
#include "platform/core/ProcessState.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr const char* FallbackSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

// Global initialisation has to precede other libcurl use; call_once keeps it to one run however
// many clients are constructed.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The bundle libcurl was built to trust, so an extra CA adds to it instead of replacing it.
std::string SystemBundlePath() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    // The cainfo field exists only in structures of this age or later, so the age must be tested
    // before it is read; it may also be null.
    if (info && info->age >= CURLVERSION_SEVENTH && info->cainfo) return info->cainfo;
    return FallbackSystemBundle;
}

// Replaces out with the raw bytes of the file. An empty regular file counts as success.
bool ReadFile(const std::string& path, std::string& out) {
    // A folder opens as a stream and then throws from its first read.
    std::error_code ec;
    // The error_code overload turns a missing or inaccessible path into false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;
    }
    return !in.bad();
}

// libcurl calls this once per received chunk, so it appends. Returning anything but the full byte
// count would make libcurl fail the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Keeps the body, response and error buffer at fixed addresses while libcurl holds pointers to
// them. It is therefore handled through unique_ptr, which can move between containers without
// moving the object.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::string response;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::shared_ptr<WebRequest> request;
    WebClient::Callback callback;

    ~Transfer() {
        // The easy handle goes before the header list it refers to. It must already have left the
        // multi handle. Freeing a null list is harmless.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

}  // namespace

struct WebClient::State {
    CURLM* multi = nullptr;
    // Keyed by easy handle, because that is what a libcurl completion message carries.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    // Requests that failed before reaching libcurl; delivered by the next Poll like any other.
    std::vector<std::unique_ptr<Transfer>> failed;
    std::string caBundlePath;
    // System and extra certificates joined as PEM text; empty means that Post leaves libcurl's
    // default CA source alone.
    std::string caBlob;
};

WebClient::WebClient() : _state(std::make_unique<State>()) {
    InitCurlOnce();
    _state->multi = curl_multi_init();
    if (!_state->multi) Log::Error("WebClient: libcurl could not create a multi handle; every request will fail");
}

WebClient::~WebClient() {
    // Aborting first detaches and frees the easy handles, which must happen before the multi
    // handle is cleaned up.
    AbortAll();
    if (_state->multi) curl_multi_cleanup(_state->multi);
}

void WebClient::AbortAll() {
    for (auto& [easy, transfer] : _state->transfers) {
        // Detaching comes before the clear below, whose Transfer destructors clean up the easy
        // handles.
        curl_multi_remove_handle(_state->multi, easy);
        transfer->request->Complete({0, {}, AbortedError, true});
    }
    for (auto& transfer : _state->failed) transfer->request->Complete({0, {}, AbortedError, true});
    _state->transfers.clear();
    _state->failed.clear();
}

WebClient& WebClient::Default() {
    static WebClient client;
    // A fresh start has nothing in flight (a request left over would answer into it) and trusts
    // the system store only (settings trust a CA bundle for the whole process).
    static ResetEntry reset([] {
        client.AbortAll();
        client.SetCaBundlePath("");
    });
    return client;
}

// Setup failures are not reported here: the returned request is still pending, and the next Poll
// delivers the error and runs the callback.
std::shared_ptr<WebRequest> WebClient::Post(const std::string& url, const WebForm& form, int timeoutSeconds,
                                            Callback onComplete) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::shared_ptr<WebRequest>(new WebRequest(url));
    transfer->callback = std::move(onComplete);
    std::shared_ptr<WebRequest> request = transfer->request;

    // Moves transfer away, so every use must return at once. Text longer than the error buffer is
    // cut off.
    auto fail = [&](const std::string& error) {
        transfer->response.clear();
        std::snprintf(transfer->errorBuffer, sizeof transfer->errorBuffer, "%s", error.c_str());
        _state->failed.push_back(std::move(transfer));
        return request;
    };

    if (!_state->multi) return fail("no transfer engine");
    transfer->easy = curl_easy_init();
    if (!transfer->easy) return fail("libcurl could not create a transfer");
    // Stored in the Transfer because CURLOPT_POSTFIELDS keeps only a pointer to it.
    transfer->body = form.Encode();
    // The empty "Expect:" stops libcurl from sending "Expect: 100-continue" and waiting for the
    // server's go-ahead before the body.
    for (const char* header : {"Content-Type: application/x-www-form-urlencoded", "Expect:"}) {
        curl_slist* list = curl_slist_append(transfer->headers, header);
        // A failed append returns null but leaves the old list intact, so transfer->headers still
        // owns it and the destructor frees it.
        if (!list) return fail("out of memory");
        transfer->headers = list;
    }

    CURL* easy = transfer->easy;
    CURLcode rc = CURLE_OK;
    // The first error sticks and later options are skipped, so one check after the last is enough.
    // curl_easy_setopt is variadic, so values need the exact type libcurl expects, hence 1L and
    // the casts.
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->body.size()));
    set(CURLOPT_POSTFIELDS, transfer->body.c_str());
    set(CURLOPT_HTTPHEADER, transfer->headers);
    set(CURLOPT_TIMEOUT, static_cast<long>(std::max(timeoutSeconds, 0)));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_WRITEFUNCTION, &AppendBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer->response));
    set(CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    if (!_state->caBlob.empty()) {
        // With CURL_BLOB_COPY libcurl takes its own copy, so a later SetCaBundlePath cannot
        // disturb this transfer.
        curl_blob blob{_state->caBlob.data(), _state->caBlob.size(), CURL_BLOB_COPY};
        set(CURLOPT_CAINFO_BLOB, &blob);
    }
    if (rc != CURLE_OK) return fail(curl_easy_strerror(rc));
    if (curl_multi_add_handle(_state->multi, easy) != CURLM_OK) return fail("libcurl refused the transfer");
    _state->transfers.emplace(easy, std::move(transfer));
    return request;
}

void WebClient::Poll() {
    struct Completion {
        // Shares ownership, so the result outlives its Transfer until the callback has read it.
        std::shared_ptr<WebRequest> request;
        Callback callback;
    };
    std::vector<Completion> completions;

    for (auto& transfer : _state->failed) {
        // The omitted last field leaves requestSent false, as nothing reached the network.
        transfer->request->Complete({0, {}, transfer->errorBuffer});
        completions.push_back({std::move(transfer->request), std::move(transfer->callback)});
    }
    _state->failed.clear();

    if (_state->multi && !_state->transfers.empty()) {
        int running = 0;
        const CURLMcode performed = curl_multi_perform(_state->multi, &running);
        if (performed != CURLM_OK) Log::Error(std::string("WebClient: ") + curl_multi_strerror(performed));

        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(_state->multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = _state->transfers.find(message->easy_handle);
            if (found == _state->transfers.end()) continue;
            // Ownership leaves the map here, so the Transfer is destroyed at the end of this pass.
            std::unique_ptr<Transfer> transfer = std::move(found->second);
            _state->transfers.erase(found);

            WebRequestResult result;
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &result.status);
            long requestSize = 0;
            curl_easy_getinfo(transfer->easy, CURLINFO_REQUEST_SIZE, &requestSize);
            // Either bytes written or an HTTP status proves that something was sent.
            result.requestSent = requestSize > 0 || result.status != 0;
            // The error buffer holds the more specific text but may be empty, in which case the
            // generic text for the code is used. An HTTP 404 is not an error here.
            if (message->data.result != CURLE_OK)
                result.error =
                    transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(message->data.result);
            result.body = std::move(transfer->response);
            // Must follow the last read of message, which this call invalidates, and precede the
            // Transfer's destruction.
            curl_multi_remove_handle(_state->multi, transfer->easy);

            transfer->request->Complete(std::move(result));
            completions.push_back({std::move(transfer->request), std::move(transfer->callback)});
        }
    }

    // Callbacks run last, so one may post new requests or abort others.
    for (Completion& completion : completions)
        if (completion.callback) completion.callback(completion.request->Result());
}

// Counts setup failures too, until a Poll delivers them. Inside a callback, the requests of that
// batch are no longer counted.
size_t WebClient::PendingCount() const { return _state->transfers.size() + _state->failed.size(); }

void WebClient::Abort(const std::shared_ptr<WebRequest>& request) {
    // Null and finished requests are ignored, so aborting twice keeps the first result.
    if (!request || request->IsDone()) return;
    for (auto it = _state->transfers.begin(); it != _state->transfers.end(); ++it) {
        if (it->second->request != request) continue;
        curl_multi_remove_handle(_state->multi, it->first);
        _state->transfers.erase(it);
        request->Complete({0, {}, AbortedError, true});
        return;
    }
    auto failed = std::find_if(_state->failed.begin(), _state->failed.end(),
                               [&](const auto& transfer) { return transfer->request == request; });
    if (failed != _state->failed.end()) {
        _state->failed.erase(failed);
        request->Complete({0, {}, AbortedError, true});
    }
}

// The stored setting changes only after the file has been read and checked, so a failure leaves
// both path and blob untouched.
bool WebClient::SetCaBundlePath(const std::string& path) {
    if (path.empty()) {
        _state->caBundlePath.clear();
        _state->caBlob.clear();
        return true;
    }
    std::string extra;
    if (!ReadFile(path, extra) || extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        Log::Error("WebClient: CA bundle '" + path + "' cannot be read or holds no PEM certificate");
        return false;
    }
    // libcurl takes a single CA source, so the system bundle and the extra certificates go as one.
    std::string blob;
    ReadFile(SystemBundlePath(), blob);
    // Without a newline the last END line and the next BEGIN line would run together and spoil the
    // PEM text.
    if (!blob.empty() && blob.back() != '\n') blob += '\n';
    blob += extra;
    _state->caBundlePath = path;
    _state->caBlob = std::move(blob);
    return true;
}

const std::string& WebClient::CaBundlePath() const { return _state->caBundlePath; }

}  // namespace platform
