/*
 * Joins form fields into a url-encoded body, escaping names and values separately so that a
 * literal '&' or '=' in them cannot be taken for a separator.
 */
#include "platform/net/WebForm.h"

#include <curl/curl.h>

#include <climits>
#include <stdexcept>

namespace platform {

namespace {

void AppendEscaped(std::string& out, const std::string& text) {
    if (text.empty()) return;
    // curl_easy_escape takes an int length, so a larger size would not survive the cast.
    if (text.size() > static_cast<size_t>(INT_MAX)) throw std::length_error("form field longer than 2 GiB");
    // Since libcurl 7.82 the handle is not used for escaping.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) throw std::bad_alloc();
    out += escaped;
    curl_free(escaped);
}

}  // namespace

std::string WebForm::Encode() const {
    std::string body;
    for (const Field& field : _fields) {
        // Even an empty field adds '=', so body is empty only before the first. Fields a = "1 2"
        // and b = "" give a=1%202&b=.
        if (!body.empty()) body += '&';
        AppendEscaped(body, field.first);
        body += '=';
        AppendEscaped(body, field.second);
    }
    return body;
}

}  // namespace platform
