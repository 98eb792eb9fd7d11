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
// Above the tree the menu writes a filter box: typing narrows the tree to
// the items whose names contain the text (any letter case; full-width and
// half-width forms alike), with their ancestors shown and opened; clearing
// it brings back the tree as it was. The tree is one Tab stop: the arrow
// keys move between the items that can be seen, Right and Left open and
// close, Enter opens an item's page.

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

  // The saved state, or null when there is none or it cannot be read.
  load() {
    try {
      const text = this.useCookie ? this.readCookie() : window.localStorage.getItem(this.storageKey);
      return text ? JSON.parse(text) : null;
    } catch (e) {
      return null;
    }
  }

  save(state) {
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

class dTree {
  // Milliseconds the filter waits for the next letter.
  static filterDelay = 150;

  constructor(objName) {
    this.obj = objName;
    this.config = {
      target: null,          // kept for pages that set it; links open in "body"
      folderLinks: true,     // a node with children and a link shows it as a link
      useSelection: true,    // the clicked link is highlighted (class nodeSel)
      useCookies: true,      // open nodes and the selection are remembered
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
    this.selected = -1;
    this.store = null;
    this.current = -1;     // the item that holds the tree's Tab stop
    this.texts = null;     // each node's shown name, folded for the filter
    this.savedOpen = null; // the open nodes before a filter, while one is set
    this.filterTimer = 0;
    this.scratch = null;   // a template element that reads names as HTML
  }

  // A node `id` under the node `pid` (-1 for a root). All but the first four
  // arguments are optional. `target` is kept with the node, but links always
  // open in the frame named "body".
  add(id, pid, name, url, title, target, icon, iconOpen, open) {
    this.nodes.push({
      index: this.nodes.length, id, pid, name: String(name), url: url || '', title: title || '',
      target: target || '', icon: icon || '', iconOpen: iconOpen || '', open: !!open,
      parent: null, children: [], last: false,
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
    if (node.open) this.writeChildren(node);
    this.showState(node);
    this.keepTabStopVisible();
    this.saveState();
  }

  // What the filter box calls on every change: the tree follows once typing
  // pauses, so that a fast typist does not wait for every letter's tree.
  filterSoon(text) {
    clearTimeout(this.filterTimer);
    this.filterTimer = setTimeout(() => this.filter(text), dTree.filterDelay);
  }

  // Narrows the tree to the nodes whose names contain `text`, or brings back
  // the whole tree when `text` is blank.
  filter(text) {
    clearTimeout(this.filterTimer);
    const query = dTree.fold(String(text).trim());
    if (query === '') {
      this.clearFilter();
      return;
    }
    if (!this.texts) this.texts = this.nodes.map(n => dTree.fold(this.labelText(n)));
    if (!this.savedOpen) this.savedOpen = this.nodes.map(n => n.open);
    // Children follow their parents in this.order, so one backward pass
    // finds every node that matches or has a match below it.
    const shown = new Array(this.nodes.length).fill(false);
    for (let i = this.order.length - 1; i >= 0; i--) {
      const node = this.order[i];
      if (this.isRoot(node) || this.texts[node.index].includes(query)) shown[node.index] = true;
      if (shown[node.index] && node.parent) shown[node.parent.index] = true;
    }
    for (const node of this.order) {
      node.hidden = !shown[node.index];
      if (this.canFold(node)) node.open = node.children.some(c => shown[c.index]);
    }
    this.rewrite();
  }

  clearFilter() {
    if (!this.savedOpen) return;
    for (const node of this.order) {
      node.hidden = false;
      node.open = this.savedOpen[node.index];
    }
    this.savedOpen = null;
    this.rewrite();
  }

  // Writes the tree anew after the filter changed which nodes are shown:
  // hidden nodes are left out, and the lines and corners are drawn as if
  // the shown nodes were all there is.
  rewrite() {
    this.markLast();
    this.current = this.nearestShown(this.current);
    for (const node of this.order) node.written = undefined;
    const tree = document.getElementById(this.treeId());
    if (tree) tree.innerHTML = this.linesHtml(this.roots, null, 1);
  }

  // Keys of the filter box: Down enters the tree, Escape clears the box.
  filterKey(event) {
    if (event.key === 'ArrowDown') {
      const first = this.roots.find(n => !n.hidden);
      const next = first && (this.nextVisible(first) || first);
      if (next) this.focusNode(next);
      event.preventDefault();
    } else if (event.key === 'Escape') {
      event.target.value = '';
      this.filter('');
    } else if (event.key === 'Enter') {
      this.filter(event.target.value);
    }
  }

  // Keys of the tree, on the item that has the focus.
  key(event) {
    const node = this.eventNode(event);
    if (!node || event.altKey || event.ctrlKey || event.metaKey) return;
    let to = null;
    switch (event.key) {
      case 'ArrowDown': to = this.nextVisible(node); break;
      case 'ArrowUp': to = this.previousVisible(node); break;
      case 'Home': to = this.roots.find(n => !n.hidden) || null; break;
      case 'End': to = this.lastVisible(); break;
      case 'ArrowRight':
        if (this.canFold(node) && !node.open) this.toggle(node.index);
        else if (this.isOpen(node)) to = node.children.find(c => !c.hidden) || null;
        break;
      case 'ArrowLeft':
        if (this.canFold(node) && node.open) this.toggle(node.index);
        else to = node.parent;
        break;
      case 'Enter': {
        const label = document.getElementById(this.domId('s', node));
        if (node.url && label && label.tagName === 'A') label.click();
        else if (this.canFold(node)) this.toggle(node.index);
        break;
      }
      default:
        return;
    }
    event.preventDefault();
    if (to) this.focusNode(to);
  }

  // A click or Tab that puts the focus into a line makes it the Tab stop.
  focusLine(event) {
    const node = this.eventNode(event);
    if (node) this.setTabStop(node.index);
  }

  // The node whose line holds the event's target, or null.
  eventNode(event) {
    const line = event.target.closest ? event.target.closest('.dTreeNode') : null;
    const prefix = this.obj + '_n';
    if (!line || !line.id.startsWith(prefix)) return null;
    return this.nodes[Number(line.id.substring(prefix.length))] || null;
  }

  // Marks the node at `index` as the one whose page is shown.
  select(index) {
    if (!this.config.useSelection) return;
    if (this.selected >= 0) this.setLabelClass(this.selected, 'node');
    this.selected = index;
    this.setLabelClass(index, 'nodeSel');
    this.saveState();
  }

  status(index) {
    window.status = index >= 0 ? this.nodes[index].name : '';
  }

  // The menu as HTML; `document.write(d)` writes it. Only the lines that can
  // be seen are written: the children of a closed node are written when it
  // is first opened, so that a large contents file opens quickly.
  toString() {
    this.linkNodes();
    this.restoreState();
    const selected = this.selected >= 0 ? this.nodes[this.selected] : null;
    const start = selected && this.isShown(selected) ? selected : this.roots[0];
    this.current = start ? start.index : -1;
    const html = this.linesHtml(this.roots, null, 1);
    const label = '\u7b5b\u9009\u76ee\u5f55'; // "filter the contents"
    // Lines out of sight are not laid out until they scroll into view.
    return '<style>.dtree .dTreeNode { content-visibility: auto; contain-intrinsic-size: auto 18px; }</style>' +
      '<div class="dtreeFilter"><input type="search" id="' + this.obj + '_filter"' +
      ' placeholder="' + label + '" aria-label="' + label + '" autocomplete="off" spellcheck="false"' +
      ' oninput="' + this.obj + '.filterSoon(this.value);"' +
      ' onkeydown="' + this.obj + '.filterKey(event);" /></div>' +
      '<div id="' + this.treeId() + '" class="dtree" role="tree" onkeydown="' + this.obj + '.key(event);"' +
      ' onfocusin="' + this.obj + '.focusLine(event);">' + html + '</div>';
  }

  // The lines of `nodes` (siblings) and of everything open below them, in
  // pre-order. Built from a list of pending work rather than by recursion,
  // so that no depth of contents can exhaust the script's stack.
  linesHtml(nodes, indent, level) {
    const html = [];
    const pending = [];
    for (let i = nodes.length - 1; i >= 0; i--) if (!nodes[i].hidden) pending.push({ node: nodes[i], indent, level });
    while (pending.length > 0) {
      const item = pending.pop();
      html.push(item.node ? this.nodeHtml(item.node, item.indent, item.level, pending) : item.html);
    }
    return html.join('');
  }

  // Writes the children of a node whose line is written but whose children
  // are not yet (it has been closed so far).
  writeChildren(node) {
    if (node.written !== false) return;
    const clip = document.getElementById(this.domId('c', node));
    if (!clip) return;
    node.written = true;
    clip.innerHTML = this.linesHtml(node.children, node.childIndent, node.childLevel);
  }

  // Writes the children of every open node, parents first.
  writeOpen() {
    for (const node of this.order) if (node.open && node.written === false) this.writeChildren(node);
  }

  // --- structure and state ---

  // Finds every node's parent (the first node with its pid as id); children
  // keep the order in which they were added, wherever their parent stands.
  // Also lists the roots and every node in the order the menu shows them.
  linkNodes() {
    const byId = new Map();
    this.nodes.forEach(n => { n.parent = null; n.children = []; if (!byId.has(n.id)) byId.set(n.id, n); });
    for (const node of this.nodes) {
      const parent = node.pid === -1 ? undefined : byId.get(node.pid);
      if (parent) { node.parent = parent; parent.children.push(node); }
    }
    this.roots = this.nodes.filter(n => this.isRoot(n));
    this.roots.forEach((n, i) => { n.position = i; });
    for (const node of this.nodes) node.children.forEach((c, i) => { c.position = i; });
    this.markLast();
    this.order = [];
    const pending = this.roots.slice().reverse();
    while (pending.length > 0) {
      const node = pending.pop();
      this.order.push(node);
      for (let i = node.children.length - 1; i >= 0; i--) pending.push(node.children[i]);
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
    this.linkNodes(); // also before the menu is written
    const foldable = this.foldable();
    for (const node of foldable) node.open = open;
    if (open) this.writeOpen();
    for (const node of foldable) this.showState(node);
    this.keepTabStopVisible();
    this.saveState();
  }

  // --- moving between the items that can be seen ---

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

  siblings(node) {
    return node.parent ? node.parent.children : this.roots;
  }

  nextSibling(node) {
    const list = this.siblings(node);
    for (let i = node.position + 1; i < list.length; i++) if (!list[i].hidden) return list[i];
    return null;
  }

  previousSibling(node) {
    const list = this.siblings(node);
    for (let i = node.position - 1; i >= 0; i--) if (!list[i].hidden) return list[i];
    return null;
  }

  lastShownChild(node) {
    if (!this.isOpen(node)) return null;
    for (let i = node.children.length - 1; i >= 0; i--) if (!node.children[i].hidden) return node.children[i];
    return null;
  }

  nextVisible(node) {
    const child = this.isOpen(node) ? node.children.find(c => !c.hidden) : null;
    if (child) return child;
    for (let n = node; n; n = n.parent) {
      const next = this.nextSibling(n);
      if (next) return next;
    }
    return null;
  }

  previousVisible(node) {
    let before = this.previousSibling(node);
    if (!before) return node.parent;
    for (let last = this.lastShownChild(before); last; last = this.lastShownChild(before)) before = last;
    return before;
  }

  lastVisible() {
    let node = null;
    for (let i = this.roots.length - 1; i >= 0 && !node; i--) if (!this.roots[i].hidden) node = this.roots[i];
    for (let last = node && this.lastShownChild(node); last; last = this.lastShownChild(node)) node = last;
    return node;
  }

  focusNode(node) {
    this.setTabStop(node.index);
    const line = document.getElementById(this.domId('n', node));
    if (line) line.focus();
  }

  // Moves the tree's one Tab stop to the node at `index`.
  setTabStop(index) {
    if (index === this.current) return;
    const old = this.current >= 0 ? document.getElementById(this.domId('n', this.nodes[this.current])) : null;
    if (old) old.tabIndex = -1;
    const line = document.getElementById(this.domId('n', this.nodes[index]));
    if (line) line.tabIndex = 0;
    this.current = index;
  }

  // After a filter or a closing hid the Tab stop, moves it to its nearest
  // ancestor that can be seen (the parent of the highest node on the way up
  // that cannot be seen), so that Tab still reaches the tree.
  keepTabStopVisible() {
    const index = this.nearestShown(this.current);
    if (index >= 0) this.setTabStop(index);
  }

  // The node at `index`, or its nearest ancestor that can be seen; -1 for none.
  nearestShown(index) {
    if (index < 0) return -1;
    let target = this.nodes[index];
    for (let p = target; p; p = p.parent) {
      if (p.hidden || (p.parent && !this.isOpen(p.parent))) target = p.parent;
    }
    return target ? target.index : -1;
  }

  // The name as the menu shows it (names are HTML), read in an inert
  // template so that nothing in a name loads or runs.
  labelText(node) {
    if (!/[<&]/.test(node.name)) return node.name;
    if (!this.scratch) this.scratch = document.createElement('template');
    this.scratch.innerHTML = node.name;
    return this.scratch.content.textContent;
  }

  // Text as the filter compares it: compatibility forms folded (full-width
  // letters and digits as ASCII) and lower case.
  static fold(text) {
    return text.normalize('NFKC').toLowerCase();
  }

  closeSiblings(node) {
    const siblings = node.parent ? node.parent.children : [];
    for (const other of siblings) {
      if (other !== node && other.open && other.children.length > 0) {
        other.open = false;
        this.showState(other);
      }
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
  }

  saveState() {
    if (this.savedOpen) return; // a filter's opening is not the user's
    const store = this.storeOrNull();
    if (!store) return;
    const selected = this.selected >= 0 ? this.nodes[this.selected].id : null;
    store.save({ open: this.foldable().filter(n => n.open).map(n => n.id), selected });
  }

  // --- HTML ---

  // One node's line and the start of the block holding its children, which
  // are queued on `pending` to follow, with the block's end after them.
  // `indent` holds the pictures that continue the lines of the ancestors;
  // it is null for a root, which has no block and stays open. `level`
  // counts from 1 at the roots. The children of a closed node are left out
  // (node.written false) and kept for writeChildren.
  nodeHtml(node, indent, level, pending) {
    const root = indent === null;
    let html = '<div id="' + this.domId('n', node) + '" class="dTreeNode" role="treeitem" tabindex="' +
      (node.index === this.current ? 0 : -1) + '" aria-level="' + level + '"' +
      (this.canFold(node) ? ' aria-expanded="' + node.open + '"' : '') +
      '>' +
      (root ? '' : indent + this.toggleHtml(node)) + this.iconHtml(node) + this.labelHtml(node) + '</div>';
    if (node.children.length === 0) return html;
    let childIndent = '';
    if (!root) {
      html += '<div id="' + this.domId('c', node) + '" class="clip" style="display:' +
        (node.open ? 'block' : 'none') + '">';
      pending.push({ html: '</div>' });
      childIndent = indent + this.img(this.config.useLines && !node.last ? this.icon.line : this.icon.empty);
    }
    node.written = root || node.open;
    if (!node.written) {
      node.childIndent = childIndent;
      node.childLevel = level + 1;
      return html;
    }
    for (let i = node.children.length - 1; i >= 0; i--) {
      if (!node.children[i].hidden) pending.push({ node: node.children[i], indent: childIndent, level: level + 1 });
    }
    return html;
  }

  toggleHtml(node) {
    if (node.children.length === 0) {
      if (!this.config.useLines) return this.img(this.icon.empty);
      return this.img(node.last ? this.icon.joinBottom : this.icon.join);
    }
    return '<a href="' + this.call('toggle', node) + '" tabindex="-1">' +
      this.img(this.togglePicture(node), this.domId('j', node)) + '</a>';
  }

  iconHtml(node) {
    return this.config.useIcons ? this.img(this.iconPicture(node), this.domId('i', node)) : '';
  }

  labelHtml(node) {
    const id = this.domId('s', node);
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
      return '<a id="' + id + '" class="node" href="' + this.call('toggle', node) + '" tabindex="-1">' +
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

  // Brings a written node's pictures and children in line with its state.
  showState(node) {
    const clip = document.getElementById(this.domId('c', node));
    if (!clip) return; // not written yet: the state shows when it is
    clip.style.display = node.open ? 'block' : 'none';
    const line = document.getElementById(this.domId('n', node));
    if (line) line.setAttribute('aria-expanded', String(node.open));
    const toggle = document.getElementById(this.domId('j', node));
    if (toggle) toggle.src = this.togglePicture(node);
    const icon = document.getElementById(this.domId('i', node));
    if (icon) icon.src = this.iconPicture(node);
  }

  setLabelClass(index, cls) {
    const label = document.getElementById(this.domId('s', this.nodes[index]));
    if (label) label.className = cls;
  }

  treeId() {
    return this.obj + '_tree';
  }

  domId(kind, node) {
    return this.obj + '_' + kind + node.index;
  }

  call(method, node) {
    return 'javascript: ' + this.obj + '.' + method + '(' + node.index + ');';
  }

  img(src, id) {
    return '<img ' + (id ? 'id="' + id + '" ' : '') + 'src="' + this.attr(src) + '" alt="" />';
  }

  // Text that is already HTML goes into a double-quoted attribute.
  attr(text) {
    return String(text).replace(/"/g, '&quot;');
  }
}
