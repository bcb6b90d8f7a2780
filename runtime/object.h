#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/error.h"
#include "runtime/ref.h"
#include "runtime/value.h"

namespace pb {

// The run time's typeof() answers.
enum class ObjectType {
  Window,
  Menu,
  MenuItem,
  DataWindow,
  DataStore,
  DataWindowChild,
  DwObject,
  Structure,
  NonVisualObject,
  Transaction,
  CommandButton,
  PictureButton,
  CheckBox,
  RadioButton,
  StaticText,
  SingleLineEdit,
  VScrollBar,
  DropDownListBox,
  GroupBox,
  Picture,
  Tab,
  UserObject,
};

using Args = std::vector<Value>;

// Base of every run-time object: class name, typeof, events and functions by name.
// Objects register themselves so that references (Ref) can tell when they have gone.
class PowerObject {
 public:
  using Script = std::function<long(const Args&)>;
  using Function = std::function<Value(const Args&)>;

  PowerObject(std::string class_name, ObjectType type);
  virtual ~PowerObject();
  PowerObject(const PowerObject&) = delete;
  PowerObject& operator=(const PowerObject&) = delete;

  const std::string& classname() const { return class_name_; }
  ObjectType type_of() const { return type_; }
  std::uint64_t object_id() const { return id_; }

  // Object that holds this one (a control's window, a tab page's tab, a menu item's menu); may be null.
  PowerObject* parent_object() const { return parent_; }
  void set_parent_object(PowerObject* p) { parent_ = p; }

  // Adds a script to the event; scripts added earlier (the ancestor's) run first. Names are
  // case-insensitive.
  void on_event(std::string_view name, Script script);
  // Convenience for scripts that take no arguments and set no result.
  void on_event(std::string_view name, std::function<void()> script);
  bool has_event(std::string_view name) const;

  // Runs the event's scripts at once (nests). A missing event does nothing and answers -1; otherwise
  // the result of the last script (0 unless a script sets one). A RuntimeError ends the event's scripts
  // and is reported; the caller goes on.
  long trigger_event(std::string_view name, const Args& args = {});
  // Queues the event; it runs after the current top-level script has ended.
  void post_event(std::string_view name, Args args = {});

  // Functions called by name: a missing function is a failing run-time operation.
  void define_function(std::string_view name, Function f);
  bool has_function(std::string_view name) const;
  Value call_function(std::string_view name, const Args& args = {});

 private:
  std::string class_name_;
  ObjectType type_;
  std::uint64_t id_;
  PowerObject* parent_ = nullptr;
  std::map<std::string, std::vector<Script>, std::less<>> events_;
  std::map<std::string, Function, std::less<>> functions_;
};

// A structure passed by value through the message object (struc_print_title, struc_data_font …).
class Structure : public PowerObject {
 public:
  explicit Structure(std::string class_name) : PowerObject(std::move(class_name), ObjectType::Structure) {}
};

// A plain non-visual object of the host (n_printer, n_excel_parm …).
class NonVisualObject : public PowerObject {
 public:
  explicit NonVisualObject(std::string class_name)
      : PowerObject(std::move(class_name), ObjectType::NonVisualObject) {}
};

std::string lower_ascii(std::string_view s);

}  // namespace pb
