// Picture buttons, command buttons, check boxes and radio buttons. The button keeps no state of its own:
// a press, a release and a double click go to the run time's person, which moves the focus, fires the
// events, flips a check box or checks a radio button; the next sync shows the result.
#include <QAbstractButton>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

#include "runtime/screen/look.h"
#include "runtime/screen/pictures.h"
#include "runtime/screen/screen.h"
#include "runtime/screen/view.h"

namespace pb::screen {
namespace {

// The mouse on a button, as the run time's person sees it.
template <class W, class C>
class ButtonView : public ControlView<W, C> {
 public:
  ButtonView(C& control, QWidget* parent, Screen& screen) : ControlView<W, C>(control, parent, screen) {
    // The keyboard (space, a mnemonic) clicks through the button's own click().
    QObject::connect(this, &QAbstractButton::clicked, this, [this] { this->act([](C& c) { person::click(c); }); });
  }

 protected:
  void nextCheckState() override {}
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return e->ignore();
    this->setDown(true);
    this->act([](C& c) { person::button_down(c); });
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return e->ignore();
    this->setDown(true);
    second_ = true;
    this->act([](C& c) { person::second_press(c); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !this->isDown()) return e->ignore();
    const bool click = !second_ && this->rect().contains(e->position().toPoint());
    this->setDown(false);
    second_ = false;
    this->act([click](C& c) { person::button_up(c, click); });
  }
  void mouseMoveEvent(QMouseEvent* e) override { e->ignore(); }

 protected:
  TextLook look_;

 private:
  bool second_ = false;
};

// A picture button: its picture on a plain face, centred, pushed in while down; the disabled picture (or
// the picture greyed) while disabled; the plain face alone when the picture cannot be shown.
class PictureFace : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;
  QPixmap picture;
  QPixmap disabled;
  // The window's default button (Enter pushes it) wears the style's default frame.
  bool default_button = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.palette = shared_palette(opt.palette);
    opt.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (default_button) opt.features |= QStyleOptionButton::DefaultButton;
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
    const QPixmap& shown = isEnabled() ? picture : disabled;
    QRect area = rect().adjusted(2, 2, -2, -2);
    if (!shown.isNull()) {
      QSize size = shown.size();
      if (size.width() > rect().width() || size.height() > rect().height())
        size.scale(rect().size(), Qt::KeepAspectRatio);
      QRect at(QPoint(0, 0), size);
      at.moveCenter(rect().center());
      if (isDown()) at.translate(1, 1);
      p.drawPixmap(at, shown);
      area.setTop(at.bottom());
    }
    if (!text().isEmpty()) style()->drawItemText(&p, area, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                                                 isEnabled(), text(), QPalette::ButtonText);
    // A picture as large as the button hides the bevel's default frame: the frame goes over it.
    if (default_button) {
      p.setPen(palette().color(QPalette::WindowText));
      p.setBrush(Qt::NoBrush);
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) draw_focus_mark(p, rect().adjusted(3, 3, -4, -4));
  }
};

class PictureButtonView : public ButtonView<PictureFace, PictureButton> {
 public:
  using ButtonView::ButtonView;

 protected:
  void sync_control(PictureButton& c) override {
    look_.apply(*this, c, QPalette::Button);
    if (picturename_ != c.picturename() || disabledname_ != c.disabledname) {
      picturename_ = c.picturename();
      disabledname_ = c.disabledname;
      picture = screen::picture(picturename_);
      disabled = disabledname_.empty() ? QPixmap() : screen::picture(disabledname_);
      if (disabled.isNull() && !picture.isNull()) {
        QStyleOption opt;
        opt.initFrom(this);
        disabled = style()->generatedIconPixmap(QIcon::Disabled, picture, &opt);
      }
      update();
    }
    const QString text = shown_text(c.text);
    if (this->text() != text) setText(text);
    setToolTip(shown_text(c.powertiptext));
    if (default_button != c.default_) {
      default_button = c.default_;
      update();
    }
  }

 private:
  std::string picturename_ = "\x01";
  std::string disabledname_;
};

class CommandButtonView : public ButtonView<QPushButton, CommandButton> {
 public:
  CommandButtonView(CommandButton& c, QWidget* parent, Screen& screen) : ButtonView(c, parent, screen) {
    setAutoDefault(false);
  }

 protected:
  void sync_control(CommandButton& c) override {
    look_.apply(*this, c, QPalette::Button);
    const QString text = shown_text(c.text);
    if (this->text() != text) setText(text);
    setDefault(c.default_);
  }
};

// A check box's or radio button's caption a little wider than the room its indicator leaves is drawn
// condensed, as a static text's is.
void fit_caption(QAbstractButton& button) {
  QFont f = button.font();
  const QString drawn = without_mnemonic(button.text().toStdString());
  const int indicator = button.sizeHint().width() - QFontMetrics(f).size(Qt::TextShowMnemonic, button.text()).width();
  const int stretch = fitting_stretch(f, drawn, button.width() - indicator);
  if (f.stretch() == stretch) return;
  f.setStretch(stretch);
  button.setFont(f);
}

class CheckBoxView : public ButtonView<QCheckBox, CheckBox> {
 public:
  using ButtonView::ButtonView;

 protected:
  void sync_control(CheckBox& c) override {
    look_.apply(*this, c, QPalette::Window);
    const QString text = shown_text(c.text);
    if (this->text() != text) setText(text);
    setChecked(c.checked);
    fit_caption(*this);
  }
  void resizeEvent(QResizeEvent* event) override {
    ButtonView::resizeEvent(event);
    fit_caption(*this);
  }
};

class RadioButtonView : public ButtonView<QRadioButton, RadioButton> {
 public:
  RadioButtonView(RadioButton& c, QWidget* parent, Screen& screen) : ButtonView(c, parent, screen) {
    // The run time keeps the groups (the buttons inside one group box), not the widget tree.
    setAutoExclusive(false);
  }

 protected:
  void sync_control(RadioButton& c) override {
    look_.apply(*this, c, QPalette::Window);
    const QString text = shown_text(c.text);
    if (this->text() != text) setText(text);
    setChecked(c.checked());
    fit_caption(*this);
  }
  void resizeEvent(QResizeEvent* event) override {
    ButtonView::resizeEvent(event);
    fit_caption(*this);
  }
};

}  // namespace

void add_button_views(Screen& screen) {
  screen.set_view_factory(ObjectType::PictureButton, view_factory<PictureButtonView, PictureButton>());
  screen.set_view_factory(ObjectType::CommandButton, view_factory<CommandButtonView, CommandButton>());
  screen.set_view_factory(ObjectType::CheckBox, view_factory<CheckBoxView, CheckBox>());
  screen.set_view_factory(ObjectType::RadioButton, view_factory<RadioButtonView, RadioButton>());
}

}  // namespace pb::screen
