#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/gmdevserver/server/FormBody.h"

namespace gmdev {

// Appends one JSON line per request: {"path", "fields" (in sent order), "headers"}, and
// "refused" with the reason when the request was refused before its fields were read.
// Secret values (form fields and headers that carry credentials) are written as "***".
class RequestLog {
public:
    static constexpr const char* MaskedValue = "***";

    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Opens the file for appending; throws std::runtime_error when it cannot be opened.
    void Open(const std::filesystem::path& file);
    bool IsOpen() const { return _file != nullptr; }

    // fields is none when the body was not a well-formed form or was refused.
    void Write(const std::string& path, const FormFields* fields,
               const std::vector<std::pair<std::string, std::string>>& headers, const std::string& refusal = {});

    static bool IsSecretField(const std::string& name);
    static bool IsSecretHeader(const std::string& name);

private:
    std::FILE* _file = nullptr;
    std::mutex _mutex;
};

}  // namespace gmdev
