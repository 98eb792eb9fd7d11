// The menu page's script cuts a query into the terms that the search index
// cut the pages into: the same strings go through the script's dTreeWords.cut
// (run here by node) and through the index's cutter (terms_probe), and must
// come out the same. Besides words that readers type, every character of the
// first four planes and of plane 14 is tried, alone between letters and in
// runs of its neighbours.
//
// Usage: node term_rule_test.mjs --probe PATH --script ___dtree.js (as joined)

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import vm from 'node:vm';

const args = process.argv.slice(2);
const option = name => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : null;
};
const probe = option('--probe');
const scriptPath = option('--script');
if (!probe || !scriptPath) {
  console.error('usage: node term_rule_test.mjs --probe PATH --script FILE');
  process.exit(2);
}
const words = vm.runInContext(fs.readFileSync(scriptPath, 'utf8') + '\n;dTreeWords',
  vm.createContext({}));

const lines = [
  'Łódź', 'ΣΊΣΥΦΟΣ', 'ﬁle', 'ｶﾀｶﾅ', 'x²', 'İstanbul', 'Bézier', 'Be\u0301zier', 'Ärger über Straße',
  'hyph\u00aden\u200bated', 'Мир МИР', '中华人民共和国', 'コーヒー', 'नमस्ते', 'ＡＢＣ１２', '①②',
  'port forwarding', '"port forwarding"', 'abc中文def', '中。文', 'x' + 'y'.repeat(45) + ' ok',
  'é'.repeat(20) + ' ' + 'é'.repeat(21), 'ǅemal ǈubljana', 'ﬀ ﬃ ﬆ', 'ℌℑ ℃ ㎏', 'ß ẞ', 'ﷺ',
];
const isSurrogate = c => c >= 0xd800 && c <= 0xdfff;
const sweep = (first, last) => {
  for (let c = first; c <= last; c += 64) {
    const chars = [];
    for (let k = c; k < c + 64 && k <= last; k++) {
      if (!isSurrogate(k) && k !== 0x0a && k !== 0x0d) chars.push(String.fromCodePoint(k));
    }
    lines.push(chars.map(ch => 'x' + ch + 'y').join(' '));
    lines.push(chars.join(''));
  }
};
sweep(0x01, 0x3ffff);
sweep(0xe0000, 0xe01ff);

const run = spawnSync(probe, [], { input: lines.join('\n') + '\n', maxBuffer: 1 << 30 });
if (run.status !== 0) {
  console.error(`${probe} failed: ${run.stderr}`);
  process.exit(1);
}
const cut = run.stdout.toString('utf8').split('\n');
// Words longer than the index keeps are no terms there; the page keeps them
// in a query, which then finds nothing.
const kMaxTermBytes = 40;
const encoder = new TextEncoder();
let failures = 0;
for (let i = 0; i < lines.length; i++) {
  const page = words.cut(lines[i]).filter(t => encoder.encode(t).length <= kMaxTermBytes).join('\t');
  if (page === cut[i]) continue;
  if (++failures <= 10) {
    const shown = s => JSON.stringify(s).replace(/[^\x20-\x7e]/gu, ch => '\\u{' + ch.codePointAt(0).toString(16) + '}');
    console.error(`line ${i} ${shown(lines[i].slice(0, 80))}\n  page:  ${shown(page.slice(0, 200))}\n  index: ${shown(cut[i].slice(0, 200))}`);
  }
}
if (failures > 0) {
  console.error(`${failures} of ${lines.length} lines cut differently`);
  process.exit(1);
}
console.log(`${lines.length} lines cut alike by the page's script and the index`);
