// The web page's figures, measured in the system's headless Chromium from a local
// server: the first frame, a design with its table in the study page, key to frame in
// the dialogue, and the size of the site's folder.
//
// Usage: node bench/web_bench.js SITE
'use strict';
const fs = require('fs');
const path = require('path');
const { serveFolder } = require('../tests/web/serve.js');
const { launchBrowser, waitForRow } = require('../tests/web/browser.js');

const site = path.resolve(process.argv[2] || 'build-web');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function firstFrame(browser, url) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const context = await browser.createBrowserContext();  // nothing cached
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.korvanePage && window.korvanePage.frames > 0);
    times.push(await page.evaluate(() => window.korvanePage.firstFrameAt));
    await context.close();
  }
  return times;
}

async function designInPage(browser, url) {
  const page = await browser.newPage();
  await page.goto(url + 'study.html');
  await page.waitForSelector('body[data-ready]');
  const result = await page.evaluate(() => {
    const runs = 100;
    const mean = (chart) => {
      for (let i = 0; i < 10; ++i) window.korvaneStudy.showDesign(chart);
      const start = performance.now();
      for (let i = 0; i < runs; ++i) window.korvaneStudy.showDesign(chart);
      return (performance.now() - start) / runs;
    };
    return { table: mean(false), chart: mean(true) };
  });
  await page.close();
  return result;
}

async function keyToFrame(browser, url) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.korvanePage && window.korvanePage.frames > 0);
  await page.keyboard.press('Enter');
  await waitForRow(page, 'Are you designing');
  const times = [];
  for (let i = 0; i < 60; ++i) {
    const frames = await page.evaluate(() => window.korvanePage.frames);
    await page.keyboard.press(i % 2 ? 'Backspace' : 'x');
    await page.waitForFunction((n) => window.korvanePage.frames > n, {}, frames);
    times.push(await page.evaluate(() => window.korvanePage.lastFrameAt - window.korvanePage.lastKeyAt));
  }
  await page.close();
  return times;
}

function folderBytes(folder) {
  return fs.readdirSync(folder).reduce((sum, name) => sum + fs.statSync(path.join(folder, name)).size, 0);
}

(async () => {
  const { server, url } = await serveFolder(site);
  const browser = await launchBrowser();
  try {
    const first = await firstFrame(browser, url);
    const design = await designInPage(browser, url);
    const keys = await keyToFrame(browser, url);
    const bytes = folderBytes(site);
    const ms = (x) => x.toFixed(x < 10 ? 2 : 0) + ' ms';
    console.log('Web page (headless Chromium, local server):');
    console.log(`  first frame            ${ms(median(first))} median of ${first.length} (goal 1000 ms)`);
    console.log(`  design + table shown   ${(design.table * 1000).toFixed(0)} us mean of 100 (goal 1000 us)`);
    console.log(`  ... and its chart      ${(design.chart * 1000).toFixed(0)} us mean of 100`);
    console.log(`  key to frame           ${ms(median(keys))} median, ${ms(Math.max(...keys))} worst of ${keys.length} (goal 16 ms)`);
    console.log(`  site folder            ${(bytes / 1e6).toFixed(2)} MB, ${fs.readdirSync(site).length} files (goal 1.5 MB)`);
  } finally {
    await browser.close();
    server.close();
  }
})();
