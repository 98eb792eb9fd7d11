#pragma once
// ClickLabel: a label (text or picture) that acts on a click of the left
// mouse button, with the hand cursor: the logo, the banner and the links of
// the About page.
//
// Threads: main thread only.

#include <QLabel>
#include <functional>

namespace tarvolin::gui {

class ClickLabel final : public QLabel {
 public:
  explicit ClickLabel(QWidget* parent);

  // Runs on every click; replaces the previous action.
  void OnClick(std::function<void()> action) { action_ = std::move(action); }
  // As a click of the user.
  void Click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> action_;
};

}  // namespace tarvolin::gui
