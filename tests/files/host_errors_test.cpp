#include "files/host_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "errors/failure.h"

namespace glyphsmith {
namespace {

// The code of a host error at each kind of action: an open of a name that
// must exist, an open that may create it, a read, a write.
struct Row {
  int error;
  int openExisting;
  int openOrCreate;
  int read;
  int write;
};

TEST(HostFailureCodeTest, EveryHostErrorAtEveryKindOfAction) {
  const std::vector<Row> rows = {
      // A name that is not there is a missing directory of its path unless
      // every directory exists (below); at a read or write it is a device fault.
      {ENOENT, 76, 76, 57, 57},
      {ENOTDIR, 76, 76, 76, 76},
      {ELOOP, 76, 76, 76, 76},
      {EACCES, 75, 75, 75, 75},
      {EPERM, 75, 75, 75, 75},
      {EISDIR, 75, 75, 75, 75},
      {EROFS, 70, 70, 70, 70},
      {ETXTBSY, 70, 70, 70, 70},
      {EAGAIN, 70, 70, 70, 70},
      {EWOULDBLOCK, 70, 70, 70, 70},
      // No room: for a new file at an open, on the medium at a write.
      {ENOSPC, 67, 67, 61, 61},
      {EDQUOT, 67, 67, 61, 61},
      {EFBIG, 57, 57, 61, 61},
      {EMFILE, 67, 67, 67, 67},
      {ENFILE, 67, 67, 67, 67},
      {ENAMETOOLONG, 64, 64, 64, 64},
      {EILSEQ, 64, 64, 64, 64},
      {EINVAL, 64, 64, 57, 57},
      {ENXIO, 68, 68, 68, 68},
      {ENODEV, 68, 68, 68, 68},
      {ENOMEDIUM, 71, 71, 71, 71},
      {EMEDIUMTYPE, 72, 72, 72, 72},
      {EUCLEAN, 72, 72, 72, 72},
      {EBADF, 52, 52, 52, 52},
      {ENOMEM, 7, 7, 7, 7},
      // Anything else is a device fault.
      {EIO, 57, 57, 57, 57},
      {ESPIPE, 57, 57, 57, 57},
      {ENOTSUP, 57, 57, 57, 57},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::strerror(row.error));
    EXPECT_EQ(CodeNumber(HostFailureCode(row.error, HostAction::kOpenExisting)), row.openExisting);
    EXPECT_EQ(CodeNumber(HostFailureCode(row.error, HostAction::kOpenOrCreate)), row.openOrCreate);
    EXPECT_EQ(CodeNumber(HostFailureCode(row.error, HostAction::kRead)), row.read);
    EXPECT_EQ(CodeNumber(HostFailureCode(row.error, HostAction::kWrite)), row.write);
  }
}

// Only reading a name whose directories all exist finds the file missing; a
// write open creates a missing name, so there it is always the path.
TEST(HostFailureCodeTest, AMissingNameIsFileNotFoundOnlyWhenItsDirectoriesExist) {
  EXPECT_EQ(HostFailureCode(ENOENT, HostAction::kOpenExisting, true), FailureCode::kFileNotFound);
  EXPECT_EQ(HostFailureCode(ENOENT, HostAction::kOpenExisting, false), FailureCode::kPathNotFound);
  EXPECT_EQ(HostFailureCode(ENOENT, HostAction::kOpenOrCreate, true), FailureCode::kPathNotFound);
  EXPECT_EQ(HostFailureCode(ENOENT, HostAction::kRead, true), FailureCode::kDeviceIoError);
}

}  // namespace
}  // namespace glyphsmith
