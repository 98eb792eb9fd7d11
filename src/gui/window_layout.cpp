#include "gui/window_layout.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <utility>

#include "common/site_links.h"
#include "common/version.h"
#include "gui/about_texts.h"
#include "gui/click_label.h"
#include "gui/elided_label.h"
#include "gui/folder_edit.h"
#include "gui/pictures.h"
#include "gui/qt_text.h"
#include "gui/text_colours.h"
#include "gui/window_fonts.h"

namespace tarvolin::gui {

namespace {

struct Place {
  int left, top, width, height;
};

const QColor kMaroon(128, 0, 0);
const QColor kGrey(128, 128, 128);
const QColor kLinkBlue(0, 0, 255);
constexpr int kGap = 4;  // between a caption that had to grow and its value

template <typename Widget>
Widget* Put(Widget* widget, const char* name, Place place) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(place.left, place.top, place.width, place.height);
  return widget;
}

// A label at its place; where this font needs more room than the layout
// gives, it grows to the right and downwards, never moving its top left.
QLabel* Caption(QWidget* parent, const char* name, std::string_view text, Place place) {
  auto* label = Put(new QLabel(FromUtf8(text), parent), name, place);
  const QFontMetrics metrics = label->fontMetrics();
  label->resize(std::max(place.width, metrics.horizontalAdvance(label->text()) + 2),
                std::max(place.height, metrics.height()));
  return label;
}

// A fixed-size value label in maroon, elided in the middle when its value is
// longer. Its right edge stays where the layout puts it; its left edge moves
// right when the caption before it grew.
ElidedLabel* Value(QWidget* parent, const char* name, Place place, Qt::Alignment align,
                   const QLabel& caption) {
  auto* label = new ElidedLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  const int right = place.left + place.width;
  const int left = std::max(place.left, caption.geometry().right() + 1 + kGap);
  label->setGeometry(left, place.top, right - left,
                     std::max(place.height, label->fontMetrics().height()));
  label->setAlignment(align | Qt::AlignVCenter);
  SetTextColour(*label, kMaroon);
  // Reached with Tab, so that its value can be copied from the keyboard.
  label->SetFocusable(true);
  return label;
}

QFrame* Panel(QWidget* parent, const char* name, Place place, QFrame::Shape shape,
              QFrame::Shadow shadow) {
  auto* panel = Put(new QFrame(parent), name, place);
  panel->setFrameStyle(shape | shadow);
  return panel;
}

// A page of the page control holding one panel that fills it.
QFrame* AddPage(QTabWidget& pages, const char* page_name, const char* panel_name,
                std::string_view title, QWidget** page_out) {
  auto* page = new QWidget(&pages);
  page->setObjectName(QString::fromLatin1(page_name));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QFrame(page);
  panel->setObjectName(QString::fromLatin1(panel_name));
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  layout->addWidget(panel);
  pages.addTab(page, FromUtf8(title));
  *page_out = page;
  return panel;
}

ClickLabel* Link(QWidget* parent, const char* name, std::string_view text, Place place,
                 std::string_view hint) {
  auto* label = Put(new ClickLabel(parent), name, place);
  label->setText(FromUtf8(text));
  QFont font = label->font();
  font.setUnderline(true);
  label->setFont(font);
  SetTextColour(*label, kLinkBlue);
  label->setToolTip(FromUtf8(hint));
  const QFontMetrics metrics = label->fontMetrics();
  label->resize(std::max(place.width, metrics.horizontalAdvance(label->text()) + 2),
                std::max(place.height, metrics.height()));
  return label;
}

TopStrip BuildTopStrip(QWidget& window) {
  TopStrip strip;
  auto* top = Panel(&window, "TopPanel", {0, 0, kClientWidth, 65}, QFrame::Panel, QFrame::Raised);
  auto* logo_panel = Panel(top, "Panel5", {4, 4, 154, 57}, QFrame::WinPanel, QFrame::Sunken);
  strip.logo = Put(new ClickLabel(logo_panel), "Image1", {2, 2, 150, 53});
  strip.logo->setToolTip(FromUtf8(site::kMakerUrl));
  auto* banner_panel = Panel(top, "Panel6", {208, 4, 154, 57}, QFrame::WinPanel, QFrame::Sunken);
  // No picture of its own: the banner strip paints into it.
  strip.banner = Put(new ClickLabel(banner_panel), "Image3", {2, 2, 150, 53});
  return strip;
}

OpenPage BuildOpenPage(QTabWidget& pages) {
  OpenPage page;
  QFrame* panel = AddPage(pages, "tabOpen", "Panel2", texts::kTabOpen, &page.page);
  page.open = Put(new QPushButton(panel), "btnOpen", {16, 32, 75, 25});
  page.open->setToolTip(FromUtf8(texts::kOpenFileTip));
  page.info =
      Put(new QGroupBox(FromUtf8(texts::kFileInfo), panel), "GroupBox1", {102, 6, 249, 124});
  page.info->setFont(WindowFont(FromUtf8("简体中文")));
  QWidget* box = page.info;
  const QLabel* name = Caption(box, "Label1", texts::kFileName, {16, 21, 45, 13});
  page.name = Value(box, "lName", {86, 21, 155, 13}, Qt::AlignHCenter, *name);
  const QLabel* title = Caption(box, "Label6", texts::kChmName, {16, 44, 53, 13});
  page.title = Value(box, "lCHM", {86, 44, 155, 13}, Qt::AlignHCenter, *title);
  // Bevel1: a raised line along the bottom edge of its 233 x 10 box.
  Panel(box, "Bevel1", {8, 61 + 10 - 2, 233, 2}, QFrame::HLine, QFrame::Sunken);
  const QLabel* size = Caption(box, "Label3", texts::kFileSize, {16, 79, 71, 13});
  page.size = Value(box, "lSize", {96, 79, 129, 13}, Qt::AlignRight, *size);
  const QLabel* count = Caption(box, "Label5", texts::kFileCount, {16, 101, 52, 13});
  page.count = Value(box, "lCount", {96, 98, 129, 13}, Qt::AlignRight, *count);
  return page;
}

EncodePage BuildEncodePage(QTabWidget& pages, const Desktop& desktop) {
  EncodePage page;
  QFrame* panel = AddPage(pages, "tabEncode", "Panel3", texts::kTabEncode, &page.page);
  // Made in the page's tab order (执行, the folder box with its picker, 打开文件夹,
  // 生成菜单): Qt's focus chain follows the order of creation, and moving a
  // compound widget such as the folder box within it would split the chain.
  page.go = Put(new QPushButton(panel), "btnGo", {16, 32, 75, 25});
  page.current_file = Put(new ElidedLabel(panel), "lProcess", {112, 16, 233, 13});
  page.current_file->resize(233, std::max(13, page.current_file->fontMetrics().height()));
  page.progress = Put(new QProgressBar(panel), "ProgressBar", {112, 32, 233, 24});
  // The toolkit's usual range until a help file sets the maximum (a range
  // of 0 to 0 would show Qt's busy animation).
  page.progress->setRange(0, 100);
  page.progress->setValue(0);
  page.progress->setTextVisible(false);
  page.progress->setFocusPolicy(Qt::NoFocus);
  page.folder_label = Caption(panel, "lFolder", texts::kOutputFolder, {112, 64, 69, 13});
  page.folder = Put(new FolderEdit(desktop, panel), "EditDir", {112, 80, 233, 21});
  page.open_folder = Put(new QPushButton(panel), "Button2", {16, 76, 75, 25});
  page.create_menu =
      Put(new QCheckBox(FromUtf8(texts::kCreateMenu), panel), "cbCreateMenu", {112, 112, 209, 17});
  page.create_menu->setChecked(true);
  return page;
}

AboutPage BuildAboutPage(QTabWidget& pages) {
  AboutPage page;
  QFrame* panel = AddPage(pages, "tabAbout", "Panel4", texts::kTabAbout, &page.page);
  pages.setTabToolTip(pages.indexOf(page.page), FromUtf8(texts::kAboutTip));
  panel->setFont(WindowFont(QStringLiteral("Tahoma")));
  page.symbol = Put(new QLabel(panel), "Image2", {8, 14, 32, 32});
  Caption(panel, "Label4", texts::kProductLine, {47, 14, 128, 13});
  const std::string version =
      std::string(texts::kVersionWord) + Version() + " (" + std::string(texts::kReleaseDate) + ")";
  Caption(panel, "Label9", version, {47, 31, 121, 13});
  page.usage = Put(new QLabel(FromUtf8(texts::kUsage), panel), "Label2", {46, 45, 305, 26});
  QFont bold = page.usage->font();
  bold.setBold(true);
  page.usage->setFont(bold);
  page.usage->setWordWrap(true);
  auto* about = Put(new QLabel(FromUtf8(texts::kDescription) + FromUtf8(site::kCredit), panel),
                    "StaticText1", {47, 80, 297, 33});
  about->setWordWrap(true);
  about->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetTextColour(*about, kGrey);
  Caption(panel, "Label12", texts::kCopyright, {47, 116, 270, 13});
  page.site = Link(panel, "Label7", site::kMakerHost, {219, 14, 128, 13}, texts::kSiteHint);
  page.forum = Link(panel, "Label8", site::kForumUrl.substr(site::kForumUrl.find("//") + 2),
                    {219, 30, 132, 13}, texts::kForumHint);
  return page;
}

}  // namespace

WindowWidgets BuildWindowLayout(QWidget& window, const Desktop& desktop) {
  window.setFont(WindowFont(QStringLiteral("Tahoma")));
  window.setFixedSize(kClientWidth, kClientHeight);
  WindowWidgets widgets;
  widgets.top = BuildTopStrip(window);
  // Panel1, the 4-pixel spacer, is the gap between the strip and the pages.
  widgets.pages = Put(new QTabWidget(&window), "PControl", {0, 69, kClientWidth, 165});
  widgets.open = BuildOpenPage(*widgets.pages);
  widgets.encode = BuildEncodePage(*widgets.pages, desktop);
  widgets.about = BuildAboutPage(*widgets.pages);
  return widgets;
}

void DrawWindowPictures(const WindowWidgets& widgets) {
  for (const auto& [label, picture] :
       {std::pair<QLabel*, gui::Picture>{widgets.top.logo, gui::Picture::kLogo},
        {widgets.about.symbol, gui::Picture::kQuestion}}) {
    label->setPixmap(DrawPicture(picture, label->size(), label->devicePixelRatioF()));
  }
}

}  // namespace tarvolin::gui
