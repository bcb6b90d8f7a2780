// The Excel and Word writers on rows of any text: the Excel file is well-formed XML, the Word file holds no
// raw control byte.
#include <libxml/parser.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "host/dw_export.h"
#include "tests/fuzz/engine.h"

// Splits the input at its first NUL: the text before it becomes d_emp rows, the rest the text of
// emp_name_t. The same DataStore then goes through both writers, and each output file is checked
// only when its writer answers 1. The folder is made once per process, and its two files are
// reused by later inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::start_engine();
  static const std::string dir = [] {
    char tmpl[] = "/tmp/fuzz-export-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  pb::DataStore ds;
  fuzz::check(ds.set_dataobject("d_emp") == 1, "d_emp loads");
  const std::string input = fuzz::text_of(data, size);
  const std::size_t cut = input.find('\0');
  // Without a NUL, cut is npos, so substr takes the whole input and the heading stays as defined.
  if (ds.importstring(input.substr(0, cut)) < 0) return 0;
  if (cut != std::string::npos) ds.modify("emp_name_t.text=" + pb::quote(input.substr(cut + 1)));

  auto excel = std::make_unique<host::n_excel_parm>();
  excel->ib_header = excel->ib_detail = excel->ib_summary = excel->ib_footer = true;
  const std::string xls = dir + "/out.xls";
  if (host::gf_dw_to_excel_parm(ds, xls, excel) == 1) {
    xmlDocPtr doc = xmlReadFile(xls.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    fuzz::check(doc != nullptr, "the Excel file is well-formed XML");
    xmlFreeDoc(doc);
  }
  host::n_word_parm word;
  word.ib_header = word.ib_detail = true;
  const std::string rtf = dir + "/out.rtf";
  if (host::gf_dw_to_word_parm(ds, rtf, &word) == 1) {
    std::ifstream in(rtf, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Unsigned matters here: as a signed char, a byte such as 0xE9 would be negative and fail the
    // 0x20 test.
    for (unsigned char c : s.str())
      fuzz::check((c >= 0x20 && c != 0x7F) || c == '\r' || c == '\n', "the Word file holds no raw control byte");
  }
  return 0;
}
