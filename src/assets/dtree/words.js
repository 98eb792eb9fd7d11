
// dTreeWords: how the menu cuts text into words. One rule cuts the words
// typed into the Search tab here and the help file's pages when the program
// builds the search index: the program holds foldChar and charKind as a table
// made from this file (src/search/tools/make_term_fold_table.mjs), and a test
// feeds the same strings to both.

class dTreeWords {
  // What one character (a string of one code point) folds to: its
  // compatibility form (full-width and half-width forms, ligatures,
  // superscripts), lower case, without accents and other combining
  // diacritics, without the characters that are not shown (soft hyphens,
  // joiners, variation selectors); a letter with a stroke as the plain
  // letter, a final sigma as a sigma, a sharp s as "ss" (its capital form,
  // so that "Straße" finds "STRASSE"). Character by character, so that the
  // indexer's table folds a page alike.
  static foldChar(c) {
    let folded = dTreeWords.foldedChars.get(c);
    if (folded === undefined) {
      folded = c.normalize('NFKC').toLowerCase().normalize('NFD')
        .replace(/[\p{Default_Ignorable_Code_Point}\u0300-\u036f\u1ab0-\u1aff\u1dc0-\u1dff\u20d0-\u20ff\ufe20-\ufe2f]/gu, '')
        .normalize('NFC')
        .replace(/[ςłøđħŧıß]/gu, x => dTreeWords.plainLetters[x]);
      dTreeWords.foldedChars.set(c, folded);
    }
    return folded;
  }

  static plainLetters = { 'ς': 'σ', 'ł': 'l', 'ø': 'o', 'đ': 'd', 'ħ': 'h', 'ŧ': 't', 'ı': 'i', 'ß': 'ss' };
  static foldedChars = new Map();

  // A folded character's part in a word: 0 none (a blank, punctuation, a
  // symbol), 1 a letter, digit, mark or '_', 2 a Chinese, Japanese or Korean
  // one, which are cut into pairs.
  static charKind(c) {
    let kind = dTreeWords.charKinds.get(c);
    if (kind === undefined) {
      kind = !/[\p{L}\p{N}\p{M}_]/u.test(c) ? 0
        : /[\p{scx=Han}\p{scx=Hira}\p{scx=Kana}\p{scx=Hang}]/u.test(c) ? 2 : 1;
      dTreeWords.charKinds.set(c, kind);
    }
    return kind;
  }

  static charKinds = new Map();

  // Text as the boxes compare it: each character folded, so that "bezier"
  // finds "Bézier" in the contents and the index too.
  static fold(text) {
    // eslint-disable-next-line no-control-regex
    if (!/[^\x00-\x7f]/.test(text)) return text.toLowerCase();
    let out = '';
    for (const c of text) out += dTreeWords.foldChar(c);
    return out;
  }

  // The terms of a text in order, repeats kept: runs of letters and digits;
  // Chinese, Japanese and Korean runs as pairs of characters (a lone one
  // stays single).
  static cut(text) {
    const out = [];
    let word = '';
    let run = [];
    const endWord = () => {
      if (word) out.push(word);
      word = '';
    };
    const endRun = () => {
      if (run.length === 1) out.push(run[0]);
      for (let i = 0; i + 1 < run.length; i++) out.push(run[i] + run[i + 1]);
      run = [];
    };
    for (const c of dTreeWords.fold(String(text))) {
      const kind = c < '\x80' ? (/[a-z0-9_]/.test(c) ? 1 : 0) : dTreeWords.charKind(c);
      if (kind === 2) {
        endWord();
        run.push(c);
      } else if (kind === 1) {
        if (run.length) endRun();
        word += c;
      } else {
        endWord();
        endRun();
      }
    }
    endWord();
    endRun();
    return out;
  }

  // The words of a text as the index keeps them, each once.
  static terms(text) {
    return [...new Set(dTreeWords.cut(text))];
  }
}
