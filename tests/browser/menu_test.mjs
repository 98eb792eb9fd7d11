// Decodes test help files with their contents menu and checks the menu in a
// real headless Chromium, opened from the file system as a user would.
//
//   node menu_test.mjs --cli build/bin/tarvolin-cli --data tests/data \
//     --fixtures build/bin/browser_fixtures
//
// Help files that no compiler makes are written by browser_fixtures (the
// tests' own writer). Cases on real help files take them from the corpus
// that scripts/fetch-real-help-files keeps in the user's cache, and are
// skipped with a message when it is not there.
//
// With UPDATE_SCREENSHOT=1 it also saves docs/menu.png from the sample help
// file and docs/menu-index.png, docs/menu-search.png from the keyword fixture
// (left alone otherwise, so that a test run does not change the tree).

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { isDeepStrictEqual, parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, '..', '..');
const { values: options } = parseArgs({
  options: {
    cli: { type: 'string' },
    data: { type: 'string', default: path.join(repoRoot, 'tests', 'data') },
    chromium: { type: 'string', default: '/usr/bin/chromium' },
    fixtures: { type: 'string' },
    cache: {
      type: 'string',
      default: path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache'),
        'tarvolin', 'real'),
    },
  },
});

const EXPAND_ALL = '全部展开';
const NOTHING_FOUND = '没有找到';
const COLLAPSE_ALL = '全部折叠';
const PICTURES = {
  'empty.gif': 18, 'join.gif': 18, 'joinbottom.gif': 18, 'line.gif': 18, 'minus.gif': 18,
  'minusbottom.gif': 18, 'nolines_minus.gif': 18, 'nolines_plus.gif': 18, 'plus.gif': 18,
  'plusbottom.gif': 18, 'base.gif': 16, 'folder.gif': 16, 'folderopen.gif': 16, 'page.gif': 16,
};

async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch (error) {
    throw new Error('playwright-core is not installed in tests/browser: run scripts/install-deps ' +
      `(or npm ci in tests/browser). ${error.message}`);
  }
}

// --- decoding ---------------------------------------------------------------

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvolin-menu-'));

// Runs the console program with the menu switch; returns the frameset page.
function decode(chmFile) {
  assert.ok(options.cli, 'missing --cli PATH (the tarvolin-cli program)');
  const name = path.basename(chmFile, '.chm');
  const out = fs.mkdtempSync(path.join(scratch, name + '-'));
  const run = spawnSync(options.cli, ['-menu', chmFile, out], { encoding: 'utf8' });
  assert.equal(run.status, 0,
    `tarvolin-cli -menu ${chmFile} failed (status ${run.status}): ${run.stderr || run.error}`);
  return path.join(out, name + '.html');
}

function fixture(name) {
  return path.join(options.data, 'chm', name + '.chm');
}

// A help file written by browser_fixtures, made once per run.
let written = null;
function writtenFixture(name) {
  assert.ok(options.fixtures, 'missing --fixtures PATH (the browser_fixtures program)');
  if (!written) {
    written = fs.mkdtempSync(path.join(scratch, 'written-'));
    const run = spawnSync(options.fixtures, [written], { encoding: 'utf8' });
    assert.equal(run.status, 0, `browser_fixtures failed: ${run.stderr || run.error}`);
  }
  return path.join(written, name + '.chm');
}

// A real help file of the corpus, and why a test on it is skipped (false
// when it is there).
function realFile(name) {
  return path.join(options.cache, name);
}
function realSkip(...names) {
  const missing = names.filter(name => !fs.existsSync(realFile(name)));
  if (missing.length === 0) return false;
  let status;
  try {
    status = fs.readFileSync(path.join(options.cache, 'status'), 'utf8').trim();
  } catch {
    status = 'missing (scripts/fetch-real-help-files has not run)';
  }
  return `real help file ${missing.join(', ')} not in ${options.cache}; fetch status: ${status}`;
}

// --- the menu in the browser ------------------------------------------------

// The frameset page open in one browser tab: the menu in the frame "left",
// the pages in the frame "body".
class MenuView {
  constructor(page) {
    this.page = page;
    this.failures = [];
    page.on('pageerror', error => this.failures.push(`script error: ${error.message}`));
    page.on('requestfailed', request =>
      this.failures.push(`request failed: ${request.url()} (${request.failure()?.errorText})`));
  }

  static async open(context, frameset) {
    const view = new MenuView(await context.newPage());
    await view.page.goto(pathToFileURL(frameset).href);
    await view.left().waitForSelector('.dTreeNode');
    return view;
  }

  left() {
    return this.page.frame({ name: 'left' });
  }

  body() {
    return this.page.frame({ name: 'body' });
  }

  // The texts of the menu lines that can be seen, top to bottom.
  async visibleLines() {
    return this.left().$$eval('.dTreeNode', lines =>
      lines.filter(line => line.offsetParent !== null).map(line => line.textContent));
  }

  // The menu line showing exactly `text`.
  line(text) {
    return this.left().locator('.dTreeNode', { hasText: text }).filter({
      has: this.left().getByText(text, { exact: true }),
    });
  }

  async clickLink(text) {
    await this.left().getByText(text, { exact: true }).click();
  }

  async clickToggle(text) {
    await this.line(text).locator('a:has(img)').first().click();
  }

