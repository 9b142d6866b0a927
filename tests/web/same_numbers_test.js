// The WebAssembly build's command line under Node.js against the native program: the
// same standard output, standard error and exit status, byte for byte, on random
// designs and studies and on every bad input of the command-line tests.
//
// Usage: node same_numbers_test.js SITE NATIVE_PROGRAM
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [site, native] = process.argv.slice(2).map((p) => path.resolve(p));
const source = path.join(__dirname, '../..');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-same-'));
test.after(() => fs.rmSync(work, { recursive: true, force: true }));

function run(command, args) {
  const r = spawnSync(command[0], [...command.slice(1), ...args], { cwd: work, env: { ...process.env, LC_ALL: 'C' } });
  return { status: r.status, signal: r.signal, out: r.stdout.toString('latin1'), err: r.stderr.toString('latin1') };
}
const nativeRun = (args) => run([native], args);
const webRun = (args) => run([process.execPath, path.join(site, 'korvane.js')], args);

function assertSame(args) {
  const expected = nativeRun(args), actual = webRun(args);
  assert.deepStrictEqual(actual, expected, 'korvane ' + args.join(' '));
  return expected;
}

// A small deterministic generator, so that a failure can be run again.
function generator(seed) {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s ^ (s >>> 15), 2246822507) + 0x9e3779b9) >>> 0;
    s = Math.imul(s ^ (s >>> 13), 3266489909) >>> 0;
    return (s >>> 0) / 4294967296;
  };
}

// Plausible figures, and now and then one that makes the design fail.
function randomDesign(random) {
  const pick = (lo, hi, places) => (lo + random() * (hi - lo)).toFixed(places);
  const kind = random() < 0.5 ? 'glider' : 'powered';
  const lines = [`kind = "${kind}"`, `units = "${random() < 0.8 ? 'us' : 'si'}"`,
    `Vs1 = ${pick(25, 70, 2)}`, `CLmax = ${pick(1.0, 1.8, 3)}`, `CLmaxf = ${pick(1.4, 2.4, 3)}`,
    `W = ${pick(250, 2500, 1)}`, `Wu = ${pick(100, 800, 1)}`, `B = ${pick(20, 60, 2)}`,
    `E = ${pick(0.6, 1.4, 3)}`, `Vmax = ${pick(50, 200, 1)}`, `ALT = ${pick(0, 12000, 0)}`];
  if (kind === 'powered') lines.push(`BHP = ${pick(20, 180, 1)}`, `Dp = ${pick(40, 80, 1)}`, `RPM = ${pick(2000, 3500, 0)}`);
  if (random() < 0.1) lines[9] = 'Vmax = 0';  // the design fails: a division by zero
  return lines.join('\n') + '\n';
}

test('random designs give the same output in every format, with their tables', () => {
  const random = generator(20);
  const statuses = new Set();
  for (let i = 0; i < 30; ++i) {
    const file = path.join(work, `design${i}.toml`);
    fs.writeFileSync(file, randomDesign(random));
    for (const format of ['json', 'csv', 'text']) statuses.add(assertSame(['design', file, '--table', '--format', format]).status);
  }
  assert.deepStrictEqual([...statuses].sort(), [0, 1], 'designs that work and designs that fail');
});

test('random studies over one and two parameters give the same rows', () => {
  const random = generator(19);
  for (let i = 0; i < 8; ++i) {
    const file = path.join(work, `study${i}.toml`);
    fs.writeFileSync(file, randomDesign(random));
    const b = 20 + Math.floor(random() * 20);
    for (const format of ['json', 'csv', 'text']) {
      assertSame(['study', file, '--vary', `B=${b}:${b + 12}:3`, '--vary', 'W=600:900:150', '--format', format]);
    }
    assertSame(['study', file, '--vary', 'E=0.7:1.3:0.05', '--columns', 'LDmax,RSmin,RCmax', '--format', 'csv']);
  }
});

// A C++ string literal's text (the escapes the tables use: \n, \t, \", \\, \xNN).
function cppString(literal) {
  return literal.slice(1, -1).replace(/\\(x[0-9a-fA-F]{2}|.)/g, (m, e) =>
    e[0] === 'x' ? String.fromCharCode(parseInt(e.slice(1), 16)) : ({ n: '\n', t: '\t', r: '\r', 0: '\0' })[e] ?? e);
}

