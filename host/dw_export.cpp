#include "host/dw_export.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>

#include "host/desktop_opener.h"
#include "host/export_table.h"
#include "host/recent_records.h"
#include "platform/files/atomic_file_stream.h"
#include "runtime/application.h"
#include "runtime/builtins.h"
#include "runtime/dw/definition.h"
#include "runtime/progress.h"

namespace host {
namespace {

std::string resolve(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::filesystem::path fp(p);
  if (fp.is_relative() && !pb::app().current_directory().empty()) fp = std::filesystem::path(pb::app().current_directory()) / fp;
  return fp.lexically_normal().string();
}

// What the progress window says at a step of an export read in `passes` passes over `rows` rows: the first
// of two only measures the columns.
std::string export_step(long done, long rows, long passes) {
  const long pass = rows > 0 ? std::min(done / rows, passes - 1) : 0;
  const std::string row = std::to_string(done - pass * rows + 1);
  const std::string of = "（共" + std::to_string(rows) + "行）";
  if (passes > 1 && pass == 0) return "正在计算列宽：第" + row + "行" + of;
  return "正在导出第" + row + "行" + of;
}

// Writes the table to the file as it is read, whole or not at all (platform/files/atomic_file.h): a full
// disk, a report that fails part way, the person's cancel or a killed process leaves an earlier file as it
// was and nothing half-written; a device or pipe the path names takes the bytes as they come and never
// holds or kills the export. With `show_progress` the person sees the rows go by, in both passes, and may
// cancel. False with the reason in *why.
bool write_file(const std::string& path, exporting::TableReader& table,
                std::unique_ptr<exporting::TableWriter> (*format)(std::ostream&), bool show_progress,
                std::string* why) {
  platform::AtomicFile file(path);
  if (file.is_open()) {
    platform::AtomicFileBuf buffer(file);
    std::ostream out(&buffer);
    const std::unique_ptr<exporting::TableWriter> writer = format(out);
    exporting::TableWriter* first = writer->first_pass();
    const long rows = table.rows();
    const long passes = first ? 2 : 1;
    std::optional<pb::Progress> progress;
    if (show_progress)
      progress.emplace("数据导出", rows * passes, [rows, passes](long done) { return export_step(done, rows, passes); });
    long read = 0;  // rows read in the passes before
    std::function<bool(long)> going_on;
    if (progress) going_on = [&](long row) { return progress->step(read + row); };
    bool whole = !first || table.write(*first, going_on);
    read = rows;
    whole = whole && table.write(*writer, going_on);
    if (!whole) {
      *why = "The export was cancelled";
      return false;
    }
    if (out.flush() && file.commit()) return true;
  }
  *why = "Cannot write the export file \"" + path + "\": " + file.error();
  return false;
}

// Opens the exported file with the desktop's program for its kind, and tells the person when there is
// none or it would not start, and then why (`shown` is the name the question gave).
void open_exported(const std::string& shown, const std::string& path) {
  const DesktopOpenResult opened = open_with_desktop(path);
  if (opened.outcome == DesktopOpen::NoProgram)
    pb::messagebox("提示信息", "没有可以打开这个文件的程序：" + shown);
  else if (opened.outcome == DesktopOpen::NotStarted)
    pb::messagebox("警告信息",
                   "打开这个文件的程序未能启动：" + shown + (opened.reason.empty() ? "" : "\n" + opened.reason));
}

int do_export(const char* function, pb::DataWindowBase& dw, const std::string& path, const n_export_parm* given,
              const n_export_parm& defaults, std::unique_ptr<exporting::TableWriter> (*format)(std::ostream&)) {
  const n_export_parm& o = given ? *given : defaults;
  ExportCall call;
  call.function = function;
  call.path = path;
  call.option_class = o.classname();
  call.ib_detail = o.ib_detail;
  call.ib_footer = o.ib_footer;
  call.ib_group_header = o.ib_group_header;
  call.ib_group_trailer = o.ib_group_trailer;
  call.ib_header = o.ib_header;
  call.ib_show_progress = o.ib_show_progress;
  call.ib_summary = o.ib_summary;
  call.ib_prompt_openfile = o.ib_prompt_openfile;
  call.result = -1;
  try {
    if (path.empty()) {
      call.reason = "No file name";
    } else {
      exporting::TableReader table(dw, o);
      const bool written = write_file(resolve(path), table, format, o.ib_show_progress, &call.reason);
      call.dataobject = table.head().dataobject;
      call.rows = table.head().data_rows;
      if (written) call.result = 1;
    }
  } catch (const std::exception& e) {
    // A report the export cannot read is a failed export, not the end of the caller's script.
    call.reason = e.what();
  }
  if (call.result != 1) dw.set_last_error(call.reason);
  keep_recent(export_calls(), call);
  if (call.result == 1 && o.ib_prompt_openfile &&
      pb::messagebox("提示信息", "数据已导出到文件：" + path + "\n现在打开这个文件吗？", pb::Icon::Question,
                     pb::Buttons::YesNo, 1) == 1) {
    keep_recent(opened_documents(), path);
    if (auto& open = open_document_hook()) open(path);
    else open_exported(path, resolve(path));
  }
  return call.result;
}

}  // namespace

pb::DataWindowBase& export_source(pb::DataWindowBase& dw, pb::Ref<pb::DataWindowChild>& nested) {
  const pb::dw::Definition& d = dw.definition();
  if (!d.composite()) return dw;
  for (const pb::dw::ObjectDef& o : d.objects)
    if (pb::lower(o.type) == "report" && dw.getchild(o.name, nested) == 1 && nested.valid()) return *nested;
  return dw;
}

int gf_dw_to_excel_parm(pb::DataWindowBase& dw, const std::string& path, std::unique_ptr<n_excel_parm>& anv_parm) {
  n_excel_parm defaults;
  return do_export("gf_dw_to_excel_parm", dw, path, anv_parm.get(), defaults, exporting::spreadsheet_writer);
}

int gf_dw_to_word_parm(pb::DataWindowBase& dw, const std::string& path, const n_word_parm* anv_parm) {
  n_word_parm defaults;
  return do_export("gf_dw_to_word_parm", dw, path, anv_parm, defaults, exporting::rtf_writer);
}

std::vector<ExportCall>& export_calls() {
  static std::vector<ExportCall> calls;
  return calls;
}

std::vector<std::string>& opened_documents() {
  static std::vector<std::string> list;
  return list;
}

std::function<void(const std::string&)>& open_document_hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

}  // namespace host
