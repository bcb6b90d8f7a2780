#pragma once
// The host's export of a DataWindow's data to files a spreadsheet program and a word processor open:
//
//   auto parm = std::make_unique<host::n_excel_parm>();
//   parm->ib_header = parm->ib_detail = true;
//   int rc = host::gf_dw_to_excel_parm(dw, "/tmp/report.xls", parm);   // 1, or -1
//
// Excel files are SpreadsheetML 2003 (XML, UTF-8): one worksheet named after the report's title, a bold
// header row of the report's column titles, then one row per data row, numbers typed as numbers. Word files
// are RTF: the titles as paragraphs, then one table with a bold header row and one row per data row,
// Chinese text as Unicode escapes. The columns are the report's shown columns and computed fields of the
// detail band, left to right; a column's title is the text of its header object "<column>_t", else its
// name. A print page (a composite) exports the rows of the report nested in it, under the print page's
// titles.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/dw/datawindow.h"
#include "runtime/object.h"

namespace host {

// Export options, set by the caller on a new object for one export. All start false.
//   ib_header        the row of column titles
//   ib_detail        the data rows
//   ib_group_header  a line at the start of each group (the group header band's texts and values)
//   ib_group_trailer a line at the end of each group (the group trailer band's)
//   ib_summary       a line after the rows (the summary band's)
//   ib_footer        a line after that (the footer band's, as on the last page)
//   ib_show_progress the person sees the rows go by in a progress window ("数据导出", pb::Progress) and may
//                    cancel: the export then answers -1 ("The export was cancelled") and an earlier file
//                    keeps its bytes
//   ib_prompt_openfile after a successful export, ask the person whether to open the file
class n_export_parm : public pb::NonVisualObject {
 public:
  bool ib_detail = false;
  bool ib_footer = false;
  bool ib_group_header = false;
  bool ib_group_trailer = false;
  bool ib_header = false;
  bool ib_show_progress = false;
  bool ib_summary = false;
  bool ib_prompt_openfile = false;

 protected:
  explicit n_export_parm(std::string class_name) : pb::NonVisualObject(std::move(class_name)) {}
};

class n_excel_parm : public n_export_parm {
 public:
  n_excel_parm() : n_export_parm("n_excel_parm") {}
};

class n_word_parm : public n_export_parm {
 public:
  n_word_parm() : n_export_parm("n_word_parm") {}
};

// Writes the DataWindow's data to an Excel file at `path` (a relative path is taken from the run time's
// current directory; "\" separates folders as "/" does). 1 when the file was written, -1 when it could
// not be (no path, a folder that is not there, no right to write), with the reason in the DataWindow's
// last_error() and in export_calls(). The option object is passed by reference, as the caller's
// variable; a null one exports with the defaults.
int gf_dw_to_excel_parm(pb::DataWindowBase& dw, const std::string& path, std::unique_ptr<n_excel_parm>& anv_parm);
// The same for a Word file; the option object by value.
int gf_dw_to_word_parm(pb::DataWindowBase& dw, const std::string& path, const n_word_parm* anv_parm);

// The DataWindow whose rows an export writes: for a print page (a composite) the report nested in it
// (`nested` keeps it), else `dw` itself.
pb::DataWindowBase& export_source(pb::DataWindowBase& dw, pb::Ref<pb::DataWindowChild>& nested);

// The latest exports (kKeptRecords), oldest first (tests clear it).
struct ExportCall {
  std::string function;  // "gf_dw_to_excel_parm" or "gf_dw_to_word_parm"
  std::string path;      // as given
  std::string dataobject;
  long rows = 0;         // the data rows written
  // The options as the export found them.
  bool ib_detail = false, ib_footer = false, ib_group_header = false, ib_group_trailer = false, ib_header = false,
       ib_show_progress = false, ib_summary = false, ib_prompt_openfile = false;
  std::string option_class;
  int result = 0;
  std::string reason;    // for a -1: why, as the report's last_error() also has it
};
std::vector<ExportCall>& export_calls();

// The latest files the person chose to open after an export, oldest first (the path as given). The hook,
// when set, opens one in the host's own way; unset, the program the person's desktop has for files of its
// kind opens it, as a file manager would, and when the desktop has none, or it does not start, the person
// is told.
std::vector<std::string>& opened_documents();
std::function<void(const std::string&)>& open_document_hook();

}  // namespace host
