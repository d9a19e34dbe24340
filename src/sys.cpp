// The system calls of the calculator's streams, and all that it takes from
// the system beyond the C library: reading and writing a descriptor, telling
// a terminal, the byte-exact streams of Windows, giving back unread input.
#include "calcconf.h"  // first: it decides what the system headers give

#include <cerrno>
#include <cstdio>

#include "calc.h"

#if CALC_WINDOWS
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX  // no min and max macros
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif
#if CALC_POSIX
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if CALC_POSIX
static_assert(sizeof(off_t) >= 8,
              "needs 64-bit file offsets (i686 Linux: "
              "-D_FILE_OFFSET_BITS=64)");
#endif

namespace calc::sys {

namespace {

#if CALC_WINDOWS && CALC_SYSCALLS
// The errno of a Windows error, so that a failure gives the reason that
// Linux gives for it, as far as Windows' C library can name it; EIO where
// nothing matches.
int errno_of(DWORD e) {
  switch (e) {
    case ERROR_NO_DATA:  // a pipe whose reader has gone
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:  // Wine's
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:  // Windows' C library has no EDQUOT
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:     // not opened for it, as Windows' _read says
    case ERROR_INVALID_FUNCTION:  // cannot be read: Wine's closed stdin
      return EBADF;
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

// The handle of a stream, or null where it has none (a closed stdin).
HANDLE handle_of(FILE *f) {
  auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

// Reads from a file or a pipe with ReadFile, whose error is the system's
// own; a pipe whose writer has closed it is the end of the input.
long read_handle(HANDLE h, char *buf, int n, int *err) {
  DWORD got = 0;
  if (ReadFile(h, buf, static_cast<DWORD>(n), &got, nullptr))
    return static_cast<long>(got);
  DWORD e = GetLastError();
  if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
  *err = errno_of(e);
  return -1;
}

// Writes to a file or a pipe with WriteFile. Wine reports a write cut short
// by a reader that goes away as a success of fewer bytes, which the loop
// continues, so that the next write meets the closed pipe.
int write_handle(HANDLE h, const char *buf, size_t n) {
  while (n > 0) {
    DWORD part = n < (DWORD{1} << 30) ? static_cast<DWORD>(n) : DWORD{1} << 30;
    DWORD done = 0;
    if (!WriteFile(h, buf, part, &done, nullptr))
      return errno_of(GetLastError());
    if (done == 0) return EIO;
    buf += done;
    n -= done;
  }
  return 0;
}
#endif

#if CALC_POSIX && CALC_SYSCALLS
// Whether a read or a write of fd that failed is to be made again: after a
// signal's handler ran (EINTR), or, where a parent left the descriptor
// non-blocking (EAGAIN), once poll says that it is ready for events. The
// program waits there as it does on a blocking one.
bool again(int fd, short events) {
  if (errno == EINTR) return true;
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready = {fd, events, 0};
  return poll(&ready, 1, -1) >= 0 || errno == EINTR;
}
#endif

}  // namespace

#if CALC_SYSCALLS

// A console keeps text mode, and with it _read, which ends the input at
// Ctrl-Z.
long read_some(FILE *f, char *buf, int n, int *err) {
#if CALC_WINDOWS
  if (!_isatty(_fileno(f))) {
    HANDLE h = handle_of(f);
    if (h != nullptr) return read_handle(h, buf, n, err);
    *err = EBADF;
    return -1;
  }
#endif
  for (;;) {
    errno = 0;
#if CALC_WINDOWS
    long got = _read(_fileno(f), buf, static_cast<unsigned>(n));
    if (got < 0 && errno == EINTR) continue;
#else
    long got = static_cast<long>(read(fileno(f), buf, static_cast<size_t>(n)));
    if (got < 0 && again(fileno(f), POLLIN)) continue;
#endif
    if (got >= 0) return got;
    *err = errno != 0 ? errno : EIO;  // no signal, nothing to wait for
    return -1;
  }
}

// A console keeps text mode, and with it _write, which turns LF into CR LF.
int write_all(FILE *f, const char *buf, size_t n) {
#if CALC_WINDOWS
  int fd = _fileno(f);
  if (!_isatty(fd)) {
    HANDLE h = handle_of(f);
    return h == nullptr ? EBADF : write_handle(h, buf, n);
  }
#endif
  while (n > 0) {
    errno = 0;
#if CALC_WINDOWS
    unsigned part = n < (1u << 30) ? static_cast<unsigned>(n) : 1u << 30;
    long done = _write(fd, buf, part);
    if (done < 0 && errno == EINTR) continue;  // interrupted before writing
#else
    long done = static_cast<long>(write(fileno(f), buf, n));
    if (done < 0 && again(fileno(f), POLLOUT)) continue;
#endif
    if (done <= 0) return errno != 0 ? errno : EIO;
    buf += done;
    n -= static_cast<size_t>(done);
  }
  return 0;
}

#else  // standard C alone

// getc never takes more than was asked for, nor a byte past a newline, so
// that a line is evaluated as soon as its last byte arrives. A getc that a
// signal's handler interrupted (EINTR) is made again once clearerr has taken
// back the error it left, as the C library allows; any other error ends the
// input, after the bytes got before it, which come with the error.
long read_some(FILE *f, char *buf, int n, int *err) {
  long got = 0;
  int ch = 0;
  while (got < n && ch != '\n') {
    errno = 0;
    if ((ch = getc(f)) != EOF) {
      buf[got++] = static_cast<char>(ch);
    } else if (ferror(f) && errno == EINTR) {
      clearerr(f);
    } else {
      break;
    }
  }
  if (ferror(f)) {  // told now, and no more is read
    *err = errno != 0 ? errno : EIO;
    return got > 0 ? got : -1;
  }
  return got;
}

// fwrite returns how much of buf it wrote before an error; after EINTR the
// rest is written once clearerr has taken back the error.
int write_all(FILE *f, const char *buf, size_t n) {
  for (;;) {
    errno = 0;
    size_t done = fwrite(buf, 1, n, f);
    if (done == n && fflush(f) == 0) return 0;
    if (errno != EINTR) return errno != 0 ? errno : EIO;
    clearerr(f);
    buf += done;
    n -= done;
  }
}

#endif

bool is_terminal(FILE *f) {
#if CALC_WINDOWS
  return _isatty(_fileno(f)) != 0;
#elif CALC_POSIX
  return isatty(fileno(f)) != 0;
#else
  (void)f;
  return true;  // without a way to tell, every stream is taken for one
#endif
}

// A regular file, by its descriptor; in standard C, a stream that tells its
// position (ftell fails on a pipe or a terminal).
bool is_file(FILE *f) {
#if CALC_SYSCALLS && CALC_POSIX
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
#elif CALC_SYSCALLS && CALC_WINDOWS
  HANDLE h = handle_of(f);
  return h != nullptr && GetFileType(h) == FILE_TYPE_DISK;
#else
  int was = errno;
  bool file = std::ftell(f) >= 0;
  errno = was;
  return file;
#endif
}

// Windows opens stdin and stdout in text mode, which turns LF into CR LF and
// ends the input at a byte 0x1A. Files and pipes get exact bytes there as on
// every other system; a console keeps text mode, so that Enter ends a line.
void use_binary_streams() {
#if CALC_WINDOWS
  if (!_isatty(_fileno(stdin))) _setmode(_fileno(stdin), _O_BINARY);
  if (!_isatty(_fileno(stdout))) _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// Only a regular file is moved (or the WebAssembly build's stdin device,
// which moves its file): a pipe or a terminal cannot give bytes back. Where
// it fails, the bytes are lost to the next reader, as they would be on a
// pipe; the run itself has used what it needed.
void unread(FILE *f, long n) {
#if CALC_SYSCALLS && CALC_POSIX
  struct stat st;
  if (n > 0 && fstat(fileno(f), &st) == 0 &&
      (S_ISREG(st.st_mode) || (CALC_STDIN_DEVICE && S_ISCHR(st.st_mode))))
    (void)lseek(fileno(f), -static_cast<off_t>(n), SEEK_CUR);
#elif CALC_SYSCALLS && CALC_WINDOWS
  HANDLE h = handle_of(f);
  if (n > 0 && h != nullptr && GetFileType(h) == FILE_TYPE_DISK)
    (void)_lseeki64(_fileno(f), -static_cast<__int64>(n), SEEK_CUR);
#else
  (void)f;  // the C library's own reader gives back what it read ahead
  (void)n;
#endif
}

}  // namespace calc::sys
