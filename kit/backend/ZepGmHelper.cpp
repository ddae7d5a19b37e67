/*
 * Judges whether a backend answer is a success and hands its parsed object back, logging each
 * failure with secrets redacted.
 */
#include "kit/backend/ZepGmHelper.h"

#include <exception>
#include <string>

#include "kit/backend/SecretRedaction.h"
#include "kit/backend/ValueText.h"
#include "kit/runtime/Json.h"

namespace ZephyrGM {

using ZephyrUtils::JsonObject;
using ZephyrUtils::JsonValue;

ZephyrLog::ZepLog& ZepGmHelper::Log() {
    static ZephyrLog::ZepLog log("ZepGmHelper", ZephyrLog::DebugLevels::Info);
    return log;
}

bool ZepGmHelper::GetServerResult(std::string_view response, std::optional<JsonObject>& result) {
    try {
        JsonValue parsed = ZephyrUtils::Json::Deserialize(response);
        result.reset();
        if (JsonObject* object = parsed.GetObject()) result = std::move(*object);

        int32_t returnCode = -1;
        const JsonValue* code = result ? result->Find("ServerReturnCode") : nullptr;
        if (code) {
            // A code that is present but no integer is logged as 0 and still fails, because
            // success also needs the parse to work. A missing code is logged as -1.
            returnCode = ValueText::ParseInt32(ValueText::Of(*code)).value_or(0);
            if (ValueText::ParseInt32(ValueText::Of(*code)) && returnCode == 0) return true;
        }
        std::string line = "Server Error! ServerReturnCode: " + std::to_string(returnCode);
        if (code) line += " result[\"ServerReturnCode\"] = " + ValueText::Of(*code);
        Log().Error(RedactSecrets(line));
        return false;
    } catch (const std::exception&) {
        Log().Error(RedactSecrets("Response CAN NOT be parsed: " + std::string(response)));
        // Parsing can throw before the reset above has run, so an object left in result from an
        // earlier call is dropped here too.
        result.reset();
        return false;
    }
}

}  // namespace ZephyrGM
