// Static texts, group boxes and pictures: what a person reads and looks at. Only a static text takes a
// mouse click (it has no script here); a group box lets the clicks through to the controls it frames.
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "runtime/screen/look.h"
#include "runtime/screen/pictures.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/view.h"

namespace pb::screen {
namespace {

Qt::Alignment text_alignment(int alignment) {
  switch (alignment) {
    case 1: return Qt::AlignRight | Qt::AlignTop;
    case 2: return Qt::AlignHCenter | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
  }
}

// The text keeps its "&": the window gives the label its buddy, the control its letter leads to, and the
// label underlines the letter.
class StaticTextView : public ControlView<QLabel, StaticText> {
 public:
  StaticTextView(StaticText& c, QWidget* parent, Screen& screen) : ControlView(c, parent, screen) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // The text starts at the frame, as the run time's static texts had it; Qt's own indent in a framed
    // label would take half an "x" of every caption's room.
    setIndent(0);
  }

 protected:
  // A disabled text still answers its letter, which Qt gives no disabled widget: it is drawn greyed
  // instead.
  bool enabled(const StaticText&) const override { return true; }
  void sync_control(StaticText& c) override {
    look_.apply(*this, c, QPalette::Window, !c.enabled && c.greyed_when_disabled);
    const QString shown = shown_text(c.text);
    if (text() != shown) setText(shown);
    setAlignment(text_alignment(c.alignment));
    set_border(*this, c.border, c.borderstyle);
    fit_line(shown);
  }

 private:
  // A one-line caption a little wider than its control (the page indicator's "第999页（共999页）" in its
  // 102 pixels) is drawn condensed rather than wrapped onto a line that does not show; a caption much
  // wider wraps as before.
  void fit_line(const QString& shown) {
    QFont f = font();
    const QFontMetricsF metrics(f);
    const QRect room = contentsRect();
    int stretch = QFont::AnyStretch;
    if (!shown.contains(u'\n') && room.height() < 2 * metrics.lineSpacing()) {
      // A caption with a letter shows the letter underlined, not its "&" (the window gives it a buddy).
      const QString drawn = shown.contains(u'&') ? without_mnemonic(shown.toStdString()) : shown;
      stretch = fitting_stretch(f, drawn, room.width());
    }
    if (f.stretch() == stretch) return;
    f.setStretch(stretch);
    setFont(f);
  }

  TextLook look_;
};

// A group box: an etched frame with its caption on the box's colour, nothing filled inside, so that the
// controls it frames show through it.
class GroupFrame : public QWidget {
 public:
  using QWidget::QWidget;
  QString title;
  QColor back;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics metrics(font());
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title.isEmpty()) return;
    const QRect caption(6, 0, metrics.horizontalAdvance(title) + 4, metrics.height());
    if (back.alpha() != 0) p.fillRect(caption, back);
    style()->drawItemText(&p, caption, Qt::AlignCenter, palette(), isEnabled(), title, QPalette::WindowText);
  }
};

class GroupBoxView : public ControlView<GroupFrame, GroupBox> {
 public:
  GroupBoxView(GroupBox& c, QWidget* parent, Screen& screen) : ControlView(c, parent, screen) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void sync_control(GroupBox& c) override {
    look_.apply(*this, c, QPalette::Window);
    setAutoFillBackground(false);
    const QColor caption_back = to_color(c.backcolor, QPalette::Window, QApplication::palette());
    const QString shown = without_mnemonic(c.text);
    if (title != shown || back != caption_back) {
      title = shown;
      back = caption_back;
      update();
    }
  }

 private:
  TextLook look_;
};

// A picture at its own size from the top left (originalsize), else stretched over the control.
class PictureView : public ControlView<QLabel, Picture> {
 public:
  using ControlView::ControlView;

 protected:
  void sync_control(Picture& c) override {
    if (picturename_ != c.picturename()) {
      picturename_ = c.picturename();
      setPixmap(screen::picture(picturename_));
    }
    setScaledContents(!c.originalsize);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    set_border(*this, c.border, 5);
  }

 private:
  std::string picturename_ = "\x01";
};

}  // namespace

void add_label_views(Screen& screen) {
  screen.set_view_factory(ObjectType::StaticText, view_factory<StaticTextView, StaticText>());
  screen.set_view_factory(ObjectType::GroupBox, view_factory<GroupBoxView, GroupBox>());
  screen.set_view_factory(ObjectType::Picture, view_factory<PictureView, Picture>());
}

}  // namespace pb::screen
