// The system calls of the calculator's streams, and all that it takes from
// the system beyond the C library: reading and writing a descriptor, telling
// a terminal, the byte-exact streams of Windows, giving back unread input.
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
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace calc::sys {

namespace {

#if CALC_WINDOWS && CALC_SYSCALLS
// The errno of a Windows error: a pipe whose reader has gone is the EPIPE of
// other systems (Windows' C library would say EINVAL).
int errno_of(DWORD e) {
  switch (e) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:  // Wine's
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

// Writes to a file or a pipe with WriteFile, whose error is the system's
// own. Wine reports a write cut short by a reader that goes away as a
// success of fewer bytes, which the loop continues, so that the next write
// meets the closed pipe.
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

}  // namespace

#if CALC_SYSCALLS

long read_some(FILE *f, char *buf, int n, int *err) {
  for (;;) {
#if CALC_WINDOWS
    long got = _read(_fileno(f), buf, static_cast<unsigned>(n));
#else
    long got = static_cast<long>(read(fileno(f), buf, static_cast<size_t>(n)));
#endif
    if (got >= 0) return got;
    if (errno != EINTR) {  // a signal's handler ran: the read goes on
      *err = errno != 0 ? errno : EIO;
      return -1;
    }
  }
}

// A console keeps text mode, and with it _write, which turns LF into CR LF.
int write_all(FILE *f, const char *buf, size_t n) {
#if CALC_WINDOWS
  int fd = _fileno(f);
  if (!_isatty(fd)) {
    auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return h == INVALID_HANDLE_VALUE ? EBADF : write_handle(h, buf, n);
  }
#endif
  while (n > 0) {
    errno = 0;
#if CALC_WINDOWS
    unsigned part = n < (1u << 30) ? static_cast<unsigned>(n) : 1u << 30;
    long done = _write(fd, buf, part);
#else
    long done = static_cast<long>(write(fileno(f), buf, n));
#endif
    if (done < 0 && errno == EINTR) continue;  // interrupted before writing
    if (done <= 0) return errno != 0 ? errno : EIO;
    buf += done;
    n -= static_cast<size_t>(done);
  }
  return 0;
}

#else  // standard C alone

// getc never takes more than was asked for, nor a byte past a newline, so
// that a line is evaluated as soon as its last byte arrives.
long read_some(FILE *f, char *buf, int n, int *err) {
  long got = 0;
  int ch = 0;
  errno = 0;
  while (got < n && ch != '\n' && (ch = getc(f)) != EOF)
    buf[got++] = static_cast<char>(ch);
  if (got == 0 && ferror(f)) {
    *err = errno != 0 ? errno : EIO;
    return -1;
  }
  return got;
}

int write_all(FILE *f, const char *buf, size_t n) {
  errno = 0;
  if (fwrite(buf, 1, n, f) == n && fflush(f) == 0) return 0;
  return errno != 0 ? errno : EIO;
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

// Windows opens stdin and stdout in text mode, which turns LF into CR LF and
// ends the input at a byte 0x1A. Files and pipes get exact bytes there as on
// every other system; a console keeps text mode, so that Enter ends a line.
void use_binary_streams() {
#if CALC_WINDOWS
  if (!_isatty(_fileno(stdin))) _setmode(_fileno(stdin), _O_BINARY);
  if (!_isatty(_fileno(stdout))) _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// Only a regular file is moved: a pipe or a terminal cannot give bytes back.
// Where it fails, the bytes are lost to the next reader, as they would be on
// a pipe; the run itself has used what it needed.
void unread(FILE *f, long n) {
#if CALC_SYSCALLS && CALC_POSIX
  struct stat st;
  if (n > 0 && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode))
    (void)lseek(fileno(f), -static_cast<off_t>(n), SEEK_CUR);
#elif CALC_SYSCALLS && CALC_WINDOWS
  auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  if (n > 0 && h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK)
    (void)_lseeki64(_fileno(f), -static_cast<__int64>(n), SEEK_CUR);
#else
  (void)f;      // the C library's own reader gives back what it read ahead
  (void)n;
#endif
}

}  // namespace calc::sys
