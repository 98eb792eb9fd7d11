
// dTreeTab: one of the menu's three tabs. Each keeps, while another tab is
// shown, the lines of its list, the line that holds its Tab stop, its chosen
// line, the text of its box and the note shown in place of its lines
// ("nothing found", "loading ..."). The menu draws the lines of the tab
// shown; the tab says what its box does and how its lines are written.

class dTreeTab {
  // The note of a list that found nothing.
  static nothingFound = '\u6ca1\u6709\u627e\u5230';

  // `menu` is the dTree that shows the tab; `name` one of the keys of
  // dTree.Tab; `label` the text of its button and `placeholder` the hint in
  // its box.
  constructor(menu, name, label, placeholder) {
    this.menu = menu;
    this.name = name;
    this.number = dTree.Tab[name];
    this.label = label;
    this.placeholder = placeholder;
    this.lines = [];
    this.current = null;  // the line that holds the list's Tab stop
    this.selected = null; // the chosen line, highlighted
    this.text = '';       // the box's text while the tab is not shown
    this.message = '';    // shown in place of the lines when set
  }

  // True while the menu shows this tab.
  isShown() {
    return this.menu.tab === this.number;
  }

  // The tab has data to show: its button is there. The Index tab has none
  // before the keyword index arrives.
  isReady() {
    return true;
  }

  // Applies the box's text (a string) to the tab's list.
  apply() {
  }

  // The tab comes into view.
  enter() {
  }

  // The line that Down in the box moves to.
  firstLine() {
    return this.lines[0] || null;
  }

  // Enter in the box, after the text is applied.
  confirm() {
  }

  // The HTML of one line (`item`, at `row` of the list).
  lineHtml() {
    return '';
  }

  // Whether a line opens and closes, whether it is open, and opening or
  // closing it.
  canOpen() {
    return false;
  }

  isOpenItem() {
    return false;
  }

  openOrClose() {
  }

  // The line that Left moves to from a line, or null.
  parentItem() {
    return null;
  }

  // Enter on a line whose label opens no page.
  activateOther(item) {
    if (this.canOpen(item)) this.openOrClose(item);
  }

  // Marks a line as chosen: its label highlighted, its line the Tab stop.
  choose(row) {
    if (this.selected) this.menu.setLabelClass(this.selected, 'node');
    this.selected = this.lines[row] || null;
    if (this.selected) {
      this.menu.setLabelClass(this.selected, 'nodeSel');
      this.menu.setTabStop(this.selected);
    }
  }
}

// The Contents tab: the tree itself, narrowed by the box. The tree's nodes
// and their filter belong to the menu, which this tab hands the work to.
class dTreeContentsTab extends dTreeTab {
  constructor(menu) {
    super(menu, 'contents', '\u76ee\u5f55', '\u7b5b\u9009\u76ee\u5f55'); // contents, filter the contents
  }

  apply(text) {
    this.menu.filterContents(text);
  }

  // Down enters the tree under its root.
  firstLine() {
    return this.lines[Math.min(1, this.lines.length - 1)] || null;
  }

  lineHtml(item, row) {
    return this.menu.nodeHtml(item, row);
  }

  canOpen(node) {
    return this.menu.canFold(node);
  }

  isOpenItem(node) {
    return this.menu.isOpen(node);
  }

  openOrClose(node) {
    this.menu.toggle(node.index);
  }

  parentItem(node) {
    return node.parent;
  }
}
