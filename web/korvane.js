#!/usr/bin/env node
// Korvane's command line under Node.js, on the same WebAssembly module as the web page:
//   node korvane.js design FILE --format json
// The real file system is seen as it is (each top-level folder mounted where it stands,
// the current directory kept), the environment is the process's, and the standard
// output and error are written byte for byte as the program writes them.
'use strict';
const fs = require('fs');
const path = require('path');

const createKorvane = require('./korvane_module.js');

// The host's folders, each where it stands; the module keeps its own /dev and /proc.
function mountHostFolders(FS, NODEFS) {
  for (const name of fs.readdirSync('/')) {
    if (name === 'dev' || name === 'proc') continue;
    let stat;
    try { stat = fs.statSync('/' + name); } catch (e) { continue; }
    if (!stat.isDirectory()) continue;
    try { FS.mkdir('/' + name); } catch (e) { /* already there (tmp, home) */ }
    FS.mount(NODEFS, { root: '/' + name }, '/' + name);
  }
  FS.chdir(process.cwd());
}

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

// The standard output and error as the program writes them: each write at once, in
// full, and a terminal only where the process has one.
function passStandardStreams(FS) {
  for (const fd of [1, 2]) {
    const stream = FS.getStream(fd);
    stream.stream_ops = Object.assign({}, stream.stream_ops, {
      write(s, buffer, offset, length) {
        writeAllSync(fd, Buffer.from(buffer.buffer, buffer.byteOffset + offset, length));
        return length;
      },
    });
    if (!(fd === 1 ? process.stdout.isTTY : process.stderr.isTTY)) stream.tty = undefined;
  }
}

createKorvane({
  arguments: process.argv.slice(2),
  thisProgram: 'korvane',
  wasmBinary: fs.readFileSync(path.join(__dirname, 'korvane_module.wasm')),
  preRun: [(module) => {
    Object.assign(module.ENV, process.env);
    mountHostFolders(module.FS, module.NODEFS);
  }],
  onRuntimeInitialized() { passStandardStreams(this.FS); },
});
