// A disk that fails one sync: while a ScopedSyncFault lives, the at-th sync
// (of a file or of a folder) made through the durable file calls fails
// with the given errno (EIO, an input/output error, by default); every
// sync is counted. Run an operation with at = 1, 2, ... until it makes
// fewer syncs than at, and each of its syncs has failed once.
#pragma once

#include "platform/os/durable_files.h"

#include <cerrno>

namespace ros::test {

class ScopedSyncFault {
public:
    explicit ScopedSyncFault(int at, int error = EIO)
    {
        at_ = at;
        error_ = error;
        seen_ = 0;
        durable::SetFaultHook(&hook);
    }
    ~ScopedSyncFault() { durable::SetFaultHook(nullptr); }
    ScopedSyncFault(const ScopedSyncFault&) = delete;
    ScopedSyncFault& operator=(const ScopedSyncFault&) = delete;

    // Syncs made so far; whether the failing one was reached.
    int syncs() const { return seen_; }
    bool hit() const { return seen_ >= at_; }

private:
    static int hook(durable::Step step, const QByteArray&)
    {
        if (step != durable::Step::SyncFile && step != durable::Step::SyncFolder) return 0;
        return ++seen_ == at_ ? error_ : 0;
    }
    static inline int at_ = 0;
    static inline int error_ = 0;
    static inline int seen_ = 0;
};

}  // namespace ros::test
