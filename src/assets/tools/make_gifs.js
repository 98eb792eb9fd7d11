#!/usr/bin/env node
// Draws the fourteen pictures of the contents menu and writes them as GIF89a
// files (one image, not interlaced, colour 0 transparent, LZW-compressed).
// The output is committed under src/assets/img/; run this again only after
// changing a picture:  node src/assets/tools/make_gifs.js [output folder]
// A test runs it with --check to keep the committed files in step.
'use strict';

const fs = require('fs');
const path = require('path');

// Colours by letter; '.' is the transparent background.
const COLOURS = {
  '.': [0xff, 0xff, 0xff],
  'K': [0x80, 0x80, 0x80], // lines and box outline
  'x': [0x00, 0x00, 0x00], // plus and minus signs
  'k': [0x50, 0x50, 0x50], // icon outlines
  'w': [0xff, 0xff, 0xff], // paper
  'l': [0xb4, 0xb4, 0xb4], // grey text lines, folded corner
  'y': [0xff, 0xd2, 0x00], // question mark
  'o': [0x9a, 0x6a, 0x00], // question mark outline
  'g': [0x3c, 0xa8, 0x48], // book cover
  'G': [0x1c, 0x68, 0x28], // book cover outline and spine
  'b': [0x30, 0x5c, 0xd0], // blue text lines
};

// A picture as rows of colour letters.
class Picture {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.rows = Array.from({ length: height }, () => Array(width).fill('.'));
  }

  set(x, y, colour) {
    if (x >= 0 && y >= 0 && x < this.width && y < this.height) this.rows[y][x] = colour;
  }

  get(x, y) {
    return this.rows[y][x];
  }

  fill(x0, y0, x1, y1, colour) {
    for (let y = y0; y <= y1; y++) for (let x = x0; x <= x1; x++) this.set(x, y, colour);
  }

  outline(x0, y0, x1, y1, colour) {
    for (let x = x0; x <= x1; x++) { this.set(x, y0, colour); this.set(x, y1, colour); }
    for (let y = y0; y <= y1; y++) { this.set(x0, y, colour); this.set(x1, y, colour); }
  }

  // Paints rows of colour letters at (x0, y0); ' ' leaves a pixel as it is.
  paint(rows, x0, y0) {
    rows.forEach((row, y) => [...row].forEach((c, x) => { if (c !== ' ') this.set(x0 + x, y0 + y, c); }));
  }
}

// --- The 18 x 18 line pictures -------------------------------------------

const LINE_COLUMN = 7;
const BRANCH_ROW = 8;

function verticalLine(pic, lastRow) {
  for (let y = 0; y <= lastRow; y += 2) pic.set(LINE_COLUMN, y, 'K');
}

function branch(pic) {
  for (let x = LINE_COLUMN; x < pic.width; x += 2) pic.set(x, BRANCH_ROW, 'K');
}

// The box over columns 3..11 and rows 4..12 hides the lines under it.
function box(pic, sign) {
  pic.fill(3, 4, 11, 12, '.');
  pic.outline(3, 4, 11, 12, 'K');
  pic.fill(5, 8, 9, 8, 'x');
  if (sign === 'plus') pic.fill(7, 6, 7, 10, 'x');
}

function linePicture(shape, sign) {
  const pic = new Picture(18, 18);
  if (shape === 'tee') { verticalLine(pic, 16); branch(pic); }
  if (shape === 'corner') { verticalLine(pic, BRANCH_ROW); branch(pic); }
  if (shape === 'line') verticalLine(pic, 16);
  if (sign) box(pic, sign);
  return pic;
}

// --- The 16 x 16 icons ----------------------------------------------------

// A sheet of paper over columns 2..13 with its top right corner folded down.
function paper() {
  const pic = new Picture(16, 16);
  const fold = 9; // column where the fold starts
  for (let y = 0; y <= 15; y++) {
    const right = y < 4 ? fold + y : 13;
    pic.fill(2, y, right, y, 'w');
    pic.set(2, y, 'k');
    pic.set(right, y, 'k');
  }
  pic.fill(2, 0, fold, 0, 'k');
  pic.fill(2, 15, 13, 15, 'k');
  for (let y = 0; y <= 4; y++) pic.set(fold, y, 'k');
  pic.fill(fold, 4, 13, 4, 'k');
  pic.set(10, 2, 'l');
  pic.fill(10, 3, 11, 3, 'l');
  return pic;
}

const QUESTION_MARK = [
  '  oooo  ',
  ' oyyyyo ',
  'oyyooyyo',
  ' oo oyyo',
  '   oyyo ',
  '  oyyo  ',
  '   oo   ',
  '  oyyo  ',
  '  oyyo  ',
  '   oo   ',
];

function baseIcon() {
  const pic = paper();
  pic.fill(4, 2, 7, 2, 'l');
  pic.fill(4, 14, 11, 14, 'l');
  pic.paint(QUESTION_MARK, 4, 4);
  return pic;
}

function pageIcon() {
  const pic = paper();
  for (const [y, last] of [[3, 7], [6, 11], [8, 10], [10, 11], [12, 9]]) pic.fill(4, y, last, y, 'b');
  return pic;
}

function closedBook() {
  const pic = new Picture(16, 16);
  pic.fill(4, 2, 13, 14, 'w');      // page edges seen below and right of the cover
  pic.outline(4, 2, 13, 14, 'k');
  for (let y = 4; y <= 12; y += 2) pic.set(13, y, 'l');
  pic.fill(2, 1, 12, 13, 'g');
  pic.outline(2, 1, 12, 13, 'G');
  pic.fill(4, 1, 4, 13, 'G');       // spine
  pic.fill(6, 4, 10, 6, 'w');       // label on the cover
  pic.outline(6, 4, 10, 6, 'G');
  return pic;
}

