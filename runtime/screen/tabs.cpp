// The tab control and its pages. The tab strip shows each page's text, stock picture and tip; the pages
// lie where the run time places them inside the tab control, the selected one shown. A person's choice of
// a tab is the run time's person choosing it; the strip then shows the run time's selected tab.
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <functional>

#include "runtime/screen/look.h"
#include "runtime/screen/pictures.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/view.h"

namespace pb::screen {
namespace {

// The tab control's pages, in the order of its tabs.
std::vector<TabPage*> pages_of(const Tab& tab) {
  std::vector<TabPage*> pages;
  // Children that are not pages are skipped, so a position in the result is a tab index, not a
  // child index.
  for (WindowObject* c : tab.children())
    if (auto* page = dynamic_cast<TabPage*>(c)) pages.push_back(page);
  return pages;
}

// Reports focus that a person moves to the strip. Focus that merely comes back with the window or
// after a popup is not reported, as ControlView::focusInEvent does for other controls.
class TabStrip : public QTabBar {
 public:
  using QTabBar::QTabBar;
  std::function<void()> focused;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QTabBar::focusInEvent(event);
    if (focused && event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
      focused();
  }
};

class TabView : public ControlView<QWidget, Tab> {
 public:
  TabView(Tab& c, QWidget* parent, Screen& screen) : ControlView(c, parent, screen), strip_(new TabStrip(this)) {
    strip_->setDrawBase(false);
    strip_->setExpanding(false);
    // Focus meant for the tab control lands on the strip, so ControlView's own focus handler does
    // not see it; the strip's callback passes it on instead.
    setFocusProxy(strip_);
    strip_->focused = [this] { act([](Tab& t) { person::focus(t); }); };
    connect(strip_, &QTabBar::currentChanged, this, [this](int index) {
      act([index](Tab& t) {
        // Qt counts tabs from 0 and the run time from 1: a click on the third tab gives index 2
        // and selects tab 3. An index of -1 means the strip has no current tab.
        if (index >= 0 && index + 1 != t.selectedtab) person::select_tab(t, index + 1);
      });
    });
  }
  QWidget* holder() override { return this; }
  QTabBar* strip() const { return strip_; }

 protected:
  void sync_control(Tab& t) override {
    apply_background(*this, t.backcolor, QPalette::Window);
    // The flag makes the first sync set the font even when it equals a default Font.
    if (!(font_ == t.font) || !has_font_) {
      font_ = t.font;
      has_font_ = true;
      strip_->setFont(to_font(t.font));
    }
    // Tabs are added and removed only at the end, since the loop below refills each by position:
    // when B goes from A, B, C, the last tab is dropped and the second takes C's text.
    const std::vector<TabPage*> pages = pages_of(t);
    while (strip_->count() > static_cast<int>(pages.size())) strip_->removeTab(strip_->count() - 1);
    while (strip_->count() < static_cast<int>(pages.size())) strip_->addTab(QString());
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
      const TabPage& page = *pages[static_cast<std::size_t>(i)];
      const QString text = shown_text(page.text);
      if (strip_->tabText(i) != text) strip_->setTabText(i, text);
      if (pictures_.size() <= static_cast<std::size_t>(i)) pictures_.resize(static_cast<std::size_t>(i) + 1, "\x01");
      if (pictures_[static_cast<std::size_t>(i)] != page.picturename) {
        pictures_[static_cast<std::size_t>(i)] = page.picturename;
        strip_->setTabIcon(i, QIcon(picture(page.picturename)));
      }
      strip_->setTabToolTip(i, t.powertips ? shown_text(page.powertiptext) : QString());
      strip_->setTabEnabled(i, page.enabled);
      strip_->setTabVisible(i, page.visible);
    }
    // This comes after the loop because Qt may move the current tab when one is disabled or
    // hidden; the run time's selection has the last word.
    strip_->setCurrentIndex(t.selectedtab - 1);
    // The strip's height follows from its font, texts and icons, so it is measured once they are
    // set.
    strip_->setGeometry(0, 0, width(), strip_->sizeHint().height());
    update();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame overlaps the strip's bottom row by one pixel: a strip 24 high puts the frame's top
    // at 23.
    frame.rect = rect().adjusted(0, strip_->height() - 1, 0, 0);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
  }

 private:
  TabStrip* strip_;
  Font font_;
  bool has_font_ = false;
  std::vector<std::string> pictures_;
};

// A page shows while its tab is the selected one.
class PageView : public ControlView<QWidget, TabPage> {
 public:
  using ControlView::ControlView;
  QWidget* holder() override { return this; }

 protected:
  void sync_control(TabPage& p) override { apply_background(*this, p.backcolor, QPalette::Window); }
  // With selectedtab 2 only the page at index 1 can show; with 0 the index is -1 and no page does.
  bool shown(const TabPage& p) const override {
    auto* tab = dynamic_cast<const Tab*>(p.parent_object());
    if (!tab) return p.visible;
    const std::vector<TabPage*> pages = pages_of(*tab);
    const int index = tab->selectedtab - 1;
    return p.visible && index >= 0 && index < static_cast<int>(pages.size()) &&
           pages[static_cast<std::size_t>(index)] == &p;
  }
};

}  // namespace

void add_tab_views(Screen& screen) {
  screen.set_view_factory(ObjectType::Tab, view_factory<TabView, Tab>());
  screen.set_view_factory(ObjectType::UserObject, view_factory<PageView, TabPage>());
}

}  // namespace pb::screen
