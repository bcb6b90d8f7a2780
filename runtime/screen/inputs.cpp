// Single-line edits, drop-down lists and the spin bars: what a person types, chooses and steps. Typing
// goes to the run time's edit keystroke by keystroke (the edit keeps its limit and marks itself changed),
// Enter or the focus leaving ends the edit (modified); a choice in a list and an arrow of a spin bar are
// steps of the run time's person.
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/screen/look.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/view.h"

namespace pb::screen {
namespace {

class EditView : public ControlView<QLineEdit, SingleLineEdit> {
 public:
  EditView(SingleLineEdit& c, QWidget* parent, Screen& screen) : ControlView(c, parent, screen) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
      act([&](SingleLineEdit& e) { person::type_only(e, typed.toStdString()); });
    });
    connect(this, &QLineEdit::returnPressed, this, [this] { act([](SingleLineEdit& e) { person::press_enter(e); }); });
  }

 protected:
  void sync_control(SingleLineEdit& e) override {
    look_.apply(*this, e, QPalette::Base);
    setReadOnly(e.displayonly);
    const QString shown = shown_text(e.text);
    // The limit holds what a person types; a longer text a script set shows whole. Set only when it
    // changes: setting it puts the text in anew, which drops the selection and moves the caret to the end.
    const int limit = e.limit > 0 ? std::clamp(static_cast<int>(shown.size()), e.limit, kMaxShownText) : kMaxShownText;
    if (maxLength() != limit) setMaxLength(limit);
    if (text() != shown) setText(shown);
    const std::pair<int, int> selection{e.selected_start(), e.selected_length()};
    if (selection != selection_) {
      selection_ = selection;
      apply_selection();
    }
  }

  // The edit the focus comes to by the keyboard (Tab, a caption's letter), as its window opens or by a
  // script selects its whole text, so that what the person types replaces it. A click places the caret
  // where it clicks, and a window active again, or a menu gone, finds the caret and selection as they were.
  void focusInEvent(QFocusEvent* event) override {
    const Qt::FocusReason reason = event->reason();
    const bool returning = reason == Qt::PopupFocusReason || (reason == Qt::ActiveWindowFocusReason && left_with_window_);
    left_with_window_ = false;
    focusing_click_ = reason == Qt::MouseFocusReason;
    ControlView::focusInEvent(event);
    if (!focusing_click_ && !returning && hasFocus()) selectAll();
  }
  void focusOutEvent(QFocusEvent* event) override {
    left_with_window_ = event->reason() == Qt::ActiveWindowFocusReason;
    QLineEdit::focusOutEvent(event);
  }
  // A click that brings the focus runs the edit's getfocus first, whose script may select the text: that
  // selection stays over the caret the click places. Any later click places the caret.
  void mousePressEvent(QMouseEvent* event) override {
    const bool focusing = std::exchange(focusing_click_, false);
    QLineEdit::mousePressEvent(event);
    if (focusing && selection_.second > 0) apply_selection();
  }
  // Enter ends the edit and goes on to the window's default button. When the edit's script moved the focus
  // on the way (modified), the key has done its one thing: it pushes no button the script focused.
  void keyPressEvent(QKeyEvent* event) override {
    QLineEdit::keyPressEvent(event);
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !hasFocus()) event->accept();
  }

 private:
  void apply_selection() {
    const SingleLineEdit* e = control();
    if (!e || selection_.second <= 0) return deselect();
    const auto start = QString::fromStdString(left(e->text, selection_.first - 1)).size();
    const auto length = QString::fromStdString(mid(e->text, selection_.first, selection_.second)).size();
    setSelection(static_cast<int>(start), static_cast<int>(length));
  }

  TextLook look_;
  std::pair<int, int> selection_{0, 0};
  bool focusing_click_ = false;
  bool left_with_window_ = false;
};

