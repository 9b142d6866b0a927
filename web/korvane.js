#!/usr/bin/env node
// Korvane's command line under Node.js, on the same WebAssembly module as the web page:
//   node korvane.js design FILE --format json
// The real file system is seen as it is (each top-level folder mounted where it stands,
// the current directory kept, links read as they are written), the environment is the
// process's, and the standard output and error are written byte for byte as the
// program writes them. Paths follow the native program's rules: what is not a regular
// file (a FIFO, a device, /dev/stdout, /proc/self/fd/N, a process substitution's
// /dev/fd/N) is opened through Node.js and written or read in place; a socket, which
// Node.js cannot open as a file, is refused plainly (status 2).
//
// The module runs on a worker thread, so that this thread can take the signals that
// end the program while the module computes: a temporary --out file is removed first,
// and the program then ends by that signal, as the native one does. Errors of the
// output reach the module as its own errors (a full disk: status 1 and its message; a
// closed pipe: status 141, as the shell reports an end by SIGPIPE, since Node.js
// ignores that signal).
'use strict';
const fs = require('fs');
const path = require('path');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');

// The signals whose default action ends the process, that Node.js lets a program take
// (SIGUSR1 starts its debugger; SIGPIPE it ignores).
const kEndingSignals = ['SIGTERM', 'SIGINT', 'SIGHUP', 'SIGQUIT', 'SIGUSR2', 'SIGALRM', 'SIGVTALRM', 'SIGPROF',
  'SIGXCPU', 'SIGPOLL'];
const kUsage = 2;

// An argument as the program's messages quote it: cut to 60 bytes, control characters
// and the characters that reorder a line escaped.
function quoted(text) {
  let bytes = Buffer.from(text);
  let cut = '';
  if (bytes.length > 60) {
    let end = 60;
    while (end > 0 && (bytes[end] & 0xc0) === 0x80) --end;
    cut = `... (${bytes.length} bytes)`;
    bytes = bytes.subarray(0, end);
  }
  const hex = (n, width) => n.toString(16).padStart(width, '0');
  let shown = '';
  for (const ch of bytes.toString()) {
    const c = ch.codePointAt(0);
    if (c === 10) shown += '\\n';
    else if (c === 9) shown += '\\t';
    else if (c < 0x20 || c === 0x7f) shown += '\\x' + hex(c, 2);
    else if ((c >= 0x80 && c <= 0x9f) || c === 0x61c || c === 0x200e || c === 0x200f ||
             (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069)) shown += '\\u' + hex(c, 4);
    else shown += ch;
  }
  return shown + cut;
}

// The value of --out among the arguments, or undefined.
function outPath(args) {
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--out' && i + 1 < args.length) return args[i + 1];
    if (args[i].startsWith('--out=')) return args[i].slice(6);
  }
  return undefined;
}

// What the module cannot do here, said in one line; undefined when it can.
function refusal(args) {
  const out = outPath(args);
  if (out === undefined || out === '' || out === '-') return undefined;
  let stat;
  try { stat = fs.statSync(out); } catch (e) { stat = undefined; }
  if (stat && stat.isSocket()) {
    return `--out ${quoted(out)}: a socket, which the command line under Node.js cannot open; ` +
           'accepted: a file, a FIFO or a device (or the native program)';
  }
  // The module's own /dev and /proc are in memory: a path there that the system does
  // not have would be written nowhere.
  if (!stat && (out.startsWith('/dev/') || out.startsWith('/proc/'))) {
    return `--out ${quoted(out)}: not a device or file of the system; accepted under Node.js: one that exists`;
  }
  return undefined;
}

// Whether standard output was closed when Node.js started: Node.js then opened
// /dev/null there for reading and writing, which a shell's redirection never does.
function outputWasClosed() {
  try {
    const flags = /^flags:\s*([0-7]+)/m.exec(fs.readFileSync('/proc/self/fdinfo/1', 'latin1'));
    const out = fs.fstatSync(1), devNull = fs.statSync('/dev/null');
    return !!flags && (parseInt(flags[1], 8) & 3) === 2 && out.isCharacterDevice() && out.rdev === devNull.rdev;
  } catch (e) {
    return false;
  }
}

