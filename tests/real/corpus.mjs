// What the real-file tests share: where the corpus is (fetched by
// scripts/fetch-real-help-files), the skip when Debian's archive could not be
// reached, running a program, the files below a folder and 7-Zip's extraction.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const SKIPPED = 77;

export function defaultCorpusFolder() {
  return path.join(process.env.XDG_CACHE_HOME || path.join(os.homedir(), '.cache'),
    'tarvolin', 'real');
}

// The path of one corpus file. Where it is missing, ends the process: as
// skipped when the archive could not be reached, as failed otherwise.
export function corpusFile(folder, name) {
  const file = path.join(folder, name);
  if (fs.existsSync(file)) return file;
  let status = 'missing (scripts/fetch-real-help-files has not run)';
  try {
    status = fs.readFileSync(path.join(folder, 'status'), 'utf8').trim();
  } catch {
    // No fetch has run: the status above says so.
  }
  if (status.startsWith('unreachable')) {
    console.log(`SKIPPED: ${name}: ${status.replace(/^unreachable /, '')}`);
    process.exit(SKIPPED);
  }
  console.error(`${file} is not in the corpus cache; fetch status: ${status}`);
  process.exit(1);
}

// A scratch folder removed when the process ends.
export function scratchFolder(prefix) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));
  return scratch;
}

export function run(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 1 << 28 });
  if (result.error) throw new Error(`${command} cannot be run: ${result.error.message}`);
  return result;
}

// Paths of the regular files below a folder, relative to it, with "/" between names.
export function filesBelow(folder) {
  const files = [];
  const walk = (relative) => {
    let entries;
    try {
      entries = fs.readdirSync(path.join(folder, relative), { withFileTypes: true });
    } catch (error) {
      // A folder whose name is not UTF-8 (made up by a damaged directory, as
      // 7-Zip writes it) cannot be opened by the name it is listed under; no
      // file of the undamaged help file lies in it.
      if (error.code === 'ENOENT' && relative !== '') return;
      throw error;
    }
    for (const entry of entries) {
      const name = relative === '' ? entry.name : `${relative}/${entry.name}`;
      if (entry.isDirectory()) walk(name);
      else if (entry.isFile()) files.push(name);
    }
  };
  if (fs.existsSync(folder)) walk('');
  return files;
}

// 7-Zip's extraction of a help file: its files, those it reported damaged,
// and whether it could not open the file at all.
export function sevenZipExtract(sevenzip, file, folder) {
  const result = run(sevenzip, ['x', '-y', `-o${folder}`, file]);
  const output = result.stdout + result.stderr;
  return {
    status: result.status,
    cannotOpen: /Can't open as archive/.test(output),
    damaged: new Set([...output.matchAll(/^ERROR: Data Error : (.*)$/gm)].map((m) => m[1].trim())),
    files: filesBelow(folder),
  };
}

// Whether a program's standard error names an internal file (either separator).
export function names(stderr, name) {
  const internal = '/' + name;
  return stderr.includes(internal) || stderr.includes(internal.replaceAll('/', '\\'));
}
