

// dTreeSearchTab: the search index ("___search.js" beside the page, loaded
// when the tab is first used, or when the Index tab wants a page's title):
// the pages that hold every word typed, best first; words in double quotes
// must stand one after another, which "___places.js" tells, loaded when a
// phrase is first searched for.

class dTreeSearchTab extends dTreeTab {
  // Where a data file is: not asked for yet, loading, there, or failed to
  // load.
  static State = Object.freeze({ notAsked: 'notAsked', loading: 'loading', there: 'there', failed: 'failed' });

  constructor(menu) {
    super(menu, 'search', '\u641c\u7d22', '\u641c\u7d22\u5168\u6587'); // search, search the text
    this.index = null;  // the search index once it has arrived
    this.indexState = dTreeSearchTab.State.notAsked;
    this.indexNote = ''; // why it failed
    this.places = null; // where the words stand, once arrived
    this.placesState = dTreeSearchTab.State.notAsked;
  }

  apply(text) {
    this.run(text);
  }

  enter() {
    this.load();
    this.run(this.text);
  }

  // Runs the search again when the tab is shown: data have arrived.
  refresh() {
    if (this.isShown()) this.run(this.text);
  }

  // Loads the search index. A missing file says there is none; a file that
  // ran but never handed its data over (cut short by a full disk or a
  // broken copy, so the browser stopped at a syntax error) says that it
  // cannot be read, instead of loading for ever.
  load() {
    const State = dTreeSearchTab.State;
    if (this.indexState !== State.notAsked) return;
    this.indexState = State.loading;
    const failed = note => {
      if (this.indexState !== State.loading) return;
      this.indexState = State.failed;
      this.indexNote = note;
      this.refresh();
    };
    this.menu.loadScript('___search.js', () => failed(dTreeSearchTab.notes.noIndex),
      () => failed(dTreeSearchTab.notes.unreadable));
  }

  // Loads where the words stand, when a phrase is first searched for. Where
  // it is missing or cannot be read, phrases are searched as their words.
  // Answers the state of the places.
  loadPlaces() {
    const State = dTreeSearchTab.State;
    if (this.placesState !== State.notAsked) return this.placesState;
    this.placesState = State.loading;
    const failed = () => {
      if (this.placesState !== State.loading) return;
      this.placesState = State.failed;
      this.refresh();
    };
    this.menu.loadScript('___places.js', failed, failed);
    return this.placesState;
  }

  // The search index: { pages: [title, link, ...], terms: "\nterm:postings
  // \n..." }. The terms stay one string: a word's postings are looked up
  // and decoded only when a search asks for the word.
  receive(data) {
    this.index = data;
    this.indexState = dTreeSearchTab.State.there;
    this.menu.indexTab.retitle();
    this.refresh();
  }

  // Where the words stand: a line for each line of the terms, with the
  // places of the term in each page of its postings (see placesOf).
  receivePlaces(data) {
    this.places = { text: data, lineStarts: null };
    this.placesState = dTreeSearchTab.State.there;
    this.refresh();
  }

  // The page's own title from the search index, or '' (also before it has
  // arrived).
  pageTitle(url) {
    if (!this.index) return '';
    if (!this.index.titles) {
      const titles = new Map();
      const pages = this.index.pages;
      for (let i = 0; i + 1 < pages.length; i += 2) if (pages[i]) titles.set(pages[i + 1], pages[i]);
      this.index.titles = titles;
    }
    const hash = url.indexOf('#');
    return this.index.titles.get(hash >= 0 ? url.substring(0, hash) : url) || '';
  }

  // How often each page holds the term (0 for none), as an array over the
  // pages. A lone Chinese character is found inside the pairs it begins or
  // ends.
  postings(term, total) {
    const found = new Float32Array(total);
    // Each posting is page delta * 4 + weight (once, 2-3 times, more, in the
    // title), in groups of 5 bits, low ones first, one character each: a
    // digit of lastDigits ends the posting, one of moreDigits goes on. A
    // word of the title counts as much as many of the text.
    const counts = [1, 2.5, 6, 24];
    const terms = this.index.terms;
    const digits = dTreeSearchTab.digitValues();
    const addList = at => {
      let page = 0;
      let n = 0;
      let shift = 0;
      for (; at < terms.length; at++) {
        const v = digits[terms.charCodeAt(at)];
        if (v < 0) break;  // the line's end
        n += (v & 31) * 2 ** shift;
        if (v & 32) {
          shift += 5;
          continue;
        }
        page += Math.floor(n / 4);
        if (page < total) found[page] += counts[n % 4];
        n = 0;
        shift = 0;
      }
    };
    const at = this.findTerm(term);
    if (at >= 0) addList(at);
    if (term.length === 1 && /\p{Script=Han}/u.test(term)) {
      // Pairs are the lines of two characters that hold the one asked for.
      for (let k = terms.indexOf(term); k >= 0; k = terms.indexOf(term, k + 1)) {
        if (terms[k - 1] === '\n' && terms[k + 2] === ':' && terms[k + 1] !== ':') addList(k + 3);
        else if (terms[k - 2] === '\n' && terms[k + 1] === ':' && terms[k - 1] !== term) addList(k + 2);
      }
    }
    return found;
  }

