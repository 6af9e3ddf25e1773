// Host errors as DOS reports them:
//
//   EACCES EPERM EISDIR ETXTBSY          5  access denied (also, checked before opening: a
//                                           folder, link, FIFO, socket or device in the way,
//                                           and a host file without write permission bits:
//                                           the read-only attribute)
//   ENOENT ENOTDIR ENAMETOOLONG ELOOP    3  path not found
//   EMFILE ENFILE                        4  too many open files
//   EBADF                                6  invalid handle
//   ENOMEM                               8  insufficient memory
//   ENOSPC EDQUOT EFBIG                  a full disk (EFBIG: a file-size limit): a write
//                                           writes fewer bytes (or none) and reports no
//                                           error; a create or close that cannot report so
//                                           gives 5 (directory full) or 29 (write fault)
//   EROFS                               19  write-protected disk
//   EIO ENODEV ENXIO                    21  drive not ready
//   anything else                       31  general failure
#include "sim/dos_errors.h"

#include <cerrno>

namespace sim {

namespace {
DosFailure disk_full(DosCall call)
{
    switch (call) {
        case DosCall::write:
            return {0, true};
        case DosCall::create:
            return {dos_error::access_denied, false};
        default:
            return {dos_error::write_fault, false};
    }
}
}  // namespace

DosFailure dos_failure(DosCall call, int host_errno)
{
    switch (host_errno) {
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
            return {dos_error::access_denied, false};
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return {dos_error::path_not_found, false};
        case EMFILE:
        case ENFILE:
            return {dos_error::too_many_open_files, false};
        case EBADF:
            return {dos_error::invalid_handle, false};
        case ENOMEM:
            return {dos_error::insufficient_memory, false};
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return disk_full(call);
        case EROFS:
            return {dos_error::write_protected, false};
        case EIO:
        case ENODEV:
        case ENXIO:
            return {dos_error::not_ready, false};
        default:
            return {dos_error::general_failure, false};
    }
}

}  // namespace sim
