#pragma once

#include "platform/core/ProcessState.h"

#include <optional>
#include <string>

namespace platform {

// PNG captures of the current frame into the directory given by --screenshot-dir. Off until a
// directory is set; in headless mode there is no frame and every call reports failure.
class Screenshots {
public:
    static void Enable(std::string directory);
    static void Disable();
    static bool Enabled() { return !_directory.empty(); }
    static const std::string& Directory() { return _directory; }

    // Writes DIR/name.png from the last drawn frame and returns its path; none when disabled,
    // headless, or the file cannot be written. Characters other than letters, digits, '-', '_'
    // and '.' in the name become '_', so a name never leaves the directory.
    static std::optional<std::string> Take(const std::string& name);
    // "screenshot-0001" and up, for the F12 key.
    static std::optional<std::string> TakeNumbered();

    static std::string SafeFileName(const std::string& name);

private:
    static inline std::string _directory;
    static inline int _counter = 0;
    static inline ResetEntry _reset{[] {
        Disable();
        _counter = 0;
    }};
};

}  // namespace platform
