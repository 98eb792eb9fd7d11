// Damages one real help file of the corpus in many seeded ways and decodes
// each damaged copy, holding the result against the undamaged file:
//
//   node damage_real_file.mjs --cli build/bin/tarvolin-cli --name putty.chm [--seed 1] [--places 3]
//
// For every damaged copy: no fewer files come out intact than 7-Zip gets from
// the same copy, and no file is written wrong without being named as failed,
// unless 7-Zip too writes it wrong without a data error. Help files carry no
// checksum: where damage replaces bytes (zeroed, random, a flipped bit) inside
// stored bytes, or inside literals whose codes are all about as long, the
// decoder still ends each frame where the reset table says, and the bytes
// cannot be told from right ones; nor can a name changed in the directory.
// Bytes lost or added always move something, so there every file written must
// be right or named. Exit status 77 (skipped) as check_real_file.mjs.

import fs from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import {
  corpusFile, defaultCorpusFolder, filesBelow, names, run, scratchFolder, sevenZipExtract,
} from './corpus.mjs';

const { values: options } = parseArgs({
  options: {
    cli: { type: 'string' },
    name: { type: 'string' },
    sevenzip: { type: 'string', default: '7zz' },
    seed: { type: 'string', default: '1' },
    places: { type: 'string', default: '2' },
    cache: { type: 'string', default: defaultCorpusFolder() },
  },
});
if (!options.cli || !options.name) {
  console.error('usage: damage_real_file.mjs --cli PATH --name FILE.chm [--seed N] [--places N]');
  process.exit(2);
}

const helpFile = corpusFile(options.cache, options.name);
const scratch = scratchFolder('tarvolin-damage-');

// A small generator of its own, so that a seed gives the same places on every machine.
function random(seed) {
  let state = BigInt(seed) * 0x9E3779B97F4A7C15n + 1n;
  return (limit) => {
    state = (state * 6364136223846793005n + 1442695040888963407n) & 0xFFFFFFFFFFFFFFFFn;
    return Number((state >> 33n) % BigInt(limit));
  };
}

// --- where the parts of the help file lie ------------------------------------

function readEncint(bytes, at) {
  let value = 0;
  for (;;) {
    const byte = bytes[at.pos++];
    value = value * 128 + (byte & 0x7F);
    if (!(byte & 0x80)) return value;
  }
}

// The directory's chunks and the entries of the compressed section's content and reset table.
function layoutOf(bytes) {
  const u32 = (at) => bytes.readUInt32LE(at);
  const u64 = (at) => Number(bytes.readBigUInt64LE(at));
  const directory = u64(0x48);
  const version = u32(4);
  const contentOffset = version >= 3 ? u64(0x58) : directory + u64(0x50);
  const headerLength = u32(directory + 8);
  const chunkSize = u32(directory + 0x10);
  const chunkCount = u32(directory + 0x2C);
  const firstChunk = directory + headerLength;
  const entries = new Map();
  const listingChunks = [];
  for (let i = 0; i < chunkCount; ++i) {
    const chunk = firstChunk + i * chunkSize;
    if (bytes.toString('latin1', chunk, chunk + 4) !== 'PMGL') continue;
    listingChunks.push(chunk);
    const end = chunk + chunkSize - u32(chunk + 4);
    const at = { pos: chunk + 0x14 };
    while (at.pos < end) {
      const length = readEncint(bytes, at);
      const name = bytes.toString('utf8', at.pos, at.pos + length);
      at.pos += length;
      const section = readEncint(bytes, at);
      const offset = readEncint(bytes, at);
      const size = readEncint(bytes, at);
      entries.set(name, { section, offset, size });
    }
  }
  const inContent = (name) => {
    const entry = entries.get(name);
    return entry && { start: contentOffset + entry.offset, size: entry.size };
  };
  return {
    chunkSize,
    listingChunks,
    compressed: inContent('::DataSpace/Storage/MSCompressed/Content'),
    resetTable: inContent('::DataSpace/Storage/MSCompressed/Transform/' +
      '{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable'),
  };
}

// --- the kinds of damage --------------------------------------------------------

function replace(bytes, at, patch) {
  const copy = Buffer.from(bytes);
  patch.copy(copy, at);
  return copy;
}

// The kinds that move every byte after them.
const SHIFTS = { 'one byte deleted': true, 'two bytes inserted': true };
const KINDS = {
  'zero 8 bytes': (bytes, at) => replace(bytes, at, Buffer.alloc(8)),
  'zero 64 bytes': (bytes, at) => replace(bytes, at, Buffer.alloc(64)),
  '4 random bytes': (bytes, at, pick) =>
    replace(bytes, at, Buffer.from([pick(256), pick(256), pick(256), pick(256)])),
  'one bit flipped': (bytes, at, pick) => {
    const copy = Buffer.from(bytes);
    copy[at] ^= 1 << pick(8);
    return copy;
  },
  'one byte deleted': (bytes, at) => Buffer.concat([bytes.subarray(0, at), bytes.subarray(at + 1)]),
  'two bytes inserted': (bytes, at) =>
    Buffer.concat([bytes.subarray(0, at), Buffer.from([0x0D, 0x5A]), bytes.subarray(at)]),
};

// --- the oracle: the undamaged file ----------------------------------------------

