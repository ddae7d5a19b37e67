#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/net/WebForm.h"
#include "platform/net/WebRequest.h"

namespace ZephyrGM {

// POSTs form to the backend base URL + path (e.g. "/performance"); timeoutSeconds 0 means none.
// The engine polls the transfer; a routine yields the returned request to wait for it. The
// transport's reason for a failure goes to the game's log once each time it changes.
std::shared_ptr<platform::WebRequest> PostToBackend(const std::string& path, const platform::WebForm& form,
                                                    int timeoutSeconds);

// Forgets the last transport failure noted (a new run starts with none).
void ResetTransportNotes();

// The backend took the request: HTTP 200 with a JSON object whose "ServerReturnCode", when
// present, is not -1. A 200 whose body is not JSON (a proxy page, a broken answer) is not proof
// that anything was stored, so what was sent stays queued.
bool IsAcceptedAnswer(const platform::WebRequestResult& result);

// what + "\nresponseCode: " + status + "\nerror: " + transport error + "\ntext: " + body, with the
// secret key taken out.
std::string RequestFailure(std::string_view what, const platform::WebRequestResult& result);

// Whole seconds, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double value);

}  // namespace ZephyrGM
