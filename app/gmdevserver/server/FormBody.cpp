/*
 * Turns a form body into decoded name and value pairs and looks them up by name. ParseFormBody
 * splits the raw text first and decodes each half through UrlDecode afterwards, so an escaped "&"
 * or "=" stays part of its field.
 */
#include "app/gmdevserver/server/FormBody.h"

namespace gmdev {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> UrlDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded.push_back(' ');
        } else if (c == '%') {
            // An escape needs two characters after the "%": "%4" has size 2 and fails here at i =
            // 0, while "%41" passes and gives 'A' (4 * 16 + 1).
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            decoded.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

std::optional<FormFields> ParseFormBody(std::string_view body) {
    FormFields fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        // Without "=", equals is npos and substr takes the whole pair as the name: "a=1&&b" gives
        // a = "1" and b = "", and the empty piece is skipped.
        const size_t equals = pair.find('=');
        auto name = UrlDecode(pair.substr(0, equals));
        auto value =
            equals == std::string_view::npos ? std::optional<std::string>("") : UrlDecode(pair.substr(equals + 1));
        if (!name || !value || name->empty()) return std::nullopt;
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

const std::string* FindField(const FormFields& fields, std::string_view name) {
    for (const auto& field : fields) {
        if (field.first == name) return &field.second;
    }
    return nullptr;
}

}  // namespace gmdev
