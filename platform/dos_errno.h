// What a Linux failure answers at the DOS boundary, for both halves of the real DOS services.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/dos.h"

namespace pc::dos_real_detail {

inline uint16_t FromErrno(int error) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    default:
      return dos_error::kAccessDenied;
  }
}

inline bool ReadOnlyMode(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

}  // namespace pc::dos_real_detail
