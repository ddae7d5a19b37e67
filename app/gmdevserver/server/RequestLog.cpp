/*
 * Turns each request into one line of JSON and appends it to a file. Write masks secret values,
 * joins repeated headers and builds the whole text first, then takes the mutex just for the
 * output. Open must have succeeded before, or Write drops the line silently.
 */
#include "app/gmdevserver/server/RequestLog.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace gmdev {

namespace {

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values, so each byte goes through unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// httplib adds the peer and local addresses as pseudo headers; they were not sent.
bool IsPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

}  // namespace

RequestLog::~RequestLog() {
    if (_file) std::fclose(_file);
}

void RequestLog::Open(const std::filesystem::path& file) {
    std::lock_guard lock(_mutex);
    // Opening again replaces the earlier file. If the new one cannot be opened, _file is left null
    // and later writes do nothing.
    if (_file) std::fclose(_file);
    _file = std::fopen(file.c_str(), "a");
    if (!_file) throw std::runtime_error("cannot open the request log " + file.string());
}

// Matches anywhere in the name and in any case, so "clientSecret" is masked as well.
bool RequestLog::IsSecretField(const std::string& name) { return Lower(name).find("secret") != std::string::npos; }

bool RequestLog::IsSecretHeader(const std::string& name) {
    const std::string lower = Lower(name);
    return lower == "authorization" || lower == "proxy-authorization" || lower == "cookie" ||
           lower.find("secret") != std::string::npos;
}

void RequestLog::Write(const std::string& path, const FormFields* fields,
                       const std::vector<std::pair<std::string, std::string>>& headers, const std::string& refusal) {
    nlohmann::ordered_json line;
    line["path"] = path;
    if (fields) {
        line["fields"] = nlohmann::ordered_json::array();
        for (const auto& [name, value] : *fields) {
            // Each field is a two-element array such as ["a","1"], not an object member, so order
            // and repeated names survive.
            line["fields"].push_back({name, IsSecretField(name) ? MaskedValue : value});
        }
    } else {
        // null means the fields could not be read; an empty form gives [].
        line["fields"] = nullptr;
    }
    // Repeated headers are joined; the index keeps that linear in the number of headers.
    std::vector<std::pair<std::string, std::string>> joined;
    std::unordered_map<std::string, size_t> indexOf;
    for (const auto& [name, value] : headers) {
        if (IsPseudoHeader(name)) continue;
        // Masked before joining, so a repeated secret header shows "***, ***".
        const std::string shown = IsSecretHeader(name) ? MaskedValue : value;
        // Stores the position the header will get in joined, or finds the earlier one: "a" and
        // then "b" under the same name become "a, b" at the first one's place.
        const auto [found, isNew] = indexOf.try_emplace(name, joined.size());
        if (isNew) {
            joined.emplace_back(name, shown);
        } else {
            joined[found->second].second += ", " + shown;
        }
    }
    nlohmann::ordered_json headerObject = nlohmann::ordered_json::object();
    for (auto& [name, value] : joined) headerObject[name] = std::move(value);
    line["headers"] = std::move(headerObject);
    if (!refusal.empty()) line["refused"] = refusal;
    // Invalid UTF-8 in a field must not stop the log: replace it.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    std::lock_guard lock(_mutex);
    if (!_file) return;
    std::fputs(text.c_str(), _file);
    std::fputc('\n', _file);
    // Flushed per line, so an entry reaches the system before the call returns.
    std::fflush(_file);
}

}  // namespace gmdev