// The bad inputs of the in-process command tests, read from their table.
function commandTestCases() {
  const text = fs.readFileSync(path.join(source, 'tests/study/commands_test.cpp'), 'utf8');
  const cases = [];
  for (const m of text.matchAll(/^\s*\{\{("[^}]*")\}, ("(?:[^"\\]|\\.)*")(?:, "(?:[^"\\]|\\.)*")?\},?$/gm)) {
    cases.push({ args: m[1].match(/"(?:[^"\\]|\\.)*"/g).map(cppString), file: cppString(m[2]) });
  }
  return cases;
}

test('every bad input of the command-line tests gives the same message and status', () => {
  const cases = commandTestCases();
  assert.ok(cases.length > 30, `the table of bad inputs was read (${cases.length})`);
  let n = 0;
  for (const c of cases) {
    const args = [...c.args];
    if (c.file) {
      const file = path.join(work, `bad${n++}.toml`);
      fs.writeFileSync(file, c.file);
      args.splice(1, 0, file);
    }
    assertSame(args);
  }
  // The program's own arguments (tests/driver/command_line_test.sh), and the helps.
  for (const args of ['--frobnicate', '-x', '--help extra', '--version --help', 'frob extra', '--help', '-h',
                      '--version', 'design --help', 'study --help', 'plot --help'])
    assertSame(args.split(' '));
});

test('the dialogue under Node.js says where it runs and does not start', () => {
  const r = webRun([]);
  assert.strictEqual(r.status, 2);
  assert.strictEqual(r.out, '');
  assert.match(r.err, /^korvane: the dialogue runs in the web page \(index\.html\); here only the commands design, study and plot run\n$/);
});

test('files written by --out are the same files: a design\'s JSON, a chart\'s SVG', () => {
  const example = path.join(source, 'examples/motor_glider.toml');
  for (const [args, extension] of [[['design', example, '--table', '--format', 'json'], 'json'],
                                   [['plot', example], 'svg'],
                                   [['plot', example, '--vary', 'B=40:56:4', '--vary', 'W=1200:1400:100'], 'svg']]) {
    const file = path.join(work, 'out.' + extension);
    const written = {};
    for (const [runner, name] of [[nativeRun, 'native'], [webRun, 'web']]) {
      const r = runner([...args, '--out', file]);
      assert.strictEqual(r.status, 0, r.err);
      written[name] = fs.readFileSync(file);
      fs.rmSync(file);
    }
    assert.ok(written.web.equals(written.native), args.join(' '));
  }
});

// The shell runs `line` with $K the program (the native one, or node with korvane.js),
// in a folder of its own made by `prepare`; returns what the shell prints and its status.
function shellRun(program, line, prepare) {
  const folder = fs.mkdtempSync(path.join(work, 'shell-'));
  if (prepare) prepare(folder);
  const r = spawnSync('bash', ['-c', line], {
    cwd: folder, env: { ...process.env, LC_ALL: 'C', K: program.join(' ') }, timeout: 60000 });
  const listing = fs.readdirSync(folder).sort();
  return { status: r.status, out: r.stdout.toString('latin1'), err: r.stderr.toString('latin1'), listing };
}
const nativeProgram = [native];
const webProgram = [process.execPath, path.join(site, 'korvane.js')];

test('paths, devices, pipes and closed streams: the same bytes and status as the native program', () => {
  const lines = [
    // A FIFO is written in place and stays one.
    ['mkfifo f; (cat f > got &); $K design --format csv --out f; s=$?; sleep 0.5; cat got; test -p f; echo $s $?', null],
    // Devices and the open files /dev/stdout and /proc/self/fd/N name, after what they hold.
    ['$K design --out /dev/full; echo $?', null],
    ['$K design > /dev/full; echo $?', null],
    ['echo first > o; $K design --format csv --out /proc/self/fd/1 >> o; $K design --format csv --out /dev/stdout >> o; cat o', null],
    ['$K design --format csv --out /dev/fd/1 | cat', null],
    // Links, absolute and relative, stay links; a loop of links is refused.
    ['mkdir real; echo old > real/d; ln -s "$PWD/real/d" abs; ln -s real/d rel; $K design --out abs && $K design --format csv --out rel; echo $?; test -L abs && test -L rel && cat real/d', null],
    ['ln -s a b; ln -s b a; $K design --out a 2>&1 | sed "s|$PWD|.|"; test -L a && test -L b; echo $?', null],
    // A design file from a process substitution and from a device.
    ['$K design <(printf "B = 45\\n") --format csv', null],
    ['printf "B = 46\\n" | $K design /dev/stdin --format csv', null],
    // A closed pipe, a closed standard output, a closed standard input.
    ['$K study --vary B=1:200000:1 | head -n 1; echo ${PIPESTATUS[0]}', null],
    ['$K design >&-; echo $?', null],
    ['$K design --format csv <&-; echo $?', null],
    // A study of more designs than a block on several threads.
    ['$K study --vary B=1:65:1 --jobs 2 | tail -n 1; echo $?', null],
    ['$K plot --vary B=30:50:0.25 --jobs 4 --terminal | wc -l; echo $?', null],
  ];
  for (const [line, prepare] of lines) {
    const expected = shellRun(nativeProgram, line, prepare);
    const actual = shellRun(webProgram, line, prepare);
    assert.deepStrictEqual(actual, expected, line);
  }
});

test('a socket, which Node.js cannot open as a file, is refused plainly with status 2', () => {
  const r = shellRun(webProgram, 'python3 -c "import socket; socket.socket(socket.AF_UNIX).bind(\'s\')"; $K design --out s; echo $?');
  assert.strictEqual(r.out, '2\n');
  assert.match(r.err, /^korvane design: --out s: a socket, which the command line under Node\.js cannot open; /);
});

test('a signal that ends the program mid-write removes the temporary file and ends it by that signal', async () => {
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    const folder = fs.mkdtempSync(path.join(work, 'signal-'));
    fs.writeFileSync(path.join(folder, 'out.csv'), 'old\n');
    const { spawn } = require('child_process');
    const child = spawn(webProgram[0], [webProgram[1], 'study', '--vary', 'B=1:400000:1', '--out', 'out.csv'],
                        { cwd: folder, stdio: 'ignore' });
    // Until the temporary file is there, and being written.
    const deadline = Date.now() + 30000;
    while (!fs.readdirSync(folder).some((n) => n.includes('.tmp-')) && Date.now() < deadline)
      await new Promise((resolve) => setTimeout(resolve, 20));
    await new Promise((resolve) => setTimeout(resolve, 200));
    child.kill(signal);
    const [, endedBy] = await new Promise((resolve) => child.on('exit', (...a) => resolve(a)));
    assert.strictEqual(endedBy, signal);
    assert.deepStrictEqual(fs.readdirSync(folder), ['out.csv'], signal);
    assert.strictEqual(fs.readFileSync(path.join(folder, 'out.csv'), 'latin1'), 'old\n');
  }
});
