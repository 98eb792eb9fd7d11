

// dTree: the menu. It keeps the contents' nodes, writes the row of tabs and
// the box, and draws the lines of the tab shown (tab.js and the parts after
// it hold the tabs).

class dTree {
  // Milliseconds the box waits for the next letter.
  static filterDelay = 150;
  // Height of one line in pixels: the pictures' height, and the lines' in the
  // style sheet (dtree.css).
  static lineHeight = 18;
  // Lines drawn beyond each edge of the window.
  static overscan = 30;
  // Every menu on the page, for the data scripts that arrive later.
  static all = [];
  // The tabs, by their place in the row (the number is saved with the
  // menu's state).
  static Tab = Object.freeze({ contents: 0, index: 1, search: 2 });

  // Called by the data scripts beside the page: "keywords" with the keyword
  // index, "search" with the search index.
  static receive(kind, data) {
    for (const tree of dTree.all) tree.receive(kind, data);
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
    // The three tabs, in the order of dTree.Tab; this.tab is the number of
    // the one shown.
    this.contentsTab = new dTreeContentsTab(this);
    this.indexTab = new dTreeIndexTab(this);
    this.searchTab = new dTreeSearchTab(this);
    this.tabs = [this.contentsTab, this.indexTab, this.searchTab];
    this.tab = dTree.Tab.contents;
    this.drawn = null;     // the lines drawn: { tab, first, last }
    this.drawPending = false;
    this.previewFull = false; // the preview's screen is full, or none is wanted
  }

  // The tab shown.
  shownTab() {
    return this.tabs[this.tab];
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
    const tab = this.shownTab();
    tab.text = text;
    tab.apply(text);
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
    this.contentsTab.message = matches === 0 ? dTreeTab.nothingFound : '';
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
    this.contentsTab.message = '';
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
    const tab = this.shownTab();
    if (event.key === 'ArrowDown') {
      const to = tab.firstLine();
      if (to) this.focusLine(to);
      event.preventDefault();
    } else if (event.key === 'Escape') {
      event.target.value = '';
      this.filter('');
    } else if (event.key === 'Enter') {
      this.filter(event.target.value);
      tab.confirm();
    }
  }

  // --- tabs ---

  // Shows tab `k` (one of dTree.Tab).
  showTab(k) {
    const tab = this.tabs[k];
    if (!tab.isReady()) return;
    const box = document.getElementById(this.obj + '_filter');
    if (box) this.shownTab().text = box.value;
    this.tab = k;
    if (box) {
      box.value = tab.text;
      box.placeholder = tab.placeholder;
      box.setAttribute('aria-label', tab.placeholder);
    }
    for (const other of this.tabs) {
      const button = this.tabButton(other);
      if (button) {
        button.className = other === tab ? 'dtreeTab dtreeTabOn' : 'dtreeTab';
        button.setAttribute('aria-selected', String(other === tab));
      }
    }
    tab.enter();
    this.draw(true);
    this.saveState();
  }

  tabButton(tab) {
    return document.getElementById(this.obj + '_tab' + tab.number);
  }

  // A tab whose data have arrived shows its button.
  showTabButton(tab) {
    const button = this.tabButton(tab);
    if (button) button.hidden = false;
  }