function openBook() {
  const pic = new Picture(16, 16);
  pic.fill(0, 11, 15, 13, 'g');     // cover under the open pages
  pic.outline(0, 11, 15, 13, 'G');
  for (const [left, right] of [[1, 7], [8, 14]]) {
    pic.fill(left, 2, right, 11, 'w');
    pic.outline(left, 2, right, 11, 'k');
    for (let y = 4; y <= 9; y += 2) pic.fill(left + 2, y, right - 2, y, 'l');
  }
  return pic;
}

// --- GIF89a writing -------------------------------------------------------

// Packs LZW codes of growing width, least significant bit first.
class BitWriter {
  constructor() { this.bytes = []; this.acc = 0; this.bits = 0; }

  write(code, width) {
    this.acc |= code << this.bits;
    this.bits += width;
    while (this.bits >= 8) { this.bytes.push(this.acc & 0xff); this.acc >>= 8; this.bits -= 8; }
  }

  finish() {
    if (this.bits > 0) this.bytes.push(this.acc & 0xff);
    return this.bytes;
  }
}

// Variable-width LZW as GIF uses it: a clear code first, a new table when
// 4096 codes are used up, the end code last.
function lzwEncode(indexes, minCodeSize) {
  const clear = 1 << minCodeSize;
  const end = clear + 1;
  const out = new BitWriter();
  let table, next, width;
  const reset = () => { table = new Map(); next = end + 1; width = minCodeSize + 1; };
  reset();
  out.write(clear, width);
  let prefix = indexes[0];
  for (const index of indexes.slice(1)) {
    const key = prefix * 256 + index;
    if (table.has(key)) { prefix = table.get(key); continue; }
    out.write(prefix, width);
    if (next < 4096) {
      table.set(key, next++);
      if (next > (1 << width) && width < 12) width++;
    } else {
      out.write(clear, width);
      reset();
    }
    prefix = index;
  }
  out.write(prefix, width);
  out.write(end, width);
  return out.finish();
}

function subBlocks(bytes) {
  const out = [];
  for (let i = 0; i < bytes.length; i += 255) {
    const chunk = bytes.slice(i, i + 255);
    out.push(chunk.length, ...chunk);
  }
  out.push(0);
  return out;
}

function le16(n) {
  return [n & 0xff, n >> 8];
}

// Palette: transparent first, then the colours in order of appearance,
// padded to a power of two of at least 2 entries.
function palette(pic) {
  const letters = ['.'];
  for (const row of pic.rows) for (const c of row) if (!letters.includes(c)) letters.push(c);
  let bits = 1;
  while ((1 << bits) < letters.length) bits++;
  return { letters, bits };
}

function encodeGif(pic) {
  const { letters, bits } = palette(pic);
  const table = [];
  for (let i = 0; i < (1 << bits); i++) table.push(...COLOURS[letters[i] || '.']);
  const indexes = pic.rows.flat().map(c => letters.indexOf(c));
  const minCodeSize = Math.max(2, bits);
  return Buffer.from([
    ...Buffer.from('GIF89a', 'ascii'),
    ...le16(pic.width), ...le16(pic.height),
    0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0,          // global colour table, background 0
    ...table,
    0x21, 0xf9, 4, 0x01, 0, 0, 0, 0,                       // graphic control: colour 0 transparent
    0x2c, 0, 0, 0, 0, ...le16(pic.width), ...le16(pic.height), 0, // one image, not interlaced
    minCodeSize, ...subBlocks(lzwEncode(indexes, minCodeSize)),
    0x3b,
  ]);
}

// In resource order (4 to 17).
const PICTURES = {
  'empty.gif': () => linePicture('none'),
  'join.gif': () => linePicture('tee'),
  'joinbottom.gif': () => linePicture('corner'),
  'line.gif': () => linePicture('line'),
  'minus.gif': () => linePicture('tee', 'minus'),
  'minusbottom.gif': () => linePicture('corner', 'minus'),
  'nolines_minus.gif': () => linePicture('none', 'minus'),
  'nolines_plus.gif': () => linePicture('none', 'plus'),
  'plus.gif': () => linePicture('tee', 'plus'),
  'plusbottom.gif': () => linePicture('corner', 'plus'),
  'base.gif': baseIcon,
  'folder.gif': closedBook,
  'folderopen.gif': openBook,
  'page.gif': pageIcon,
};

// Writes the pictures into a folder, or with --check compares the committed
// ones with what the drawing code makes now and fails on any difference.
function main() {
  const check = process.argv.includes('--check');
  const outDir = process.argv.slice(2).find(a => a !== '--check') || path.join(__dirname, '..', 'img');
  const stale = [];
  if (!check) fs.mkdirSync(outDir, { recursive: true });
  for (const [name, draw] of Object.entries(PICTURES)) {
    const gif = encodeGif(draw());
    const file = path.join(outDir, name);
    if (check) {
      if (!fs.existsSync(file) || !gif.equals(fs.readFileSync(file))) stale.push(name);
      continue;
    }
    fs.writeFileSync(file, gif);
    console.log(`${name}: ${gif.length} bytes`);
  }
  if (stale.length > 0) {
    console.error(`pictures differ from their drawing code: ${stale.join(', ')}; ` +
      'run node src/assets/tools/make_gifs.js and commit src/assets/img');
    process.exit(1);
  }
}

main();
