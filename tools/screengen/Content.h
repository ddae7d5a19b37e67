#pragma once

#include <string>

namespace screengen {

// Writes sprites/*.png, flags/*.png, flags.json and leagues.json under `outDir`; false (with a
// message on stderr) when a file cannot be written.
bool WriteScreenContent(const std::string& outDir);

}  // namespace screengen
