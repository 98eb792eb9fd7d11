// Tree menu of the contents page written next to a decoded help file.
//
// The page makes one menu object, adds its nodes and writes the menu's text
// into the document:
//
//   d = new dTree("d");
//   d.add(0, -1, "Title", "");
//   d.add(1, 0, "Intro", "intro.htm");
//   document.write(d);
//
// The written HTML calls back into the object through the name given to the
// constructor, so that name must be the global variable holding it. Names
// are inserted as HTML, as the contents file wrote them. Every page link
// opens in the frame named "body", the right half of the frameset page.
//
// Above the tree the menu writes three tabs and a box. Contents: typing in
// the box narrows the tree to the items whose names contain the text (any
// letter case; full-width and half-width forms alike), with their ancestors
// shown and opened; clearing it brings back the tree as it was. Index (when
// the help file has a keyword index, "___keywords.js" beside the page):
// typing jumps to the first keyword that begins with the text; a keyword
// with several pages opens a list of them, a "See Also" keyword leads to
// the keyword it names. Search ("___search.js", loaded when the tab is first
// used): the pages that hold every word typed, best first. Each list is one
// Tab stop: the arrow keys move between its lines, Right and Left open and
// close, Enter opens a line's page.
//
// Only the lines in view are drawn: the lists keep their model, and a
// scroll redraws the few lines that the window shows, so that a contents of
// 100,000 items opens, filters and scrolls at once.

// Remembers which nodes are open and which is selected, in the page's local
// storage keyed by the page's path. Where a browser has no local storage for
// the page, a cookie takes its place. (Local storage comes first: browsers
// keep no cookies for pages opened from a file, and finding that out costs
// a tenth of a second on every opening.)
class dTreeStore {
  constructor(objName) {
    this.cookieName = 'dtree_' + objName;
    this.storageKey = 'dtree:' + objName + ':' + window.location.pathname;
    this.useCookie = !dTreeStore.localStorageWorks();
    this.state = undefined; // the state as last read or saved
  }

  static localStorageWorks() {
    try {
      const storage = window.localStorage;
      storage.setItem('dtree_probe', '1');
      storage.removeItem('dtree_probe');
      return true;
    } catch (e) {
      return false;
    }
  }

  // The saved state, or null when there is none or it cannot be read. It is
  // read once: a long page restores it again for each preview of its tree.
  load() {
    if (this.state === undefined) {
      try {
        const text = this.useCookie ? this.readCookie() : window.localStorage.getItem(this.storageKey);
        this.state = text ? JSON.parse(text) : null;
      } catch (e) {
        this.state = null;
      }
    }
    return this.state;
  }

  save(state) {
    this.state = state;
    const text = JSON.stringify(state);
    try {
      if (this.useCookie) {
        document.cookie = this.cookieName + '=' + encodeURIComponent(text);
      } else {
        window.localStorage.setItem(this.storageKey, text);
      }
    } catch (e) {
      // A browser that keeps neither simply forgets the state.
    }
  }

  readCookie() {
    const prefix = this.cookieName + '=';
    const entry = document.cookie.split('; ').find(c => c.indexOf(prefix) === 0);
    return entry ? decodeURIComponent(entry.substring(prefix.length)) : null;
  }
}

