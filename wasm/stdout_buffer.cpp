// Linked into the WebAssembly console build only. Under Node.js each write of
// stdout is a system call of its own, and emscripten's C library buffers only
// 1 KiB: a buffer of 64 KiB makes a batch run several times faster. The
// bytes and their order are the same; a prompt still shows at once, as the
// streams flush stdout before each read that may wait.
#include <cstdio>

namespace {

char buffer[1 << 16];
[[maybe_unused]] const int buffered =
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

}  // namespace
