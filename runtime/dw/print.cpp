#include "runtime/dw/print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/print_queue.h"

namespace pb::dw {
namespace {

namespace fs = std::filesystem;

PagePrinter* g_page_printer = nullptr;

std::optional<long> page_number(std::string_view s) {
  std::string t = trim(s);
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  long n = std::stol(t);
  if (n < 1) return std::nullopt;
  return n;
}

std::string resolve(const std::string& name) {
  std::string n = name;
  std::replace(n.begin(), n.end(), '\\', '/');
  fs::path p(n);
  if (p.is_relative()) {
    const std::string& cwd = app().current_directory();
    if (!cwd.empty()) p = fs::path(cwd) / p;
  }
  return p.lexically_normal().string();
}

using Draw = std::function<bool(const std::string& path, std::string* why)>;

// A file made for the document beside where it goes, removed unless kept.
class TempFile {
 public:
  // `pattern` ends in "XXXXXX" followed by `suffix_length` characters.
  TempFile(std::string pattern, int suffix_length, mode_t mode) : path_(std::move(pattern)) {
    int fd = ::mkstemps(path_.data(), suffix_length);
    if (fd < 0) {
      error_ = std::strerror(errno);
      path_.clear();
      return;
    }
    ::fchmod(fd, mode);
    ::close(fd);
  }
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }
  // Puts the finished file in place of `target`.
  bool rename_to(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) {
      error_ = std::strerror(errno);
      return false;
    }
    path_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string error_;
};

mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes the print file so that a failure never leaves a half-written one: the document is written beside
// its place under a temporary name and renamed onto it whole (an existing file keeps its permissions and is
// replaced only then). A device or pipe the path names takes the bytes as they come and is never removed.
bool write_print_file(const std::string& target, const Draw& draw, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "Cannot write the print file \"" + target + "\"" + (why.empty() ? "" : ": " + why);
    return false;
  };
  std::error_code ec;  // a path that leads nowhere is a file still to make
  const fs::file_status status = fs::status(target, ec);
  ec.clear();
  if (fs::is_directory(status)) return fail("it is a folder");
  std::string why;
  if (fs::exists(status) && !fs::is_regular_file(status)) return draw(target, &why) || fail(why);

  // A link to a file is followed: the file is replaced, the link stays.
  fs::path place = fs::exists(status) ? fs::canonical(target, ec) : fs::path(target);
  if (ec) return fail(ec.message());
  const fs::path folder = place.parent_path().empty() ? fs::path(".") : place.parent_path();
  const mode_t mode = fs::exists(status) ? static_cast<mode_t>(status.permissions() & fs::perms::mask)
                                         : new_file_mode();
  std::string part_name = place.filename().string();
  part_name.insert(0, 1, '.');
  part_name += ".XXXXXX";
  TempFile part((folder / part_name).string(), 0, mode);
  if (!part.made()) return fail(part.error());
  if (!draw(part.path(), &why)) return fail(why);
  if (!part.rename_to(place.string())) return fail(part.error());
  return true;
}

// Draws the document into a file of its own and hands it to the queue as one job.
bool send_to_queue(const std::string& queue, const std::string& title, const Draw& draw, std::string* error) {
  TempFile document((fs::temp_directory_path() / "print-job-XXXXXX.pdf").string(), 4, 0600);
  std::string why;
  if (!document.made()) why = "Cannot make the job's document: " + document.error();
  else if (draw(document.path(), &why)) {
    print_queue::Result r = print_queue::submit_file(queue, document.path(), title);
    if (r.ok()) return true;
    why = r.reason;
  }
  if (error) *error = why;
  return false;
}

}  // namespace

long PrintRun::page_at(long i) const {
  const long n = static_cast<long>(pages.size());
  return collate ? pages[static_cast<std::size_t>(i % n)] : pages[static_cast<std::size_t>(i / copies)];
}

void set_page_printer(PagePrinter* printer) { g_page_printer = printer; }
PagePrinter* page_printer() { return g_page_printer; }

std::optional<std::vector<long>> select_pages(std::string_view range, int rangeinclude, long page_count) {
  std::vector<long> pages;
  if (trim(range).empty()) {
    for (long p = 1; p <= page_count; ++p) pages.push_back(p);
  } else {
    std::size_t start = 0;
    for (;;) {
      std::size_t comma = range.find(',', start);
      std::string_view piece = range.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      std::size_t dash = piece.find('-');
      long from, to;
      if (dash == std::string_view::npos) {
        auto n = page_number(piece);
        if (!n) return std::nullopt;
        from = to = *n;
      } else {
        auto a = page_number(piece.substr(0, dash));
        auto b = page_number(piece.substr(dash + 1));
        if (!a || !b || *a > *b) return std::nullopt;
        from = *a;
        to = *b;
      }
      for (long p = from; p <= std::min(to, page_count); ++p) pages.push_back(p);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  }
  if (rangeinclude == 1 || rangeinclude == 2) {
    const long keep = rangeinclude == 1 ? 0 : 1;
    pages.erase(std::remove_if(pages.begin(), pages.end(), [&](long p) { return p % 2 != keep; }), pages.end());
  }
  return pages;
}

int print_report(const Definition& d, long page_count, const std::function<PageContent(long)>& page,
                 std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return -1;
  };
  auto pages = select_pages(d.prop("print.page.range"), static_cast<int>(to_long_value(d.prop("print.page.rangeinclude"))),
                            page_count);
  if (!pages) return fail("Invalid page range \"" + d.prop("print.page.range") + "\"");
  PagePrinter* printer = page_printer();
  if (!printer) return fail("No page printer");

  PrintRun run;
  run.pages = std::move(*pages);
  run.copies = static_cast<int>(std::clamp<long>(to_long_value(d.prop("print.copies")), 1, kMaxCopies));
  run.collate = d.prop("print.collate") != "no";
  std::string title = d.prop("print.documentname");
  if (title.empty()) title = d.name;
  if (run.pages.empty()) return 1;
  const Draw draw = [&](const std::string& path, std::string* why) {
    return printer->write_pdf(path, title, run, page, why);
  };

  std::string why;
  const std::string filename = d.prop("print.filename");
  if (!trim(filename).empty()) return write_print_file(resolve(filename), draw, &why) ? 1 : fail(why);

  std::string queue = app().printers().default_printer();
  queue = queue.substr(0, queue.find('\t'));
  if (queue.empty()) return fail(app().printers().no_default_reason());
  return send_to_queue(queue, title, draw, &why) ? 1 : fail(why);
}

}  // namespace pb::dw