function main() {
  const args = process.argv.slice(2);
  const refused = refusal(args);
  if (refused) {
    const command = ['design', 'study', 'plot'].includes(args[0]) ? ' ' + args[0] : '';
    fs.writeSync(2, `korvane${command}: ${refused}\n`);
    process.exit(kUsage);
  }
  const temporaries = new Set();
  const worker = new Worker(__filename, {
    workerData: { args, env: process.env, cwd: process.cwd(), outputClosed: outputWasClosed(),
                  terminal: [process.stdout.isTTY === true, process.stderr.isTTY === true] },
    stdout: false, stderr: false,
  });
  worker.on('message', (m) => {
    if (m.temporary) temporaries.add(m.temporary);
    if (m.gone) temporaries.delete(m.gone);
  });
  for (const sig of kEndingSignals) {
    process.on(sig, () => {
      for (const t of temporaries) { try { fs.unlinkSync(t); } catch (e) { /* gone already */ } }
      process.removeAllListeners(sig);
      process.kill(process.pid, sig);
    });
  }
  worker.on('error', (e) => {
    fs.writeSync(2, `korvane: ${String(e && e.message || e).split('\n')[0]}\n`);
    process.exit(1);
  });
  worker.on('exit', (status) => process.exit(status));
}

// ---- on the worker thread: the module

function writeAllSync(fd, bytes) {
  let done = 0;
  while (done < bytes.length) {
    try {
      done += fs.writeSync(fd, bytes, done, bytes.length - done);
    } catch (e) {
      if (e.code !== 'EAGAIN') throw e;
    }
  }
}

// A Node.js error as the module's own (its errno), so that its messages say why.
function moduleError(module, e) {
  if (e instanceof module.FS.ErrnoError || !e || !e.code) return e;
  return new module.FS.ErrnoError(module.NODEFS.convertNodeCode(e) ?? 29 /* EIO */);
}

// Stream operations on a file of the system that is not a regular file, opened through
// Node.js as the kernel opens it, written and read at its own position.
function hostStreamOps(module, realPath) {
  const { O_WRONLY, O_RDWR, O_APPEND, O_NOCTTY, O_RDONLY } = fs.constants;
  const call = (f) => { try { return f(); } catch (e) { throw moduleError(module, e); } };
  return {
    open(stream) {
      const access = stream.flags & 3;
      // Written after what it holds, as the native program writes an open file that
      // /dev/stdout or /proc/self/fd/N names (on a FIFO or a device it changes nothing).
      const flags = (access === 1 ? O_WRONLY | O_APPEND : access === 2 ? O_RDWR | O_APPEND : O_RDONLY) | O_NOCTTY;
      stream.hostFd = call(() => fs.openSync(realPath(stream), flags));
      stream.seekable = false;
    },
    close(stream) { call(() => fs.closeSync(stream.hostFd)); },
    read(stream, buffer, offset, length) {
      const into = Buffer.from(buffer.buffer, buffer.byteOffset + offset, length);
      for (;;) {
        try { return fs.readSync(stream.hostFd, into, 0, length, null); } catch (e) {
          if (e.code !== 'EAGAIN') throw moduleError(module, e);
        }
      }
    },
    write(stream, buffer, offset, length) {
      call(() => writeAllSync(stream.hostFd, Buffer.from(buffer.buffer, buffer.byteOffset + offset, length)));
      return length;
    },
    llseek() { throw new module.FS.ErrnoError(70 /* ESPIPE */); },
  };
}

// The host's folders, each where it stands; the module keeps its own /dev and /proc.
// A FIFO, device or socket in them is a node whose streams Node.js opens, and a link
// reads as it is written (the folders stand where the link's text expects them).
function mountHostFolders(module) {
  const { FS, NODEFS } = module;
  const createNode = NODEFS.createNode;
  const special = hostStreamOps(module, (stream) => NODEFS.realPath(stream.node));
  NODEFS.createNode = (parent, name, mode, dev) => {
    if (FS.isDir(mode) || FS.isFile(mode) || FS.isLink(mode)) return createNode(parent, name, mode, dev);
    const node = FS.createNode(parent, name, mode, dev);
    node.node_ops = NODEFS.node_ops;
    node.stream_ops = special;
    return node;
  };
  NODEFS.node_ops.readlink = (node) => {
    try { return fs.readlinkSync(NODEFS.realPath(node)); } catch (e) { throw moduleError(module, e); }
  };
  for (const name of fs.readdirSync('/')) {
    if (name === 'dev' || name === 'proc') continue;
    let stat;
    try { stat = fs.statSync('/' + name); } catch (e) { continue; }
    if (!stat.isDirectory()) continue;
    try { FS.mkdir('/' + name); } catch (e) { /* already there (tmp, home) */ }
    FS.mount(NODEFS, { root: '/' + name }, '/' + name);
  }
  FS.chdir(workerData.cwd);
}

