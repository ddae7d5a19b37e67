#pragma once

#include <memory>
#include <string>

#include "platform/net/WebForm.h"
#include "platform/net/WebRequest.h"

namespace ZephyrGM {

// POSTs form to the backend base URL + path (e.g. "/performance"); timeoutSeconds 0 means none.
// The engine polls the transfer; a routine yields the returned request to wait for it.
std::shared_ptr<platform::WebRequest> PostToBackend(const std::string& path, const platform::WebForm& form,
                                                    int timeoutSeconds);

// The backend took the request: HTTP 200 with a JSON object whose "ServerReturnCode", when
// present, is not -1. A 200 whose body is not JSON (a proxy page, a broken answer) is not proof
// that anything was stored, so what was sent stays queued.
bool IsAcceptedAnswer(const platform::WebRequestResult& result);

// Whole seconds, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double value);

}  // namespace ZephyrGM
