// The dialogue page in headless Chromium: the title, a whole pass whose report and
// table are the native program's digit for digit, the editing keys, Ctrl+C, the end.
//
// Usage: node dialogue_test.js SITE NATIVE_PROGRAM SHOTS   (screenshots go to SHOTS)
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { serveSiteInBrowser, screenRows, waitForRow } = require('./browser.js');

const [site, native, shots] = process.argv.slice(2).map((p) => path.resolve(p));
fs.mkdirSync(shots, { recursive: true });

const served = serveSiteInBrowser(test, site);

async function openDialogue() {
  const page = await served.browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('requestfailed', (r) => problems.push('failed: ' + r.url()));
  page.on('request', (r) => { if (!r.url().startsWith(served.url)) problems.push('elsewhere: ' + r.url()); });
  await page.goto(served.url);
  await page.waitForFunction(() => document.querySelectorAll('#screen .row').length === 25);
  return { page, problems };
}

// Past the title picture to the first prompt.
async function toFirstPrompt(page) {
  await page.keyboard.press('Enter');
  await waitForRow(page, 'Are you designing a Glider or Powered aircraft (G/P)?');
}

// The native program's transcript for the same keys, in UTF-8 as the page's glyphs.
function nativeTranscript(keys) {
  return execFileSync(native, [], { input: keys, cwd: path.dirname(native),
                                    env: { ...process.env, LC_ALL: 'C.UTF-8', TERM: 'xterm' } }).toString();
}

const trimmed = (rows) => rows.map((r) => r.replace(/[\s\u00a0]+$/, ''));