  async pictures(text) {
    return this.line(text).locator('img').evaluateAll(imgs =>
      imgs.map(img => img.getAttribute('src').replace(/^img\//, '')));
  }

  // The text of the menu line that has the keyboard focus, or null.
  async focusedLine() {
    return this.left().evaluate(() => {
      const line = document.activeElement && document.activeElement.closest('.dTreeNode');
      return line ? line.textContent : null;
    });
  }

  async expectFocus(text) {
    await this.expect(() => this.focusedLine(), text, 'the focused menu line');
  }

  async filter(text) {
    await this.left().fill('input[type="search"]', text);
  }

  // Shows the tab named `name` (目录, 索引 or 搜索).
  async showTab(name) {
    await this.left().getByRole('tab', { name }).click();
    await this.expect(() => this.left().getByRole('tab', { name }).getAttribute('aria-selected'), 'true',
      `the tab ${name}`);
  }

  async tabShown(name) {
    return this.left().getByRole('tab', { name }).isVisible();
  }

  async labelClass(text) {
    return this.left().getByText(text, { exact: true }).getAttribute('class');
  }

  // Waits until the right frame has loaded a page whose address ends with
  // `suffix`. Pages opened from files are of different origins, so the
  // address is asked of the browser, not of the frames' scripts.
  async waitForBody(suffix) {
    const deadline = Date.now() + 10000;
    while (!decodeURIComponent(this.body().url()).endsWith(suffix)) {
      assert.ok(Date.now() < deadline, `the right frame shows "${this.body().url()}", not ...${suffix}`);
      await this.page.waitForTimeout(50);
    }
    await this.body().waitForLoadState('load');
  }

  // Menu clicks run "javascript:" links, which the browser runs a moment
  // after the click: waits until `read()` gives `expected`, then compares.
  async expect(read, expected, message) {
    const deadline = Date.now() + 10000;
    let actual = await read();
    while (!isDeepStrictEqual(actual, expected) && Date.now() < deadline) {
      await this.page.waitForTimeout(50);
      actual = await read();
    }
    assert.deepEqual(actual, expected, message);
  }

  async expectLines(expected) {
    await this.expect(() => this.visibleLines(), expected, 'visible menu lines');
  }

  async expectPictures(text, expected) {
    await this.expect(() => this.pictures(text), expected, `pictures of "${text}"`);
  }

  async expectLabelClass(text, expected) {
    await this.expect(() => this.labelClass(text), expected, `class of "${text}"`);
  }

  assertNoFailures() {
    assert.deepEqual(this.failures, [], 'the menu page reported failures');
  }
}

let playwright;
let context;
let profile;

before(async () => {
  playwright = await loadPlaywright();
  assert.ok(fs.existsSync(options.chromium), `no browser at ${options.chromium} (Debian package chromium)`);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvolin-chromium-'));
  context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath: options.chromium,
    headless: true,
    viewport: { width: 900, height: 520 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await context?.close();
  for (const dir of [profile, scratch]) if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

// --- nested contents ----------------------------------------------------------

const NESTED_TOP = ['Nested Example', 'Welcome', 'Folder A', 'Empty group'];
const NESTED_A_OPEN = ['Nested Example', 'Welcome', 'Folder A', 'Level A one', 'Level A two',
  'Folder B', 'Empty group'];
const NESTED_ALL = ['Nested Example', 'Welcome', 'Folder A', 'Level A one', 'Level A two',
  'Folder B', 'Level B', 'Level C', 'Level D', 'Level D two', 'Empty group'];

test('the menu shows the root and its items, deeper levels closed', async () => {
  const view = await MenuView.open(context, decode(fixture('nested')));
  await view.expectLines(NESTED_TOP);
  await view.expectPictures('Nested Example', ['base.gif']);
  await view.expectPictures('Welcome', ['join.gif', 'page.gif']);
  await view.expectPictures('Folder A', ['plus.gif', 'folder.gif']);
  await view.expectPictures('Empty group', ['joinbottom.gif', 'page.gif']);
  // Every item is there once the levels are opened.
  await view.clickLink(EXPAND_ALL);
  await view.expectLines(NESTED_ALL);
  view.assertNoFailures();
  await view.page.close();
});

test('openAll and closeAll open and close every level', async () => {
  const view = await MenuView.open(context, decode(fixture('nested')));
  await view.clickLink(EXPAND_ALL);
  await view.expectLines(NESTED_ALL);
  await view.expectPictures('Folder B', ['line.gif', 'minusbottom.gif', 'folderopen.gif']);
  await view.expectPictures('Level D two',
    ['line.gif', 'empty.gif', 'empty.gif', 'empty.gif', 'joinbottom.gif', 'page.gif']);
  await view.clickLink(COLLAPSE_ALL);
  await view.expectLines(NESTED_TOP);
  await view.expectPictures('Folder A', ['plus.gif', 'folder.gif']);
  // Closing keeps the inner state closed too: opening one level shows one level.
  await view.clickToggle('Folder A');
  await view.expectLines(NESTED_A_OPEN);
  view.assertNoFailures();
  await view.page.close();
});

test('a node opens on its plus picture and closes on its name when it has no link', async () => {
  const view = await MenuView.open(context, decode(fixture('nested')));
  await view.clickToggle('Folder A');
  await view.expectLines(NESTED_A_OPEN);
  await view.expectPictures('Folder A', ['minus.gif', 'folderopen.gif']);
  await view.clickLink('Folder A');
  await view.expectLines(NESTED_TOP);
  await view.clickLink('Folder A');
  await view.expectLines(NESTED_A_OPEN);
  view.assertNoFailures();
  await view.page.close();
});

test('clicking an item loads its page in the right frame and highlights it', async () => {
  const view = await MenuView.open(context, decode(fixture('nested')));
  await view.clickLink('Welcome');
  await view.waitForBody('/nested/index.htm');
  await view.body().waitForSelector('h1');
  assert.equal(await view.body().textContent('h1'), 'Welcome');
  assert.equal(view.page.url().endsWith('/nested.html'), true, 'the menu itself stays in place');
  await view.expectLabelClass('Welcome', 'nodeSel');

  await view.clickLink(EXPAND_ALL);
  await view.clickLink('Level D');
  await view.waitForBody('/nested/a/b/c/d/d1.htm');
  await view.expectLabelClass('Level D', 'nodeSel');
  await view.expectLabelClass('Welcome', 'node');
  view.assertNoFailures();
  await view.page.close();
});

test('open nodes and the selection are remembered when the page is opened again', async () => {
  const frameset = decode(fixture('nested'));
  const view = await MenuView.open(context, frameset);
  await view.clickToggle('Folder A');
  await view.clickLink('Level A two');
  await view.waitForBody('/nested/a/a2.htm');
  view.assertNoFailures();
  await view.page.close();

  const again = await MenuView.open(context, frameset);
  await again.expectLines(NESTED_A_OPEN);
  await again.expectLabelClass('Level A two', 'nodeSel');
  again.assertNoFailures();
  await again.page.close();
});

test('a long menu shows its first screen while it loads, then one working tree in its place', async () => {
  const frameset = decode(fixture('many'));  // 2,166 items: more than one script element
  const page = await context.newPage();
  // Keeps each preview as the page shows it.
  await page.addInitScript(() => {
    window.previews = [];
    new MutationObserver(records => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (node.id && node.id.endsWith('_preview')) window.previews.push(node.outerHTML);
        }
      }
    }).observe(document, { childList: true, subtree: true });
  });
  const view = new MenuView(page);
  await page.goto(pathToFileURL(frameset).href);
  await view.left().waitForSelector('#d_tree');
  const seen = await view.left().evaluate(() => {
    const template = document.createElement('template');
    template.innerHTML = window.previews[window.previews.length - 1] || '';
    const preview = template.content.firstElementChild;
    return {
      inert: !!preview && preview.hasAttribute('inert'),
      lines: preview ? [...preview.querySelectorAll('.dTreeNode')].map(line => line.textContent) : [],
      left: document.querySelectorAll('[id$="_preview"]').length,
      trees: document.querySelectorAll('#d_tree').length,
    };
  });
  assert.ok(seen.lines.length >= 20, `a screen of lines before the last node: ${seen.lines.length}`);
  assert.ok(seen.inert, 'the preview takes no clicks or keys');
  assert.deepEqual({ left: seen.left, trees: seen.trees }, { left: 0, trees: 1 });
  const lines = await view.visibleLines();
  assert.deepEqual(lines.slice(0, seen.lines.length), seen.lines, 'the tree begins as its preview did');
  // The tree written in its place works, and an item beyond the first script
  // element stays selected when the page is opened again.
  await view.filter('page1424');
  await view.expectLines(['Generated many', 'ref/tables/page1424.htm']);
  await view.clickLink('ref/tables/page1424.htm');
  await view.waitForBody('/ref/tables/page1424.htm');
  view.assertNoFailures();
  await page.close();

  const again = await MenuView.open(context, frameset);
  assert.equal(await again.left().evaluate(() => d.nodes[d.selected].name), 'ref/tables/page1424.htm');
  again.assertNoFailures();
  await again.page.close();
});

// --- contents layouts ------------------------------------------------------------

test('child lists in lists of their own show under their own parents', async () => {
  const view = await MenuView.open(context, decode(fixture('split_lists')));
  await view.clickLink(EXPAND_ALL);
  await view.expectLines(['Split Lists', 'Getting Started', 'Installing', 'First Steps', 'Opening a File',
    'Reference', 'Commands', 'Options', 'Colours', 'About']);
  // The depth shows in the pictures before the icon: one per level below the root.
  assert.deepEqual(await view.pictures('Installing'), ['line.gif', 'join.gif', 'page.gif']);
  assert.deepEqual(await view.pictures('First Steps'), ['line.gif', 'minusbottom.gif', 'folderopen.gif']);
  assert.deepEqual(await view.pictures('Opening a File'), ['line.gif', 'empty.gif', 'joinbottom.gif', 'page.gif']);
  assert.deepEqual(await view.pictures('About'), ['joinbottom.gif', 'page.gif']);
  view.assertNoFailures();
  await view.page.close();
});

// --- help file names ----------------------------------------------------------------

test('help files named with #, ?, % and blanks show their menu and open its pages', async () => {
  for (const name of ['C# guide', 'a?b', '100% sure', 'x&amp;y 帮助']) {
    const dir = fs.mkdtempSync(path.join(scratch, 'named-'));
    const chm = path.join(dir, name + '.chm');
    fs.copyFileSync(fixture('sitemap'), chm);
    const view = await MenuView.open(context, decode(chm));
    await view.expectLines(['Sitemap Example', 'Intro']);
    await view.clickLink('Intro');
    await view.waitForBody(`/${name}/html/intro.htm`);
    view.assertNoFailures();
    await view.page.close();
  }
});

// --- the filter and the keys ----------------------------------------------------------

test('the filter narrows the tree to matching names and their ancestors, clearing restores it', async () => {
  const view = await MenuView.open(context, decode(fixture('nested')));
  await view.clickToggle('Folder A');
  await view.expectLines(NESTED_A_OPEN);

  await view.filter('LEVEL D');
  await view.expectLines(['Nested Example', 'Folder A', 'Folder B', 'Level B', 'Level C', 'Level D',
    'Level D two']);
  // Folder A is the last line under the root that is left: no line runs on below it.
  await view.expectPictures('Folder A', ['minusbottom.gif', 'folderopen.gif']);
  await view.expectPictures('Folder B', ['empty.gif', 'minusbottom.gif', 'folderopen.gif']);
  await view.filter('ｆｏｌｄｅｒ'); // full-width letters find the ASCII ones
  await view.expectLines(['Nested Example', 'Folder A', 'Folder B']);
  await view.filter('no such name');
  await view.expectLines([NOTHING_FOUND]); // says so, in place of a lone root

  // The keys move over the lines that the filter left; Escape clears it.
  await view.filter('level');
  await view.expectLines(['Nested Example', 'Folder A', 'Level A one', 'Level A two', 'Folder B', 'Level B',
    'Level C', 'Level D', 'Level D two']);
  await view.left().focus('input[type="search"]');
  await view.page.keyboard.press('ArrowDown');
  await view.expectFocus('Folder A');
  await view.page.keyboard.press('ArrowDown');
  await view.expectFocus('Level A one');
  await view.page.keyboard.press('End');
  await view.expectFocus('Level D two');
  await view.left().focus('input[type="search"]');
  await view.page.keyboard.press('Escape');
  await view.expectLines(NESTED_A_OPEN);
  assert.equal(await view.left().inputValue('input[type="search"]'), '');

  // An emptied box clears the filter as well.
  await view.filter('LEVEL D');
  await view.expectLines(['Nested Example', 'Folder A', 'Folder B', 'Level B', 'Level C', 'Level D',
    'Level D two']);
  await view.filter('');
  await view.expectLines(NESTED_A_OPEN);
  await view.expectPictures('Folder B', ['line.gif', 'plusbottom.gif', 'folder.gif']);
  view.assertNoFailures();
  await view.page.close();

  // What the filter opened is not remembered as the user's choice.
  const again = await MenuView.open(context, decode(fixture('nested')));
  await again.expectLines(NESTED_TOP);
  again.assertNoFailures();
  await again.page.close();
});

test('the filter finds Chinese names', async () => {
  const view = await MenuView.open(context, decode(fixture('cjk')));
  const root = (await view.visibleLines())[0];
  await view.filter('附');
  await view.expectLines([root, '文档', '附录']);
  await view.filter('第一');
  await view.expectLines([root, '第一章']);
  view.assertNoFailures();
  await view.page.close();
});

test('the tree is one Tab stop; arrows move, Right and Left open and close, Enter opens', async () => {
  const view = await MenuView.open(context, decode(fixture('nested')));
  await view.left().focus('input[type="search"]');
  await view.page.keyboard.press('Tab');
  await view.expectFocus('Nested Example');
  const press = key => view.page.keyboard.press(key);

  await press('ArrowDown');
  await view.expectFocus('Welcome');
  await press('ArrowDown');
  await view.expectFocus('Folder A');
  await press('ArrowRight');
  await view.expectLines(NESTED_A_OPEN);
  await view.expectFocus('Folder A');
  await press('ArrowRight');
  await view.expectFocus('Level A one');
  await press('End');
  await view.expectFocus('Empty group');
  await press('ArrowUp');
  await view.expectFocus('Folder B'); // the last line that can be seen inside Folder A
  await press('ArrowLeft');
  await view.expectFocus('Folder A');
  await press('ArrowLeft');
  await view.expectLines(NESTED_TOP);
  await press('ArrowUp');
  await view.expectFocus('Welcome');
  await press('Enter');
  await view.waitForBody('/nested/index.htm');
  await view.expectLabelClass('Welcome', 'nodeSel');
  await view.expectFocus('Welcome');

  // Tab leaves the tree instead of walking through its links.
  await press('Tab');
  await view.expectFocus(null);
  await press('Shift+Tab');
  await view.expectFocus('Welcome');
  // Down from the filter box enters the tree under the root.
  await view.left().focus('input[type="search"]');
  await press('ArrowDown');
  await view.expectFocus('Welcome');
  view.assertNoFailures();
  await view.page.close();
});

// --- the Index and Search tabs --------------------------------------------------

const INDEX = '索引';
const SEARCH = '搜索';
const CONTENTS = '目录';
const KEYWORDS = ['Alpha', 'Apple', 'red apple', 'Beta', 'Colour', 'Zeta', '中文'];

test('a help file without a keyword index shows no Index tab', async () => {
  const view = await MenuView.open(context, decode(fixture('nested')));
  await view.page.waitForTimeout(200); // the keyword script has come and gone
  assert.equal(await view.tabShown(INDEX), false);
  assert.equal(await view.tabShown(SEARCH), true);
  view.assertNoFailures();
  await view.page.close();
});

test('the Index tab lists keywords with their sub-keywords and opens their pages', async () => {
  const view = await MenuView.open(context, decode(fixture('keywords')));
  // A <link> in the contents' head is no item; the tree is as listed.
  await view.expectLines(['关键字示例', 'Start', 'Alpha', 'Case', '中文页']);
  await view.showTab(INDEX);
  await view.expectLines(KEYWORDS);
  assert.deepEqual(await view.pictures('red apple'), ['empty.gif', 'page.gif']);
  await view.clickLink('Alpha');
  await view.waitForBody('/keywords/html/alpha.htm');
  await view.expectLabelClass('Alpha', 'nodeSel');
  // Links in another letter case lead to the stored file, in the index as in the contents.
  await view.clickLink('Zeta');
  await view.waitForBody('/keywords/html/case.htm');
  await view.showTab(CONTENTS);
  await view.clickLink('Start');
  await view.waitForBody('/keywords/index.htm');
  await view.clickLink('Case');
  await view.waitForBody('/keywords/html/case.htm');
  view.assertNoFailures();
  await view.page.close();
});

test('a keyword with several pages offers them; See Also leads to the keyword it names', async () => {
  const view = await MenuView.open(context, decode(fixture('keywords')));
  await view.showTab(INDEX);
  await view.clickLink('Beta');
  await view.expectLines(['Alpha', 'Apple', 'red apple', 'Beta', 'Beta intro', 'Gamma', 'Colour', 'Zeta', '中文']);
  await view.clickLink('Gamma');
  await view.waitForBody('/keywords/html/gamma.htm');
  await view.clickLink('Beta');
  await view.expectLines(KEYWORDS);
  await view.clickLink('Colour');
  await view.expectLabelClass('Beta', 'nodeSel');
  await view.expectFocus('Beta');
  // The keys work as in the contents: Right opens the pages, Down moves to them, Enter opens one.
  await view.page.keyboard.press('ArrowRight');
  await view.expectLines(['Alpha', 'Apple', 'red apple', 'Beta', 'Beta intro', 'Gamma', 'Colour', 'Zeta', '中文']);
  await view.page.keyboard.press('ArrowDown');
  await view.expectFocus('Beta intro');
  await view.page.keyboard.press('Enter');
  await view.waitForBody('/keywords/html/beta.htm');
  view.assertNoFailures();
  await view.page.close();
});

test('typing in the Index tab jumps to the first keyword that begins with the text', async () => {
  const view = await MenuView.open(context, decode(fixture('keywords')));
  await view.showTab(INDEX);
  await view.filter('AP');
  await view.expectLabelClass('Apple', 'nodeSel');
  await view.filter('ｂｅ'); // full-width letters find the ASCII ones
  await view.expectLabelClass('Beta', 'nodeSel');
  await view.expectLabelClass('Apple', 'node');
  await view.filter('中');
  await view.expectLabelClass('中文', 'nodeSel');
  await view.filter('al');
  await view.left().press('input[type="search"]', 'Enter');
  await view.waitForBody('/keywords/html/alpha.htm');
  await view.expectLines(KEYWORDS); // nothing is filtered out
  view.assertNoFailures();
  await view.page.close();
});

test('the Search tab finds the pages holding every word, best first, Chinese without blanks', async () => {
  const frameset = decode(fixture('keywords'));
  const view = await MenuView.open(context, frameset);
  await view.showTab(SEARCH);
  await view.filter('rivers');
  await view.expectLines(['Beta intro', 'Alpha']); // two against one
  await view.filter('Rivers MOUNTAINS');
  await view.expectLines(['Alpha']);
  await view.filter('人民');
  await view.expectLines(['中文页']);
  await view.filter('河流很长');
  await view.expectLines(['中文页']);
  await view.filter('河');
  await view.expectLines(['中文页']);
  // Scripts, styles and tags are no text of the page.
  for (const absent of ['scriptword', 'navy', 'charset']) {
    await view.filter(absent);
    await view.expectLines([NOTHING_FOUND]);
  }
  await view.filter('apple');
  await view.expectLines(['Gamma']);
  await view.clickLink('Gamma');
  await view.waitForBody('/keywords/html/gamma.htm');
  // Each tab keeps its own box text.
  await view.showTab(CONTENTS);
  assert.equal(await view.left().inputValue('input[type="search"]'), '');
  await view.showTab(SEARCH);
  assert.equal(await view.left().inputValue('input[type="search"]'), 'apple');
  view.assertNoFailures();
  await view.page.close();

  // The chosen tab is remembered like the open nodes.
  const again = await MenuView.open(context, frameset);
  await again.expect(() => again.left().getByRole('tab', { name: SEARCH }).getAttribute('aria-selected'),
    'true', 'the remembered tab');
  again.assertNoFailures();
  await again.page.close();
});


// The keyword index and the contents file are found as the help viewer finds
// them: #SYSTEM, else the default window of #WINDOWS, else a lone file.
test('search words fold as typed, titles count most, an untitled page shows its heading, quotes make phrases',
  async () => {
    const view = await MenuView.open(context, decode(writtenFixture('search_words')));
    await view.showTab(SEARCH);
    const cases = [
      ['bezier', ['Curves']],  // accents, compatibility forms and letter case fold on both sides
      ['LODZ', ['Curves']],
      ['Bézier', ['Curves']],
      ['file x2', ['Forms']],
      ['İSTANBUL', ['Forms']],
      ['カタカナ', ['Forms']],
      ['σίσυφος', ['Forms']],
      ['heading', ['Named by its heading']],
      ['lorem', ['Lorem', 'Many', 'Named by its heading']],  // the title's word before nine in a text
      ['port forwarding', ['Apart', 'Together']],            // equal: the shorter title first
      ['"port forwarding"', ['Together']],
      ['"forwarding port"', [NOTHING_FOUND]],
      ['"port forwarding', ['Together']],                     // a quote left open runs to the end
      ['set "port forwarding"', ['Together']],
    ];
    for (const [query, lines] of cases) {
      await view.filter(query);
      await view.expectLines(lines);
    }
    view.assertNoFailures();
    await view.page.close();
  });

// The Search tab's answers to `text` as [title, link], once it has them (and,
// for a phrase, the places of the words).
async function searchAnswers(view, text) {
  await view.filter(text);
  const answered = t => d.searchTab.text === t && d.searchTab.index !== null &&
    (!t.includes('"') || ['there', 'failed'].includes(d.searchTab.placesState));
  await view.expect(() => view.left().evaluate(answered, text), true, `the answers to ${text}`);
  return view.left().evaluate(() => d.searchTab.lines.map(line => [line.title, line.url]));
}

test('"port forwarding" in quotes finds the PuTTY pages where the two words stand together',
  { skip: realSkip('putty.chm') }, async () => {
    const frameset = decode(realFile('putty.chm'));
    const folder = frameset.replace(/\.html$/, '');
    const view = await MenuView.open(context, frameset);
    await view.showTab(SEARCH);
    const words = await searchAnswers(view, 'port forwarding');
    const phrase = await searchAnswers(view, '"port forwarding"');
    // The page's text, tags and references as blanks: the words stand
    // together where only blanks and punctuation come between them.
    const together = url => /\bport[^a-z0-9]+forwarding\b/i.test(
      fs.readFileSync(path.join(folder, url.split('#')[0]), 'latin1').replace(/<[^>]*>|&[a-z]+;/gi, ' '));
    const expected = words.filter(([, url]) => together(url));
    assert.ok(expected.length > 0 && expected.length < words.length,
      `${expected.length} of ${words.length} pages hold the phrase`);
    assert.deepEqual(phrase.map(([, url]) => url).sort(), expected.map(([, url]) => url).sort());
    view.assertNoFailures();
    await view.page.close();
  });

test('on the 20,000-page LCL manual "TBitBtn" shows the TBitBtn class page first',
  { skip: realSkip('lcl.chm') }, async () => {
    const view = await MenuView.open(context, decode(realFile('lcl.chm')));
    await view.showTab(SEARCH);
    const answers = await searchAnswers(view, 'TBitBtn');
    assert.deepEqual(answers[0], ['TBitBtn', 'buttons/tbitbtn.html']);
    view.assertNoFailures();
    await view.page.close();
  });

test('a keyword index and contents file named only by the help window show', async () => {
  const view = await MenuView.open(context, decode(writtenFixture('window_index')));
  // The named Contents.hhc, not the empty "Table of Contents.hhc" beside it.
  await view.expectLines(['Window Index', 'Start', 'Widgets', 'Buttons']);
  await view.showTab(INDEX);
  await view.expectLines(['Action', 'Button', 'Widgets', 'Button']);
  view.assertNoFailures();
  await view.page.close();
});

test('real help files whose help window alone names the keyword index show their Index tab',
  { skip: realSkip('povray37.chm', 'AssimpDoc.chm', 'AssimpCmdDoc.chm') },
  async () => {
    // (CgReferenceManual.chm's window names a keyword index too, but one
    // without keywords: it rightly shows no Index tab.)
    for (const name of ['povray37.chm', 'AssimpDoc.chm', 'AssimpCmdDoc.chm']) {
      const view = await MenuView.open(context, decode(realFile(name)));
      await view.expect(() => view.tabShown(INDEX), true, `the Index tab of ${name}`);
      const count = await view.left().evaluate(() => d.indexTab.keywords.length);
      assert.ok(count > 0, `${name}: ${count} keywords`);
      view.assertNoFailures();
      await view.page.close();
    }
  });

// A code page 1251 file that writes its letters as Latin-1 entities shows
// them as the letters of its own code page, as the Windows help viewer does.
test('Latin-1 entities in a Russian help file show as Cyrillic letters', async () => {
  const view = await MenuView.open(context, decode(writtenFixture('cyrillic_references')));
  await view.expectLines(['Cyrillic', 'Агенты & Окна']);
  await view.showTab(INDEX);
  await view.expectLines(['Окна']);
  view.assertNoFailures();
  await view.page.close();
});

// Where the box and the chosen line are, in the frame's window. The line
// is at the top when it stands right below the tabs and the box.
async function jumpView(view) {
  return view.left().evaluate(() => {
    const box = document.getElementById('d_filter').getBoundingClientRect();
    const head = document.getElementById('d_head').getBoundingClientRect();
    const t = d.indexTab;
    const label = t.selected && document.getElementById(d.labelId(t.selected));
    const line = label ? label.closest('.dTreeNode').getBoundingClientRect() : null;
    return {
      boxInView: box.top >= 0 && box.bottom <= window.innerHeight,
      lineInView: !!line && line.top >= box.bottom && line.bottom <= window.innerHeight,
      atTop: !!line && Math.abs(line.top - head.bottom) < 1,
      row: t.selected ? t.selected.row : -1,
      topLevel: t.selected ? t.selected.parent === -1 : false,
      name: t.selected ? t.selected.name : null,
    };
  });
}

test('typing in the Index jumps to a top-level keyword before a sub-keyword, at the top; the box stays',
  async () => {
    const view = await MenuView.open(context, decode(writtenFixture('window_index')));
    // A window too short for the list, so that a jump scrolls: from the top
    // of the page the tabs and the box come to stick at the window's top.
    await view.page.setViewportSize({ width: 900, height: 130 });
    await view.showTab(INDEX);
    await view.filter('butt');
    await view.expect(async () => (await jumpView(view)).row, 3, 'the top-level Button');
    assert.deepEqual(await jumpView(view),
      { boxInView: true, lineInView: true, atTop: true, row: 3, topLevel: true, name: 'Button' });
    await view.filter('act');
    await view.expect(async () => (await jumpView(view)).row, 0, 'Action');
    assert.equal((await jumpView(view)).atTop, true);
    view.assertNoFailures();
    await view.page.close();
  });

test('on the 46,000-entry index "TBut" lands on the keyword TButton, the box in view',
  { skip: realSkip('lcl.chm') }, async () => {
    const view = await MenuView.open(context, decode(realFile('lcl.chm')));
    await view.showTab(INDEX);
    await view.filter('TBut');
    await view.expect(async () => (await jumpView(view)).topLevel, true, 'a top-level keyword');
    const seen = await jumpView(view);
    assert.deepEqual(seen, { boxInView: true, lineInView: true, atTop: true, row: seen.row, topLevel: true,
      name: 'TButton' });
    assert.ok(seen.row > 20000, `row ${seen.row}`);
    // Typing on goes on from the box, which is still in view.
    await view.filter('TBitBtn');
    await view.expect(async () => (await jumpView(view)).name, 'TBitBtn', 'TBitBtn');
    assert.equal((await jumpView(view)).boxInView, true);
    assert.equal((await jumpView(view)).atTop, true);
    view.assertNoFailures();
    await view.page.close();
  });

// The lines below an opened keyword.
async function topicLines(view, keyword) {
  const lines = await view.visibleLines();
  const at = lines.indexOf(keyword);
  const count = await view.left().evaluate(k => d.indexTab.keywords.find(x => x.name === k).topics.length,
    keyword);
  return lines.slice(at + 1, at + 1 + count);
}

test('the pages of a keyword show their own titles, else the path', async () => {
  const view = await MenuView.open(context, decode(writtenFixture('window_index')));
  await view.showTab(INDEX);
  await view.clickLink('Widgets');
  await view.expect(() => topicLines(view, 'Widgets'), ['Alpha widget', 'b.htm', 'Gamma widget'],
    'the pages of Widgets');
  await view.clickLink('Gamma widget');
  await view.waitForBody('/c.htm#part');
  view.assertNoFailures();
  await view.page.close();
});

test('"accented characters" in the PuTTY manual lists its three pages by title',
  { skip: realSkip('putty.chm') }, async () => {
    const frameset = decode(realFile('putty.chm'));
    const folder = frameset.replace(/\.html$/, '');
    const title = file => fs.readFileSync(path.join(folder, file), 'latin1')
      .match(/<title>([^<]*)<\/title>/i)[1].trim();
    const view = await MenuView.open(context, frameset);
    await view.showTab(INDEX);
    await view.clickLink('accented characters');
    await view.expect(() => topicLines(view, 'accented characters'),
      ['using-translation.html', 'using-cmdline-legacy-charset-handling.html', 'config-compose.html'].map(title),
      'the three pages');
    view.assertNoFailures();
    await view.page.close();
  });

test('a search index cut short says that it cannot be read', async () => {
  const frameset = decode(fixture('keywords'));
  const file = path.join(frameset.replace(/\.html$/, ''), '___search.js');
  const whole = fs.readFileSync(file);
  fs.writeFileSync(file, whole.subarray(0, whole.length >> 1));
  const view = await MenuView.open(context, frameset);
  await view.showTab(SEARCH);
  await view.filter('rivers');
  await view.expectLines(['搜索索引无法读取']);
  // The browser reports the broken script; nothing else fails.
  assert.ok(view.failures.every(f => f.startsWith('script error')), view.failures.join('\n'));
  await view.page.close();

  fs.rmSync(file);
  const none = await MenuView.open(context, frameset);
  await none.showTab(SEARCH);
  await none.filter('rivers');
  await none.expectLines(['没有搜索索引']);
  await none.page.close();
});

// --- the pictures -------------------------------------------------------------

// Pixels (x, y) and what they must be: 'grey' (#808080), 'black', 'clear'.
const PIXEL_CHECKS = {
  'empty.gif': [[7, 0, 'clear'], [7, 8, 'clear'], [17, 17, 'clear']],
  'line.gif': [[7, 0, 'grey'], [7, 1, 'clear'], [7, 16, 'grey'], [9, 8, 'clear']],
  'join.gif': [[7, 0, 'grey'], [7, 16, 'grey'], [17, 8, 'grey'], [8, 8, 'clear']],
  'joinbottom.gif': [[7, 0, 'grey'], [7, 8, 'grey'], [7, 10, 'clear'], [17, 8, 'grey']],
  'minus.gif': [[7, 0, 'grey'], [7, 16, 'grey'], [3, 4, 'grey'], [11, 12, 'grey'],
    [5, 8, 'black'], [9, 8, 'black'], [7, 6, 'clear'], [7, 10, 'clear'], [13, 8, 'grey']],
  'minusbottom.gif': [[7, 0, 'grey'], [7, 14, 'clear'], [7, 16, 'clear'], [5, 8, 'black']],
  'plus.gif': [[7, 16, 'grey'], [7, 6, 'black'], [7, 10, 'black'], [5, 8, 'black'], [4, 5, 'clear']],
  'plusbottom.gif': [[7, 2, 'grey'], [7, 16, 'clear'], [7, 6, 'black'], [17, 8, 'grey']],
  'nolines_minus.gif': [[7, 0, 'clear'], [17, 8, 'clear'], [3, 8, 'grey'], [7, 8, 'black'], [7, 6, 'clear']],
  'nolines_plus.gif': [[7, 0, 'clear'], [17, 8, 'clear'], [11, 8, 'grey'], [7, 6, 'black']],
};

test('all fourteen pictures load beside the menu and show their drawing', async () => {
  const frameset = decode(fixture('nested'));
  const view = await MenuView.open(context, frameset);
  const sizes = await view.left().evaluate(async names => {
    const load = name => new Promise(resolve => {
      const img = new Image();
      img.onload = () => resolve([name, img.naturalWidth, img.naturalHeight]);
      img.onerror = () => resolve([name, 0, 0]);
      img.src = 'img/' + name;
    });
    return Promise.all(names.map(load));
  }, Object.keys(PICTURES));
  assert.deepEqual(sizes, Object.entries(PICTURES).map(([name, size]) => [name, size, size]));
  view.assertNoFailures();

  // Pixels, read through a canvas from the written files.
  const imgDir = path.join(frameset.replace(/\.html$/, ''), 'img');
  const page = await context.newPage();
  for (const [name, checks] of Object.entries(PIXEL_CHECKS)) {
    const data = fs.readFileSync(path.join(imgDir, name)).toString('base64');
    const pixels = await page.evaluate(async ({ data, points }) => {
      const img = new Image();
      img.src = 'data:image/gif;base64,' + data;
      await img.decode();
      const canvas = document.createElement('canvas');
      canvas.width = img.naturalWidth;
      canvas.height = img.naturalHeight;
      const g = canvas.getContext('2d');
      g.drawImage(img, 0, 0);
      return points.map(([x, y]) => Array.from(g.getImageData(x, y, 1, 1).data));
    }, { data, points: checks });
    checks.forEach(([x, y, want], i) => {
      const [r, gr, b, a] = pixels[i];
      const got = a === 0 ? 'clear' : r === 0 && gr === 0 && b === 0 ? 'black'
        : r === 128 && gr === 128 && b === 128 ? 'grey' : `rgba(${r},${gr},${b},${a})`;
      assert.equal(got, want, `${name} at (${x}, ${y})`);
    });
  }
  await page.close();
  await view.page.close();
});

// --- names --------------------------------------------------------------------

test('Chinese names show as the right characters and their pages open', async () => {
  const view = await MenuView.open(context, decode(fixture('cjk')));
  await view.clickLink(EXPAND_ALL);
  await view.expect(async () => (await view.visibleLines()).slice(1), ['第一章', '文档', '说明', '附录'],
    'visible menu lines below the root');
  const lines = await view.visibleLines();
  assert.equal(lines[0], await view.page.title(), 'the root shows the title of the frameset');
  assert.match(lines[0], /\p{Script=Han}/u);
  await view.clickLink('附录');
  await view.waitForBody('/cjk/文档/第二章/附录.htm');
  view.assertNoFailures();
  await view.page.close();
});

test('quotes, backslashes and a closing script tag in names do not break the menu', async () => {
  const view = await MenuView.open(context, decode(fixture('quote')));
  await view.expectLines(['Say "Hello" Guide', 'He said "hi"', 'Path C:\\docs\\', 'Closing xy', 'Fish & Chips']);
  assert.equal(await view.page.title(), 'Say "Hello" Guide');
  await view.clickLink('Fish & Chips');
  await view.waitForBody('/quote/d.htm');
  view.assertNoFailures();
  await view.page.close();
});

// --- the README's picture -----------------------------------------------------

test('screenshot of the menu for the README', { skip: !process.env.UPDATE_SCREENSHOT }, async () => {
  const view = await MenuView.open(context, decode(path.join(repoRoot, 'samples', 'tarvolin-sample.chm')));
  await view.clickLink(EXPAND_ALL);
  const firstPage = view.left().locator('a.node[target="body"]').first();
  const href = await firstPage.getAttribute('href');
  await firstPage.click();
  await view.waitForBody(href);
  const target = path.join(repoRoot, 'docs', 'menu.png');
  fs.mkdirSync(path.dirname(target), { recursive: true });
  await view.page.screenshot({ path: target });
  view.assertNoFailures();
  await view.page.close();

  const tabs = await MenuView.open(context, decode(fixture('keywords')));
  await tabs.showTab(INDEX);
  await tabs.clickLink('Beta');
  await tabs.clickLink('Gamma');
  await tabs.waitForBody('/keywords/html/gamma.htm');
  await tabs.page.screenshot({ path: path.join(repoRoot, 'docs', 'menu-index.png') });
  await tabs.showTab(SEARCH);
  await tabs.filter('rivers');
  await tabs.expectLines(['Beta intro', 'Alpha']);
  await tabs.clickLink('Beta intro');
  await tabs.waitForBody('/keywords/html/beta.htm');
  await tabs.page.screenshot({ path: path.join(repoRoot, 'docs', 'menu-search.png') });
  tabs.assertNoFailures();
  await tabs.page.close();
});

// --- reading copies (--view) ----------------------------------------------------

// Runs the console program's --view with its cache in the scratch folder and
// an xdg-open that opens nothing; returns the reading copy's page.
function view(chmFile) {
  const home = path.join(scratch, 'view-home');
  const bin = path.join(home, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  fs.writeFileSync(path.join(bin, 'xdg-open'), '#!/bin/sh\nexit 0\n', { mode: 0o755 });
  const run = spawnSync(options.cli, ['--view', chmFile], {
    encoding: 'utf8',
    env: {
      ...process.env, XDG_CACHE_HOME: path.join(home, 'cache'),
      XDG_CONFIG_HOME: path.join(home, 'config'), PATH: bin + path.delimiter + process.env.PATH,
    },
  });
  assert.equal(run.status, 0,
    `tarvolin-cli --view ${chmFile} failed (status ${run.status}): ${run.stderr || run.error}`);
  const match = /^reading copy: (.*)\n$/.exec(run.stdout);
  assert.ok(match, `no page named: ${run.stdout}`);
  return match[1];
}

test('a reading copy opens on the default topic with the contents showing it', async () => {
  const view1 = await MenuView.open(context, view(writtenFixture('view_topic')));
  // Named by the default window only, in another letter case than stored.
  await view1.waitForBody('/view_topic/guide/deep.htm');
  await view1.expectLabelClass('Deep page', 'nodeSel');
  await view1.expectLines(['View Topic', 'Start', 'Guide', 'Chapter', 'Deep page']);
  // The page's links in other letter cases lead to the stored files.
  assert.equal(await view1.body().$eval('#pixel', img => img.complete && img.naturalWidth), 1,
    'the picture linked as ../Icons/CopyCode.gif');
  await view1.body().click('#other');
  await view1.waitForBody('/view_topic/guide/OTHER.HTM');
  await view1.body().waitForSelector('h1');
  assert.equal(await view1.body().textContent('h1'), 'Other');
  view1.assertNoFailures();
  await view1.page.close();
});

test('a real help file read in one step: its start page, its line selected', {
  skip: realSkip('OfficeXMLSDK.chm'),
}, async () => {
  const opened = await MenuView.open(context, view(realFile('OfficeXMLSDK.chm')));
  await opened.waitForBody('/OfficeXMLSDK/html/WelcomeXMLSchemaRef_HV01147168.htm');
  await opened.expect(() => opened.left().locator('.nodeSel').count(), 1, 'one line selected');
  // The line is on screen, not somewhere below.
  const box = await opened.left().locator('.nodeSel').boundingBox();
  assert.ok(box && box.y >= 0 && box.y < 520, `the selected line is at ${JSON.stringify(box)}`);
  opened.assertNoFailures();
  await opened.page.close();
});