// A drop-down list shows one line; its stored height is the height of the list dropped down.
class ListView : public ControlView<QComboBox, DropDownListBox> {
 public:
  ListView(DropDownListBox& c, QWidget* parent, Screen& screen) : ControlView(c, parent, screen) {
    connect(this, &QComboBox::activated, this,
            [this](int index) { act([index](DropDownListBox& l) { person::choose(l, index + 1); }); });
  }

 protected:
  void sync_control(DropDownListBox& l) override {
    look_.apply(*this, l, QPalette::Base);
    std::vector<std::string> items;
    items.reserve(static_cast<std::size_t>(l.totalitems()));
    for (int i = 1; i <= l.totalitems(); ++i) items.push_back(l.item(i));
    if (items != items_) {
      items_ = std::move(items);
      clear();
      for (const auto& item : items_) addItem(shown_text(item));
    }
    setCurrentIndex(l.selected_index() - 1);
    setMaxVisibleItems(std::max(1, control_rect(l).height() / std::max(1, fontMetrics().height() + 2)));
  }
  QRect area(const DropDownListBox& l) const override {
    QRect r = control_rect(l);
    r.setHeight(sizeHint().height());
    return r;
  }

 private:
  TextLook look_;
  std::vector<std::string> items_;
};

// A spin bar: the upper half steps up (lineup), the lower half down (linedown), repeating while held
// until the button comes up or a dialog opens.
class SpinFace : public QWidget {
 public:
  using QWidget::QWidget;
  enum class Part { None, Up, Down };
  Part held = Part::None;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int half = height() / 2;
    const QRect up(0, 0, width(), half);
    const QRect down(0, half, width(), height() - half);
    for (auto [rect, part, arrow] : {std::tuple{up, Part::Up, QStyle::PE_IndicatorArrowUp},
                                     std::tuple{down, Part::Down, QStyle::PE_IndicatorArrowDown}}) {
      QStyleOptionButton opt;
      opt.initFrom(this);
      opt.rect = rect;
      opt.state |= held == part ? QStyle::State_Sunken : QStyle::State_Raised;
      style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, &p, this);
      opt.rect = rect.adjusted(2, 1, -2, -1);
      style()->drawPrimitive(arrow, &opt, &p, this);
    }
  }
};

class SpinBarView : public ControlView<SpinFace, VScrollBar> {
 public:
  SpinBarView(VScrollBar& c, QWidget* parent, Screen& screen) : ControlView(c, parent, screen) {
    setFocusPolicy(Qt::NoFocus);
    repeat_.setSingleShot(false);
    connect(&repeat_, &QTimer::timeout, this, [this] {
      repeat_.setInterval(60);
      step();
    });
  }

 protected:
  void sync_control(VScrollBar& c) override {
    if (!c.enabled || !c.visible) release();
    update();
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return e->ignore();
    held = e->position().y() < height() / 2.0 ? Part::Up : Part::Down;
    update();
    repeat_.start(400);
    step();
  }
  void mouseReleaseEvent(QMouseEvent*) override { release(); }
  void hideEvent(QHideEvent*) override { release(); }

 private:
  void step() {
    if (held == Part::None) return;
    // A question the step's script asked ends the hold: the person's button came up on the dialog.
    if (blocked_by_modal(*this)) return release();
    const bool up = held == Part::Up;
    act([up](VScrollBar& bar) { up ? person::line_up(bar) : person::line_down(bar); });
  }
  void release() {
    repeat_.stop();
    if (held != Part::None) {
      held = Part::None;
      update();
    }
  }

  QTimer repeat_;
};

}  // namespace

void add_input_views(Screen& screen) {
  screen.set_view_factory(ObjectType::SingleLineEdit, view_factory<EditView, SingleLineEdit>());
  screen.set_view_factory(ObjectType::DropDownListBox, view_factory<ListView, DropDownListBox>());
  screen.set_view_factory(ObjectType::VScrollBar, view_factory<SpinBarView, VScrollBar>());
}

}  // namespace pb::screen