test('the title picture fills the 80x25 screen and nothing is loaded from elsewhere', async () => {
  const { page, problems } = await openDialogue();
  const rows = await screenRows(page);
  assert.strictEqual(rows.length, 25);
  assert.ok(rows.every((r) => Array.from(r).length === 80));
  const title = fs.readFileSync(path.join(__dirname, '../../data/title.txt'), 'utf8').split('\n');
  const firstWords = title.map((l) => l.trim()).find((l) => /[A-Za-z]{4}/.test(l));
  assert.ok(rows.some((r) => r.includes(firstWords)), `the title's "${firstWords}"`);
  await page.screenshot({ path: path.join(shots, 'title.png') });
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('a whole pass shows the native report and table digit for digit, then the closing picture', async () => {
  const { page, problems } = await openDialogue();
  await toFirstPrompt(page);
  await page.keyboard.type('p');
  await page.keyboard.press('Enter');
  for (let i = 0; i < 12; ++i) await page.keyboard.press('Enter');
  await waitForRow(page, 'Calculate sink & climb rate data');
  await page.keyboard.type('y');
  await page.keyboard.press('Enter');
  await waitForRow(page, 'Perform another Calculation');
  const screen = trimmed(await screenRows(page));
  assert.strictEqual(screen.length, 30);
  await page.screenshot({ path: path.join(shots, 'dialogue.png') });

  const transcript = trimmed(nativeTranscript('\np\n' + '\n'.repeat(12) + 'y\nn\n').split('\n'));
  // The rows above the prompt, as the screen holds them, are a stretch of the transcript.
  const shown = screen.slice(0, screen.findIndex((r) => r.startsWith('Perform another Calculation')));
  const start = transcript.indexOf(shown[0]);
  assert.ok(start >= 0, `the transcript has "${shown[0]}"`);
  assert.deepStrictEqual(transcript.slice(start, start + shown.length), shown);
  assert.ok(shown.some((r) => /\bFP\b/.test(r)), 'the table reaches the figures of merit');

  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#again:not([hidden])');
  const closing = await screenRows(page);
  assert.strictEqual(closing.length, 25);
  const words = fs.readFileSync(path.join(__dirname, '../../data/closing.txt'), 'utf8').split('\n')
    .map((l) => l.trim()).find((l) => /[A-Za-z]{4}/.test(l));
  assert.ok(closing.some((r) => r.includes(words)), `the closing picture's "${words}"`);
  await page.screenshot({ path: path.join(shots, 'closing.png') });

  // A new run starts from the title again.
  await page.click('#again');
  await page.waitForFunction(() => document.querySelector('#again').hidden);
  await toFirstPrompt(page);
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('the editing keys edit the line as the line editor does', async () => {
  const { page, problems } = await openDialogue();
  await toFirstPrompt(page);
  const prompt = 'Are you designing a Glider or Powered aircraft (G/P)? ';
  const line = async () => {
    const row = (await screenRows(page)).find((r) => r.startsWith(prompt));
    return row.slice(prompt.length).replace(/[\s\u00a0]+$/, '');
  };
  const steps = [
    [['a', 'b', 'c', 'Home', 'X'], 'Xbc'],             // overwrite at first
    [['Home', 'Insert', 'Z'], 'ZXbc'],                  // Ins: insert
    [['End', 'Backspace'], 'ZXb'],
    [['Home', 'Delete'], 'Xb'],
    [['Escape'], ''],
    [['1', '2', ' ', ' ', 'a', 'b', 'Home', 'Control+ArrowRight', 'Q'], '12  Qb'],
    [['Control+ArrowLeft', 'Control+ArrowLeft', 'W'], 'W2  Qb'],
    [['ArrowRight', 'ArrowRight', 'bar:Tab', 'T'], 'W2      T'],   // Tab's blanks overwrite too (the bar's Tab: the keyboard's moves the focus)
    [['Control+End'], 'W2      T'],
    [['Home', 'Control+End'], ''],
  ];
  for (const [keys, expected] of steps) {
    for (const k of keys) {
      if (k.startsWith('bar:')) {
        await page.click(`#keybar [data-key=${k.slice(4)}]`);
      } else if (k.startsWith('Control+')) {
        await page.keyboard.down('Control');
        await page.keyboard.press(k.slice(8));
        await page.keyboard.up('Control');
      } else {
        await page.keyboard.press(k);
      }
    }
    await page.waitForFunction((p, want) => {
      const row = [...document.querySelectorAll('#screen .row')].map((r) => r.textContent).find((r) => r.startsWith(p));
      return row !== undefined && row.slice(p.length).replace(/[\s\u00a0]+$/, '') === want;
    }, { timeout: 5000 }, prompt, expected).catch(() => {});
    assert.strictEqual(await line(), expected, keys.join(' '));
  }
  await page.screenshot({ path: path.join(shots, 'editing.png') });
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('Ctrl+C at a prompt breaks the run with *Break* after the typed text', async () => {
  const { page, problems } = await openDialogue();
  await toFirstPrompt(page);
  await page.keyboard.type('gl');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await waitForRow(page, '(G/P)? gl*Break*');
  // Keys typed before the wait for a key (after a short pause) are discarded: press one
  // once the screen is presented for that wait.
  await waitForRow(page, 'Hit any key');
  const frames = await page.evaluate(() => window.korvanePage.frames);
  await page.waitForFunction((n) => window.korvanePage.frames > n, {}, frames);
  await page.screenshot({ path: path.join(shots, 'break.png') });
  await page.keyboard.press('Enter');
  await page.waitForSelector('#again:not([hidden])');
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('a failure is reported with its key wait, and the run ends', async () => {
  const { page, problems } = await openDialogue();
  await toFirstPrompt(page);
  // A glider of -700 LB: the speed of minimum sink cannot be computed.
  for (const answer of ['g', '', '', '', '-700', '', '', '', '', '']) {
    if (answer) await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  await waitForRow(page, 'Illegal function call');
  await waitForRow(page, 'Hit any key');
  const frames = await page.evaluate(() => window.korvanePage.frames);
  await page.waitForFunction((n) => window.korvanePage.frames > n, {}, frames);
  await page.screenshot({ path: path.join(shots, 'failure.png') });
  await page.keyboard.press('Enter');
  await page.waitForSelector('#again:not([hidden])');
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('a refused entry is asked again, and a second pass starts with the hint line', async () => {
  const { page, problems } = await openDialogue();
  await toFirstPrompt(page);
  await page.keyboard.type('p');
  await page.keyboard.press('Enter');
  await page.keyboard.type('abc');
  await page.keyboard.press('Enter');
  await waitForRow(page, 'Redo from start');
  for (let i = 0; i < 12; ++i) await page.keyboard.press('Enter');
  await waitForRow(page, 'Calculate sink & climb rate data');
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  await waitForRow(page, 'Perform another Calculation');
  await page.keyboard.type('y');
  await page.keyboard.press('Enter');
  await waitForRow(page, 'To use the previously entered figures, hit ENTER for the value');
  await waitForRow(page, 'Are you designing a Glider or Powered aircraft (G/P)?');
  assert.deepStrictEqual(problems, []);
  await page.close();
});
