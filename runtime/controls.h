#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/object.h"

namespace pb {

class Window;

// Run-time colour values: plain 24-bit colours with red in the low byte, and symbolic system colours.
constexpr long kColorWindowText = 33554432;
constexpr long kColorButtonFace = 67108864;
constexpr long kColorAppWorkspace = 79741120;
constexpr long kColorTransparent = 536870912;
constexpr long kColorMask = 553648127;
constexpr long kColorWhite = 16777215;

// Character sets and pitches the windows use.
constexpr int kCharsetGb2312 = 134;
constexpr int kPitchVariable = 2;

struct Font {
  std::string facename = "System";
  int textsize = -10;  // negative: points
  int weight = 400;
  int charset = 0;
  int pitch = 0;
  int family = 0;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool operator==(const Font&) const = default;
};

class Container;

// A control on a window, tab page or tab control.
class WindowObject : public PowerObject {
 public:
  WindowObject(std::string name, ObjectType type) : PowerObject(std::move(name), type) {}
  ~WindowObject() override;

  // The control's name ("dw_print"); classname() answers it too, as the run time does.
  const std::string& name() const { return classname(); }

  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool visible = true;
  bool enabled = true;
  bool bringtotop = false;
  int taborder = 0;
  std::string tag;

  // Runs once right after the control has been created and attached to its parent; containers
  // create their own controls here.
  virtual void create() {}
  // Runs before the control is freed; containers destroy their controls here.
  virtual void destroy() {}

  // The window this control lies on (through tab pages and tabs), or null.
  Window* window() const;
  // Moves the input focus here: the control that had it gets its modified event if its text
  // changed, then this control gets getfocus.
  int setfocus();
  // Called when the focus leaves this control.
  virtual void focus_lost() {}
  int hide() { visible = false; return 1; }
  int show() { visible = true; return 1; }
};

// A window, tab control or tab page: creates, lists and destroys its controls.
class Container {
 public:
  virtual ~Container();
  // The control list `control`, in creation order.
  std::vector<WindowObject*> control;

  // Creates a control with this container as its parent and runs its create().
  template <class C, class... A>
  C* create_control(A&&... args) {
    auto c = std::make_unique<C>(std::forward<A>(args)...);
    C* raw = c.get();
    adopt(std::move(c));
    return raw;
  }
  // Destroys a control created here and clears the member that held it; a null member is skipped.
  template <class C>
  void destroy_control(C*& member) {
    if (member) release(member);
    member = nullptr;
  }
  // Destroys every control that is left, in creation order.
  void destroy_remaining();
  WindowObject* find_control(std::string_view name) const;
  // The controls that live here, in creation order (`control` may still name destroyed ones).
  std::vector<WindowObject*> children() const;

 protected:
  virtual PowerObject& container_object() = 0;

 private:
  void adopt(std::unique_ptr<WindowObject> c);
  void release(WindowObject* c);
  std::vector<std::unique_ptr<WindowObject>> owned_;
};

// Controls that show text in a font.
class TextControl : public WindowObject {
 public:
  using WindowObject::WindowObject;
  std::string text;
  Font font;
  long textcolor = kColorWindowText;
  long backcolor = kColorButtonFace;
};

// A button a person pushes: a command button or a picture button. On its window Enter pushes the
// default button (`default_`) and Esc the cancel button (`cancel`).
class PushButton : public TextControl {
 public:
  using TextControl::TextControl;
  bool default_ = false;
  bool cancel = false;
};

class CommandButton : public PushButton {
 public:
  explicit CommandButton(std::string name) : PushButton(std::move(name), ObjectType::CommandButton) {}
};

// A picture button: shows a picture of the image set, looked up without regard to case.
class PictureButton : public PushButton {
 public:
  explicit PictureButton(std::string name) : PushButton(std::move(name), ObjectType::PictureButton) {}
  const std::string& picturename() const { return picturename_; }
  void set_picturename(std::string name) { picturename_ = std::move(name); }
  // The image file the picture name resolves to, or "" when the image set lacks it (a plain face is
  // shown then).
  std::string picture_file() const;
  std::string disabledname;
  std::string powertiptext;
  bool originalsize = false;

 private:
  std::string picturename_;
};

class CheckBox : public TextControl {
 public:
  explicit CheckBox(std::string name) : TextControl(std::move(name), ObjectType::CheckBox) {}
  bool checked = false;
};

// Radio buttons form a group with the other radio buttons of their parent that lie in the same group
// box (or in none): checking one clears the others.
class RadioButton : public TextControl {
 public:
  explicit RadioButton(std::string name) : TextControl(std::move(name), ObjectType::RadioButton) {}
  bool checked() const { return checked_; }
  // Fires no event, as a value set by a script does.
  void set_checked(bool on);
  std::vector<RadioButton*> group() const;

