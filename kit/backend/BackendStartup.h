#pragma once

#include <string>

#include "kit/backend/GmSettings.h"
#include "platform/core/Event.h"
#include "platform/scene/GameObject.h"

namespace ZephyrGM {

// What the program does at start-up to bring the backend client up, in this order:
//   auto loaded = ZephyrGM::LoadSettings(options.configFile);   // error text when !Ok()
//   ZephyrGM::ApplySettings(*loaded);
//   ZephyrGM::SetOffline(options.offline);
//   ZephyrGM::InstallStatusLog();                                // optional plain log lines
//   ZephyrGM::CreateBackendController();                         // in the start-up scene
// The preferences store must be open before the controller is created.

// --offline: the platform reports no network, whatever the interfaces say.
void SetOffline(bool offline);

// Creates the scene object "ZepGmController" holding ZephyrGames::ZepGmController with the
// current settings' game id, secret key and local game settings, and the kit's backend services
// (KitBackendServices) to build on the facade.
platform::GameObject& CreateBackendController();

// Writes one plain engine log line per status change ("GM status: Initializing") and one when
// the player id arrives ("GM player id: 42"); nothing else, never the secret key. Idempotent.
void InstallStatusLog();

}  // namespace ZephyrGM
