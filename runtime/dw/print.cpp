#include "runtime/dw/print.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "runtime/application.h"
#include "runtime/builtins.h"

namespace pb::dw {
namespace {

std::vector<PrintJob>& jobs() {
  static std::vector<PrintJob> j;
  return j;
}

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
  std::filesystem::path p(n);
  if (p.is_relative()) {
    const std::string& cwd = app().current_directory();
    if (!cwd.empty()) p = std::filesystem::path(cwd) / p;
  }
  return p.lexically_normal().string();
}

}  // namespace

std::string PrintJob::text() const {
  std::string one;
  for (const auto& p : page_texts) {
    one += p;
    one += '\f';
  }
  std::string all;
  all.reserve(one.size() * static_cast<std::size_t>(std::max(copies, 1)));
  for (int c = 0; c < std::max(copies, 1); ++c) all += one;
  return all;
}

const std::vector<PrintJob>& spool() { return jobs(); }
void clear_spool() { jobs().clear(); }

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

int print_report(const Definition& d, long page_count, const std::function<std::string(long)>& render,
                 std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return -1;
  };
  auto pages = select_pages(d.prop("print.page.range"), static_cast<int>(to_long_value(d.prop("print.page.rangeinclude"))),
                            page_count);
  if (!pages) return fail("Invalid page range \"" + d.prop("print.page.range") + "\"");
  PrintJob job;
  job.document = d.prop("print.documentname");
  if (job.document.empty()) job.document = d.name;
  long copies = to_long_value(d.prop("print.copies"));
  job.copies = static_cast<int>(std::clamp<long>(copies, 1, kMaxCopies));
  job.pages = *pages;
  for (long p : job.pages) job.page_texts.push_back(render(p));

  const std::string filename = d.prop("print.filename");
  if (!trim(filename).empty()) {
    job.filename = resolve(filename);
    std::ofstream out(job.filename, std::ios::binary | std::ios::trunc);
    if (!out) return fail("Cannot write the print file \"" + job.filename + "\"");
    for (int c = 0; c < job.copies && out; ++c)
      for (const auto& t : job.page_texts) out << t << '\f';
    out.close();
    if (!out) return fail("Cannot write the print file \"" + job.filename + "\"");
    return 1;
  }
  {
    std::string printer = app().printers().default_printer();
    printer = printer.substr(0, printer.find('\t'));
    if (printer.empty()) return fail("No default printer");
    job.printer = printer;
  }
  jobs().push_back(std::move(job));
  return 1;
}

}  // namespace pb::dw
