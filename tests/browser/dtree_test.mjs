// The menu script's pure parts under node, without a browser: how it cuts a
// query into words, decodes a word's postings from the search index, finds
// a word by halving, and jumps to a keyword as the Index tab is typed in.
// Run as: node dtree_test.mjs --script <the joined ___dtree.js>
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';
import { parseArgs } from 'node:util';

const { values } = parseArgs({ options: { script: { type: 'string' } } });
if (!values.script) throw new Error('usage: dtree_test.mjs --script FILE');

// The script only declares its classes; nothing in it reaches the page
// until a menu is made, so it runs in a bare context.
const context = vm.createContext({});
vm.runInContext(fs.readFileSync(values.script, 'utf8') +
  '\nObject.assign(this, { dTreeIndexTab, dTreeSearchTab });', context);
const { dTreeIndexTab, dTreeSearchTab } = context;

// A Search tab, of no menu, whose search index holds `terms`.
function indexOf(terms) {
  const tab = Object.create(dTreeSearchTab.prototype);
  tab.index = { pages: [], terms };
  return tab;
}

test('a query is cut as the index cuts pages', () => {
  const cases = [
    ['Hello, World', ['hello', 'world']],
    ['ＡＢＣ１２３ abc123', ['abc123']],          // full-width forms fold to ASCII
    ['中文字', ['中文', '文字']],                   // CJK runs as overlapping pairs
    ['中 x', ['中', 'x']],                          // a lone character stays single
    ['snake_case again again', ['snake_case', 'again']],
    ['Straße STRASSE', ['strasse']],               // a sharp s as its capital form writes it
  ];
  for (const [query, words] of cases) {
    assert.deepEqual(Array.from(dTreeSearchTab.query(query).words), words, query);
  }
});

test('postings decode page deltas and weights, over several digits', () => {
  // beta: page 1 twice or three times (1*4+1 = 5), then page 40 in its
  // title (39*4+3 = 159: digit 31 that more follow, then 4).
  const menu = indexOf('\nalpha:0\nbeta:5/4\n');
  assert.deepEqual(Array.from(menu.postings('alpha', 3)), [1, 0, 0]);
  const beta = menu.postings('beta', 41);
  assert.equal(beta[1], 2.5);
  assert.equal(beta[40], 24);
  assert.equal(beta.reduce((a, b) => a + b), 26.5);
  assert.deepEqual(Array.from(menu.postings('gamma', 2)), [0, 0]);
});

test('quotes make phrases, found where their words stand one after another', () => {
  // (Made in the script's own context, the answers are compared as JSON.)
  const plain = value => JSON.parse(JSON.stringify(value));
  assert.deepEqual(plain(dTreeSearchTab.query('set "Port Forwarding" x "a')), {
    words: ['set', 'port', 'forwarding', 'x', 'a'], phrases: [['port', 'forwarding']] });
  // Both pages hold both words (page 0 once each, page 1 one page later);
  // page 0 has them as words 0 and 1, page 1 as 3 and 0.
  const menu = indexOf('\nforwarding:04\nport:04\n');
  menu.places = { text: '\n1,0,\n0,3,\n', lineStarts: null };
  const placesOf = term => menu.placesOf(term);
  assert.deepEqual(plain([...placesOf('port')]), [[0, [0]], [1, [3]]]);
  assert.equal(menu.holdsPhrase(0, ['port', 'forwarding'], placesOf), true);
  assert.equal(menu.holdsPhrase(1, ['port', 'forwarding'], placesOf), false);
  assert.equal(menu.holdsPhrase(1, ['forwarding', 'port'], placesOf), false);
  assert.equal(menu.holdsPhrase(1, ['port', 'unknown'], placesOf), true);  // cannot be checked
});

test('a lone Chinese character is found in the pairs that hold it', () => {
  const menu = indexOf('\n中文:0\n文字:4\n');
  assert.deepEqual(Array.from(menu.postings('文', 2)), [1, 1]);
  assert.deepEqual(Array.from(menu.postings('中', 2)), [1, 0]);
});

test('words are found by halving the sorted lines', () => {
  const words = ['a', 'ab', 'b', 'ba', 'c', 'z'];
  const menu = indexOf('\n' + words.map(w => w + ':0').join('\n') + '\n');
  for (const word of words) assert.ok(menu.findTerm(word) > 0, word);
  for (const word of ['', 'aa', 'bb', 'y', 'zz']) assert.equal(menu.findTerm(word), -1, word);
});

test('typing in the index jumps to the first keyword that begins so', () => {
  const keywords = [
    { parent: -1, folded: 'apple', row: 0 },
    { parent: 0, folded: 'banana', row: 1 },
    { parent: -1, folded: 'bandage', row: 2 },
    { parent: -1, folded: 'cherry', row: 3 },
  ];
  const tab = Object.create(dTreeIndexTab.prototype);
  tab.keywords = keywords;
  tab.menu = { scrollToLine: () => {} };
  let chosen = null;
  tab.choose = row => { chosen = row; };
  const cases = [
    ['ban', 2],     // a top-level keyword before a sub-keyword
    ['BANA', 1],    // a sub-keyword when no top-level one begins so
    [' ch ', 3],
    ['x', null],    // nothing begins so: nothing moves
  ];
  for (const [typed, row] of cases) {
    chosen = null;
    tab.jump(typed);
    assert.equal(chosen, row, typed);
  }
});
