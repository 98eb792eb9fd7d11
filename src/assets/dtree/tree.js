class dTree {
  // Milliseconds the box waits for the next letter.
  static filterDelay = 150;
  // Height of one line in pixels (the pictures' height).
  static lineHeight = 18;
  // Lines drawn beyond each edge of the window.
  static overscan = 30;
  // Every menu on the page, for the data scripts that arrive later.
  static all = [];
  // The tabs, by their place in the row.
  static Tab = Object.freeze({ contents: 0, index: 1, search: 2 });
  // Where the search index is: not asked for yet, loading, there, or failed
  // to load (searchNote says why).
  static Search = Object.freeze({ notAsked: 0, loading: 1, there: 2, failed: 3 });

  // Called by the data scripts beside the page: "keywords" with the keyword
  // index, "search" with the search index.
  static receive(kind, data) {
    for (const tree of dTree.all) tree.received(kind, data);
  }

  constructor(objName) {
    this.obj = objName;
    this.config = {
      target: null,          // kept for pages that set it; links open in "body"
      folderLinks: true,     // a node with children and a link shows it as a link
      useSelection: true,    // the clicked link is highlighted (class nodeSel)
      useCookies: true,      // open nodes, the selection and the tab are remembered
      useLines: true,        // dotted lines and boxed plus/minus pictures
      useIcons: true,        // book and page icons before the names
      useStatusText: false,  // a hovered link puts its name in the status bar
      closeSameLevel: false, // opening a node closes its open siblings
      inOrder: false,        // accepted; children are found whatever their order
    };
    this.icon = {
      root: 'img/base.gif',
      folder: 'img/folder.gif',
      folderOpen: 'img/folderopen.gif',
      node: 'img/page.gif',
      empty: 'img/empty.gif',
      line: 'img/line.gif',
      join: 'img/join.gif',
      joinBottom: 'img/joinbottom.gif',
      plus: 'img/plus.gif',
      plusBottom: 'img/plusbottom.gif',
      minus: 'img/minus.gif',
      minusBottom: 'img/minusbottom.gif',
      nlPlus: 'img/nolines_plus.gif',
      nlMinus: 'img/nolines_minus.gif',
    };
    this.nodes = [];
    this.roots = [];
    this.order = [];
    this.selected = -1;
    this.store = null;
    this.texts = null;     // each node's shown name, folded for the filter
    this.savedOpen = null; // the open nodes before a filter, while one is set
    this.filterTimer = 0;
    this.scratch = null;   // a template element that reads names as HTML
    // The three tabs (dTree.Tab). Each has its lines, the line holding its
    // Tab stop and the text of its box.
    this.tab = dTree.Tab.contents;
    this.tabs = Object.values(dTree.Tab).map(() => ({ lines: [], current: null, text: '', selected: null }));
    this.keywords = null;  // the keyword index once it has arrived
    this.search = null;    // the search index once it has arrived
    this.searchState = dTree.Search.notAsked;  // 0 not asked for, 1 loading, 2 there, 3 failed
    this.searchNote = '';  // why it failed
    this.places = null;    // where the words stand, for phrases, once arrived
    this.placesState = 0;  // as searchState
    this.message = '';     // shown in place of the lines (search answers)
    this.contentsNone = false; // the contents' filter found nothing
    this.drawn = null;     // the lines drawn: { tab, first, last }
    this.drawPending = false;
    this.previewFull = false; // the preview's screen is full, or none is wanted
    this.wantIndex = false;   // the Index tab was the one open: shown once the index arrives
  }

  // A node `id` under the node `pid` (-1 for a root). All but the first four
  // arguments are optional. `target` is kept with the node, but links always
  // open in the frame named "body".
  add(id, pid, name, url, title, target, icon, iconOpen, open) {
    this.nodes.push({
      index: this.nodes.length, id, pid, name: String(name), url: url || '', title: title || '',
      target: target || '', icon: icon || '', iconOpen: iconOpen || '', open: !!open,
      parent: null, children: [], last: false, hidden: false, kind: 'node',
    });
  }

  openAll() {
    this.setAll(true);
  }

  closeAll() {
    this.setAll(false);
  }

  // Opens or closes the node at `index`, from its plus/minus picture or name.
  toggle(index) {
    const node = this.nodes[index];
    node.open = !node.open;
    if (node.open && this.config.closeSameLevel) this.closeSiblings(node);
    this.refreshContents();
    this.saveState();
  }

  // --- the box ---

  // What the box calls on every change: the list follows once typing pauses,
  // so that a fast typist does not wait for every letter.
  filterSoon(text) {
    clearTimeout(this.filterTimer);
    this.filterTimer = setTimeout(() => this.filter(text), dTree.filterDelay);
  }

  // Applies the box's text to the list of the tab shown.
  filter(text) {
    clearTimeout(this.filterTimer);
    text = String(text);
    this.tabs[this.tab].text = text;
    if (this.tab === dTree.Tab.index) this.jumpToKeyword(text);
    else if (this.tab === dTree.Tab.search) this.runSearch(text);
    else this.filterContents(text);
  }

  // Narrows the tree to the nodes whose names contain `text`, or brings back
  // the whole tree when `text` is blank.
  filterContents(text) {
    const query = dTree.fold(String(text).trim());
    if (query === '') {
      this.clearFilter();
      return;
    }
    if (!this.texts) this.texts = this.nodes.map(n => dTree.fold(this.labelText(n)));
    if (!this.savedOpen) this.savedOpen = this.nodes.map(n => n.open);
    // Children follow their parents in this.order, so one backward pass
    // finds every node that matches or has a match below it.
    const shown = new Uint8Array(this.nodes.length);
    const order = this.order;
    let matches = 0;
    for (let i = order.length - 1; i >= 0; i--) {
      const node = order[i];
      const match = !this.isRoot(node) && this.texts[node.index].includes(query);
      if (match) matches++;
      if (shown[node.index] || this.isRoot(node) || match) {
        shown[node.index] = 1;
        if (node.parent) shown[node.parent.index] = 1;
      }
    }
    // Nothing found says so, in place of a lone root.
    this.contentsNone = matches === 0;
    if (this.tab === dTree.Tab.contents) this.message = this.contentsNone ? dTree.notes.none : '';
    for (const node of order) {
      node.hidden = !shown[node.index];
      if (node.children.length > 0 && !this.isRoot(node)) {
        node.open = false;
        for (const c of node.children) if (shown[c.index]) { node.open = true; break; }
      }
    }
    this.markLast();
    this.refreshContents();
  }

  clearFilter() {
    this.contentsNone = false;
    if (this.tab === dTree.Tab.contents) this.message = '';
    if (!this.savedOpen) return;
    for (const node of this.order) {
      node.hidden = false;
      node.open = this.savedOpen[node.index];
    }
    this.savedOpen = null;
    this.markLast();
    this.refreshContents();
  }

  // Keys of the box: Down enters the list, Escape clears the box, Enter
  // applies it at once (and in the index opens the keyword found).
  filterKey(event) {
    const t = this.tabs[this.tab];
    if (event.key === 'ArrowDown') {
      const start = this.tab === dTree.Tab.contents ? 1 : 0; // under the contents' root
      const to = (this.tab === dTree.Tab.index && t.current) ? t.current : t.lines[Math.min(start, t.lines.length - 1)];
      if (to) this.focusLine(to);
      event.preventDefault();
    } else if (event.key === 'Escape') {
      event.target.value = '';
      this.filter('');
    } else if (event.key === 'Enter') {
      this.filter(event.target.value);
      if (this.tab === dTree.Tab.index && t.current) this.activate(t.current);
    }
  }

  // --- tabs ---

  // Shows tab `k` (one of dTree.Tab).
  showTab(k) {
    if (k === dTree.Tab.index && !this.keywords) return;
    const box = document.getElementById(this.obj + '_filter');
    if (box) this.tabs[this.tab].text = box.value;
    this.tab = k;
    if (box) {
      box.value = this.tabs[k].text;
      box.placeholder = dTree.placeholders[k];
      box.setAttribute('aria-label', dTree.placeholders[k]);
    }
    for (const i of Object.values(dTree.Tab)) {
      const button = document.getElementById(this.obj + '_tab' + i);
      if (button) {
        button.className = i === k ? 'dtreeTab dtreeTabOn' : 'dtreeTab';
        button.setAttribute('aria-selected', String(i === k));
      }
    }
    if (k === dTree.Tab.search) this.loadSearch();
    this.message = k === dTree.Tab.contents && this.contentsNone ? dTree.notes.none : '';
    if (k === dTree.Tab.search) this.runSearch(this.tabs[dTree.Tab.search].text);
    this.draw(true);
    this.saveState();
  }

  tabsHtml() {
    const names = ['\u76ee\u5f55', '\u7d22\u5f15', '\u641c\u7d22']; // contents, index, search
    let html = '<div class="dtreeTabs" role="tablist">';
    for (const i of Object.values(dTree.Tab)) {
      html += '<button type="button" id="' + this.obj + '_tab' + i + '" role="tab" class="dtreeTab' +
        (i === this.tab ? ' dtreeTabOn' : '') + '" aria-selected="' + (i === this.tab) + '"' +
        (i === dTree.Tab.index && !this.keywords ? ' hidden' : '') +
        ' onclick="' + this.obj + '.showTab(' + i + ');">' + names[i] + '</button>';
    }
    return html + '</div>';
  }

  // Loads a data script that lies beside the page; it calls dTree.receive.
  // `failed` runs when the file cannot be loaded, `loaded` when it has run.
  loadScript(name, failed, loaded) {
    const script = document.createElement('script');
    script.src = name;
    script.charset = document.characterSet;
    if (failed) script.onerror = failed;
    if (loaded) script.onload = loaded;
    document.head.appendChild(script);
  }

  received(kind, data) {
    if (kind === 'keywords') this.receiveKeywords(data);
    else if (kind === 'search') this.receiveSearch(data);
    else if (kind === 'places') this.receivePlaces(data);
  }

  // --- the lines of a tab ---

  // Everything of the tab shown is drawn anew: after a change of the list.
  refreshContents() {
    this.keepTabStopVisible();
    this.contentsLines();
    if (this.tab === dTree.Tab.contents) this.draw(true);
  }

  // The lines of the tree that can be seen, top to bottom: hidden nodes and
  // the children of closed nodes are left out.
  contentsLines() {
    const lines = [];
    const order = this.order;
    for (let i = 0; i < order.length;) {
      const node = order[i];
      if (node.hidden) { i = node.end; continue; }
      node.row = lines.length;
      lines.push(node);
      i = this.isOpen(node) ? i + 1 : node.end;
    }
    this.tabs[dTree.Tab.contents].lines = lines;
  }

  // The element that holds the drawn lines; null before the menu is written.
  viewElement() {
    return document.getElementById(this.obj + '_tree');
  }

  // Draws the lines that the window shows (and a margin), when they are not
  // drawn yet or `force` is set.
  draw(force) {
    const tree = this.viewElement();
    if (!tree) return;
    const t = this.tabs[this.tab];
    const lines = t.lines;
    const h = dTree.lineHeight;
    const space = tree.firstChild;
    const top = space.getBoundingClientRect().top;
    const height = window.innerHeight || document.documentElement.clientHeight;
    const first = Math.max(0, Math.floor(-top / h) - dTree.overscan);
    const last = Math.min(lines.length, Math.ceil((height - top) / h) + dTree.overscan);
    const d = this.drawn;
    if (!force && d && d.tab === this.tab && d.first <= Math.max(0, Math.floor(-top / h)) &&
        d.last >= Math.min(lines.length, Math.ceil((height - top) / h))) return;
    const focused = document.activeElement && tree.contains(document.activeElement);
    space.style.height = (this.message ? h : lines.length * h) + 'px';
    const win = space.firstChild;
    win.style.top = (this.message ? 0 : first * h) + 'px';
    win.innerHTML = this.linesHtml(first, last);
    this.drawn = { tab: this.tab, first, last };
    if (focused && t.current) {
      const line = this.lineElement(t.current);
      if (line) line.focus({ preventScroll: true });
    }
  }

  // A scroll or a change of the window's size: the lines now in view.
  drawSoon() {
    if (this.drawPending) return;
    this.drawPending = true;
    requestAnimationFrame(() => {
      this.drawPending = false;
      this.draw(false);
    });
  }

  // The HTML of lines first to last (exclusive) of the tab shown, or of its
  // note in their place.
  linesHtml(first, last) {
    if (this.message) return '<div class="dTreeNode dtreeNote">' + this.message + '</div>';
    const lines = this.tabs[this.tab].lines;
    const html = [];
    for (let r = first; r < last; r++) html.push(this.lineHtml(lines[r], r));
    return html.join('');
  }

  lineHtml(item, row) {
    if (item.kind === 'node') return this.nodeHtml(item, row);
    if (item.kind === 'keyword' || item.kind === 'topic') return this.keywordHtml(item, row);
    return this.resultHtml(item, row);
  }

  // The opening of a line's element: its id, role, level and Tab stop.
  lineStart(item, row, level, expanded) {
    const t = this.tabs[this.tab];
    return '<div id="' + this.lineId(item) + '" class="dTreeNode" role="treeitem" data-row="' + row +
      '" tabindex="' + (item === t.current ? 0 : -1) + '" aria-level="' + level + '"' +
      (expanded === undefined ? '' : ' aria-expanded="' + expanded + '"') + '>';
  }

  lineId(item) {
    if (item.kind === 'node') return this.obj + '_n' + item.index;
    if (item.kind === 'keyword') return this.obj + '_k' + item.index;
    if (item.kind === 'topic') return this.obj + '_t' + item.keyword.index + '_' + item.number;
    return this.obj + '_r' + item.number;
  }

  lineElement(item) {
    return document.getElementById(this.lineId(item));
  }

  // --- keyboard and focus ---

  // Keys of a list, on the line that has the focus.
  key(event) {
    const item = this.eventItem(event);
    if (!item || event.altKey || event.ctrlKey || event.metaKey) return;
    const lines = this.tabs[this.tab].lines;
    let to = null;
    switch (event.key) {
      case 'ArrowDown': to = lines[item.row + 1] || null; break;
      case 'ArrowUp': to = item.row > 0 ? lines[item.row - 1] : null; break;
      case 'Home': to = lines[0] || null; break;
      case 'End': to = lines[lines.length - 1] || null; break;
      case 'ArrowRight':
        if (this.canOpen(item) && !this.isOpenItem(item)) this.activateFold(item);
        else if (this.isOpenItem(item)) to = lines[item.row + 1] || null;
        break;
      case 'ArrowLeft':
        if (this.canOpen(item) && this.isOpenItem(item)) this.activateFold(item);
        else to = this.parentItem(item);
        break;
      case 'Enter':
        this.activate(item);
        break;
      default:
        return;
    }
    event.preventDefault();
    if (to) this.focusLine(to);
  }

  canOpen(item) {
    if (item.kind === 'node') return this.canFold(item);
    if (item.kind === 'keyword') return item.topics.length > 1;
    return false;
  }

  isOpenItem(item) {
    if (item.kind === 'node') return this.isOpen(item);
    return item.kind === 'keyword' && item.open;
  }

  activateFold(item) {
    if (item.kind === 'node') this.toggle(item.index);
    else this.toggleKeyword(item.index);
  }

  parentItem(item) {
    if (item.kind === 'node') return item.parent;
    if (item.kind === 'topic') return item.keyword;
    if (item.kind === 'keyword' && item.parent >= 0) return this.keywords[item.parent];
    return null;
  }

  // Enter on a line: its page opens on the right, or it opens and closes.
  activate(item) {
    const label = document.getElementById(this.labelId(item));
    if (label && label.tagName === 'A' && label.getAttribute('target') === 'body') label.click();
    else if (item.kind === 'keyword' && item.see) this.seeAlso(item.index);
    else if (this.canOpen(item)) this.activateFold(item);
  }

  // A click or Tab that puts the focus into a line makes it the Tab stop.
  focusIn(event) {
    const item = this.eventItem(event);
    if (item) this.setTabStop(item);
  }

  // The item whose line holds the event's target, or null.
  eventItem(event) {
    const line = event.target.closest ? event.target.closest('.dTreeNode') : null;
    if (!line || !line.dataset.row) return null;
    return this.tabs[this.tab].lines[Number(line.dataset.row)] || null;
  }

  // Scrolls the item's line into view, draws it and gives it the focus.
  focusLine(item) {
    this.setTabStop(item);
    this.scrollToLine(item, false);
    const line = this.lineElement(item);
    if (line) line.focus({ preventScroll: true });
  }

  // Scrolls the window so that the item's line can be seen (at the top when
  // `atTop`), below the tabs and the box, which stay at the window's top;
  // then draws what it shows.
  scrollToLine(item, atTop) {
    const tree = this.viewElement();
    if (!tree) return;
    const h = dTree.lineHeight;
    const top = tree.firstChild.getBoundingClientRect().top + item.row * h;
    const height = window.innerHeight || document.documentElement.clientHeight;
    const head = document.getElementById(this.obj + '_head');
    const edge = head ? Math.max(0, head.getBoundingClientRect().bottom) : 0;
    if (atTop || top < edge) window.scrollBy(0, top - edge - (atTop ? 0 : h));
    else if (top + h > height) window.scrollBy(0, top + 2 * h - height);
    this.draw(false);
  }

  // Moves the list's one Tab stop to the item.
  setTabStop(item) {
    const t = this.tabs[this.tab];
    if (item === t.current) return;
    const old = t.current ? this.lineElement(t.current) : null;
    if (old) old.tabIndex = -1;
    t.current = item;
    const line = this.lineElement(item);
    if (line) line.tabIndex = 0;
  }

  // After a filter or a closing hid the contents' Tab stop, moves it to its
  // nearest ancestor that can be seen, so that Tab still reaches the tree.
  keepTabStopVisible() {
    const t = this.tabs[dTree.Tab.contents];
    let node = t.current;
    if (!node) return;
    for (let p = node; p; p = p.parent) {
      if (p.hidden || (p.parent && !this.isOpen(p.parent))) node = p.parent;
    }
    t.current = node || this.tabs[dTree.Tab.contents].lines[0] || null;
  }

  // Marks the node at `index` as the one whose page is shown.
  select(index) {
    if (!this.config.useSelection) return;
    if (this.selected >= 0) this.setLabelClass(this.nodes[this.selected], 'node');
    this.selected = index;
    this.setLabelClass(this.nodes[index], 'nodeSel');
    this.saveState();
  }

  // Marks a line of the index or the search results as chosen.
  choose(row) {
    const t = this.tabs[this.tab];
    if (t.selected) this.setLabelClass(t.selected, 'node');
    t.selected = t.lines[row] || null;
    if (t.selected) {
      this.setLabelClass(t.selected, 'nodeSel');
      this.setTabStop(t.selected);
    }
  }

  status(index) {
    window.status = index >= 0 ? this.nodes[index].name : '';
  }

  // The menu as HTML; `document.write(d)` writes it. Only the lines that the
  // window shows are drawn; a scroll draws the others when they come into
  // view.
  toString() {
    const preview = document.getElementById(this.obj + '_preview');
    if (preview) preview.remove();
    this.linkNodes();
    this.restoreState();
    const topic = this.openLocationTopic();
    dTree.all.push(this);
    this.contentsLines();
    const selected = this.selected >= 0 ? this.nodes[this.selected] : null;
    this.tabs[dTree.Tab.contents].current = selected && this.isShown(selected) ? selected : this.roots[0] || null;
    // Once written, the topic's line is scrolled to the top of the window.
    if (topic) setTimeout(() => this.scrollToLine(topic, true));
    // The keyword index, when the help file has one, arrives a moment after
    // the tree is shown; its tab appears then.
    this.loadScript('___keywords.js');
    if (this.tab === dTree.Tab.search) this.loadSearch();
    window.addEventListener('scroll', () => this.drawSoon(), { passive: true });
    window.addEventListener('resize', () => this.drawSoon());
    if (this.tab === dTree.Tab.search) this.runSearch('');
    const last = Math.min(this.tabs[this.tab].lines.length, this.screenRows() + dTree.overscan);
    this.drawn = { tab: this.tab, first: 0, last };
    return this.menuHtml(last);
  }

  // The page that the frameset opens beside the menu, named by the menu
  // page's address ("___left.htm#topic=html%2Fintro.htm"): the contents tab
  // shows it, its ancestors open and its line selected. Returns its node,
  // or null when the address names none or no node links to it.
  openLocationTopic() {
    const match = /[#&]topic=([^&]*)/.exec(window.location.hash);
    if (!match) return null;
    let topic;
    try {
      topic = dTree.pagePath(decodeURIComponent(match[1]));
    } catch (e) {
      return null;
    }
    const node = this.nodes.find(n => n.url && dTree.pagePath(n.url) === topic);
    if (!node) return null;
    for (let p = node.parent; p; p = p.parent) p.open = true;
    if (this.config.useSelection) this.selected = node.index;
    this.tab = dTree.Tab.contents;
    this.wantIndex = false;
    return node;
  }

  // A link as a page path to compare: slashes for backslashes, without its
  // fragment, query and leading "./" or "/", decoded, in lower case (help
  // files ignore letter case).
  static pagePath(url) {
    let path = String(url).replace(/\\/g, '/').replace(/[#?].*$/, '');
    try {
      path = decodeURI(path);
    } catch (e) {
      // a stray "%" is part of the name
    }
    return path.replace(/^(\.\/|\/)+/, '').toLowerCase();
  }

  // A long page calls this between its script elements, while it is still
  // adding nodes: the top of the tree, as far as the nodes so far make it, is
  // shown in place of the menu until the menu itself is written, so that
  // the first screen shows before the last node has been read. The preview
  // takes no clicks or keys (its nodes are not all there yet) and stays as it
  // is once its screen is full: nodes come in tree order, so later ones only
  // add lines below it.
  preview() {
    if (this.previewFull || document.readyState !== 'loading') return;
    this.linkNodes();
    this.restoreState();
    // The other tabs show nothing before their data arrive.
    if (this.tab !== dTree.Tab.contents || this.wantIndex) { this.previewFull = true; return; }
    this.contentsLines();
    const rows = this.screenRows();
    const shown = this.tabs[dTree.Tab.contents].lines.length;
    this.previewFull = shown > rows;
    const old = document.getElementById(this.obj + '_preview');
    if (old) old.remove();
    // Beside the script element that called, so that the browser goes on
    // reading the page as it was, unlike after a document.write.
    const script = document.currentScript;
    if (script) {
      script.insertAdjacentHTML('afterend', '<div id="' + this.obj + '_preview" inert>' +
        this.menuHtml(Math.min(shown, rows)) + '</div>');
    }
  }

  // Lines that the window holds.
  screenRows() {
    return Math.ceil((window.innerHeight || 800) / dTree.lineHeight);
  }

  // The tabs, the box and the list of the tab shown with its lines 0 to last
  // (exclusive) drawn.
  menuHtml(last) {
    const h = dTree.lineHeight;
    const lines = this.tabs[this.tab].lines;
    const label = dTree.placeholders[this.tab];
    return '<style>' +
      '.dtree .dTreeNode { height: ' + h + 'px; line-height: ' + h + 'px; }' +
      '.dtree .dtreeNote { color: #666; padding-left: 4px; }' +
      '.dtreeTabs { margin: 2px 0 4px 0; }' +
      '.dtreeTab { font: inherit; border: 1px solid #c0c0c0; background: #f4f4f4; color: #333; ' +
      'padding: 1px 10px; margin-right: 2px; cursor: pointer; }' +
      '.dtreeTab.dtreeTabOn { background: #c0d2ec; border-color: #8aa6d0; }' +
      '.dtreeHead { position: sticky; top: 0; z-index: 1; background: #fff; padding-bottom: 2px; }' +
      '</style><div id="' + this.obj + '_head" class="dtreeHead">' + this.tabsHtml() +
      '<div class="dtreeFilter"><input type="search" id="' + this.obj + '_filter"' +
      ' placeholder="' + label + '" aria-label="' + label + '" autocomplete="off" spellcheck="false"' +
      ' value="' + this.attr(this.tabs[this.tab].text) + '"' +
      ' oninput="' + this.obj + '.filterSoon(this.value);"' +
      ' onkeydown="' + this.obj + '.filterKey(event);" /></div></div>' +
      '<div id="' + this.treeId() + '" class="dtree" role="tree" onkeydown="' + this.obj + '.key(event);"' +
      ' onfocusin="' + this.obj + '.focusIn(event);">' +
      '<div style="position: relative; height: ' + (this.message ? 1 : lines.length) * h + 'px">' +
      '<div style="position: absolute; left: 0; top: 0; min-width: 100%">' + this.linesHtml(0, last) +
      '</div></div></div>';
  }

  // --- structure and state of the contents ---

  // Finds every node's parent (the first node with its pid as id); children
  // keep the order in which they were added, wherever their parent stands.
  // Also lists the roots and every node in the order the menu shows them,
  // each with the position after its subtree (`end`).
  linkNodes() {
    const nodes = this.nodes;
    // The menu page numbers its nodes in order, so an id is mostly its
    // node's index; a page that does not is served by a map.
    let byIndex = true;
    for (let i = 0; i < nodes.length; i++) {
      const n = nodes[i];
      n.parent = null;
      n.children = [];
      if (n.id !== i) byIndex = false;
    }
    let byId = null;
    if (!byIndex) {
      byId = new Map();
      for (const n of nodes) if (!byId.has(n.id)) byId.set(n.id, n);
    }
    for (const node of nodes) {
      if (node.pid === -1) continue;
      const parent = byIndex ? nodes[node.pid] : byId.get(node.pid);
      if (parent) { node.parent = parent; parent.children.push(node); }
    }
    this.roots = this.nodes.filter(n => this.isRoot(n));
    this.markLast();
    this.order = [];
    const pending = this.roots.slice().reverse();
    while (pending.length > 0) {
      const node = pending.pop();
      node.position = this.order.length;
      this.order.push(node);
      for (let i = node.children.length - 1; i >= 0; i--) pending.push(node.children[i]);
    }
    for (let i = this.order.length - 1; i >= 0; i--) {
      const node = this.order[i];
      const c = node.children;
      node.end = c.length > 0 ? c[c.length - 1].end : i + 1;
    }
  }

  // Marks the last shown child of every node (the corner pictures and the
  // end of the vertical lines depend on it).
  markLast() {
    for (const node of this.nodes) {
      let last = true;
      for (let i = node.children.length - 1; i >= 0; i--) {
        const child = node.children[i];
        child.last = last && !child.hidden;
        if (child.last) last = false;
      }
    }
  }

  isRoot(node) {
    return node.pid === -1;
  }

  // Nodes that open and close: those with children, roots excepted.
  foldable() {
    return this.nodes.filter(n => n.children.length > 0 && !this.isRoot(n));
  }

  setAll(open) {
    if (this.order.length !== this.nodes.length) this.linkNodes(); // also before the menu is written
    for (const node of this.nodes) if (node.children.length > 0 && !this.isRoot(node)) node.open = open;
    this.keepTabStopVisible();
    this.refreshContents();
    this.saveState();
  }

  canFold(node) {
    return node.children.length > 0 && !this.isRoot(node);
  }

  // True when the node's children are shown (a root always shows them).
  isOpen(node) {
    return node.children.length > 0 && (this.isRoot(node) || node.open);
  }

  // True when the node's line can be seen: not filtered out, all ancestors open.
  isShown(node) {
    if (node.hidden) return false;
    for (let p = node.parent; p; p = p.parent) if (!this.isOpen(p) || p.hidden) return false;
    return true;
  }

  // The name as the menu shows it (names are HTML), read in an inert
  // template so that nothing in a name loads or runs.
  labelText(node) {
    if (!/[<&]/.test(node.name)) return node.name;
    if (!this.scratch) this.scratch = document.createElement('template');
    this.scratch.innerHTML = node.name;
    return this.scratch.content.textContent;
  }

  // Text as the boxes compare it: folded as search words are (dTreeWords).
  static fold(text) {
    return dTreeWords.fold(text);
  }

  closeSiblings(node) {
    const siblings = node.parent ? node.parent.children : [];
    for (const other of siblings) {
      if (other !== node && other.open && other.children.length > 0) other.open = false;
    }
  }

  storeOrNull() {
    if (!this.config.useCookies) return null;
    if (!this.store) this.store = new dTreeStore(this.obj);
    return this.store;
  }

  restoreState() {
    const store = this.storeOrNull();
    const state = store && store.load();
    if (!state) return;
    const open = new Set(state.open || []);
    for (const node of this.foldable()) node.open = open.has(node.id);
    const selected = this.nodes.find(n => n.id === state.selected && n.url);
    this.selected = selected && this.config.useSelection ? selected.index : -1;
    if (state.tab === dTree.Tab.search) this.tab = dTree.Tab.search;
    if (state.tab === dTree.Tab.index) this.wantIndex = true; // shown once the keyword index arrives
  }

  saveState() {
    const store = this.storeOrNull();
    if (!store) return;
    // While a filter is set, the nodes open before it are kept: the filter's
    // opening is not the user's. The selection is, wherever it was made.
    const before = this.savedOpen;
    const open = this.foldable().filter(n => (before ? before[n.index] : n.open)).map(n => n.id);
    const selected = this.selected >= 0 ? this.nodes[this.selected].id : null;
    store.save({ open, selected, tab: this.tab });
  }

  // --- HTML of the contents ---

  nodeHtml(node, row) {
    const root = this.isRoot(node);
    let level = 1;
    let indent = '';
    // The pictures that continue the lines of the ancestors below the root.
    for (let p = node.parent; p && !this.isRoot(p); p = p.parent) {
      indent = this.img(this.config.useLines && !p.last ? this.icon.line : this.icon.empty) + indent;
      level++;
    }
    if (!root) level++;
    return this.lineStart(node, row, level, this.canFold(node) ? node.open : undefined) +
      (root ? '' : indent + this.toggleHtml(node)) + this.iconHtml(node) + this.labelHtml(node) + '</div>';
  }

  toggleHtml(node) {
    if (node.children.length === 0) {
      if (!this.config.useLines) return this.img(this.icon.empty);
      return this.img(node.last ? this.icon.joinBottom : this.icon.join);
    }
    return '<a href="' + this.call('toggle', node.index) + '" tabindex="-1">' +
      this.img(this.togglePicture(node), this.obj + '_j' + node.index) + '</a>';
  }

  iconHtml(node) {
    return this.config.useIcons ? this.img(this.iconPicture(node), this.obj + '_i' + node.index) : '';
  }

  labelHtml(node) {
    const id = this.labelId(node);
    if (node.url && (this.config.folderLinks || node.children.length === 0)) {
      const cls = node.index === this.selected ? 'nodeSel' : 'node';
      let html = '<a id="' + id + '" class="' + cls + '" target="body" href="' + this.attr(node.url) + '" tabindex="-1"';
      if (node.title) html += ' title="' + this.attr(node.title) + '"';
      if (this.config.useSelection) html += ' onclick="' + this.obj + '.select(' + node.index + ');"';
      if (this.config.useStatusText) {
        html += ' onmouseover="' + this.obj + '.status(' + node.index + '); return true;"' +
          ' onmouseout="' + this.obj + '.status(-1); return true;"';
      }
      return html + '>' + node.name + '</a>';
    }
    if (node.children.length > 0 && !this.isRoot(node)) {
      return '<a id="' + id + '" class="node" href="' + this.call('toggle', node.index) + '" tabindex="-1">' +
        node.name + '</a>';
    }
    return '<span id="' + id + '">' + node.name + '</span>';
  }

  togglePicture(node) {
    const lines = this.config.useLines;
    if (node.open) return !lines ? this.icon.nlMinus : node.last ? this.icon.minusBottom : this.icon.minus;
    return !lines ? this.icon.nlPlus : node.last ? this.icon.plusBottom : this.icon.plus;
  }

  iconPicture(node) {
    if (this.isRoot(node)) return node.icon || this.icon.root;
    if (node.children.length === 0) return node.icon || this.icon.node;
    if (node.open) return node.iconOpen || this.icon.folderOpen;
    return node.icon || this.icon.folder;
  }

  labelId(item) {
    return this.lineId(item) + 's';
  }

  setLabelClass(item, cls) {
    const label = document.getElementById(this.labelId(item));
    if (label) label.className = cls;
  }

  treeId() {
    return this.obj + '_tree';
  }

  call(method, arg) {
    return 'javascript: ' + this.obj + '.' + method + '(' + arg + ');';
  }

  img(src, id) {
    return '<img ' + (id ? 'id="' + id + '" ' : '') + 'src="' + this.attr(src) + '" alt="" />';
  }

  // Text that is already HTML goes into a double-quoted attribute.
  attr(text) {
    return String(text).replace(/"/g, '&quot;');
  }

  // Plain text into HTML.
  static html(text) {
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  }

  // --- the index ---

  // The keyword index: per keyword [parent, name, see also, title, link,
  // title, link, ...] in the file's order, a sub-keyword after its keyword.
  // A page that the keyword file left untitled has [recorded title] (or [])
  // in place of its title: the page shows the page's own title instead.
  receiveKeywords(data) {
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
    this.keywordLines();
    const button = document.getElementById(this.obj + '_tab' + dTree.Tab.index);
    if (button) button.hidden = false;
    if (this.wantIndex) this.showTab(dTree.Tab.index);
  }

  // The lines of the index: every keyword, and the pages of the open ones.
  keywordLines() {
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
    this.tabs[dTree.Tab.index].lines = lines;
  }

  // The title of one of a keyword's pages, as HTML: the one the keyword file
  // gives it, else the page's own title (the search index holds it, and is
  // asked for here), else the title its compiler recorded, else its path.
  topicTitle(topic) {
    if (topic.title) return topic.title;
    if (!this.search) this.loadSearch();
    return dTree.html(this.pageTitle(topic.url) || topic.recorded || topic.url);
  }

  // The page's own title from the search index, or '' (also before it has
  // arrived).
  pageTitle(url) {
    if (!this.search) return '';
    if (!this.search.titles) {
      const titles = new Map();
      const pages = this.search.pages;
      for (let i = 0; i + 1 < pages.length; i += 2) if (pages[i]) titles.set(pages[i + 1], pages[i]);
      this.search.titles = titles;
    }
    const hash = url.indexOf('#');
    return this.search.titles.get(hash >= 0 ? url.substring(0, hash) : url) || '';
  }

  // The search index has arrived: the open keywords' untitled pages take
  // their own titles.
  retitleTopics() {
    if (!this.keywords) return;
    let changed = false;
    for (const k of this.keywords) {
      if (!k.items) continue;
      k.items.forEach((item, i) => { item.title = this.topicTitle(k.topics[i]); });
      changed = true;
    }
    if (changed && this.tab === dTree.Tab.index) this.draw(true);
  }

  toggleKeyword(index) {
    const k = this.keywords[index];
    k.open = !k.open;
    this.keywordLines();
    this.setTabStop(k);
    if (this.tab === dTree.Tab.index) this.draw(true);
  }

  // A "See Also" keyword: leads to the keyword it names.
  seeAlso(index) {
    const want = dTree.fold(this.keywords[index].see.trim());
    const to = this.keywords.find(k => this.keywordText(k) === want) ||
      this.keywords.find(k => this.keywordText(k).startsWith(want));
    if (!to) return;
    this.scrollToLine(to, true);
    this.choose(to.row);
    this.focusLine(to);
  }

  keywordText(k) {
    if (k.folded === null) k.folded = dTree.fold(this.labelText(k).trim());
    return k.folded;
  }

  // Typing in the index: the first top-level keyword that begins with the
  // text comes to the top and is chosen; a sub-keyword only when no
  // top-level one begins so. Only the list moves: the tabs and the box stay.
  jumpToKeyword(text) {
    if (!this.keywords) return;
    const query = dTree.fold(String(text).trim());
    if (query === '') return;
    const to = this.keywords.find(k => k.parent < 0 && this.keywordText(k).startsWith(query)) ||
      this.keywords.find(k => this.keywordText(k).startsWith(query));
    if (!to) return;
    this.scrollToLine(to, true);
    this.choose(to.row);
  }

  keywordHtml(item, row) {
    const topic = item.kind === 'topic';
    const level = topic ? item.keyword.level + 1 : item.level;
    let html = this.lineStart(item, row, level, this.canOpen(item) ? item.open : undefined);
    for (let i = 1; i < level; i++) html += this.img(this.icon.empty);
    const chosen = item === this.tabs[dTree.Tab.index].selected ? 'nodeSel' : 'node';
    const id = this.labelId(item);
    if (topic) {
      return html + this.img(this.icon.node) + '<a id="' + id + '" class="' + chosen + '" target="body" href="' +
        this.attr(item.url) + '" tabindex="-1" onclick="' + this.obj + '.choose(' + row + ');">' +
        item.title + '</a></div>';
    }
    const several = item.topics.length > 1;
    html += this.img(several ? (item.open ? this.icon.folderOpen : this.icon.folder) : this.icon.node);
    if (item.topics.length === 1) {
      html += '<a id="' + id + '" class="' + chosen + '" target="body" href="' + this.attr(item.topics[0].url) +
        '" tabindex="-1" onclick="' + this.obj + '.choose(' + row + ');">' + item.name + '</a>';
    } else if (several) {
      html += '<a id="' + id + '" class="' + chosen + '" href="' + this.call('toggleKeyword', item.index) +
        '" tabindex="-1">' + item.name + '</a>';
    } else if (item.see) {
      html += '<a id="' + id + '" class="' + chosen + '" href="' + this.call('seeAlso', item.index) +
        '" tabindex="-1" title="' + dTree.html(item.see) + '">' + item.name + '</a>';
    } else {
      html += '<span id="' + id + '" class="' + chosen + '">' + item.name + '</span>';
    }
    return html + '</div>';
  }

  // --- search ---

  // Loads the search index. A missing file says there is none; a file that
  // ran but never handed its data over (cut short by a full disk or a
  // broken copy, so the browser stopped at a syntax error) says that it
  // cannot be read, instead of loading for ever.
  loadSearch() {
    if (this.searchState !== dTree.Search.notAsked) return;
    this.searchState = dTree.Search.loading;
    const failed = note => {
      if (this.searchState !== dTree.Search.loading) return;
      this.searchState = dTree.Search.failed;
      this.searchNote = note;
      if (this.tab === dTree.Tab.search) this.runSearch(this.tabs[dTree.Tab.search].text);
    };
    this.loadScript('___search.js', () => failed(dTree.notes.noIndex),
      () => failed(dTree.notes.unreadable));
  }

  // Loads where the words stand, when a phrase is first searched for. Where
  // it is missing or cannot be read, phrases are searched as their words.
  // Answers the state of the places.
  loadPlaces() {
    if (this.placesState !== dTree.Search.notAsked) return this.placesState;
    this.placesState = dTree.Search.loading;
    const failed = () => {
      if (this.placesState !== dTree.Search.loading) return;
      this.placesState = dTree.Search.failed;
      if (this.tab === dTree.Tab.search) this.runSearch(this.tabs[dTree.Tab.search].text);
    };
    this.loadScript('___places.js', failed, failed);
    return this.placesState;
  }

  // Where the words stand: a line for each line of the terms, with the
  // places of the term in each page of its postings (see placesOf).
  receivePlaces(data) {
    this.places = { text: data, lineStarts: null };
    this.placesState = dTree.Search.there;
    if (this.tab === dTree.Tab.search) this.runSearch(this.tabs[dTree.Tab.search].text);
  }

  // The search index: { pages: [title, link, ...], terms: "\nterm:postings
  // \n..." }. The terms stay one string: a word's postings are looked up
  // and decoded only when a search asks for the word.
  receiveSearch(data) {
    this.search = data;
    this.searchState = dTree.Search.there;
    this.retitleTopics();
    if (this.tab === dTree.Tab.search) this.runSearch(this.tabs[dTree.Tab.search].text);
  }

  // The words of a text as the index keeps them, each once (dTreeWords).
  static terms(text) {
    return dTreeWords.terms(text);
  }

  // How often each page holds the term (0 for none), as an array over the
  // pages. A lone Chinese character is found inside the pairs it begins or
  // ends.
  postings(term, total) {
    const found = new Float32Array(total);
    // Each posting is page delta * 4 + weight (once, 2-3 times, more, in the
    // title), in groups of 5 bits, low ones first, one character each: a
    // digit of dTree.lastDigits ends the posting, one of dTree.moreDigits
    // goes on. A word of the title counts as much as many of the text.
    const counts = [1, 2.5, 6, 24];
    const terms = this.search.terms;
    const digits = dTree.digitValues();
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
    return line < 0 ? -1 : this.search.lineStarts[line] + term.length + 1;
  }

  // The number of the term's line in the terms string, or -1.
  findLine(term) {
    const terms = this.search.terms;
    if (!this.search.lineStarts) {
      const starts = [];
      for (let at = terms.indexOf('\n'); at >= 0 && at + 1 < terms.length; at = terms.indexOf('\n', at + 1)) {
        starts.push(at + 1);
      }
      this.search.lineStarts = Int32Array.from(starts);
    }
    const starts = this.search.lineStarts;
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

  // The places of a term in the pages, as a Map from page to an array of the
  // numbers of the page's words that are the term; null when the term is
  // none of the index's. The places line of a term holds, for each page of
  // its postings in turn, the differences between its places (from 0) as
  // postings write numbers, and a ',' after each page's.
  placesOf(term) {
    const line = this.findLine(term);
    if (line < 0) return null;
    const places = this.places;
    if (!places.lineStarts) {
      const starts = [];
      for (let at = places.text.indexOf('\n'); at >= 0 && at + 1 < places.text.length;
        at = places.text.indexOf('\n', at + 1)) {
        starts.push(at + 1);
      }
      places.lineStarts = Int32Array.from(starts);
    }
    const digits = dTree.digitValues();
    const numbers = (text, from, each) => {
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
    };
    const pages = [];
    let page = 0;
    numbers(this.search.terms, this.search.lineStarts[line] + term.length + 1, n => {
      page += Math.floor(n / 4);
      pages.push(page);
    });
    const found = new Map();
    const text = places.text;
    let at = line < places.lineStarts.length ? places.lineStarts[line] : text.length;
    for (const p of pages) {
      const list = [];
      let place = 0;
      at = numbers(text, at, n => {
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
    if (!dTree.digitTable) {
      const table = new Int8Array(128).fill(-1);
      for (let i = 0; i < 32; i++) {
        table[dTree.lastDigits.charCodeAt(i)] = i;
        table[dTree.moreDigits.charCodeAt(i)] = 32 + i;
      }
      dTree.digitTable = table;
    }
    return dTree.digitTable;
  }

  static lastDigits = '0123456789abcdefghijklmnopqrstuv';
  static moreDigits = 'ABCDEFGHIJKLMNOPQRSTUVWXYZwxyz+/';
  static digitTable = null;

  runSearch(text) {
    this.tabs[dTree.Tab.search].text = text;
    const t = this.tabs[dTree.Tab.search];
    if (String(text).trim() === '') {
      t.lines = [];
      this.message = dTree.notes.prompt;
    } else if (!this.search) {
      t.lines = [];
      this.message = this.searchState === dTree.Search.failed ? this.searchNote : dTree.notes.loading;
    } else if (dTree.query(text).phrases.length > 0 && this.loadPlaces() === dTree.Search.loading) {
      t.lines = [];
      this.message = dTree.notes.loading;
    } else {
      const pages = this.search.pages;
      const total = pages.length >> 1;
      // A page's score sums, over the words, how often it holds the word
      // weighted by how rare the word is; a page that lacks a word drops out.
      let score = null;
      let first = true;
      const query = dTree.query(text);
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
      t.lines = results.map((page, number) => ({ kind: 'result', number, row: number,
        title: pages[2 * page] || pages[2 * page + 1], url: pages[2 * page + 1] }));
      t.current = t.lines[0] || null;
      t.selected = null;
      this.message = t.lines.length === 0 ? dTree.notes.none : '';
    }
    if (this.tab === dTree.Tab.search) {
      window.scrollTo(window.scrollX, 0);
      this.draw(true);
    }
  }

  resultHtml(item, row) {
    const chosen = item === this.tabs[dTree.Tab.search].selected ? 'nodeSel' : 'node';
    return this.lineStart(item, row, 1) + this.img(this.icon.node) + '<a id="' + this.labelId(item) +
      '" class="' + chosen + '" target="body" href="' + this.attr(item.url) + '" tabindex="-1" onclick="' +
      this.obj + '.choose(' + row + ');">' + dTree.html(item.title) + '</a></div>';
  }

  static placeholders = ['\u7b5b\u9009\u76ee\u5f55', // filter the contents
    '\u952e\u5165\u5173\u952e\u5b57',                // type a keyword
    '\u641c\u7d22\u5168\u6587'];                      // search the text
  static notes = {
    loading: '\u6b63\u5728\u8f7d\u5165\u641c\u7d22\u7d22\u5f15\u2026', // loading the search index
    noIndex: '\u6ca1\u6709\u641c\u7d22\u7d22\u5f15',                     // no search index
    unreadable: '\u641c\u7d22\u7d22\u5f15\u65e0\u6cd5\u8bfb\u53d6',          // the search index cannot be read
    none: '\u6ca1\u6709\u627e\u5230',                                    // nothing found
    prompt: '\u8f93\u5165\u8981\u67e5\u627e\u7684\u8bcd',             // type the words to find
  };
}