 private:
  bool checked_ = false;
};

class StaticText : public TextControl {
 public:
  explicit StaticText(std::string name) : TextControl(std::move(name), ObjectType::StaticText) {}
  int alignment = 0;  // 0 left, 1 right, 2 centre
  bool border = false;
  int borderstyle = 0;
  bool focusrectangle = true;
  // A disabled text is drawn greyed on the screen. A text that only completes the control beside it (a
  // unit sign) is drawn in its text colour all the same: greyed, so small a text could not be read.
  bool greyed_when_disabled = true;
};

class SingleLineEdit : public TextControl {
 public:
  explicit SingleLineEdit(std::string name) : TextControl(std::move(name), ObjectType::SingleLineEdit) {
    backcolor = kColorWhite;
  }
  int limit = 0;  // 0: no limit on typed characters
  bool displayonly = false;
  bool autohscroll = true;
  int borderstyle = 0;
  int selecttext(int start, int length);
  int selected_start() const { return sel_start_; }
  int selected_length() const { return sel_length_; }
  std::string selectedtext() const;
  // A person types: replaces the text (cut to `limit` characters) and marks it changed.
  void type(const std::string& typed);
  // The edit ends (Enter, or the focus leaves): modified fires when the text changed.
  void end_edit();
  void focus_lost() override { end_edit(); }

 private:
  int sel_start_ = 0;
  int sel_length_ = 0;
  bool dirty_ = false;
};

class VScrollBar : public WindowObject {
 public:
  explicit VScrollBar(std::string name) : WindowObject(std::move(name), ObjectType::VScrollBar) {}
  bool stdwidth = true;
  int minposition = 0;
  int maxposition = 100;
  int position = 0;
};

class DropDownListBox : public TextControl {
 public:
  explicit DropDownListBox(std::string name) : TextControl(std::move(name), ObjectType::DropDownListBox) {
    backcolor = kColorWhite;
  }
  bool sorted = true;
  bool allowedit = false;
  bool vscrollbar = false;
  std::vector<std::string> items;  // the item list as given (unsorted); see item()
  // Adds an item; answers its position from 1 in the shown (sorted when `sorted`) list.
  int additem(const std::string& item);
  int deleteitem(int index);
  void reset();
  int totalitems() const { return static_cast<int>(shown_.size()); }
  // The item at a position from 1 of the shown list, "" when there is none.
  std::string item(int index) const;
  // Selects by position; a position without an item selects none and answers -1. No event.
  int selectitem(int index);
  // Selects the first item from `start` on that begins with the text; 0 when none does. No event.
  int selectitem(const std::string& text, int start);
  // Position of the selected item, 0 when none.
  int selected_index() const { return selected_; }

 private:
  std::vector<std::string> shown_;
  int selected_ = 0;
};

class GroupBox : public TextControl {
 public:
  explicit GroupBox(std::string name) : TextControl(std::move(name), ObjectType::GroupBox) {}
};

class Picture : public WindowObject {
 public:
  explicit Picture(std::string name) : WindowObject(std::move(name), ObjectType::Picture) {}
  const std::string& picturename() const { return picturename_; }
  void set_picturename(std::string name) { picturename_ = std::move(name); }
  std::string picture_file() const;
  bool originalsize = false;
  bool border = false;

 private:
  std::string picturename_;
};

class TabPage;

// A tab control: its pages are its controls; `selectedtab` is the shown page from 1.
class Tab : public WindowObject, public Container {
 public:
  explicit Tab(std::string name) : WindowObject(std::move(name), ObjectType::Tab) {}
  int selectedtab = 1;
  long backcolor = kColorButtonFace;
  Font font;  // of the tab captions
  bool powertips = false;  // a tab shows its page's powertiptext
  bool raggedright = true;
  bool focusonbuttondown = false;
  bool boldselectedtext = false;
  int selecttab(int index);
  void destroy() override { destroy_remaining(); }

 protected:
  PowerObject& container_object() override { return *this; }
};

// A tab page: a user object holding controls.
class TabPage : public WindowObject, public Container {
 public:
  explicit TabPage(std::string name) : WindowObject(std::move(name), ObjectType::UserObject) {}
  std::string text;
  std::string picturename;
  std::string powertiptext;
  long backcolor = kColorAppWorkspace;
  long tabtextcolor = kColorWindowText;
  long tabbackcolor = kColorButtonFace;
  long picturemaskcolor = kColorMask;
  void destroy() override { destroy_remaining(); }

 protected:
  PowerObject& container_object() override { return *this; }
};

// Resolves a picture name such as "bmp\cb_rule.bmp" in the image set without regard to case;
// "" when it is not there. Stock pictures (names ending in "!") resolve to themselves.
std::string find_image(const std::string& picture_name);

}  // namespace pb
