// Byte-exact standard streams for the WebAssembly builds (em++ --pre-js).
//
// Emscripten's own console layer decodes input and output as UTF-8, so bytes
// from 0x80 up come out changed, and it writes output only at a newline.
// These streams move the program's bytes as they are, as read(2) and
// write(2) would, through two hooks on Module:
//   readBytes(max)       a Uint8Array of 1 to max bytes, or null at the end
//                        of input; it may wait for them
//   writeBytes(fd, data) writes all of data to fd 1 or 2, or throws an
//                        Error whose code is a Node.js one (EPIPE, ENOSPC)
// Under Node.js they default to the process's descriptors 0, 1 and 2; the
// web page sets its own. The C library's stdout buffer is flushed before each
// read that may wait, so that a prompt shows before the program waits for a
// typed line, as on a terminal.

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  // Node.js error codes as emscripten's C library (WASI) numbers them, so
  // that a failed read or write carries the reason the native program gives.
  var ERRNO = {
    EACCES: 2,
    EAGAIN: 6,
    EBADF: 8,
    ECONNRESET: 15,
    EDQUOT: 19,
    EFBIG: 22,
    EINTR: 27,
    EINVAL: 28,
    EIO: 29,
    EISDIR: 31,
    ENOMEM: 48,
    ENOSPC: 51,
    ENOTCONN: 53,
    ENXIO: 60,
    EPERM: 63,
    EPIPE: 64,
    EROFS: 69,
    ETIMEDOUT: 73
  };

  function fail(e) {
    throw new FS.ErrnoError(ERRNO[e && e.code] || ERRNO.EIO);
  }

  // Waits about 10 ms: a descriptor that is not ready says EAGAIN.
  function pause() {
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
  }

  function nodeRead(max) {
    var fs = require('fs');
    var buf = Buffer.alloc(max);
    for (;;) {
      try {
        var n = fs.readSync(0, buf, 0, max, null);
        return n === 0 ? null : buf.subarray(0, n);
      } catch (e) {
        if (e.code === 'EOF') return null;
        if (e.code !== 'EAGAIN') throw e;
        pause();
      }
    }
  }

  // A native program that writes into a closed pipe dies of SIGPIPE, which
  // the shell reports as status 141; Node.js ignores the signal, so the
  // status is given by hand.
  function nodeWrite(fd, data) {
    var fs = require('fs');
    for (var done = 0; done < data.length;) {
      try {
        done += fs.writeSync(fd, data, done, data.length - done);
      } catch (e) {
        if (e.code === 'EPIPE') process.exit(141);
        if (e.code !== 'EAGAIN') throw e;
        pause();
      }
    }
  }

  // Node.js opens a debugger port on 127.0.0.1 when it gets SIGUSR1, which
  // would let anyone on the machine run code in this process. A listener
  // taken off again leaves the signal's default action in place, so that
  // SIGUSR1 ends the run as it ends the native program, even in a read.
  if (!Module['readBytes']) {
    var keep = function() {};
    process.on('SIGUSR1', keep);
    process.removeListener('SIGUSR1', keep);
  }

  var read = Module['readBytes'] || nodeRead;
  var write = Module['writeBytes'] || nodeWrite;

  function output(fd) {
    return {
      write: function(stream, buffer, offset, length) {
        try {
          write(fd, buffer.slice(offset, offset + length));
        } catch (e) {
          fail(e);
        }
        return length;
      },
    };
  }

  var input = {
    read: function(stream, buffer, offset, length) {
      if (length === 0) return 0;
      Module['_fflush'](0);
      var data;
      try {
        data = read(length);
      } catch (e) {
        fail(e);
      }
      if (data === null) return 0;
      buffer.set(data, offset);
      return data.length;
    },
  };

  var names = ['stdin', 'stdout', 'stderr'];
  var ops = [input, output(1), output(2)];
  for (var fd = 0; fd < 3; ++fd) {
    var dev = FS.makedev(64, fd);
    FS.registerDevice(dev, ops[fd]);
    FS.mkdev('/dev/' + names[fd], dev);
  }
  // Opened in this order, they become descriptors 0, 1 and 2.
  FS.open('/dev/stdin', 0);
  FS.open('/dev/stdout', 1);
  FS.open('/dev/stderr', 1);
  FS.init.initialized = true;
});
