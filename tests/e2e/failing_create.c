// Loaded with LD_PRELOAD into a program under test: the creation of zuzad!.app fails with the
// errno that E2E_CREATE_ERRNO names, as a drive or a disk this host cannot make for real would.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

static int planned_error(const char* path, int flags)
{
    const char* wanted = getenv("E2E_CREATE_ERRNO");
    const char* slash = strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    if (wanted == NULL || (flags & O_CREAT) == 0 || strcasecmp(name, "zuzad!.app") != 0) return 0;
    return atoi(wanted);
}

static int open_with(const char* symbol, const char* path, int flags, mode_t mode)
{
    const int error = planned_error(path, flags);
    if (error != 0) {
        errno = error;
        return -1;
    }
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    return real(path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return open_with("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = (flags & O_CREAT) ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return open_with("open64", path, flags, mode);
}
