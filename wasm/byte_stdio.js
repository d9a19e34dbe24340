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
// web page sets its own. No C stdio buffer holds output when a read may
// wait: the program writes its output through its own buffer, each write
// followed by fflush (write_all in src/sys.cpp), and its stderr is
// unbuffered, so a prompt is out before the program waits for a typed line.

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
    ESPIPE: 70,
    ETIMEDOUT: 73
  };

  function fail(e) {
    throw new FS.ErrnoError(ERRNO[e && e.code] || ERRNO.EIO);
  }

  // Waits about 10 ms: a descriptor that is not ready says EAGAIN.
  function pause() {
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
  }

  // A stdin read from a file is left where the bytes the program used end,
  // for the next reader of it, as the native program leaves it with lseek.
  // Node.js has no lseek, but it reads at a position without moving the
  // descriptor's offset, and moves the offset by reading. So the file is
  // read at positions of its own, from the offset that Linux tells in
  // /proc; the offset is moved over each block once the program asks for
  // the next (it has used all of it then), and over the used part of the
  // last at exit. Elsewhere, and on pipes, stdin is read as it comes.
  var shared = null;  // {at: the next byte to read, offset: fd 0's offset}

  function sharedFile() {
    var fs = require('fs');
    try {
      if (!fs.fstatSync(0).isFile()) return null;
      var info = fs.readFileSync('/proc/self/fdinfo/0', 'latin1');
      var pos = /^pos:\s*(\d+)/m.exec(info);
      return pos ? {at: Number(pos[1]), offset: Number(pos[1])} : null;
    } catch (e) {
      return null;
    }
  }

  // Moves fd 0's offset up to shared.at, by reading the bytes between.
  function moveOffset() {
    var fs = require('fs');
    var buf = Buffer.alloc(Math.min(shared.at - shared.offset, 1 << 20));
    while (shared.offset < shared.at) {
      var part = Math.min(shared.at - shared.offset, buf.length);
      var n = fs.readSync(0, buf, 0, part, null);
      if (n <= 0) break;
      shared.offset += n;
    }
  }

  // The program gives back the n bytes it read and did not use.
  function giveBack(n) {
    if (shared === null || n < 0 || n > shared.at - shared.offset) return false;
    shared.at -= n;
    return true;
  }

  function nodeRead(max) {
    var fs = require('fs');
    var buf = Buffer.alloc(max);
    if (shared !== null) moveOffset();
    for (;;) {
      try {
        var n = fs.readSync(0, buf, 0, max, shared === null ? null : shared.at);
        if (shared !== null) shared.at += n;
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
    shared = sharedFile();
    process.on('exit', function() {
      if (shared !== null) moveOffset();
    });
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
    // lseek(0, -n, SEEK_CUR), by which the program gives back what it read
    // ahead: a stdin of a file takes it; any other says it cannot (ESPIPE).
    llseek: function(stream, offset, whence) {
      if (whence !== 1 || !giveBack(-offset))
        throw new FS.ErrnoError(ERRNO.ESPIPE);
      return stream.position + offset;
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
