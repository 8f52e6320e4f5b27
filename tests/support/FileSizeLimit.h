#pragma once
// A scoped limit on the size of the files this process writes, for writers that take no faults.
#include <sys/resource.h>

#include <csignal>

namespace veldrin::test {

// While it lives, a write that would take a regular file beyond limit bytes fails with
// EFBIG, the way a full disk makes the write under a save fail. The signal such a write
// raises is ignored meanwhile, so the writer sees the error instead of the process ending.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit now = old_;
        now.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

}  // namespace veldrin::test
