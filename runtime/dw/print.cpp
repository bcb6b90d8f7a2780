#include "runtime/dw/print.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/files/atomic_file.h"
#include "platform/files/safe_write.h"
#include "platform/files/system_reason.h"
#include "platform/files/temporary_directory.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/number_text.h"
#include "runtime/print_queue.h"
#include "runtime/progress.h"

namespace pb::dw {
namespace {

namespace fs = std::filesystem;

PagePrinter* g_page_printer = nullptr;

std::optional<long> page_number(std::string_view s) {
  std::string t = trim(s);
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const long n = static_cast<long>(read_int64(t).value_or(0));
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

using Draw = std::function<bool(DocumentOutput& out, std::string* why)>;

// A document written into an AtomicFile.
class FileOutput : public DocumentOutput {
 public:
  explicit FileOutput(platform::AtomicFile& file) : file_(file) {}
  bool write(const char* data, std::size_t n, std::string* why) override {
    if (file_.write(data, n)) return true;
    failed_ = true;
    if (why) *why = file_.error();
    return false;
  }
  // Whether a write failed: the file's fault, not the drawing's.
  bool failed() const { return failed_; }

 private:
  platform::AtomicFile& file_;
  bool failed_ = false;
};

// A document written into a file already open, unnamed, in `folder`; a write that fails names the folder.
class DescriptorOutput : public DocumentOutput {
 public:
  DescriptorOutput(int fd, const std::string& folder) : fd_(fd), folder_(folder) {}
  bool write(const char* data, std::size_t n, std::string* why) override {
    const int err = platform::write_fully(fd_, data, n);
    if (err == 0) return true;
    if (why)
      *why = "Cannot write the job's document in the temporary folder \"" + folder_ + "\": " +
             platform::system_reason(err);
    return false;
  }

 private:
  int fd_;
  const std::string& folder_;
};

// Draws the document into the print file at `path`, whole or not at all (platform/files/atomic_file.h): a
// failure (no such folder, a folder, a full disk) leaves no half-written file and an earlier file as it
// was; a device or pipe the path names takes the bytes as they come, is never removed, and neither holds
// the print for ever nor kills it. A file that fails is named in the reason; a drawing that fails (no
// memory, no face for the text) gives its own.
bool write_print_file(const std::string& path, const Draw& draw, std::string* error) {
  platform::AtomicFile file(path);
  FileOutput out(file);
  std::string why;
  if (file.is_open()) {
    if (draw(out, &why)) {
      if (file.commit()) return true;
      why = file.error();
    } else if (!out.failed()) {
      if (error) *error = why;
      return false;
    }
  } else {
    why = file.error();
  }
  if (error) *error = "Cannot write the print file \"" + path + "\"" + (why.empty() ? "" : ": " + why);
  return false;
}

// An unnamed file in `folder` for the job's document: nothing of it is left behind whatever becomes of the
// print, a killed process included. Where the file system makes no unnamed file, a named one is made and
// its name removed at once. -1 with errno set when neither can be made.
int unnamed_file(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  std::string named = folder + "/print-job-XXXXXX.pdf";
  const int made = ::mkostemps(named.data(), 4, O_CLOEXEC);
  if (made >= 0) ::unlink(named.c_str());
  return made;
}

// Draws the document into a file of its own in the temporary folder and hands it to the queue as one job.
// A temporary folder that cannot take it fails the print, naming the folder.
bool send_to_queue(const std::string& queue, const std::string& title, const Draw& draw, std::string* error) {
  const platform::TemporaryDirectory folder = platform::temporary_directory();
  int err = folder.error;
  const int fd = err == 0 ? unnamed_file(folder.path) : -1;
  if (fd < 0 && err == 0) err = errno;
  std::string why;
  if (fd < 0) {
    why = "Cannot make the job's document in the temporary folder \"" + folder.path +
          "\": " + platform::system_reason(err);
  } else {
    DescriptorOutput out(fd, folder.path);
    if (draw(out, &why)) {
      print_queue::Result r = print_queue::submit_descriptor(queue, fd, title);
      ::close(fd);
      if (r.ok()) return true;
      why = r.reason;
    } else {
      ::close(fd);
    }
  }
  if (error) *error = why;
  return false;
}

}  // namespace

std::string job_title(const Definition& d) {
  if (std::string name = d.prop("print.documentname"); !trim(name).empty()) return name;
  if (const ObjectDef* title = d.find_object("title_main"); title && title->type == "text")
    if (auto text = title->props.find("text"); text != title->props.end() && !trim(text->second).empty())
      return text->second;
  if (d.composite())
    for (const ObjectDef& o : d.objects)
      if (o.type == "report")
        if (auto shown = o.props.find("dataobject"); shown != o.props.end() && !trim(shown->second).empty())
          return shown->second;
  return d.name;
}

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

PrintOutcome print_report(const Definition& d, long page_count, const std::function<PageContent(long)>& page,
                          bool show_progress, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return PrintOutcome::Failed;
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
  const std::string title = job_title(d);
  if (run.pages.empty()) return PrintOutcome::Printed;

  std::string queue;
  const std::string filename = d.prop("print.filename");
  if (trim(filename).empty()) {
    queue = app().printers().default_printer();
    queue = queue.substr(0, queue.find('\t'));
    if (queue.empty()) return fail(app().printers().no_default_reason());
  }

  const long sheets = run.sheets();
  std::optional<Progress> progress;
  if (show_progress)
    progress.emplace("打印", sheets, [sheets](long done) {
      return "正在打印第" + std::to_string(done + 1) + "页（共" + std::to_string(sheets) + "页）";
    });
  const std::function<bool(long)> going_on = [&progress](long done) { return !progress || progress->step(done); };
  const Draw draw = [&](DocumentOutput& out, std::string* why) {
    return printer->write_pdf(out, title, run, page, going_on, why);
  };
  std::string why;
  const bool printed = queue.empty() ? write_print_file(resolve(filename), draw, &why)
                                     : send_to_queue(queue, title, draw, &why);
  if (printed) return PrintOutcome::Printed;
  if (!progress || !progress->cancelled()) return fail(why);
  if (error) *error = "The print was cancelled";
  return PrintOutcome::Cancelled;
}

void tell_print_failed(const std::string& reason) {
  messagebox("警告信息", "报表未能打印！\n" + reason, Icon::Exclamation);
}

}  // namespace pb::dw
