// Decodes one real help file of the corpus (scripts/fetch-real-help-files) with
// its menu and holds the result against 7-Zip's extraction of the same file:
//
//   node check_real_file.mjs --cli build/bin/tarvolin-cli --name putty.chm
//
// - every file that 7-Zip extracts without a data error comes out byte for byte
//   the same, and nothing is written that 7-Zip does not write; on a damaged
//   file, every file that is not written is named on standard error;
// - a file that 7-Zip cannot open is refused with exit status 2 and a reason
//   that names the file;
// - --info prints what tests/real/info/<name>.txt holds;
// - the contents menu has one item per item of the contents file, and each of
//   its links that names a file of the help file leads to that decoded file.
//
// Exit status 77 (skipped) when the corpus could not be fetched because Debian's
// archive cannot be reached; a missing file for any other reason is a failure.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import {
  corpusFile, defaultCorpusFolder, filesBelow, names, run, scratchFolder, sevenZipExtract,
} from './corpus.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { values: options } = parseArgs({
  options: {
    cli: { type: 'string' },
    name: { type: 'string' },
    sevenzip: { type: 'string', default: '7zz' },
    cache: { type: 'string', default: defaultCorpusFolder() },
  },
});
assert.ok(options.cli && options.name, 'usage: check_real_file.mjs --cli PATH --name FILE.chm');

const helpFile = corpusFile(options.cache, options.name);
const baseName = path.basename(options.name, path.extname(options.name));
const scratch = scratchFolder(`tarvolin-real-${baseName}-`);

// --- 7-Zip's extraction, the oracle -----------------------------------------

// Damaged files of the corpus whose damage is known, as the bytes to insert at
// offsets of the damaged file: 7-Zip's extraction of the mended copy tells the
// right bytes of every file, also of those that 7-Zip cannot read in the
// damaged one. DotZLib.chm lost a tab before two line feeds to a text tool.
const KNOWN_DAMAGE = {
  'DotZLib.chm': [[25927, '\t'], [66146, '\t']],
};

function mendedCopy(insertions) {
  const bytes = fs.readFileSync(helpFile);
  const pieces = [];
  let from = 0;
  for (const [offset, text] of insertions) {
    pieces.push(bytes.subarray(from, offset), Buffer.from(text, 'latin1'));
    from = offset;
  }
  pieces.push(bytes.subarray(from));
  const mended = path.join(scratch, 'mended.chm');
  fs.writeFileSync(mended, Buffer.concat(pieces));
  return mended;
}

const direct = sevenZipExtract(options.sevenzip, helpFile, path.join(scratch, '7z'));
let oracleFolder = path.join(scratch, '7z');
let oracle = direct;
if (KNOWN_DAMAGE[options.name]) {
  oracleFolder = path.join(scratch, '7z-mended');
  oracle = sevenZipExtract(options.sevenzip, mendedCopy(KNOWN_DAMAGE[options.name]), oracleFolder);
  assert.equal(oracle.damaged.size, 0, `7-Zip still finds damage in the mended ${options.name}`);
}
const oracleFiles = oracle.files;

// --- ours ---------------------------------------------------------------------

const outFolder = path.join(scratch, 'out');
const decoded = run(options.cli, ['-menu', helpFile, outFolder]);
const decodedFolder = path.join(outFolder, baseName);
const failures = [];

if (direct.cannotOpen && decoded.status === 2) {
  // 7-Zip refuses it: ours may salvage it, but a refusal must say which file and why.
  assert.match(decoded.stderr, new RegExp(`${options.name.replace('.', '\\.')}: \\S`),
    `the refusal names the file and a reason: ${decoded.stderr}`);
  console.log(`${options.name}: refused, as by 7-Zip: ${decoded.stderr.trim().split('\n').pop()}`);
  process.exit(0);
}
assert.ok(decoded.status === 0 || decoded.status === 1,
  `tarvolin-cli -menu ${options.name} ended with status ${decoded.status}: ${decoded.stderr}`);

const written = new Set(filesBelow(decodedFolder));
let same = 0;
for (const name of oracleFiles) {
  if (oracle.damaged.has(name)) continue; // its right bytes are unknown
  if (!written.has(name)) {
    if (!direct.damaged.has(name) && direct.files.includes(name))
      failures.push(`${name}: not written, although 7-Zip extracts it without error`);
    continue;
  }
  const ours = fs.readFileSync(path.join(decodedFolder, name));
  const theirs = fs.readFileSync(path.join(oracleFolder, name));
  if (ours.equals(theirs)) same += 1;
  else failures.push(`${name}: written with wrong bytes (${ours.length}, right: ${theirs.length})`);
}
const oracleSet = new Set(oracleFiles);
const menuFile = (name) => /^___[a-z]+\.(htm|js|css)$/.test(name) || name.startsWith('img/');
for (const name of written) {
  if (!oracleSet.has(name) && !menuFile(name)) failures.push(`${name}: written, but 7-Zip has no such file`);
}
// Every file that was not written is named on standard error, and the status says so.
const notWritten = oracleFiles.filter((name) => !written.has(name));
for (const name of notWritten) {
  if (!names(decoded.stderr, name)) failures.push(`${name}: not written and not named on standard error`);
}
if (notWritten.length > 0 && decoded.status !== 1)
  failures.push(`${notWritten.length} files not written, but the status is ${decoded.status}`);
