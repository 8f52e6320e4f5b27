/* Preloaded into a program to stand for a file system that refuses record locks (as an NFS
 * mount without its lock service does): every lock request fails with ENOLCK. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

using FcntlFn = int (*)(int, int, ...);

namespace {

int forward(const char* name, int fd, int cmd, void* arg) {
    auto next = reinterpret_cast<FcntlFn>(dlsym(RTLD_NEXT, name));
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd, cmd, arg);
}

int refused(int cmd) {
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
}

}  // namespace

#define DEFINE(name)                          \
    extern "C" int name(int fd, int cmd, ...) { \
        va_list ap;                           \
        va_start(ap, cmd);                    \
        void* arg = va_arg(ap, void*);        \
        va_end(ap);                           \
        if (refused(cmd)) {                   \
            errno = ENOLCK;                   \
            return -1;                        \
        }                                     \
        return forward(#name, fd, cmd, arg); \
    }

DEFINE(fcntl)
DEFINE(fcntl64)