// The paths of the arguments under /dev and /proc that the system has (/dev/full,
// /dev/tty, /dev/stdout, /proc/self/fd/1, /dev/fd/63): each becomes a device of the
// module opened through Node.js, in place of the module's own in memory.
function passSystemDevices(module) {
  const { FS } = module;
  let major = 200;
  for (const arg of workerData.args) {
    const p = arg.startsWith('--out=') ? arg.slice(6) : arg;
    if (!p.startsWith('/dev/') && !p.startsWith('/proc/')) continue;
    let stat;
    try { stat = fs.statSync(p); } catch (e) { continue; }
    if (stat.isDirectory()) continue;
    // The module's /proc/self/fd names its own streams: a folder in memory hides it.
    if (p.startsWith('/proc/self/') && !FS.analyzePath('/proc/self').object.mounted) {
      FS.mount(FS.filesystems.MEMFS, {}, '/proc/self');
    }
    FS.mkdirTree(path.dirname(p));
    try { FS.unlink(p); } catch (e) { /* not there */ }
    const dev = FS.makedev(major++, 0);
    FS.registerDevice(dev, hostStreamOps(module, () => p));
    FS.mkdev(p, 0o666, dev);
  }
}

// The standard output and error as the program writes them: each write at once, in
// full, its errors the module's, and a terminal only where the process has one. A
// standard output closed at the start is closed for the module too.
function passStandardStreams(module) {
  const { FS } = module;
  if (workerData.outputClosed) FS.close(FS.getStream(1));
  for (const fd of workerData.outputClosed ? [2] : [1, 2]) {
    const stream = FS.getStream(fd);
    stream.stream_ops = Object.assign({}, stream.stream_ops, {
      write(s, buffer, offset, length) {
        try {
          writeAllSync(fd, Buffer.from(buffer.buffer, buffer.byteOffset + offset, length));
        } catch (e) {
          throw moduleError(module, e);
        }
        return length;
      },
    });
    if (!workerData.terminal[fd - 1]) stream.tty = undefined;
  }
}

// The temporary --out files the module makes (mkostemp: created, exclusively), for the
// main thread to remove should a signal end the program.
function reportTemporaries(module) {
  const { FS } = module;
  const O_CREAT = 64, O_EXCL = 128;
  const open = FS.open, unlink = FS.unlink, rename = FS.rename;
  FS.open = (p, flags, mode) => {
    const stream = open(p, flags, mode);
    if (typeof p === 'string' && typeof flags === 'number' && (flags & O_CREAT) && (flags & O_EXCL))
      parentPort.postMessage({ temporary: path.resolve(workerData.cwd, p) });
    return stream;
  };
  FS.unlink = (p) => {
    unlink(p);
    parentPort.postMessage({ gone: path.resolve(workerData.cwd, p) });
  };
  FS.rename = (from, to) => {
    rename(from, to);
    parentPort.postMessage({ gone: path.resolve(workerData.cwd, from) });
  };
}

function runModule() {
  const createKorvane = require('./korvane_module.js');
  createKorvane({
    arguments: workerData.args,
    thisProgram: 'korvane',
    wasmBinary: fs.readFileSync(path.join(__dirname, 'korvane_module.wasm')),
    quit: (status) => process.exit(status),
    preRun: [(module) => {
      Object.assign(module.ENV, workerData.env);
      mountHostFolders(module);
    }],
    onRuntimeInitialized() {
      try {
        passSystemDevices(this);
        passStandardStreams(this);
        reportTemporaries(this);
      } catch (e) {
        fs.writeSync(2, `korvane: cannot set up the module under Node.js: ${e}\n`);
        process.exit(kUsage);
      }
    },
  });
}

if (isMainThread) main(); else runModule();