if (notWritten.length === 0 && decoded.status !== 0)
  failures.push(`every file written, but the status is ${decoded.status}: ${decoded.stderr}`);
const intactForSevenZip = direct.files.filter((name) => !direct.damaged.has(name)).length;

// --- --info -----------------------------------------------------------------

const info = run(options.cli, ['--info', helpFile]);
const expectedInfo = fs.readFileSync(path.join(here, 'info', `${baseName}.txt`), 'utf8');
if (info.stdout !== expectedInfo)
  failures.push(`--info printed\n${info.stdout}instead of\n${expectedInfo}`);

// --- the contents menu --------------------------------------------------------

function unescapeScriptString(text) {
  return text.replace(/\\(u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)/g, (_, code) => {
    if (code[0] === 'u' || code[0] === 'x') return String.fromCharCode(parseInt(code.slice(1), 16));
    return { n: '\n', r: '\r', t: '\t' }[code] ?? code;
  });
}

// The menu's items: d.add(id, parent, "name", "link", ...); id 0 is the root.
function menuItems(menuPage) {
  const text = fs.readFileSync(menuPage, 'utf8');
  const pattern = /d\.add\((\d+),(-?\d+),"((?:[^"\\]|\\.)*)","((?:[^"\\]|\\.)*)"/g;
  return [...text.matchAll(pattern)]
    .map((m) => ({ id: Number(m[1]), name: unescapeScriptString(m[3]), link: unescapeScriptString(m[4]) }))
    .filter((item) => item.id !== 0);
}

// Items of a contents file: its sitemap objects (the site's properties are another type).
function contentsItemCount(contentsFile) {
  const text = fs.readFileSync(contentsFile, 'latin1');
  return (text.match(/<object\s[^>]*type\s*=\s*"?text\/sitemap/gi) || []).length;
}

const menuPage = path.join(decodedFolder, '___left.htm');
let linksChecked = 0;
const linksToMissingPages = [];
if (!written.has('___left.htm')) {
  failures.push('no menu page (___left.htm) was written');
} else {
  const items = menuItems(menuPage);
  const contentsFiles = oracleFiles.filter((name) => /^[^/]*\.hhc$/i.test(name));
  if (contentsFiles.length === 1) {
    const expected = contentsItemCount(path.join(oracleFolder, contentsFiles[0]));
    if (items.length !== expected)
      failures.push(`the menu has ${items.length} items, the contents file ${contentsFiles[0]} ${expected}`);
  }
  const storedLower = new Set(oracleFiles.map((name) => name.toLowerCase()));
  const notWrittenLower = new Set(notWritten.map((name) => name.toLowerCase()));
  for (const item of items) {
    if (item.link === '' || /^[a-z][a-z0-9+.-]*:/i.test(item.link)) continue;
    let target = item.link.replace(/[#?].*$/, '');
    try {
      target = decodeURIComponent(target);
    } catch {
      // Not percent-encoded after all: the link names the file as it stands.
    }
    const normal = path.posix.normalize(target.replaceAll('\\', '/')).replace(/^\/+/, '');
    if (normal === '' || normal.startsWith('..')) continue;
    linksChecked += 1;
    if (written.has(normal)) continue;
    if (notWrittenLower.has(normal.toLowerCase())) continue; // named as failed above
    if (storedLower.has(normal.toLowerCase()))
      failures.push(`menu item "${item.name}" links to ${item.link}, which is not the decoded file's name`);
    else linksToMissingPages.push(item.link);
  }
}

console.log(`${options.name}: ${same} of ${oracleFiles.length} files right` +
  (intactForSevenZip < oracleFiles.length ? ` (7-Zip: ${intactForSevenZip})` : '') +
  `, ${notWritten.length} not written; ${linksChecked} menu links checked` +
  (linksToMissingPages.length ? `, ${linksToMissingPages.length} lead to pages the help file lacks` : ''));
if (failures.length) {
  console.error(failures.slice(0, 40).join('\n'));
  if (failures.length > 40) console.error(`... and ${failures.length - 40} more`);
  process.exit(1);
}
