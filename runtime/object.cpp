/*
 * Keeps a registry of living objects by id, and runs scripts and functions stored under lower-case
 * names. Construction enters an object in the registry and destruction removes it, so whoever
 * holds an id can ask whether its object still exists. Triggering runs an event's scripts at once
 * through the application's dispatch, while posting hands the application a reference, the name
 * and the arguments.
 */
#include "runtime/object.h"

#include <unordered_map>

#include "runtime/application.h"

namespace pb {
namespace {

std::unordered_map<std::uint64_t, const PowerObject*>& live_objects() {
  static std::unordered_map<std::uint64_t, const PowerObject*> objects;
  return objects;
}

// Ids count up from 1, so 0 can stand for no object and a new object at a reused address is not
// taken for the old one.
std::uint64_t next_id() {
  static std::uint64_t id = 0;
  return ++id;
}

}  // namespace

namespace detail {
bool object_alive(std::uint64_t id) noexcept { return id != 0 && live_objects().count(id) != 0; }
std::uint64_t object_id(const PowerObject* o) noexcept { return o ? o->object_id() : 0; }
void throw_null_reference() { throw RuntimeError("Null object reference"); }
}  // namespace detail

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  // Only A to Z change, whatever the locale; the bytes of UTF-8 letters stay as they are.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

PowerObject::PowerObject(std::string class_name, ObjectType type)
    : class_name_(std::move(class_name)), type_(type), id_(next_id()) {
  live_objects().emplace(id_, this);
}

PowerObject::~PowerObject() { live_objects().erase(id_); }

void PowerObject::on_event(std::string_view name, Script script) {
  events_[lower_ascii(name)].push_back(std::move(script));
}

void PowerObject::on_event(std::string_view name, std::function<void()> script) {
  on_event(name, Script([s = std::move(script)](const Args&) {
             s();
             return 0L;
           }));
}

bool PowerObject::has_event(std::string_view name) const { return events_.count(lower_ascii(name)) != 0; }

long PowerObject::trigger_event(std::string_view name, const Args& args) {
  auto it = events_.find(lower_ascii(name));
  if (it == events_.end()) return -1;
  // Copy: a script may add scripts or destroy this object while it runs.
  std::vector<Script> scripts = it->second;
  Ref<PowerObject> self(this);
  return app().dispatch(*this, name, [&]() {
    long result = 0;
    for (auto& s : scripts) {
      // Once a script has destroyed the object the rest are skipped, and the last result stands.
      if (!self.valid()) break;
      result = s(args);
    }
    return result;
  });
}

void PowerObject::post_event(std::string_view name, Args args) {
  app().post(Ref<PowerObject>(this), std::string(name), std::move(args));
}

void PowerObject::define_function(std::string_view name, Function f) {
  functions_[lower_ascii(name)] = std::move(f);
}

bool PowerObject::has_function(std::string_view name) const {
  return functions_.count(lower_ascii(name)) != 0;
}

Value PowerObject::call_function(std::string_view name, const Args& args) {
  auto it = functions_.find(lower_ascii(name));
  if (it == functions_.end())
    throw RuntimeError("Function " + std::string(name) + " not found in " + class_name_);
  // The copy keeps the running function alive if it redefines its own name.
  auto f = it->second;
  return f(args);
}

}  // namespace pb