  tabsHtml() {
    let html = '<div class="dtreeTabs" role="tablist">';
    for (const tab of this.tabs) {
      const on = tab.number === this.tab;
      html += '<button type="button" id="' + this.obj + '_tab' + tab.number + '" role="tab" class="dtreeTab' +
        (on ? ' dtreeTabOn' : '') + '" aria-selected="' + on + '"' + (tab.isReady() ? '' : ' hidden') +
        ' onclick="' + this.obj + '.showTab(' + tab.number + ');">' + tab.label + '</button>';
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

  // Data from a script beside the page, handed to the tab that asked.
  receive(kind, data) {
    if (kind === 'keywords') this.indexTab.receive(data);
    else if (kind === 'search') this.searchTab.receive(data);
    else if (kind === 'places') this.searchTab.receivePlaces(data);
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
    this.contentsTab.lines = lines;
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
    const t = this.shownTab();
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
    space.style.height = (t.message ? h : lines.length * h) + 'px';
    const win = space.firstChild;
    win.style.top = (t.message ? 0 : first * h) + 'px';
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
    const tab = this.shownTab();
    if (tab.message) return '<div class="dTreeNode dtreeNote">' + tab.message + '</div>';
    const html = [];
    for (let r = first; r < last; r++) html.push(tab.lineHtml(tab.lines[r], r));
    return html.join('');
  }

  // The opening of a line's element: its id, role, level and Tab stop.
  lineStart(item, row, level, expanded) {
    const t = this.shownTab();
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
    const tab = this.shownTab();
    const lines = tab.lines;
    let to = null;
    switch (event.key) {
      case 'ArrowDown': to = lines[item.row + 1] || null; break;
      case 'ArrowUp': to = item.row > 0 ? lines[item.row - 1] : null; break;
      case 'Home': to = lines[0] || null; break;
      case 'End': to = lines[lines.length - 1] || null; break;
      case 'ArrowRight':
        if (tab.canOpen(item) && !tab.isOpenItem(item)) tab.openOrClose(item);
        else if (tab.isOpenItem(item)) to = lines[item.row + 1] || null;
        break;
      case 'ArrowLeft':
        if (tab.canOpen(item) && tab.isOpenItem(item)) tab.openOrClose(item);
        else to = tab.parentItem(item);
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

  // Enter on a line: its page opens on the right, or it opens and closes.
  activate(item) {
    const label = document.getElementById(this.labelId(item));
    if (label && label.tagName === 'A' && label.getAttribute('target') === 'body') label.click();
    else this.shownTab().activateOther(item);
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
    return this.shownTab().lines[Number(line.dataset.row)] || null;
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
  // then draws what it shows. The tabs and the box stick to the top only
  // once the page has scrolled past the links above them, so a scroll from
  // near the page's top moves their lower edge: where the line stands is
  // measured again after the first scroll, and the rest scrolled.
  scrollToLine(item, atTop) {
    const tree = this.viewElement();
    if (!tree) return;
    const h = dTree.lineHeight;
    const height = window.innerHeight || document.documentElement.clientHeight;
    const head = document.getElementById(this.obj + '_head');
    for (let pass = 0; pass < 2; pass++) {
      const top = tree.firstChild.getBoundingClientRect().top + item.row * h;
      const edge = head ? Math.max(0, head.getBoundingClientRect().bottom) : 0;
      let by = 0;
      if (atTop || top < edge) by = top - edge - (atTop ? 0 : h);
      else if (top + h > height) by = top + 2 * h - height;
      if (Math.abs(by) < 1) break;
      window.scrollBy(0, by);
    }
    this.draw(false);
  }

  // Moves the list's one Tab stop to the item.
  setTabStop(item) {
    const t = this.shownTab();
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
    const t = this.contentsTab;
    let node = t.current;
    if (!node) return;
    for (let p = node; p; p = p.parent) {
      if (p.hidden || (p.parent && !this.isOpen(p.parent))) node = p.parent;
    }
    t.current = node || t.lines[0] || null;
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
    this.shownTab().choose(row);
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
    this.contentsTab.current = selected && this.isShown(selected) ? selected : this.roots[0] || null;
    // Once written, the topic's line is scrolled to the top of the window.
    if (topic) setTimeout(() => this.scrollToLine(topic, true));
    // The keyword index, when the help file has one, arrives a moment after
    // the tree is shown; its tab appears then.
    this.loadScript('___keywords.js');
    window.addEventListener('scroll', () => this.drawSoon(), { passive: true });
    window.addEventListener('resize', () => this.drawSoon());
    if (this.tab === dTree.Tab.search) this.searchTab.enter();
    const last = Math.min(this.shownTab().lines.length, this.screenRows() + dTree.overscan);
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
    this.indexTab.wanted = false;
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
    if (this.tab !== dTree.Tab.contents || this.indexTab.wanted) { this.previewFull = true; return; }
    this.contentsLines();
    const rows = this.screenRows();
    const shown = this.contentsTab.lines.length;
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
  // The lines' height, and the look of the tabs and the box, are the style
  // sheet's (dtree.css).
  menuHtml(last) {
    const tab = this.shownTab();
    const label = tab.placeholder;
    return '<div id="' + this.obj + '_head" class="dtreeHead">' + this.tabsHtml() +
      '<div class="dtreeFilter"><input type="search" id="' + this.obj + '_filter"' +
      ' placeholder="' + label + '" aria-label="' + label + '" autocomplete="off" spellcheck="false"' +
      ' value="' + this.attr(tab.text) + '"' +
      ' oninput="' + this.obj + '.filterSoon(this.value);"' +
      ' onkeydown="' + this.obj + '.filterKey(event);" /></div></div>' +
      '<div id="' + this.treeId() + '" class="dtree" role="tree" onkeydown="' + this.obj + '.key(event);"' +
      ' onfocusin="' + this.obj + '.focusIn(event);">' +
      '<div class="dtreeSpace" style="height: ' + (tab.message ? 1 : tab.lines.length) * dTree.lineHeight + 'px">' +
      '<div class="dtreeWindow">' + this.linesHtml(0, last) + '</div></div></div>';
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
    if (state.tab === dTree.Tab.index) this.indexTab.wanted = true; // shown once the keyword index arrives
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

  // A link that calls `method` (a path below the menu object, such as
  // "toggle" or "indexTab.toggle") with `arg`.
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
}
