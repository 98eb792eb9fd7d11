// Speed of the menu page in headless Chromium at 100,000 items (and of the
// Search tab on a decoded 21,000-page help file, when one is given).
//
//   node bench/menu_page_bench.mjs --bench build-bench/bin/menu_bench [--items 100000]
//       [--runs 5] [--cli build-bench/bin/tarvolin-cli --chm build-bench/large.chm]
//
// menu_bench --write-page writes the page with its script, style sheet and
// pictures; each run opens it in a fresh browser context (no remembered
// state). Goals at 100,000 items: the first view (the window's first screen
// of lines drawn, which a long page shows while it is still reading its
// later nodes) within 500 ms of opening the page; opening all, a filter that matches half the items (after the
// box's pause for typing) and scrolling to the end each within 100 ms.
// With --cli and --chm the help file is decoded with -menu and searched;
// goal: an answer within 100 ms.

import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '..');
const { values: options } = parseArgs({
  options: {
    bench: { type: 'string', default: path.join(repoRoot, 'build-bench', 'bin', 'menu_bench') },
    chromium: { type: 'string', default: '/usr/bin/chromium' },
    runs: { type: 'string', default: '5' },
    items: { type: 'string', default: '100000' },
    cli: { type: 'string' },
    chm: { type: 'string' },
  },
});

// playwright-core is installed for the browser tests.
const require = createRequire(path.join(repoRoot, 'tests', 'browser', 'package.json'));
const { chromium } = require('playwright-core');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvolin-menu-bench-'));
const write = spawnSync(options.bench, ['--write-page', dir, options.items], { encoding: 'utf8' });
if (write.status !== 0) throw new Error(`${options.bench} --write-page failed: ${write.stderr || write.error}`);
const url = pathToFileURL(path.join(dir, '___left.htm')).href;

const browser = await chromium.launch({
  executablePath: options.chromium,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

// Runs `action` in the page and answers the milliseconds until the frame
// after it has been drawn: the time a user waits for the change to show.
function timed(tab, action, arg) {
  return tab.evaluate(async ([source, value]) => {
    const start = performance.now();
    (0, eval)(source)(value);
    await new Promise(resolve => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return Math.round(performance.now() - start);
  }, [action.toString(), arg]);
}

// The box's work once typing pauses (it waits dTree.filterDelay ms first).
const filterFor = text => d.filter(text);
// A jump to the end of the page, and the lines drawn there.
const scrollToEnd = () => { window.scrollTo(0, document.documentElement.scrollHeight); d.draw(false); };
const scrollToTop = () => { window.scrollTo(0, 0); d.draw(false); };
const drawnLines = () => document.querySelectorAll('.dTreeNode').length;
const shownLines = () => d.tabs[d.tab].lines.length;

const rows = [];
for (let run = 0; run < Number(options.runs); run++) {
  const context = await browser.newContext({ viewport: { width: 400, height: 800 } });
  // The number of drawn lines at every frame until the page has loaded.
  await context.addInitScript(() => {
    window.benchFrames = [];
    const look = () => {
      window.benchFrames.push([performance.now(), document.querySelectorAll('.dTreeNode').length]);
      if (document.readyState !== 'complete') requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  const tab = await context.newPage();
  // The renderer's main-thread CPU time, which other work on the machine
  // does not stretch the way it stretches wall time.
  const cdp = await context.newCDPSession(tab);
  await cdp.send('Performance.enable');
  const threadTime = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find(m => m.name === 'ThreadTime').value * 1000;
  const cpuBefore = await threadTime();
  const start = Date.now();
  await tab.goto(url, { waitUntil: 'load' });
  const loaded = Date.now() - start;
  const loadedCpu = Math.round(await threadTime() - cpuBefore);
  const nav = await tab.evaluate(() => {
    const n = performance.getEntriesByType('navigation')[0];
    // The first frame that showed a screen of lines.
    const screen = Math.min(Math.ceil(window.innerHeight / dTree.lineHeight), d.tabs[0].lines.length);
    const frame = window.benchFrames.find(([, lines]) => lines >= screen);
    return { load: Math.round(n.loadEventEnd), firstView: Math.round(frame ? frame[0] : n.loadEventEnd),
      items: d.nodes.length };
  });
  const openAll = await timed(tab, () => d.openAll());
  const openLines = await tab.evaluate(shownLines);
  const end = await timed(tab, scrollToEnd);
  const lastLine = await tab.evaluate(() =>
    [...document.querySelectorAll('.dTreeNode')].pop().textContent);
  const top = await timed(tab, scrollToTop);
  const closeAll = await timed(tab, () => d.closeAll());
  const half = await timed(tab, filterFor, 'even');
  const halfLines = await tab.evaluate(shownLines);
  const one = await timed(tab, filterFor, 'topic 99999');
  const clear = await timed(tab, filterFor, '');
  const drawn = await tab.evaluate(drawnLines);
  rows.push({ items: nav.items, 'first view': nav.firstView, 'whole page (load event)': nav.load,
    'opened (wall)': loaded,
    'opened (CPU)': loadedCpu,
    'open all': openAll, 'scroll to end': end, 'scroll to top': top, 'close all': closeAll,
    'filter, half': half, 'filter, one': one, 'clear filter': clear, 'lines drawn': drawn,
    'lines after open all': openLines, 'lines, half': halfLines, 'last line': lastLine });
  await context.close();
}
fs.rmSync(dir, { recursive: true, force: true });

console.log(`menu page of ${rows[0].items} items in headless Chromium (ms; "filter" after the box's ` +
  `pause for typing; "even" matches every second topic):`);
console.table(rows);
const worst = key => Math.max(...rows.map(r => r[key]));
console.log(`slowest: first view ${worst('first view')} ms (goal 500; the whole page in ` +
  `${worst('whole page (load event)')} ms, ${worst('opened (CPU)')} ms of the page's CPU), open all ` +
  `${worst('open all')}, filter half ${worst('filter, half')}, scroll to end ${worst('scroll to end')} ` +
  `(goal 100 each); load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`);

// The Search tab on a real decode.
if (options.cli && options.chm) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvolin-search-bench-'));
  const decode = spawnSync(options.cli, ['-menu', options.chm, out], { encoding: 'utf8' });
  if (decode.status !== 0) throw new Error(`decoding ${options.chm} failed: ${decode.stderr}`);
  const base = path.join(out, path.basename(options.chm, '.chm'));
  const searchBytes = fs.statSync(path.join(base, '___search.js')).size;
  const context = await browser.newContext({ viewport: { width: 400, height: 800 } });
  const tab = await context.newPage();
  await tab.goto(pathToFileURL(path.join(base, '___left.htm')).href, { waitUntil: 'load' });
  const loadStart = Date.now();
  await tab.evaluate(() => d.showTab(2));
  await tab.waitForFunction(() => d.search !== null);
  const loadIndex = Date.now() - loadStart;
  const answers = [];
  for (const words of ['table', 'memory thread', 'decoder record window', 'quickly', 'nosuchword']) {
    const ms = await timed(tab, filterFor, words);
    answers.push({ words, ms, pages: await tab.evaluate(shownLines) });
  }
  await context.close();
  fs.rmSync(out, { recursive: true, force: true });
  console.log(`search index of ${path.basename(options.chm)}: ${searchBytes} bytes; loaded when the tab ` +
    `is first used in ${loadIndex} ms; answers (goal 100 ms):`);
  console.table(answers);
}
await browser.close();
