// Where DataObjects are found (the search directories, then the definitions given in memory) and the
// definitions read from them: each is parsed once per process and shared, read again only when its file
// changes. A preview's opening asks for the same DataObject several times (its report, the print page's
// nested report, the nesting checks), and a wide definition costs far more to parse than to share. The
// library's own objects are built into it (tools/definition_code.cpp) as it loads: a file of theirs with
// the bytes they were built from gives them without being parsed.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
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

// A regular file found, with its size and time, as one stat gives them.
struct FoundFile {
  std::string path;
  std::uintmax_t size = 0;
  std::int64_t written_ns = 0;  // the file's time, in nanoseconds of the wall clock
};

// A definition read from a file, with what tells whether the file is still the one read.
struct FileDefinition {
  std::uintmax_t size = 0;
  std::int64_t written_ns = 0;  // the file's time when it was read
  std::int64_t read_at_ns = 0;
  std::string text;
  SharedDefinition parsed;
};

// A file's time has a coarse resolution (a few milliseconds, two seconds on some file systems): a file
// rewritten within it at the same size keeps its time. A file whose time was this close to the reading is
// therefore compared by its bytes; an older one by its size and time alone.
constexpr std::int64_t kTimeResolutionNs = 2'000'000'000;

// Whether a file or folder whose time was `written_then` when it was read at `read_at`, and is `written_now`,
// is still what was read.
bool unchanged_since(std::int64_t written_then, std::int64_t written_now, std::int64_t read_at) {
  return written_then == written_now && written_now + kTimeResolutionNs < read_at;
}

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t wall_clock_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return nanoseconds(t);
}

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

std::optional<FoundFile> regular_file(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FoundFile{path.string(), static_cast<std::uintmax_t>(st.st_size), nanoseconds(st.st_mtim)};
}

// A search folder's regular files' names by their lower case, with what tells whether the folder is still
// as listed. A DataObject given in memory is looked for in every search folder first; without the listing
// each look would read the whole folder again.
struct FolderListing {
  std::int64_t written_ns = 0;  // the folder's time when it was listed
  std::int64_t listed_at_ns = 0;
  std::map<std::string, std::string, std::less<>> names;  // lower case → as written
};

std::map<std::string, FolderListing, std::less<>>& folder_listings() {
  static std::map<std::string, FolderListing, std::less<>> m;
  return m;
}

// The folder's listing, read again when the folder has changed since (or changed too close to the reading
// for its time to tell). Null when the folder cannot be read.
const FolderListing* listing(const std::string& dir) {
  struct stat st {};
  auto& listings = folder_listings();
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    listings.erase(dir);
    return nullptr;
  }
  const std::int64_t written = nanoseconds(st.st_mtim);
  auto it = listings.find(dir);
  if (it != listings.end() && unchanged_since(it->second.written_ns, written, it->second.listed_at_ns))
    return &it->second;
  FolderListing l{written, wall_clock_ns(), {}};
  std::error_code ec;
  for (fs::directory_iterator entry(dir, ec), end; !ec && entry != end; entry.increment(ec)) {
    std::error_code type_ec;
    if (!entry->is_regular_file(type_ec)) continue;
    std::string name = entry->path().filename().string();
    l.names.emplace(lower_ascii(name), std::move(name));
  }
  if (ec) {
    listings.erase(dir);
    return nullptr;
  }
  return &(listings.insert_or_assign(dir, std::move(l)).first->second);
}

std::optional<FoundFile> find_file(const std::string& dir, std::string_view name) {
  if (auto exact = regular_file(fs::path(dir) / (std::string(name) + ".json"))) return exact;
  const FolderListing* l = listing(dir);
  if (!l) return std::nullopt;
  auto it = l->names.find(lower_ascii(name) + ".json");
  if (it == l->names.end()) return std::nullopt;
  return regular_file(fs::path(dir) / it->second);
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
SharedDefinition file_definition(const FoundFile& file, std::string_view dataobject, std::string* error) {
  auto& cache = file_definitions();
  auto it = cache.find(file.path);
  if (it != cache.end() && it->second.size == file.size &&
      unchanged_since(it->second.written_ns, file.written_ns, it->second.read_at_ns))
    return named(it->second.parsed, dataobject);

  const std::int64_t read_at = wall_clock_ns();
  auto text = read_file(file.path);
  if (!text) {
    if (error) *error = "cannot read " + file.path;
    return nullptr;
  }
  if (it != cache.end() && it->second.text == *text) {
    it->second.size = file.size;
    it->second.written_ns = file.written_ns;
    it->second.read_at_ns = read_at;
    return named(it->second.parsed, dataobject);
  }
  if (it != cache.end()) cache.erase(it);
  SharedDefinition parsed = parse_shared(*text, dataobject);
  cache[file.path] = FileDefinition{file.size, file.written_ns, read_at, std::move(*text), parsed};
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
  built_in_definitions().push_back(BuiltIn{file_text, d});
  // Its file in the library's folder is read now too, as the library loads: the first report that shows it
  // then only looks whether the file is still the one read. A file of other bytes is left for then.
  auto file = regular_file(fs::path(library_directory()) / (d->name + ".json"));
  if (!file) return;
  const std::int64_t read_at = wall_clock_ns();
  auto text = read_file(file->path);
  if (text && *text == file_text)
    file_definitions()[file->path] = FileDefinition{file->size, file->written_ns, read_at, std::move(*text), d};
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
      auto file = find_file(dir, dataobject);
      if (!file) continue;
      std::string why;
      SharedDefinition d = file_definition(*file, dataobject, &why);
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
