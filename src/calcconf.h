// What differs between the systems the calculator is built for, each
// decided here once, with the system that needs it and why. Every source
// includes this header first, ahead of any other, so that what it decides
// of the system's headers holds in all of them, with a plain compiler call
// (g++ -std=c++20 src/*.cpp) as with CMake. Of the system's own headers
// beyond the C and C++ libraries, only sys.cpp includes any.
#ifndef POSTFIX_NORTATION_CALC_CALCCONF_H_
#define POSTFIX_NORTATION_CALC_CALCCONF_H_

// File offsets are of 64 bits on every POSIX system, as the input read ahead
// is given back with lseek from wherever a shared stdin stands. 32-bit Linux
// (i686) has them only with _FILE_OFFSET_BITS=64 ahead of every system
// header: fstat and lseek fail there (EOVERFLOW) on a file read beyond
// 2 GiB otherwise. Elsewhere it changes nothing.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

// Answers must be IEEE double arithmetic on every system. 32-bit x86
// compilers use the x87 by default, which rounds twice and so gives other
// answers for a few lines in ten thousand. g++ is told here to use SSE2,
// for every function that follows, those of the system's headers included;
// its FLT_EVAL_METHOD still says 2 then, as it tells the command line's
// choice. Other compilers must be given -msse2 -mfpmath=sse (CMake does),
// or the build stops below.
#if defined(__i386__) && !defined(__SSE2_MATH__) && defined(__GNUC__) && \
    !defined(__clang__)
#pragma GCC target("sse2", "fpmath=sse")
#define CALC_SSE2_PRAGMA 1
#else
#define CALC_SSE2_PRAGMA 0
#endif

#include <cfloat>
#include <version>

// The number text's fallback: snprintf and strtod, which the C libraries of
// Linux, macOS, FreeBSD and emscripten write and read exactly, in the C
// locale that the program never leaves. Linking std::to_chars and
// std::from_chars instead would load the shared C++ library at every start
// (1.6 M instructions on Linux, the work of 4,000 blank lines). Windows
// keeps the C++ library's, where it has them: which C library answers there
// (msvcrt, UCRT or MinGW's own) depends on the toolchain, and the build is
// linked statically, so they cost nothing at start. libc++ 14 lacks
// from_chars, and so does not claim __cpp_lib_to_chars.
// CALC_STDIO builds the C library's path on every system.
#if defined(_WIN32) && defined(__cpp_lib_to_chars) && !defined(CALC_STDIO)
#define CALC_FP_CHARCONV 1
#else
#define CALC_FP_CHARCONV 0
#endif

#if FLT_EVAL_METHOD != 0 && !CALC_SSE2_PRAGMA
#error \
    "needs double arithmetic without excess precision (x86: -msse2 -mfpmath=sse)"
#endif

// The streams through the system's own calls: POSIX read(2) and write(2), or
// Windows' _read and WriteFile. A read returns what is there, waiting only
// when nothing is, so a line typed or piped is taken as soon as it arrives;
// a write reports its own error, and a short one is continued. Standard C
// has neither: there input is taken with getc, never past what the line
// reader asked for, and output goes out with fwrite.
#if defined(_WIN32)
#define CALC_WINDOWS 1
#else
#define CALC_WINDOWS 0
#endif
#if defined(__unix__) || defined(__APPLE__)
#define CALC_POSIX 1
#else
#define CALC_POSIX 0
#endif
#if (CALC_WINDOWS || CALC_POSIX) && !defined(CALC_STDIO)
#define CALC_SYSCALLS 1
#else
#define CALC_SYSCALLS 0
#endif

// WebAssembly (emscripten): stdin is a device of wasm/byte_stdio.js, whatever
// Node.js reads, and the device gives back the input read ahead (lseek)
// where Node.js reads stdin from a file on Linux, which tells the file's
// offset. On every other system only a regular file can.
#if defined(__EMSCRIPTEN__)
#define CALC_STDIN_DEVICE 1
#else
#define CALC_STDIN_DEVICE 0
#endif

#endif  // POSTFIX_NORTATION_CALC_CALCCONF_H_
