#include "files/host_errors.h"

#include <cerrno>

#include "errors/failure.h"

namespace glyphsmith {

FailureCode HostFailureCode(int error, HostAction action, bool onlyNameMissing) {
  const bool opening = action == HostAction::kOpenExisting || action == HostAction::kOpenOrCreate;
  switch (error) {
    case ENOENT:
      if (!opening) return FailureCode::kDeviceIoError;
      // A write open creates a missing name, so ENOENT there is always a
      // directory of the path.
      return action == HostAction::kOpenExisting && onlyNameMissing ? FailureCode::kFileNotFound
                                                                    : FailureCode::kPathNotFound;
    case ENOTDIR:
    case ELOOP:  // the path cannot be followed to a directory
      return FailureCode::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return FailureCode::kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
    // Files are opened without waiting, so a lease or lock held by another
    // process is refused at once rather than waited out.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return FailureCode::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return opening ? FailureCode::kTooManyFiles : FailureCode::kDiskFull;
    case EFBIG:  // beyond the largest file this process may write
      return opening ? FailureCode::kDeviceIoError : FailureCode::kDiskFull;
    case EMFILE:
    case ENFILE:
      return FailureCode::kTooManyFiles;
    case ENAMETOOLONG:
    case EILSEQ:
      return FailureCode::kBadFileName;
    case EINVAL:
      // Some file systems refuse characters in names this way.
      return opening ? FailureCode::kBadFileName : FailureCode::kDeviceIoError;
    case ENXIO:
    case ENODEV:
      return FailureCode::kDeviceUnavailable;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return FailureCode::kDiskNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return FailureCode::kDiskMediaError;
#endif
#ifdef EUCLEAN
    case EUCLEAN:  // the file system is damaged
      return FailureCode::kDiskMediaError;
#endif
    case EBADF:
      return FailureCode::kBadFileNameOrNumber;
    case ENOMEM:
      return FailureCode::kOutOfMemory;
    default:
      return FailureCode::kDeviceIoError;
  }
}

void FailHost(int error, HostAction action, bool onlyNameMissing) {
  Fail(HostFailureCode(error, action, onlyNameMissing));
}

}  // namespace glyphsmith
