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

// Remembers which nodes are open and which is selected. Browsers keep no
// cookies for pages opened from a file, so there the page's local storage,
// keyed by the page's path, takes their place.
class dTreeStore {
  constructor(objName) {
    this.cookieName = 'dtree_' + objName;
    this.storageKey = 'dtree:' + objName + ':' + window.location.pathname;
    this.useCookie = dTreeStore.cookiesWork();
  }

  static cookiesWork() {
    try {
      document.cookie = 'dtree_probe=1';
      const works = document.cookie.indexOf('dtree_probe=1') >= 0;
      document.cookie = 'dtree_probe=; expires=Thu, 01 Jan 1970 00:00:00 GMT';
      return works;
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
    this.selected = -1;
    this.store = null;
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
    this.showState(node);
    this.saveState();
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

  // The menu as HTML; `document.write(d)` writes it. Built in pre-order from
  // a list of pending work rather than by recursion, so that no depth of
  // contents can exhaust the script's stack.
  toString() {
    this.linkNodes();
    this.restoreState();
    const html = [];
    const roots = this.nodes.filter(n => this.isRoot(n));
    const pending = roots.reverse().map(node => ({ node, indent: null }));
    while (pending.length > 0) {
      const item = pending.pop();
      html.push(item.node ? this.nodeHtml(item.node, item.indent, pending) : item.html);
    }
    return '<div class="dtree">' + html.join('') + '</div>';
  }

  // --- structure and state ---

  // Finds every node's parent (the first node with its pid as id); children
  // keep the order in which they were added, wherever their parent stands.
  linkNodes() {
    const byId = new Map();
    this.nodes.forEach(n => { n.parent = null; n.children = []; if (!byId.has(n.id)) byId.set(n.id, n); });
    for (const node of this.nodes) {
      const parent = node.pid === -1 ? undefined : byId.get(node.pid);
      if (parent) { node.parent = parent; parent.children.push(node); }
    }
    for (const node of this.nodes) {
      node.children.forEach((c, i) => { c.last = i === node.children.length - 1; });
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
    for (const node of this.foldable()) {
      node.open = open;
      this.showState(node);
    }
    this.saveState();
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
    const store = this.storeOrNull();
    if (!store) return;
    const selected = this.selected >= 0 ? this.nodes[this.selected].id : null;
    store.save({ open: this.foldable().filter(n => n.open).map(n => n.id), selected });
  }

  // --- HTML ---

  // One node's line and the start of the block holding its children, which
  // are queued on `pending` to follow, with the block's end after them.
  // `indent` holds the pictures that continue the lines of the ancestors;
  // it is null for a root, which has no block and stays open.
  nodeHtml(node, indent, pending) {
    const root = indent === null;
    let html = '<div class="dTreeNode">' + (root ? '' : indent + this.toggleHtml(node)) +
      this.iconHtml(node) + this.labelHtml(node) + '</div>';
    if (node.children.length === 0) return html;
    let childIndent = '';
    if (!root) {
      html += '<div id="' + this.domId('c', node) + '" class="clip" style="display:' +
        (node.open ? 'block' : 'none') + '">';
      pending.push({ html: '</div>' });
      childIndent = indent + this.img(this.config.useLines && !node.last ? this.icon.line : this.icon.empty);
    }
    for (let i = node.children.length - 1; i >= 0; i--) {
      pending.push({ node: node.children[i], indent: childIndent });
    }
    return html;
  }

  toggleHtml(node) {
    if (node.children.length === 0) {
      if (!this.config.useLines) return this.img(this.icon.empty);
      return this.img(node.last ? this.icon.joinBottom : this.icon.join);
    }
    return '<a href="' + this.call('toggle', node) + '">' +
      this.img(this.togglePicture(node), this.domId('j', node)) + '</a>';
  }

  iconHtml(node) {
    return this.config.useIcons ? this.img(this.iconPicture(node), this.domId('i', node)) : '';
  }

  labelHtml(node) {
    const id = this.domId('s', node);
    if (node.url && (this.config.folderLinks || node.children.length === 0)) {
      const cls = node.index === this.selected ? 'nodeSel' : 'node';
      let html = '<a id="' + id + '" class="' + cls + '" target="body" href="' + this.attr(node.url) + '"';
      if (node.title) html += ' title="' + this.attr(node.title) + '"';
      if (this.config.useSelection) html += ' onclick="' + this.obj + '.select(' + node.index + ');"';
      if (this.config.useStatusText) {
        html += ' onmouseover="' + this.obj + '.status(' + node.index + '); return true;"' +
          ' onmouseout="' + this.obj + '.status(-1); return true;"';
      }
      return html + '>' + node.name + '</a>';
    }
    if (node.children.length > 0 && !this.isRoot(node)) {
      return '<a id="' + id + '" class="node" href="' + this.call('toggle', node) + '">' + node.name + '</a>';
    }
    return node.name;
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
    const toggle = document.getElementById(this.domId('j', node));
    if (toggle) toggle.src = this.togglePicture(node);
    const icon = document.getElementById(this.domId('i', node));
    if (icon) icon.src = this.iconPicture(node);
  }

  setLabelClass(index, cls) {
    const label = document.getElementById(this.domId('s', this.nodes[index]));
    if (label) label.className = cls;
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