const original = fs.readFileSync(helpFile);
if (original.toString('latin1', 0, 4) !== 'ITSF') {
  console.log(`${options.name}: not a help file to damage`);
  process.exit(0);
}
const layout = layoutOf(original);
if (!layout.compressed || layout.compressed.size < 4096) {
  console.log(`${options.name}: no compressed section worth damaging`);
  process.exit(0);
}
const undamagedFolder = path.join(scratch, 'undamaged');
const undamaged = run(options.sevenzip, ['x', '-y', `-o${undamagedFolder}`, helpFile]);
if (undamaged.status !== 0) {
  console.log(`${options.name}: damaged already (7-Zip cannot extract it whole): nothing to compare with`);
  process.exit(0);
}
const undamagedFiles = new Map(filesBelow(undamagedFolder)
  .map((name) => [name, fs.readFileSync(path.join(undamagedFolder, name))]));

// Files of a folder that equal the undamaged ones.
function intactIn(folder, written) {
  return written.filter((name) => {
    const right = undamagedFiles.get(name);
    return right && right.equals(fs.readFileSync(path.join(folder, name)));
  });
}

const pick = random(Number(options.seed));
const cases = [];
for (const [kind, damage] of Object.entries(KINDS)) {
  for (let i = 0; i < Number(options.places); ++i) {
    // Past the first bytes of the stream, before its last 64.
    const at = layout.compressed.start + 16 + pick(layout.compressed.size - 96);
    cases.push({
      what: `${kind} at ${at}`, bytes: damage(original, at, pick), shifts: kind in SHIFTS,
      replaces: !(kind in SHIFTS),
    });
  }
}
if (layout.resetTable && layout.resetTable.size > 0x28 + 16) {
  const entries = (layout.resetTable.size - 0x28) / 8;
  const entry = 1 + pick(entries - 1);
  const at = layout.resetTable.start + 0x28 + 8 * entry;
  const moved = Buffer.from(original);
  moved.writeBigUInt64LE(moved.readBigUInt64LE(at) + 256n, at);
  cases.push({ what: `reset table entry ${entry} moved by 256`, bytes: moved });
  // Moved past a neighbour, the entry falls out of order: one damaged entry,
  // not a damaged table.
  const offsetOf = (k) => original.readBigUInt64LE(layout.resetTable.start + 0x28 + 8 * k);
  const late = 1 + pick(entries - 2);
  const pastNext = Buffer.from(original);
  pastNext.writeBigUInt64LE(offsetOf(late + 1) + 256n, layout.resetTable.start + 0x28 + 8 * late);
  cases.push({ what: `reset table entry ${late} moved past the next one`, bytes: pastNext });
  const early = 2 + pick(entries - 2);
  const beforePrevious = Buffer.from(original);
  beforePrevious.writeBigUInt64LE(offsetOf(early - 1) - (offsetOf(early - 1) > 256n ? 256n : 1n),
    layout.resetTable.start + 0x28 + 8 * early);
  cases.push({ what: `reset table entry ${early} moved before the previous one`,
    bytes: beforePrevious });
}
for (let i = 0; i < Number(options.places); ++i) {
  const chunk = layout.listingChunks[pick(layout.listingChunks.length)];
  const at = chunk + 0x14 + pick(layout.chunkSize - 0x14 - 16);
  const patch = Buffer.from(Array.from({ length: 16 }, () => pick(256)));
  cases.push({ what: `16 random bytes in a directory chunk at ${at}`, bytes: replace(original, at, patch) });
}

// --- each damaged copy --------------------------------------------------------------

const faults = [];
const summary = [];
for (const { what, bytes, shifts, replaces } of cases) {
  const copy = path.join(scratch, options.name);
  fs.writeFileSync(copy, bytes);
  const oursFolder = path.join(scratch, 'ours');
  const theirsFolder = path.join(scratch, 'theirs');
  fs.rmSync(oursFolder, { recursive: true, force: true });
  fs.rmSync(theirsFolder, { recursive: true, force: true });

  const ours = run(options.cli, [copy, oursFolder]);
  const base = path.join(oursFolder, path.basename(options.name, '.chm'));
  const written = filesBelow(base);
  const intact = new Set(intactIn(base, written));
  const theirs = sevenZipExtract(options.sevenzip, copy, theirsFolder);
  const theirsIntact = new Set(intactIn(theirsFolder, theirs.files));

  let silent = 0;
  for (const name of written) {
    if (intact.has(name) || !undamagedFiles.has(name)) continue; // a name the damage made up
    if (names(ours.stderr, name)) continue;
    const sevenZipSilent = theirs.files.includes(name) && !theirsIntact.has(name) &&
      !theirs.damaged.has(name);
    if (shifts || !sevenZipSilent)
      faults.push(`${what}: ${name} written wrong and not named as failed` +
        (theirs.damaged.has(name) ? ' (7-Zip reports a data error)' : ''));
    else silent += 1;
  }
  if (![0, 1, 2].includes(ours.status))
    faults.push(`${what}: status ${ours.status}: ${ours.stderr.slice(-400)}`);
  // A frame that fails is lost whole, though the bytes before the damage may
  // be right: where bytes were replaced, 7-Zip may keep a file more that ends
  // there. Everywhere else, finding the data again must keep at least as many.
  if (intact.size < theirsIntact.size && (shifts || !replaces))
    faults.push(`${what}: ${intact.size} files intact, 7-Zip gets ${theirsIntact.size}`);
  summary.push(`${what}: ${intact.size} intact (7-Zip ${theirsIntact.size}) of ${undamagedFiles.size}` +
    (silent ? `; ${silent} wrong unseen, as by 7-Zip` : ''));
}

console.log(`${options.name}, seed ${options.seed}:\n  ${summary.join('\n  ')}`);
if (faults.length) {
  console.error(faults.slice(0, 40).join('\n'));
  if (faults.length > 40) console.error(`... and ${faults.length - 40} more`);
  process.exit(1);
}
