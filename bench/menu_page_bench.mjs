// Speed of the 20,000-item menu page in headless Chromium: how soon after
// it is opened the page is usable, and how quickly the filter and the
// open-all link answer.
//
//   node bench/menu_page_bench.mjs --bench build-bench/bin/menu_bench [--runs 5]
//
// menu_bench --write-page writes the page with its script, style sheet and
// pictures; each run opens it in a fresh browser context (no remembered
// state). Goal: usable (loaded, tree written, first filter answered) within
// 1 s.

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
  },
});

// playwright-core is installed for the browser tests.
const require = createRequire(path.join(repoRoot, 'tests', 'browser', 'package.json'));
const { chromium } = require('playwright-core');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvolin-menu-bench-'));
const write = spawnSync(options.bench, ['--write-page', dir], { encoding: 'utf8' });
if (write.status !== 0) throw new Error(`${options.bench} --write-page failed: ${write.stderr || write.error}`);
const page = path.join(dir, '___left.htm');
const url = pathToFileURL(page).href;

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

// The filter box's work once typing pauses (the box waits dTree.filterDelay
// milliseconds for the next letter before it calls this).
const filterFor = text => d.filter(text);
const visibleLines = () => [...document.querySelectorAll('.dTreeNode')].filter(l => l.offsetParent !== null).length;

const rows = [];
let DELAY = 0;
for (let run = 0; run < Number(options.runs); run++) {
  const context = await browser.newContext({ viewport: { width: 400, height: 800 } });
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
  const opened = Date.now() - start;
  const filterOne = await timed(tab, filterFor, 'topic 19999');
  const usable = Date.now() - start;
  const usableCpu = Math.round(await threadTime() - cpuBefore);
  const found = await tab.evaluate(visibleLines);
  const timing = await tab.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    return { load: Math.round(nav.loadEventEnd), items: d.nodes.length, delay: dTree.filterDelay };
  });
  let cpu = await threadTime();
  const filterMany = await timed(tab, filterFor, 'topic 1');
  const filterManyCpu = Math.round(await threadTime() - cpu);
  const clear = await timed(tab, filterFor, '');
  cpu = await threadTime();
  const openAll = await timed(tab, () => d.openAll());
  const openAllCpu = Math.round(await threadTime() - cpu);
  const closeAll = await timed(tab, () => d.closeAll());
  rows.push({ items: timing.items, 'load event': timing.load, 'opened (wall)': opened,
    'filter, 1 match': filterOne, 'usable (wall)': usable, 'usable (CPU)': usableCpu,
    'filter, many': filterMany, 'filter, many (CPU)': filterManyCpu,
    'clear filter': clear, 'open all': openAll, 'open all (CPU)': openAllCpu, 'close all': closeAll });
  DELAY = timing.delay;
  if (found !== 4) throw new Error(`the filter for "topic 19999" shows ${found} lines, not 4`);
  await context.close();
}
await browser.close();
fs.rmSync(dir, { recursive: true, force: true });

console.log(`menu page of ${rows[0].items} items in headless Chromium (ms; "filter" after the box's ` +
  `${DELAY} ms wait for the next letter; "topic 1" matches 11,111 items):`);
console.table(rows);
const worst = Math.max(...rows.map(r => r['usable (wall)']));
const worstCpu = Math.max(...rows.map(r => r['usable (CPU)']));
console.log(`slowest time to usable: ${worst} ms wall, ${worstCpu} ms of the page's CPU (goal: 1000 ms; ` +
  `load average now ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores)`);
