#pragma once

namespace testsupport {

// While alive, every SQLite file opened through the default VFS sits on a disk that can be
// made full: writes, growing the shared-memory index and extending files then fail the way a
// full disk fails them (SQLITE_FULL, or an I/O error with ENOSPC). Files opened before the
// scope keep the real disk. One scope at a time.
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void SetFull(bool full);
    bool IsFull() const;
};

}  // namespace testsupport
