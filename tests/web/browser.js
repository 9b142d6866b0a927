// The system's Chromium, headless, through puppeteer-core (nothing is downloaded).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serveFolder } = require('./serve.js');

const CHROMIUM = process.env.KORVANE_CHROMIUM || '/usr/bin/chromium';

async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-chromium-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args,
                                           defaultViewport: { width: 1100, height: 760 } });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// The screen's rows as the page has them as text.
function screenRows(page) {
  return page.$$eval('#screen .row', (rows) => rows.map((r) => r.textContent));
}

// Waits until some row of the screen satisfies `test` (a string the row contains).
async function waitForRow(page, text, timeout = 10000) {
  await page.waitForFunction((t) => [...document.querySelectorAll('#screen .row')].some((r) => r.textContent.includes(t)),
                             { timeout }, text);
}

// Serves SITE and starts one browser before a test file's tests, and ends both after
// them; `served.url` and `served.browser` are set once the tests run.
function serveSiteInBrowser(test, site) {
  const served = {};
  test.before(async () => {
    ({ server: served.server, url: served.url } = await serveFolder(site));
    served.browser = await launchBrowser();
  });
  test.after(async () => {
    await served.browser.close();
    served.server.close();
  });
  return served;
}

// The devices the pages are tried on besides the desktop: a phone and a tablet, with
// touch events, as Chromium's device emulation has them.
const DEVICES = {
  phone: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  tablet: { width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
};
const MOBILE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';

// A new page emulating `device` (a name of DEVICES).
async function pageOn(browser, device) {
  const page = await browser.newPage();
  await page.emulate({ viewport: DEVICES[device], userAgent: MOBILE_AGENT });
  return page;
}

module.exports = { launchBrowser, serveSiteInBrowser, screenRows, waitForRow, pageOn, DEVICES, CHROMIUM };
