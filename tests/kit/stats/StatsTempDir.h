#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh folder under the system temp dir, removed with its contents at the end.
class StatsTempDir {
public:
    StatsTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "inkstride-stats-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        _path = pattern;
    }
    ~StatsTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    StatsTempDir(const StatsTempDir&) = delete;
    StatsTempDir& operator=(const StatsTempDir&) = delete;

    std::string Path() const { return _path.string(); }

private:
    std::filesystem::path _path;
};
