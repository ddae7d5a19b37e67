#pragma once

#include <optional>
#include <string_view>

#include "kit/runtime/JsonValue.h"
#include "kit/runtime/ZepLog.h"

namespace ZephyrGM {

// The check every backend answer goes through.
class ZepGmHelper {
public:
    // True when the answer is a JSON object whose "ServerReturnCode" reads as 0. result holds the
    // parsed object (none when the text is not an object). Never throws.
    static bool GetServerResult(std::string_view response, std::optional<ZephyrUtils::JsonObject>& result);

    static ZephyrLog::ZepLog& Log();
};

}  // namespace ZephyrGM