  // Where the postings of a term begin in the terms string, or -1. The
  // lines are in order, so the term is found by halving; where the lines
  // begin is found once, when the first word is looked up.
  findTerm(term) {
    const line = this.findLine(term);
    return line < 0 ? -1 : this.index.lineStarts[line] + term.length + 1;
  }

  // The number of the term's line in the terms string, or -1.
  findLine(term) {
    const terms = this.index.terms;
    if (!this.index.lineStarts) this.index.lineStarts = dTreeSearchTab.lineStarts(terms);
    const starts = this.index.lineStarts;
    let low = 0;
    let high = starts.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      const start = starts[mid];
      const line = terms.substring(start, terms.indexOf(':', start));
      if (line === term) return mid;
      if (line < term) low = mid + 1;
      else high = mid;
    }
    return -1;
  }

  // Where the lines of a text that begins with a line end begin.
  static lineStarts(text) {
    const starts = [];
    for (let at = text.indexOf('\n'); at >= 0 && at + 1 < text.length; at = text.indexOf('\n', at + 1)) {
      starts.push(at + 1);
    }
    return Int32Array.from(starts);
  }

  // Calls `each` with every number written as postings write them in `text`
  // from `from` on, up to the first character that is no digit; answers
  // where that character is.
  static readNumbers(text, from, each) {
    const digits = dTreeSearchTab.digitValues();
    let n = 0;
    let shift = 0;
    let at = from;
    for (; at < text.length; at++) {
      const v = digits[text.charCodeAt(at)];
      if (v < 0) break;
      n += (v & 31) * 2 ** shift;
      if (v & 32) {
        shift += 5;
        continue;
      }
      each(n);
      n = 0;
      shift = 0;
    }
    return at;
  }

  // The places of a term in the pages, as a Map from page to an array of the
  // numbers of the page's words that are the term; null when the term is
  // none of the index's. The places line of a term holds, for each page of
  // its postings in turn, the differences between its places (from 0) as
  // postings write numbers, and a ',' after each page's.
  placesOf(term) {
    const line = this.findLine(term);
    if (line < 0) return null;
    const places = this.places;
    if (!places.lineStarts) places.lineStarts = dTreeSearchTab.lineStarts(places.text);
    const pages = [];
    let page = 0;
    dTreeSearchTab.readNumbers(this.index.terms, this.index.lineStarts[line] + term.length + 1, n => {
      page += Math.floor(n / 4);
      pages.push(page);
    });
    const found = new Map();
    const text = places.text;
    let at = line < places.lineStarts.length ? places.lineStarts[line] : text.length;
    for (const p of pages) {
      const list = [];
      let place = 0;
      at = dTreeSearchTab.readNumbers(text, at, n => {
        place += n;
        list.push(place);
      });
      if (text[at] !== ',') break;  // a damaged line: the pages so far
      at++;
      found.set(p, list);
    }
    return found;
  }

  // True when the page holds the phrase's terms one after another. A term
  // the index does not hold as it is (a lone Chinese character, found in
  // pairs) leaves the phrase unchecked.
  holdsPhrase(page, phrase, placesOf) {
    const lists = [];
    for (const term of phrase) {
      const places = placesOf(term);
      if (!places) return true;
      lists.push(new Set(places.get(page) || []));
    }
    for (const first of lists[0]) {
      if (lists.every((places, k) => places.has(first + k))) return true;
    }
    return false;
  }

  // The words and phrases of a query: what stands between double quotes is
  // a phrase (a quote left open runs to the end), every term is a word.
  static query(text) {
    const words = [];
    const phrases = [];
    String(text).split('"').forEach((part, k) => {
      const terms = dTreeWords.cut(part);
      words.push(...terms);
      if (k % 2 === 1 && terms.length > 1) phrases.push(terms);
    });
    return { words: [...new Set(words)], phrases };
  }

  // A table from character codes to the value of a posting's digit (32 added
  // for a digit that more follow), -1 for other characters.
  static digitValues() {
    if (!dTreeSearchTab.digitTable) {
      const table = new Int8Array(128).fill(-1);
      for (let i = 0; i < 32; i++) {
        table[dTreeSearchTab.lastDigits.charCodeAt(i)] = i;
        table[dTreeSearchTab.moreDigits.charCodeAt(i)] = 32 + i;
      }
      dTreeSearchTab.digitTable = table;
    }
    return dTreeSearchTab.digitTable;
  }

  static lastDigits = '0123456789abcdefghijklmnopqrstuv';
  static moreDigits = 'ABCDEFGHIJKLMNOPQRSTUVWXYZwxyz+/';
  static digitTable = null;

  // The pages that hold every word of `text` (and its phrases), best first,
  // as the tab's lines; or the note that stands in their place.
  run(text) {
    const State = dTreeSearchTab.State;
    const notes = dTreeSearchTab.notes;
    this.text = text;
    if (String(text).trim() === '') {
      this.lines = [];
      this.message = notes.prompt;
    } else if (!this.index) {
      this.lines = [];
      this.message = this.indexState === State.failed ? this.indexNote : notes.loading;
    } else if (dTreeSearchTab.query(text).phrases.length > 0 && this.loadPlaces() === State.loading) {
      this.lines = [];
      this.message = notes.loading;
    } else {
      const pages = this.index.pages;
      const results = this.rank(dTreeSearchTab.query(text));
      this.lines = results.map((page, number) => ({ kind: 'result', number, row: number,
        title: pages[2 * page] || pages[2 * page + 1], url: pages[2 * page + 1] }));
      this.current = this.lines[0] || null;
      this.selected = null;
      this.message = this.lines.length === 0 ? notes.none : '';
    }
    if (this.isShown()) {
      window.scrollTo(window.scrollX, 0);
      this.menu.draw(true);
    }
  }

  // The numbers of the pages that answer a query, best first.
  rank(query) {
    const pages = this.index.pages;
    const total = pages.length >> 1;
    // A page's score sums, over the words, how often it holds the word
    // weighted by how rare the word is; a page that lacks a word drops out.
    let score = null;
    let first = true;
    for (const word of query.words) {
      const found = this.postings(word, total);
      let holding = 0;
      for (let p = 0; p < total; p++) if (found[p] > 0) holding++;
      const weight = Math.log(1 + total / Math.max(1, holding));
      if (!score) score = new Float64Array(total).fill(-1);
      for (let p = 0; p < total; p++) {
        if (found[p] > 0 && (score[p] >= 0 || first)) {
          score[p] = Math.max(score[p], 0) + (1 + Math.log(found[p])) * weight;
        } else {
          score[p] = -1;
        }
      }
      first = false;
    }
    let results = [];
    if (score) for (let p = 0; p < total; p++) if (score[p] >= 0) results.push(p);
    if (query.phrases.length > 0 && this.places) {
      const known = new Map();
      const placesOf = term => {
        if (!known.has(term)) known.set(term, this.placesOf(term));
        return known.get(term);
      };
      results = results.filter(p => query.phrases.every(phrase => this.holdsPhrase(p, phrase, placesOf)));
    }
    // Equal scores (a word in several titles, say): the shorter title
    // first, as it is more nearly the word; pages without one last.
    const titleLength = p => pages[2 * p].length || Infinity;
    results.sort((a, b) => score[b] - score[a] || titleLength(a) - titleLength(b) || a - b);
    return results;
  }

  lineHtml(item, row) {
    const menu = this.menu;
    const chosen = item === this.selected ? 'nodeSel' : 'node';
    return menu.lineStart(item, row, 1) + menu.img(menu.icon.node) + '<a id="' + menu.labelId(item) +
      '" class="' + chosen + '" target="body" href="' + menu.attr(item.url) + '" tabindex="-1" onclick="' +
      menu.obj + '.choose(' + row + ');">' + dTree.html(item.title) + '</a></div>';
  }

  static notes = {
    loading: '\u6b63\u5728\u8f7d\u5165\u641c\u7d22\u7d22\u5f15\u2026', // loading the search index
    noIndex: '\u6ca1\u6709\u641c\u7d22\u7d22\u5f15',                     // no search index
    unreadable: '\u641c\u7d22\u7d22\u5f15\u65e0\u6cd5\u8bfb\u53d6',          // the search index cannot be read
    none: dTreeTab.nothingFound,
    prompt: '\u8f93\u5165\u8981\u67e5\u627e\u7684\u8bcd',             // type the words to find
  };
}
