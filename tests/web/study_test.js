// The study page in headless Chromium: a design file opened, the report computed, a
// study over two parameters with its chart, and the downloaded JSON and CSV the native
// command line's bytes.
//
// Usage: node study_test.js SITE NATIVE_PROGRAM SHOTS
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { serveSiteInBrowser } = require('./browser.js');

const [site, native, shots] = process.argv.slice(2).map((p) => path.resolve(p));
const example = path.join(__dirname, '../../examples/motor_glider.toml');
const downloads = path.join(shots, 'downloads');
fs.mkdirSync(downloads, { recursive: true });

const served = serveSiteInBrowser(test, site);

const nativeOutput = (args) => execFileSync(native, args);
// The native program's SVG of a plot.
function nativeSvg(args) {
  const file = path.join(downloads, 'native.svg');
  execFileSync(native, [...args, '--out', file]);
  return fs.readFileSync(file, 'utf8');
}

// Clicks a download button and returns the file's bytes.
async function downloaded(page, selector, name) {
  const file = path.join(downloads, name);
  fs.rmSync(file, { force: true });
  await page.click(selector);
  for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(fs.existsSync(file), `${name} was downloaded`);
  return fs.readFileSync(file);
}

test('an opened design, its study and the downloads are the command line\'s', async () => {
  const page = await served.browser.newPage();
  await page.setViewport({ width: 1300, height: 1000 });
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('request', (r) => { if (!r.url().startsWith(served.url) && !r.url().startsWith('blob:')) problems.push('elsewhere: ' + r.url()); });
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.goto(served.url + 'study.html');
  await page.waitForSelector('body[data-ready]');

  await (await page.$('#open')).uploadFile(example);
  await page.waitForFunction(() => document.getElementById('figure-W').value === '1300');
  assert.strictEqual(await page.$eval('#kind', (e) => e.value), 'powered');
  assert.ok((await downloaded(page, '[data-download=design][data-format=json]', 'design.json'))
    .equals(nativeOutput(['design', example, '--table', '--format', 'json'])), 'design.json');
  assert.ok((await downloaded(page, '[data-download=design][data-format=csv]', 'design.csv'))
    .equals(nativeOutput(['design', example, '--table', '--format', 'csv'])), 'design.csv');

  // A figure changed in the form changes the report at once.
  const area = () => page.$eval('#report', (r) => [...r.querySelectorAll('tr')].find((t) => t.cells[0].textContent === 'S').cells[1].textContent);
  const before = await area();
  await page.$eval('#figure-W', (e) => { e.value = '1400'; e.dispatchEvent(new Event('input', { bubbles: true })); });
  await page.waitForFunction((a) => [...document.querySelectorAll('#report tr')].find((t) => t.cells[0].textContent === 'S').cells[1].textContent !== a, {}, before);
  await page.$eval('#figure-W', (e) => { e.value = '1300'; e.dispatchEvent(new Event('input', { bubbles: true })); });
  await page.waitForFunction((a) => [...document.querySelectorAll('#report tr')].find((t) => t.cells[0].textContent === 'S').cells[1].textContent === a, {}, before);

  await page.select('#vary1-name', 'W');
  for (const [id, value] of [['#vary0-from', '40'], ['#vary0-to', '56'], ['#vary0-step', '4'],
                             ['#vary1-from', '1200'], ['#vary1-to', '1400'], ['#vary1-step', '100']])
    await page.$eval(id, (e, v) => { e.value = v; }, value);
  await page.click('#study');
  await page.waitForSelector('#study-output svg');
  const studyArgs = ['study', example, '--vary', 'B=40:56:4', '--vary', 'W=1200:1400:100'];
  // The charts are the plot command's: the same lines and the same words.
  const shapes = (svg) => [(svg.match(/<polyline/g) || []).length, (svg.match(/<text[ >][^<]*/g) || []).map((t) => t.replace(/^<text[^>]*>/, ''))];
  const pageSvg = (selector) => page.$eval(selector, (e) => e.outerHTML);
  assert.deepStrictEqual(shapes(await pageSvg('#design-chart svg')),
                         shapes(nativeSvg(['plot', example])), 'the design chart');
  assert.deepStrictEqual(shapes(await pageSvg('#study-output svg')),
                         shapes(nativeSvg(['plot', ...studyArgs.slice(1)])),
                         'the study chart');
  assert.ok((await downloaded(page, '[data-download=study][data-format=json]', 'study.json'))
    .equals(nativeOutput([...studyArgs, '--format', 'json'])), 'study.json');
  assert.ok((await downloaded(page, '[data-download=study][data-format=csv]', 'study.csv'))
    .equals(nativeOutput([...studyArgs, '--format', 'csv'])), 'study.csv');

  // The design saved is a design file the command line reads to the same design.
  const saved = await downloaded(page, '#save', 'design.toml');
  const savedFile = path.join(downloads, 'saved.toml');
  fs.writeFileSync(savedFile, saved);
  assert.ok(nativeOutput(['design', savedFile, '--table', '--format', 'json'])
    .equals(nativeOutput(['design', example, '--table', '--format', 'json'])), 'design.toml');

  await page.screenshot({ path: path.join(shots, 'study.png'), fullPage: true });
  assert.deepStrictEqual(problems, []);
  await page.close();
});

test('a design that fails says why, as the command line does', async () => {
  const page = await served.browser.newPage();
  await page.goto(served.url + 'study.html');
  await page.waitForSelector('body[data-ready]');
  await page.$eval('#figure-Vmax', (e) => { e.value = '0'; e.dispatchEvent(new Event('input', { bubbles: true })); });
  await page.waitForFunction(() => document.getElementById('message').textContent !== '');
  assert.strictEqual(await page.$eval('#message', (e) => e.textContent),
                     'korvane design: the design fails: Division by zero computing Ad (drag area)');
  await page.close();
});
