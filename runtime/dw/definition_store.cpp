// Where DataObjects are found (the search directories, then the definitions given in memory) and the
// definitions read from them: each is parsed once per process and shared, read again only when its file
// changes. A preview's opening asks for the same DataObject several times (its report, the print page's
// nested report, the nesting checks), and a wide definition costs far more to parse than to share. The
// library's own objects are built into it (tools/definition_code.cpp) as it loads: a file of theirs with
// the bytes they were built from gives them without being parsed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "runtime/builtins.h"
#include "runtime/data_directory.h"
#include "runtime/dw/definition.h"

namespace pb::dw {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> search_dirs_storage;

// A definition given in memory, parsed at its first use.
struct MemoryDefinition {
  std::string text;
  SharedDefinition parsed;
};

// A definition read from a file, with what tells whether the file is still the one read.
struct FileDefinition {
  std::uintmax_t size = 0;
  fs::file_time_type written;  // the file's time when it was read
  fs::file_time_type read_at;
  std::string text;
  SharedDefinition parsed;
};

// A file's time has a coarse resolution (a few milliseconds, two seconds on some file systems): a file
// rewritten within it at the same size keeps its time. A file whose time was this close to the reading is
// therefore compared by its bytes; an older one by its size and time alone.
constexpr std::chrono::seconds kTimeResolution{2};

std::mutex store_mutex;

std::map<std::string, MemoryDefinition, std::less<>>& memory_definitions() {
  static std::map<std::string, MemoryDefinition, std::less<>> m;
  return m;
}

std::map<std::string, FileDefinition, std::less<>>& file_definitions() {
  static std::map<std::string, FileDefinition, std::less<>> m;
  return m;
}

// Read through stdio: a stream of the standard library would first set up its locale, which a preview's
// first opening would pay for.
std::optional<std::string> read_file(const fs::path& p) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(p.c_str(), "rb"), &std::fclose);
  if (!f) return std::nullopt;
  std::string text;
  char block[8192];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f.get())) > 0;) text.append(block, n);
  if (std::ferror(f.get())) return std::nullopt;
  return text;
}

std::optional<fs::path> find_file(const std::string& dir, std::string_view name) {
  std::error_code ec;
  fs::path exact = fs::path(dir) / (std::string(name) + ".json");
  if (fs::is_regular_file(exact, ec)) return exact;
  std::string wanted = lower_ascii(name) + ".json";
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (lower_ascii(it->path().filename().string()) == wanted) return it->path();
  }
  return std::nullopt;
}

// The definitions built into libraries, by the bytes of the files they were built from.
struct BuiltIn {
  std::string_view text;
  SharedDefinition def;
};

std::vector<BuiltIn>& built_in_definitions() {
  static std::vector<BuiltIn> v;
  return v;
}

// The same definition under the name asked for (names are found without regard to case).
SharedDefinition named(SharedDefinition d, std::string_view dataobject) {
  if (d->name == dataobject) return d;
  auto copy = std::make_shared<Definition>(*d);
  copy->name = std::string(dataobject);
  return copy;
}

// The definition of a file's text, built in or parsed, named as it was asked for. Throws DefinitionError.
SharedDefinition parse_shared(const std::string& text, std::string_view dataobject) {
  const auto& built = built_in_definitions();
  auto it = std::find_if(built.begin(), built.end(), [&](const BuiltIn& b) { return b.text == text; });
  if (it != built.end()) return named(it->def, dataobject);
  Definition d = parse_definition(text, dataobject);
  d.name = std::string(dataobject);
  return std::make_shared<Definition>(std::move(d));
}

// The file's definition, parsed again only when the file is no longer the one read. Throws DefinitionError.
SharedDefinition file_definition(const fs::path& path, std::string_view dataobject, std::string* error) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  const fs::file_time_type written = ec ? fs::file_time_type() : fs::last_write_time(path, ec);
  auto& cache = file_definitions();
  auto it = cache.find(path.string());
  if (!ec && it != cache.end() && it->second.size == size && it->second.written == written &&
      written + kTimeResolution < it->second.read_at)
    return named(it->second.parsed, dataobject);

  const auto read_at = fs::file_time_type::clock::now();
  auto text = read_file(path);
  if (!text) {
    if (error) *error = "cannot read " + path.string();
    return nullptr;
  }
  if (it != cache.end() && it->second.text == *text) {
    it->second.size = size;
    it->second.written = written;
    it->second.read_at = read_at;
    return named(it->second.parsed, dataobject);
  }
  if (it != cache.end()) cache.erase(it);
  SharedDefinition parsed = parse_shared(*text, dataobject);
  if (!ec) cache[path.string()] = FileDefinition{size, written, read_at, std::move(*text), parsed};
  return parsed;
}

}  // namespace

std::string library_directory() {
  if (const char* env = std::getenv("PRINTING_DATAWINDOWS"); env && *env) return env;
  return data_directory() + "/datawindows";
}

void add_search_directory(std::string dir) {
  remove_search_directory(dir);
  search_dirs_storage.insert(search_dirs_storage.begin(), std::move(dir));
}

void remove_search_directory(std::string_view dir) {
  search_dirs_storage.erase(std::remove(search_dirs_storage.begin(), search_dirs_storage.end(), dir),
                            search_dirs_storage.end());
}

void clear_search_directories() { search_dirs_storage.clear(); }

std::vector<std::string> search_directories() {
  std::vector<std::string> out = search_dirs_storage;
  out.push_back(library_directory());
  return out;
}

void define(std::string name, std::string json_text) {
  std::lock_guard lock(store_mutex);
  memory_definitions()[lower_ascii(name)] = MemoryDefinition{std::move(json_text), nullptr};
}

void undefine(std::string_view name) {
  std::lock_guard lock(store_mutex);
  memory_definitions().erase(lower_ascii(name));
}

void build_in(std::string_view file_text, Definition (*build)()) {
  SharedDefinition d = std::make_shared<Definition>(build());
  std::lock_guard lock(store_mutex);
  built_in_definitions().push_back(BuiltIn{file_text, std::move(d)});
}

SharedDefinition shared_definition(std::string_view dataobject, std::string* error) {
  auto fail = [&](std::string why) -> SharedDefinition {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!valid_identifier(dataobject)) {
    std::string why = "\"";
    why.append(dataobject).append("\" is not a DataObject name");
    return fail(std::move(why));
  }
  std::lock_guard lock(store_mutex);
  try {
    for (const std::string& dir : search_directories()) {
      auto path = find_file(dir, dataobject);
      if (!path) continue;
      std::string why;
      SharedDefinition d = file_definition(*path, dataobject, &why);
      return d ? d : fail(why);
    }
    auto& mem = memory_definitions();
    if (auto it = mem.find(lower_ascii(dataobject)); it != mem.end()) {
      if (!it->second.parsed) it->second.parsed = parse_shared(it->second.text, dataobject);
      return named(it->second.parsed, dataobject);
    }
  } catch (const DefinitionError& e) {
    return fail(e.what());
  }
  return fail("DataObject \"" + std::string(dataobject) + "\" not found");
}

std::optional<Definition> load_definition(std::string_view dataobject, std::string* error) {
  SharedDefinition d = shared_definition(dataobject, error);
  if (!d) return std::nullopt;
  return *d;
}

}  // namespace pb::dw
