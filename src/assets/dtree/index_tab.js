

// dTreeIndexTab: the keyword index ("___keywords.js" beside the page, which
// calls dTree.receive when it has loaded). A help file without one has no
// Index tab. Typing jumps to the first keyword that begins with the text; a
// keyword with several pages opens a list of them, a "See Also" keyword
// leads to the keyword it names.

class dTreeIndexTab extends dTreeTab {
  constructor(menu) {
    super(menu, 'index', '\u7d22\u5f15', '\u952e\u5165\u5173\u952e\u5b57'); // index, type a keyword
    this.keywords = null; // the keywords once they have arrived
    this.wanted = false;  // the tab was the one open: shown once the keywords arrive
  }

  isReady() {
    return this.keywords !== null;
  }

  apply(text) {
    this.jump(text);
  }

  // Down enters the list at the keyword found.
  firstLine() {
    return this.current || super.firstLine();
  }

  // Enter in the box opens the keyword found.
  confirm() {
    if (this.current) this.menu.activate(this.current);
  }

  // The keyword index: per keyword [parent, name, see also, title, link,
  // title, link, ...] in the file's order, a sub-keyword after its keyword.
  // A page that the keyword file left untitled has [recorded title] (or [])
  // in place of its title: the page shows the page's own title instead.
  receive(data) {
    if (!Array.isArray(data) || data.length === 0) return;
    const keywords = data.map((e, i) => {
      const topics = [];
      for (let j = 3; j + 1 < e.length; j += 2) {
        const own = !Array.isArray(e[j]);
        topics.push({ title: own ? String(e[j]) : '', recorded: own ? '' : String(e[j][0] || ''),
          url: String(e[j + 1]) });
      }
      return { kind: 'keyword', index: i, parent: e[0] >= 0 && e[0] < i ? e[0] : -1, name: String(e[1]),
        see: String(e[2] || ''), topics, open: false, level: 1, folded: null, items: null };
    });
    for (const k of keywords) if (k.parent >= 0) k.level = keywords[k.parent].level + 1;
    this.keywords = keywords;
    this.makeLines();
    this.menu.showTabButton(this);
    if (this.wanted) this.menu.showTab(this.number);
  }

  // The lines of the index: every keyword, and the pages of the open ones.
  makeLines() {
    const lines = [];
    for (const k of this.keywords) {
      k.row = lines.length;
      lines.push(k);
      if (!k.open || k.topics.length < 2) continue;
      if (!k.items) {
        k.items = k.topics.map((topic, number) =>
          ({ kind: 'topic', keyword: k, number, title: this.topicTitle(topic), url: topic.url }));
      }
      for (const item of k.items) {
        item.row = lines.length;
        lines.push(item);
      }
    }
    this.lines = lines;
  }

  // The title of one of a keyword's pages, as HTML: the one the keyword file
  // gives it, else the page's own title (the search index holds it, and is
  // asked for here), else the title its compiler recorded, else its path.
  topicTitle(topic) {
    if (topic.title) return topic.title;
    const search = this.menu.searchTab;
    search.load();
    return dTree.html(search.pageTitle(topic.url) || topic.recorded || topic.url);
  }

  // The search index has arrived: the open keywords' untitled pages take
  // their own titles.
  retitle() {
    if (!this.keywords) return;
    let changed = false;
    for (const k of this.keywords) {
      if (!k.items) continue;
      k.items.forEach((item, i) => { item.title = this.topicTitle(k.topics[i]); });
      changed = true;
    }
    if (changed && this.isShown()) this.menu.draw(true);
  }

  // Opens or closes the list of the pages of keyword `index`.
  toggle(index) {
    const k = this.keywords[index];
    k.open = !k.open;
    this.makeLines();
    this.menu.setTabStop(k);
    if (this.isShown()) this.menu.draw(true);
  }

  // A "See Also" keyword: leads to the keyword it names.
  seeAlso(index) {
    const want = dTree.fold(this.keywords[index].see.trim());
    const to = this.keywords.find(k => this.keywordText(k) === want) ||
      this.keywords.find(k => this.keywordText(k).startsWith(want));
    if (!to) return;
    this.menu.scrollToLine(to, true);
    this.choose(to.row);
    this.menu.focusLine(to);
  }

  // A keyword's name as the box compares it.
  keywordText(k) {
    if (k.folded === null) k.folded = dTree.fold(this.menu.labelText(k).trim());
    return k.folded;
  }

  // Typing in the index: the first top-level keyword that begins with the
  // text comes to the top and is chosen; a sub-keyword only when no
  // top-level one begins so. Only the list moves: the tabs and the box stay.
  jump(text) {
    if (!this.keywords) return;
    const query = dTree.fold(String(text).trim());
    if (query === '') return;
    const to = this.keywords.find(k => k.parent < 0 && this.keywordText(k).startsWith(query)) ||
      this.keywords.find(k => this.keywordText(k).startsWith(query));
    if (!to) return;
    this.menu.scrollToLine(to, true);
    this.choose(to.row);
  }

  canOpen(item) {
    return item.kind === 'keyword' && item.topics.length > 1;
  }

  isOpenItem(item) {
    return item.kind === 'keyword' && item.open;
  }

  openOrClose(item) {
    this.toggle(item.index);
  }

  parentItem(item) {
    if (item.kind === 'topic') return item.keyword;
    return item.parent >= 0 ? this.keywords[item.parent] : null;
  }

  activateOther(item) {
    if (item.kind === 'keyword' && item.see) this.seeAlso(item.index);
    else super.activateOther(item);
  }

  // A keyword's line, or the line of one of the pages of an open keyword.
  lineHtml(item, row) {
    const menu = this.menu;
    const topic = item.kind === 'topic';
    const level = topic ? item.keyword.level + 1 : item.level;
    let html = menu.lineStart(item, row, level, this.canOpen(item) ? item.open : undefined);
    for (let i = 1; i < level; i++) html += menu.img(menu.icon.empty);
    const chosen = item === this.selected ? 'nodeSel' : 'node';
    const id = menu.labelId(item);
    const choose = '" tabindex="-1" onclick="' + menu.obj + '.choose(' + row + ');">';
    if (topic) {
      return html + menu.img(menu.icon.node) + '<a id="' + id + '" class="' + chosen + '" target="body" href="' +
        menu.attr(item.url) + choose + item.title + '</a></div>';
    }
    const several = item.topics.length > 1;
    html += menu.img(several ? (item.open ? menu.icon.folderOpen : menu.icon.folder) : menu.icon.node);
    if (item.topics.length === 1) {
      html += '<a id="' + id + '" class="' + chosen + '" target="body" href="' + menu.attr(item.topics[0].url) +
        choose + item.name + '</a>';
    } else if (several) {
      html += '<a id="' + id + '" class="' + chosen + '" href="' + menu.call('indexTab.toggle', item.index) +
        '" tabindex="-1">' + item.name + '</a>';
    } else if (item.see) {
      html += '<a id="' + id + '" class="' + chosen + '" href="' + menu.call('indexTab.seeAlso', item.index) +
        '" tabindex="-1" title="' + dTree.html(item.see) + '">' + item.name + '</a>';
    } else {
      html += '<span id="' + id + '" class="' + chosen + '">' + item.name + '</span>';
    }
    return html + '</div>';
  }
}
