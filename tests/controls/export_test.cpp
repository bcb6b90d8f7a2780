#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>

#include "controls_support.h"
#include "test_desktop.h"
#include "tests/platform/child_process.h"
#include "tests/platform/file_faults.h"

namespace printer::testing {
namespace {

namespace fs = std::filesystem;
using Set = m_print_popmenu::m_printset_item;

Workbook workbook(const std::string& path) {
  std::string error;
  auto wb = read_workbook(path, &error);
  EXPECT_TRUE(wb.has_value()) << path << ": " << error;
  return wb.value_or(Workbook{});
}

RtfDocument rtf(const std::string& path) {
  std::string error;
  auto doc = read_rtf(read_file(path), &error);
  EXPECT_TRUE(doc.has_value()) << path << ": " << error;
  return doc.value_or(RtfDocument{});
}

const std::vector<std::string> kStaffHeader = {"工号", "姓名", "部门", "工资", "bonus", "pay"};

std::vector<std::string> staff_row(int i) {
  return {std::to_string(i), "员工" + std::to_string(i), "D" + std::to_string(i % 3), std::to_string(1000 + i), "10",
          std::to_string(1010 + i)};
}

// A staff report of `rows` rows, every one in `department` with the same pay, and the Excel options that
// export its header and rows.
std::unique_ptr<pb::DataStore> staff_store(int rows, const std::string& department = "D") {
  auto ds = std::make_unique<pb::DataStore>();
  ds->set_dataobject("d_staff");
  std::string text;
  for (int i = 1; i <= rows; ++i) text += std::to_string(i) + "\t员工" + std::to_string(i) + "\t" + department + "\t1000\t10\n";
  EXPECT_EQ(ds->importstring(text), rows);
  return ds;
}
std::unique_ptr<host::n_excel_parm> detail_rows() {
  auto excel = std::make_unique<host::n_excel_parm>();
  excel->ib_header = excel->ib_detail = true;
  return excel;
}

class Export : public ControlsTest {
 protected:
  // The person exports from the column menu into a file of that name, answering the save-file dialog.
  void export_to(w_print_preview& w, const std::string& file_name, const std::string& object = "emp_name") {
    ui->answer_save_file(1, path(file_name), file_name);
    ui->pointer_history.clear();
    ASSERT_TRUE(choose(w, object, &Set::m_dataexport));
  }
  void expect_last_message(const char* title, const char* text) {
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().title, title);
    EXPECT_EQ(ui->messages.back().text, text);
  }
};

TEST_F(Export, CurrentReportFollowsWhetherThePreviewBoxIsEnabled) {
  auto w = open_on(5);
  EXPECT_EQ(w->call_function("wf_getcurrentdw").to_object().get(), static_cast<pb::PowerObject*>(w->dw_temp));
  w->cbx_preview->checked = true;
  EXPECT_EQ(w->call_function("wf_getcurrentdw").to_object().get(), static_cast<pb::PowerObject*>(w->dw_temp));
  auto fixed = open_on(5, "d_report_staff");
  EXPECT_EQ(fixed->call_function("wf_getcurrentdw").to_object().get(),
            static_cast<pb::PowerObject*>(fixed->dw_print));
}

TEST_F(Export, ExcelFileHoldsThePrintPagesTitleHeadersAndRows) {
  auto w = open_on(12);
  ui->answer_message(1, "数据导出成功！");
  export_to(*w, "staff.xls");
  expect_last_message("成功信息", "数据导出成功！");
  EXPECT_EQ(ui->pointer_history, (std::vector<int>{8, 0}));

  Workbook wb = workbook(path("staff.xls"));
  EXPECT_EQ(wb.worksheets, 1);
  EXPECT_EQ(wb.sheet_name, "员工工资表");
  EXPECT_EQ(wb.title, "员工工资表");
  ASSERT_EQ(wb.rows.size(), 1u + 12u + 1u);  // header, rows, summary
  EXPECT_EQ(wb.row_texts(0), kStaffHeader);
  for (const SheetCell& c : wb.rows[0]) EXPECT_EQ(c.style, "sHeader");
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(wb.row_texts(static_cast<std::size_t>(i)), staff_row(i));
  EXPECT_EQ(wb.rows[1][0].type, "Number");
  EXPECT_EQ(wb.rows[1][1].type, "String");
  EXPECT_EQ(wb.rows[1][5].type, "Number");
  EXPECT_EQ(wb.row_texts(13), (std::vector<std::string>{"合计", "人数：12", "", "", "", ""}));
}

TEST_F(Export, WordFileHoldsTheTitlesAndATableOfHeadersAndRows) {
  auto w = open_on(7);
  ui->answer_message(2);  // the host's offer to open the file
  ui->answer_message(1, "数据导出成功！");
  export_to(*w, "Staff.Doc");
  ASSERT_EQ(ui->messages.size(), 2u);
  EXPECT_EQ(ui->messages[0].buttons, pb::Buttons::YesNo);
  EXPECT_TRUE(host::opened_documents().empty());

  RtfDocument doc = rtf(path("Staff.Doc"));
  EXPECT_EQ(doc.title, "员工工资表");
  EXPECT_EQ(doc.paragraphs, (std::vector<std::string>{"员工工资表", "某某公司", "打印日期：2024年5月7日"}));
  ASSERT_EQ(doc.rows.size(), 1u + 7u + 1u);
  EXPECT_TRUE(doc.rows[0].header);
  EXPECT_EQ(doc.rows[0].cells, kStaffHeader);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_FALSE(doc.rows[static_cast<std::size_t>(i)].header);
    EXPECT_EQ(doc.rows[static_cast<std::size_t>(i)].cells, staff_row(i));
  }
}

TEST_F(Export, ReportWithADisabledPreviewBoxIsExportedItself) {
  auto w = open_on(4, "d_report_staff");
  w->dw_print->modify("dept_t.text='科室'");
  ui->answer_message(1, "数据导出成功！");
  ui->answer_save_file(1, path("fixed.xls"), "fixed.xls");
  // The menu cannot be had on this report: the export runs as the menu's entry would.
  m_print_popmenu menu;
  menu.parentwindow_ = w.get();
  pb::app().step([&] { menu.m_printset->m_dataexport->choose(); });
  Workbook wb = workbook(path("fixed.xls"));
  EXPECT_EQ(wb.sheet_name, "员工工资表");
  ASSERT_GE(wb.rows.size(), 5u);
  EXPECT_EQ(wb.rows[0][2].text, "科室");
  EXPECT_EQ(wb.row_texts(4)[1], "员工4");
  ASSERT_EQ(host::export_calls().size(), 1u);
  EXPECT_EQ(host::export_calls()[0].dataobject, "d_report_staff");
}

TEST_F(Export, FileNamesEndingIntheKindsLettersChooseTheKindInAnyCase) {
  auto w = open_on(3);
  struct Case {
    const char* file;
    const char* function;  // "" for no export
  } cases[] = {{"report.doc", "gf_dw_to_word_parm"},  {"REPORT.DOC", "gf_dw_to_word_parm"},
               {"Report.Doc", "gf_dw_to_word_parm"},  {"report.xls", "gf_dw_to_excel_parm"},
               {"REPORT.XLS", "gf_dw_to_excel_parm"}, {"reportxls", "gf_dw_to_excel_parm"},
               {"report.xlsx", ""},                   {"report.docx", ""},
               {"report.txt", ""}};
  for (const Case& c : cases) {
    host::export_calls().clear();
    ui->messages.clear();
    const bool word = std::string(c.function) == "gf_dw_to_word_parm";
    if (word) ui->answer_message(2);
    ui->answer_message(1, *c.function ? "数据导出成功！" : "数据导出失败！");
    export_to(*w, c.file);
    if (*c.function) {
      ASSERT_EQ(host::export_calls().size(), 1u) << c.file;
      EXPECT_EQ(host::export_calls()[0].function, c.function);
      EXPECT_EQ(host::export_calls()[0].path, path(c.file));
      EXPECT_TRUE(fs::exists(path(c.file))) << c.file;
      expect_last_message("成功信息", "数据导出成功！");
    } else {
      EXPECT_TRUE(host::export_calls().empty()) << c.file;
      EXPECT_FALSE(fs::exists(path(c.file))) << c.file;
      ASSERT_EQ(ui->messages.size(), 1u) << c.file;
      expect_last_message("警告信息", "数据导出失败！");
    }
  }
}

TEST_F(Export, OptionObjectsCarryEveryMemberTheScriptSets) {
  auto w = open_on(3);
  ui->answer_message(1, "数据导出成功！");
  export_to(*w, "a.xls");
  ui->answer_message(1);  // yes, open it
  ui->answer_message(1, "数据导出成功！");
  export_to(*w, "a.doc");
  ASSERT_EQ(host::export_calls().size(), 2u);
  for (const host::ExportCall& c : host::export_calls()) {
    EXPECT_TRUE(c.ib_detail && c.ib_footer && c.ib_group_header && c.ib_group_trailer && c.ib_header &&
                c.ib_show_progress && c.ib_summary)
        << c.function;
    EXPECT_EQ(c.rows, 3);
    EXPECT_EQ(c.dataobject, "d_staff");
  }
  EXPECT_EQ(host::export_calls()[0].option_class, "n_excel_parm");
  EXPECT_FALSE(host::export_calls()[0].ib_prompt_openfile);
  EXPECT_EQ(host::export_calls()[1].option_class, "n_word_parm");
  EXPECT_TRUE(host::export_calls()[1].ib_prompt_openfile);
  EXPECT_EQ(host::opened_documents(), (std::vector<std::string>{path("a.doc")}));
}

// The person's answers to a Word export's questions in a child process: what did not come as expected
// is one of the child's failures.
void answer_in_child(pb::ScriptedUi& ui, child_process::Checks& check) {
  ui.messages.clear();
  ui.on_unexpected = [&check](const std::string& what) { check.expect(false, what); };
}

// Yes to the offer opens the Word file with the program the person's desktop has for its kind: a
// recorder here, the default for Word documents in a desktop of the test's own. It gets the file's path as
// its one argument whatever the name holds (no shell comes between), the host neither waits for it nor
// leaves it a child to reap, and no descriptor of the host's reaches it.
TEST_F(Export, YesOpensTheWordFileWithTheDesktopsProgramForIt) {
  auto w = open_on(3);
  TestDesktop desktop(dir / "desktop");
  desktop.declare_recorder({"application/msword"}, {"application/msword"});
  const std::string names[] = {"账单 2024.doc",   "it's \"quoted\".doc", "a;b&c|d $(touch pwned) `touch pwned`.doc",
                               "-n.doc",          "%f %u.doc",            "two\nlines.doc"};
  const std::string ours = path("host's file");
  const std::string failed = child_process::run([&](child_process::Checks& check) {
    desktop.enter();
    host::open_document_hook() = nullptr;
    const int held = ::open(ours.c_str(), O_WRONLY | O_CREAT, 0600);  // left open across exec
    for (const std::string& name : names) {
      answer_in_child(*ui, check);
      ui->answer_save_file(1, path(name), name);
      ui->answer_message(1, "数据已导出到文件：" + path(name) + "\n现在打开这个文件吗？");
      ui->answer_message(1, "数据导出成功！");
      check.expect(choose(*w, "emp_name", &Set::m_dataexport), name + ": chosen");
      check.expect(::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD, name + ": a child left to the host");
      const std::optional<TestDesktop::Start> start = desktop.wait_for_start();
      if (!start) {
        check.expect(false, name + ": the program was not started");
        break;
      }
      check.expect(start->arguments == std::vector<std::string>{path(name)}, name + ": not the path as one argument");
      for (const std::string& open : start->open_files) check.expect(open != ours, name + ": the host's file reached it");
      check.expect_eq(ui->messages.size(), std::size_t{2}, name + ": messages");
    }
    ::close(held);
  });
  EXPECT_EQ(failed, "");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

// Yes to the offer when the file cannot be opened: the person is told, and the file named; a program that
// would not start says why under it. A host's own opener, when it has one, is asked instead and nothing is
// said.
TEST_F(Export, WhenTheWordFileCannotBeOpenedThePersonIsTold) {
  auto w = open_on(3);
  const std::string file = path("staff.doc");
  struct Case {
    const char* what;
    std::vector<std::string> types;  // the recorder's, and the person's default for them
    bool launcher_missing;           // GLib's helper that starts a program is not there
    bool hosts_own;
    const char* title;  // "" for no message
    std::string text;
    bool with_reason;  // the desktop's reason on a line under the text
  };
  const Case cases[] = {
      {"no program for Word documents (one for RTF and plain text, what the file holds, is none)",
       {"text/rtf", "text/plain"}, false, false, "提示信息", "没有可以打开这个文件的程序：" + file, false},
      {"a program for them that cannot be started", {"application/msword"}, true, false, "警告信息",
       "打开这个文件的程序未能启动：" + file, true},
      {"the host's own opener", {"text/rtf"}, false, true, "", "", false},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    TestDesktop desktop(dir / ("desktop" + std::to_string(k)));
    desktop.declare_recorder(c.types, c.types);
    const std::string failed = child_process::run([&](child_process::Checks& check) {
      desktop.enter();
      if (c.launcher_missing) ::setenv("GIO_LAUNCH_DESKTOP", (dir / "no-such-helper").c_str(), 1);
      std::vector<std::string> asked;
      host::open_document_hook() = nullptr;
      if (c.hosts_own) host::open_document_hook() = [&](const std::string& p) { asked.push_back(p); };
      answer_in_child(*ui, check);
      ui->answer_save_file(1, file, "staff.doc");
      ui->answer_message(1);  // yes, open it
      if (*c.title && c.with_reason)
        ui->answer_message_if(1, c.text + "\n<reason>", [&](const pb::MessageBoxRequest& m) {
          return m.text.rfind(c.text + "\n", 0) == 0 && m.text.find_first_not_of(" \n", c.text.size()) != std::string::npos;
        });
      else if (*c.title)
        ui->answer_message(1, c.text);
      ui->answer_message(1, "数据导出成功！");
      check.expect(choose(*w, "emp_name", &Set::m_dataexport), "chosen");
      check.expect_eq(ui->messages.size(), std::size_t{*c.title ? 3u : 2u}, "messages");
      if (*c.title && ui->messages.size() == 3) check.expect_eq(ui->messages[1].title, c.title, "title");
      check.expect(asked == (c.hosts_own ? std::vector<std::string>{file} : std::vector<std::string>{}),
                   "the host's opener");
    });
    EXPECT_EQ(failed, "");
  }
}

TEST_F(Export, MoreThanEightHundredRowsOnThePrintPageAskFirst) {
  auto w = open_on(801);
  // Cancel and no both leave the export: nothing written, nothing shown, the pointer untouched.
  for (int answer : {2, 3}) {
    ui->answer_message(answer, "数据较多，您确认要导出数据到Excel文件中吗？");
    export_to(*w, "big.xls");
    EXPECT_FALSE(fs::exists(path("big.xls")));
    EXPECT_TRUE(ui->pointer_history.empty());
  }
  ASSERT_EQ(ui->messages.size(), 2u);
  EXPECT_EQ(ui->messages[0].title, "提示信息");
  EXPECT_EQ(ui->messages[0].icon, pb::Icon::Exclamation);
  EXPECT_EQ(ui->messages[0].buttons, pb::Buttons::YesNoCancel);
  EXPECT_EQ(ui->messages[0].default_button, 1);

  ui->answer_message(1, "数据较多，您确认要导出数据到Word文件中吗？");
  ui->answer_message(2);
  ui->answer_message(1, "数据导出成功！");
  export_to(*w, "big.doc");
  ASSERT_EQ(host::export_calls().size(), 1u);
  EXPECT_EQ(host::export_calls()[0].rows, 801);
}

TEST_F(Export, EightHundredRowsGoWithoutAQuestion) {
  auto w = open_on(800);
  ui->answer_message(1, "数据导出成功！");
  export_to(*w, "800.xls");
  ASSERT_EQ(host::export_calls().size(), 1u);
  EXPECT_EQ(host::export_calls()[0].rows, 800);
  EXPECT_EQ(ui->messages.size(), 1u);
}

TEST_F(Export, CancelledSaveDialogShowsNothingAndRestoresTheDirectory) {
  auto w = open_on(3);
  pb::changedirectory(dir.string());
  ui->answer_save_file(0);
  choose(*w, "emp_name", &Set::m_dataexport);
  EXPECT_TRUE(ui->messages.empty());
  EXPECT_TRUE(host::export_calls().empty());
  EXPECT_EQ(pb::getcurrentdirectory(), fs::weakly_canonical(host::gs_apppath).string());
  ASSERT_EQ(ui->save_dialogs.size(), 1u);
  EXPECT_EQ(ui->save_dialogs[0].title, "请输入要保存的文件");
  EXPECT_EQ(ui->save_dialogs[0].extension, "XLS");
  EXPECT_EQ(ui->save_dialogs[0].filter, "EXCEL表格文件(*.XLS),*.xls");

  // After an export too.
  pb::changedirectory(dir.string());
  ui->answer_message(1, "数据导出成功！");
  export_to(*w, "after.xls");
  EXPECT_EQ(pb::getcurrentdirectory(), fs::weakly_canonical(host::gs_apppath).string());
}

TEST_F(Export, FailedExportIsReportedAsFailed) {
  auto w = open_on(3);
  ui->answer_message(1, "数据导出失败！");
  ui->answer_save_file(1, path("no/such/folder/staff.xls"), "staff.xls");
  ui->pointer_history.clear();
  choose(*w, "emp_name", &Set::m_dataexport);
  expect_last_message("警告信息", "数据导出失败！");
  EXPECT_FALSE(fs::exists(path("no/such/folder/staff.xls")));
  EXPECT_EQ(ui->pointer_history, (std::vector<int>{8, 0}));
  ASSERT_EQ(host::export_calls().size(), 1u);
  EXPECT_EQ(host::export_calls()[0].result, -1);
}

// The menu's exports show the person the rows go by in a window titled "数据导出": each row once as the
// columns are measured, then once as it is written; a host's export that does not ask for it shows none.
TEST_F(Export, TheRowsGoByInBothPassesOnlyWhenProgressIsAskedFor) {
  auto w = open_on(3);
  std::vector<std::string> texts;
  for (int row = 1; row <= 3; ++row) texts.push_back("正在计算列宽：第" + std::to_string(row) + "行（共3行）");
  for (int row = 1; row <= 3; ++row) texts.push_back("正在导出第" + std::to_string(row) + "行（共3行）");
  for (const char* file : {"staff.xls", "staff.doc"}) {
    SCOPED_TRACE(file);
    ui->progress_shown.clear();
    if (fs::path(file).extension() == ".doc") ui->answer_message(2);  // no, do not open it
    ui->answer_message(1, "数据导出成功！");
    export_to(*w, file);
    ASSERT_EQ(ui->progress_shown.size(), 1u);
    const pb::ScriptedUi::ProgressShown& shown = ui->progress_shown[0];
    EXPECT_EQ(shown.title, "数据导出");
    ASSERT_EQ(shown.steps.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(shown.steps[i].text, texts[i]);
      EXPECT_EQ(shown.steps[i].done, static_cast<long>(i));
      EXPECT_EQ(shown.steps[i].total, 6);
    }
    EXPECT_TRUE(shown.ended);
    EXPECT_FALSE(shown.cancelled);
  }
  ui->progress_shown.clear();
  auto excel = detail_rows();
  ASSERT_EQ(host::gf_dw_to_excel_parm(*staff_store(3), path("host.xls"), excel), 1);
  EXPECT_TRUE(ui->progress_shown.empty());
}

// The person cancels an export at its first row, at the last row measured or at the last row written: the
// menu says the export failed, the earlier file keeps its bytes with nothing beside it, and the host reads
// why.
TEST_F(Export, ACancelledExportLeavesTheEarlierFileByteForByte) {
  auto w = open_on(3);
  std::ofstream(path("staff.xls")) << "yesterday's sheet";
  std::ofstream(path("staff.doc")) << "yesterday's document";
  for (const char* file : {"staff.xls", "staff.doc"}) {
    const std::string yesterday = read_file(path(file));
    for (const long at : {0L, 2L, 5L}) {
      SCOPED_TRACE(std::string(file) + " cancelled at step " + std::to_string(at));
      ui->progress_shown.clear();
      ui->cancel_progress_at(at);
      ui->answer_message(1, "数据导出失败！");
      export_to(*w, file);
      expect_last_message("警告信息", "数据导出失败！");
      EXPECT_TRUE(ui->all_answered()) << ui->pending();
      EXPECT_EQ(read_file(path(file)), yesterday);
      EXPECT_EQ(file_faults::names_in(dir), (std::vector<std::string>{"staff.doc", "staff.xls"}));
      ASSERT_EQ(ui->progress_shown.size(), 1u);
      EXPECT_TRUE(ui->progress_shown[0].cancelled);
      EXPECT_EQ(static_cast<long>(ui->progress_shown[0].steps.size()), at + 1);
      ASSERT_FALSE(host::export_calls().empty());
      EXPECT_EQ(host::export_calls().back().result, -1);
      EXPECT_EQ(host::export_calls().back().reason, "The export was cancelled");
      EXPECT_EQ(w->dw_temp->last_error(), "The export was cancelled");
    }
  }
}

// The person is told only that the export failed; why is where the host reads it: the exported report's
// last_error() and the host's record of the export.
TEST_F(Export, AFailedExportSaysWhyWhereTheHostCanReadIt) {
  auto w = open_on(3);
  fs::create_directory(dir / "folder.xls");
  struct Case {
    const char* what;
    std::string full_path, file;
    std::string reason;
    bool exported;  // an export function ran
  };
  const Case cases[] = {
      {"a folder that is not there", path("no/such/folder/staff.xls"), "staff.xls",
       "Cannot write the export file \"" + path("no/such/folder/staff.xls") + "\": No such file or directory", true},
      {"a folder", path("folder.xls"), "folder.xls",
       "Cannot write the export file \"" + path("folder.xls") + "\": it is a folder", true},
      {"a name of no kind", path("staff.txt"), "staff.txt",
       "\"staff.txt\" ends in neither XLS nor DOC: no kind of file to export", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::export_calls().clear();
    ui->answer_message(1, "数据导出失败！");
    ui->answer_save_file(1, c.full_path, c.file);
    ASSERT_TRUE(choose(*w, "emp_name", &Set::m_dataexport));
    expect_last_message("警告信息", "数据导出失败！");
    // The print page is what the window exports while its preview box is enabled.
    EXPECT_EQ(w->dw_temp->last_error(), c.reason);
    if (c.exported) {
      ASSERT_EQ(host::export_calls().size(), 1u);
      EXPECT_EQ(host::export_calls()[0].result, -1);
      EXPECT_EQ(host::export_calls()[0].reason, c.reason);
    } else {
      EXPECT_TRUE(host::export_calls().empty());
    }
  }
}

// Exports with the user's rights, tried as an unprivileged user: the user's read-only file is refused and
// keeps its bytes; a file the user may write in a folder that takes no new file is written.
TEST_F(Export, AnExportIsWrittenWithTheUsersRights) {
  REQUIRE_UNPRIVILEGED_USER();
  const child_process::User user = *child_process::unprivileged_user();
  child_process::ReachableFolder top("export-rights");
  const std::string target = (top.path() / "staff.xls").string();
  auto staff = staff_store(20);
  auto excel = detail_rows();
  const std::string refused = "Cannot write the export file \"" + target + "\": Permission denied";
  for (const child_process::RightsCase& c : child_process::kRightsCases) {
    SCOPED_TRACE(c.what);
    const std::string failed =
        child_process::write_as_user(user, top.path(), target, c, "yesterday's export", [&](child_process::Checks& check) {
          check.expect_eq(host::gf_dw_to_excel_parm(*staff, target, excel), c.written ? 1 : -1, "the answer");
          if (!c.written) check.expect_eq(staff->last_error(), refused, "the reason");
        });
    EXPECT_EQ(failed, "");
    if (c.written) {
      EXPECT_EQ(workbook(target).rows.size(), 21u);  // the header and the rows
    } else {
      EXPECT_EQ(read_file(target), "yesterday's export");
    }
    EXPECT_EQ(file_faults::names_in(top.path()), std::vector<std::string>{"staff.xls"});
  }
}

// An export named in a folder open to all with the sticky bit (as /tmp), where a link by that name leads
// to a file of the user's: another user's link is refused, the user's own followed.
TEST_F(Export, AnotherUsersLinkInAFolderOpenToAllIsNotFollowed) {
  REQUIRE_ANOTHER_USER();
  const fs::path link = fs::path(path("shared")) / "staff.xls";
  auto staff = staff_store(20);
  auto excel = detail_rows();
  for (const child_process::LinkCase& c : child_process::kLinkCases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(child_process::plant_link(c, link, path("staff.xls"), "yesterday's export"), "");
    EXPECT_EQ(host::gf_dw_to_excel_parm(*staff, link.string(), excel), c.others ? -1 : 1);
    if (c.others) {
      EXPECT_EQ(staff->last_error(), "Cannot write the export file \"" + link.string() + "\": Permission denied");
      EXPECT_EQ(read_file(path("staff.xls")), "yesterday's export");
    } else {
      EXPECT_EQ(workbook(path("staff.xls")).rows.size(), 21u);  // the header and the rows
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(file_faults::names_in(link.parent_path()), std::vector<std::string>{"staff.xls"});
  }
}

// Under a file-size limit (ulimit -f) an export that would pass it fails: the host goes on (SIGXFSZ would
// have ended it) and the earlier file keeps its bytes.
TEST_F(Export, AFileSizeLimitFailsTheExportAndTheHostGoesOn) {
  const std::string target = path("staff.xls");
  std::ofstream(target, std::ios::binary) << "yesterday's export";
  auto big = staff_store(3000);
  auto excel = detail_rows();
  host::n_word_parm word;
  word.ib_header = word.ib_detail = true;
  const std::string failed = child_process::run([&](child_process::Checks& check) {
    child_process::limit_file_size(64 * 1024);
    check.expect_eq(host::gf_dw_to_excel_parm(*big, target, excel), -1, "Excel");
    check.expect_eq(big->last_error(), "Cannot write the export file \"" + target + "\": File too large", "its reason");
    check.expect_eq(host::gf_dw_to_word_parm(*big, path("staff.doc"), &word), -1, "Word");
  });
  EXPECT_EQ(failed, "");
  EXPECT_EQ(read_file(target), "yesterday's export");
  EXPECT_EQ(file_faults::names_in(dir), std::vector<std::string>{"staff.xls"});
}

// A name as long as a folder takes (81 Chinese characters and more, 250 bytes here) is exported and
// replaced like any other: the temporary's name does not make it too long.
TEST_F(Export, ANameOfTwoHundredFiftyBytesIsExported) {
  std::string name;
  for (int i = 0; i < 82; ++i) name += "账";
  name += ".xls";
  ASSERT_EQ(name.size(), 250u);
  auto excel = detail_rows();
  for (int rows : {5, 9}) {
    ASSERT_EQ(host::gf_dw_to_excel_parm(*staff_store(rows), path(name), excel), 1) << staff_store(rows)->last_error();
    EXPECT_EQ(workbook(path(name)).rows.size(), static_cast<std::size_t>(rows + 1));
  }
  EXPECT_EQ(file_faults::names_in(dir), std::vector<std::string>{name});
}

TEST_F(Export, ColumnUnderThePointerMakesNoDifference) {
  auto w = open_on(4);
  for (const char* object : {"salary", "emp_name_t", ""}) {
    ui->answer_message(1, "数据导出成功！");
    export_to(*w, std::string("c") + object + ".xls", object);
  }
  ASSERT_EQ(host::export_calls().size(), 3u);
  const std::string first = read_file(path("csalary.xls"));
  EXPECT_EQ(read_file(path("cemp_name_t.xls")), first);
  EXPECT_EQ(read_file(path("c.xls")), first);
}

TEST_F(Export, HiddenColumnsStayOutAndColumnsGoLeftToRight) {
  pb::DataWindow& host = host_report("d_staff", 2);
  host.modify("dept.visible=0");
  auto w = open_preview(pb::Value(host));
  w->dw_print->modify("emp_id.x=2000");
  pb::person::click(*w->cbx_preview);  // the print page takes the report's layout
  ui->answer_message(1, "数据导出成功！");
  // The report is hidden while the print page is shown: the export runs as the menu's entry would.
  ui->answer_save_file(1, path("moved.xls"), "moved.xls");
  m_print_popmenu menu;
  menu.parentwindow_ = w.get();
  pb::app().step([&] { menu.m_printset->m_dataexport->choose(); });
  Workbook wb = workbook(path("moved.xls"));
  EXPECT_EQ(wb.row_texts(0), (std::vector<std::string>{"姓名", "工资", "bonus", "pay", "工号"}));
  EXPECT_EQ(wb.row_texts(2), (std::vector<std::string>{"员工2", "1002", "10", "1012", "2"}));
}

// ---- The host's export functions, called directly

TEST_F(Export, GroupsSummaryAndHeaderFollowTheOptions) {
  pb::dw::add_search_directory(source_dir() + "/tests/fixtures/datawindows");
  pb::DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_grouped"), 1);
  ds.importstring("销售\t张三\n销售\t李四\n财务\t王五\n");
  auto all = std::make_unique<host::n_excel_parm>();
  all->ib_header = all->ib_detail = all->ib_group_header = all->ib_group_trailer = true;
  ASSERT_EQ(host::gf_dw_to_excel_parm(ds, path("g.xls"), all), 1);
  Workbook wb = workbook(path("g.xls"));
  std::vector<std::string> first_cells;
  for (std::size_t r = 0; r < wb.rows.size(); ++r) first_cells.push_back(wb.row_texts(r).at(0));
  EXPECT_EQ(first_cells, (std::vector<std::string>{"emp_name", "Dept 销售", "张三", "李四", "End 销售", "Dept 财务",
                                                   "王五", "End 财务"}));
  EXPECT_EQ(wb.sheet_name, "Sheet1");

  auto rows_only = std::make_unique<host::n_excel_parm>();
  rows_only->ib_detail = true;
  ASSERT_EQ(host::gf_dw_to_excel_parm(ds, path("r.xls"), rows_only), 1);
  wb = workbook(path("r.xls"));
  ASSERT_EQ(wb.rows.size(), 3u);
  EXPECT_EQ(wb.row_texts(2), (std::vector<std::string>{"王五"}));

  // No option object: the defaults, which write no line.
  std::unique_ptr<host::n_excel_parm> none;
  ASSERT_EQ(host::gf_dw_to_excel_parm(ds, path("n.xls"), none), 1);
  EXPECT_TRUE(workbook(path("n.xls")).rows.empty());
}

TEST_F(Export, AnyTextInTheReportArrivesIntactInBothFiles) {
  pb::DataStore ds;
  ds.set_dataobject("d_staff");
  const std::string odd = "<a href=\"x\">&'</a> {\\rtf} 𠀋 tab\there";
  ds.insertrow(0);
  ds.setitem(1, "emp_name", pb::Value(odd));
  ds.setitem(1, "dept", pb::Value(std::string("bad\x01\xff byte")));
  host::n_word_parm word;
  word.ib_header = word.ib_detail = true;
  ASSERT_EQ(host::gf_dw_to_word_parm(ds, path("odd.doc"), &word), 1);
  auto excel = std::make_unique<host::n_excel_parm>();
  excel->ib_detail = true;
  ASSERT_EQ(host::gf_dw_to_excel_parm(ds, path("odd.xls"), excel), 1);

  Workbook wb = workbook(path("odd.xls"));
  ASSERT_EQ(wb.rows.size(), 1u);
  EXPECT_EQ(wb.rows[0][1].text, odd);
  EXPECT_EQ(wb.rows[0][2].text, "bad\xef\xbf\xbd byte");  // the stray byte as U+FFFD, the control byte dropped
  RtfDocument doc = rtf(path("odd.doc"));
  ASSERT_EQ(doc.rows.size(), 2u);
  EXPECT_EQ(doc.rows[1].cells[1], odd);
}

// A grouped ledger with every kind of line, exported with every option: both files must stay exactly the
// known ones (tests/controls/fixtures), byte for byte.
TEST_F(Export, LedgerFilesAreExactlyTheKnownOnes) {
  pb::dw::add_search_directory(source_dir() + "/tests/fixtures/datawindows");
  pb::DataWindow dw("dw_ledger");
  dw.title = "销售台账 <A&B> {1}";
  ASSERT_EQ(dw.set_dataobject("d_ledger"), 1);
  static const char* const kCustomers[] = {"东方纺织厂", "华北机电有限公司", "A&B {\\} \"Co\" <x>"};
  static const char* const kGoods[] = {"轴承", "棉布", "电缆", "水泥"};
  std::string rows;
  for (int i = 1; i <= 14; ++i) {
    rows += kCustomers[(i - 1) * 3 / 14];
    rows += "\tXS" + std::to_string(20240100 + i) + "\t2024-05-" + (i < 10 ? "0" : "") + std::to_string(i) + "\t" +
            kGoods[i % 4] + "\t" + std::to_string(i * 7 % 50 + 1) + "\t" + std::to_string(i * 37 % 900 + 100) +
            (i % 2 ? ".5" : "") + "\n";
  }
  ASSERT_EQ(dw.importstring(rows), 14);
  auto excel = std::make_unique<host::n_excel_parm>();
  host::n_word_parm word;
  for (host::n_export_parm* o : {static_cast<host::n_export_parm*>(excel.get()), static_cast<host::n_export_parm*>(&word)})
    o->ib_detail = o->ib_footer = o->ib_group_header = o->ib_group_trailer = o->ib_header = o->ib_summary = true;
  ASSERT_EQ(host::gf_dw_to_excel_parm(dw, path("ledger.xls"), excel), 1);
  ASSERT_EQ(host::gf_dw_to_word_parm(dw, path("ledger.doc"), &word), 1);
  for (const char* name : {"ledger.xls", "ledger.doc"}) {
    const std::string known = read_file(source_dir() + "/tests/controls/fixtures/" + name);
    ASSERT_FALSE(known.empty()) << name;
    EXPECT_TRUE(read_file(path(name)) == known) << name << " differs from the known file";
  }
}

TEST_F(Export, ExcelCellIsANumberOnlyWhereTheObjectHoldsOne) {
  pb::dw::define("d_typed", R"j({
    "columns": [ { "name": "id", "type": "long" }, { "name": "code", "type": "char(30)" },
                 { "name": "amount", "type": "number" } ],
    "objects": [
      { "name": "id", "type": "column", "band": "detail", "x": 0, "width": 100 },
      { "name": "code", "type": "column", "band": "detail", "x": 100, "width": 100 },
      { "name": "amount", "type": "column", "band": "detail", "x": 200, "width": 100 },
      { "name": "padded", "type": "compute", "band": "detail", "x": 300, "width": 100, "expression": "'00' + id" },
      { "name": "code_again", "type": "compute", "band": "detail", "x": 400, "width": 100, "expression": "code" },
      { "name": "doubled", "type": "compute", "band": "detail", "x": 500, "width": 100, "expression": "amount * 2" },
      { "name": "as_text", "type": "compute", "band": "detail", "x": 600, "width": 100, "expression": "string(amount)" },
      { "name": "broken", "type": "compute", "band": "detail", "x": 700, "width": 100, "expression": "code * 2" } ]
  })j");
  pb::DataStore ds;
  ASSERT_EQ(ds.set_dataobject("d_typed"), 1);
  ASSERT_EQ(ds.importstring("1\t1e3\t2.5\n2\t12345678901234567890123\t-7\n"), 2);
  auto excel = std::make_unique<host::n_excel_parm>();
  excel->ib_detail = true;
  ASSERT_EQ(host::gf_dw_to_excel_parm(ds, path("typed.xls"), excel), 1);
  pb::dw::undefine("d_typed");

  auto cells = [](const std::vector<SheetCell>& row) {
    std::vector<std::string> out;
    for (const SheetCell& c : row) out.push_back(c.type + " " + c.text);
    return out;
  };
  Workbook wb = workbook(path("typed.xls"));
  ASSERT_EQ(wb.rows.size(), 2u);
  EXPECT_EQ(cells(wb.rows[0]), (std::vector<std::string>{"Number 1", "String 1e3", "Number 2.5", "String 001",
                                                         "String 1e3", "Number 5", "String 2.5", "String "}));
  EXPECT_EQ(cells(wb.rows[1]),
            (std::vector<std::string>{"Number 2", "String 12345678901234567890123", "Number -7", "String 002",
                                      "String 12345678901234567890123", "Number -14", "String -7", "String "}));
}

TEST_F(Export, WordFileEscapesEveryControlCharacter) {
  struct Case {
    std::string text;
    std::string read_back;
  } cases[] = {
      {std::string("T\0a\x7f" "b", 5), std::string("T\0a\x7f" "b", 5)},
      {"\x01\x1f\x1b[0m", "\x01\x1f\x1b[0m"},
      {"lone\rCR", "lone\rCR"},
      {"two\r\nlines\n", "two\nlines\n"},  // CR LF is one line end
  };
  pb::DataStore ds;
  ds.set_dataobject("d_staff");
  for (const Case& c : cases) ds.setitem(ds.insertrow(0), "emp_name", pb::Value(c.text));
  host::n_word_parm word;
  word.ib_detail = true;
  ASSERT_EQ(host::gf_dw_to_word_parm(ds, path("control.doc"), &word), 1);

  const std::string bytes = read_file(path("control.doc"));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    EXPECT_TRUE((b >= 0x20 && b < 0x7F) || b == '\n') << "raw byte " << int(b) << " at " << i;
  }
  RtfDocument doc = rtf(path("control.doc"));
  ASSERT_EQ(doc.rows.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(doc.rows[i].cells.at(1), cases[i].read_back) << i;
}

// The file is written as the report is read: a write that fails part way leaves no file cut short.
TEST_F(Export, ExportThatFailsPartWayLeavesNoFile) {
  // The disk takes no more than 64 KB: the first pieces of the file are written, then a write fails.
  auto big = staff_store(3000);
  ASSERT_EQ(big->rowcount(), 3000);
  auto excel = std::make_unique<host::n_excel_parm>();
  excel->ib_detail = true;
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int rc = host::gf_dw_to_excel_parm(*big, path("big.xls"), excel);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(rc, -1);
  EXPECT_FALSE(fs::exists(path("big.xls")));
  ASSERT_EQ(host::export_calls().back().result, -1);

  // With room again the same export is whole.
  ASSERT_EQ(host::gf_dw_to_excel_parm(*big, path("big.xls"), excel), 1);
  EXPECT_EQ(workbook(path("big.xls")).rows.size(), 3000u);

  // A device that takes nothing fails the export, and is no file to remove.
  fs::create_symlink("/dev/full", path("full.xls"));
  EXPECT_EQ(host::gf_dw_to_excel_parm(*big, path("full.xls"), excel), -1);
  EXPECT_TRUE(fs::is_symlink(path("full.xls")));
  EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(Export, EmptyReportWritesItsHeaderAndRelativePathsStartAtTheCurrentDirectory) {
  pb::DataStore ds;
  ds.set_dataobject("d_staff");
  pb::changedirectory(dir.string());
  auto excel = detail_rows();
  ASSERT_EQ(host::gf_dw_to_excel_parm(ds, "sub\\..\\empty.xls", excel), 1);
  Workbook wb = workbook(path("empty.xls"));
  ASSERT_EQ(wb.rows.size(), 1u);
  EXPECT_EQ(wb.row_texts(0), kStaffHeader);
  EXPECT_EQ(host::gf_dw_to_excel_parm(ds, "", excel), -1);
}

// A file name that is a FIFO: its reader gets the file as it is written; no reader, or a reader that goes
// away early, fails the export in bounded time, and SIGPIPE never reaches the host.
TEST_F(Export, APipeAsTheFileNameNeitherHoldsNorKillsTheHost) {
  auto big = staff_store(3000);
  auto excel = detail_rows();
  host::n_word_parm word;
  word.ib_header = word.ib_detail = true;
  struct Case {
    const char* what;
    bool to_word;
    int reader;  // -1 none, -2 one that never reads, 0 reads everything, n reads n bytes and goes away
    int answer;
  };
  const Case cases[] = {
      {"Excel, a reader that reads it all", false, 0, 1},
      {"Word, a reader that never reads", true, -2, -1},
      {"Word, a reader that reads it all", true, 0, 1},
      {"Excel, no reader", false, -1, -1},
      {"Excel, a reader that goes away after 1000 bytes", false, 1000, -1},
      {"Word, a reader that goes away after 1000 bytes", true, 1000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file_faults::Fifo fifo(dir / "export.pipe");
    if (c.reader >= 0) fifo.read(c.reader == 0 ? std::string::npos : static_cast<std::size_t>(c.reader));
    if (c.reader == -2) fifo.hold();
    int rc = 0;
    EXPECT_LT(file_faults::seconds_taken([&] {
                rc = c.to_word ? host::gf_dw_to_word_parm(*big, fifo.path().string(), &word)
                               : host::gf_dw_to_excel_parm(*big, fifo.path().string(), excel);
              }),
              file_faults::kComesBackWithin);
    EXPECT_EQ(rc, c.answer);
    EXPECT_TRUE(file_faults::sigpipe_untouched());
    EXPECT_TRUE(fs::is_fifo(fifo.path()));
    const std::string got = fifo.received();
    if (c.reader == 0 && !c.to_word) {
      const std::string copy = path("copy.xls");
      std::ofstream(copy, std::ios::binary) << got;
      EXPECT_EQ(workbook(copy).rows.size(), 3001u);
    }
    if (c.reader == 0 && c.to_word) {
      std::string error;
      const auto doc = read_rtf(got, &error);
      ASSERT_TRUE(doc.has_value()) << error;
      EXPECT_EQ(doc->rows.size(), 3001u);
    }
  }
}

// A disk that fills while the export is written: the earlier export stays byte for byte and nothing
// half-written is left beside it; with room again the export is whole.
TEST_F(Export, AFullDiskKeepsTheEarlierExportByteForByte) {
  file_faults::SmallDisk disk(2 << 20);
  REQUIRE_SMALL_DISK(disk);
  const std::string target = (disk.path() / "staff.xls").string();
  auto excel = detail_rows();
  ASSERT_EQ(host::gf_dw_to_excel_parm(*staff_store(3000), target, excel), 1);
  const std::string yesterday = read_file(target);

  auto today = staff_store(3000, "Sales");
  disk.fill();
  disk.free(yesterday.size() / 2);
  EXPECT_EQ(host::gf_dw_to_excel_parm(*today, target, excel), -1);
  EXPECT_EQ(read_file(target), yesterday);
  EXPECT_EQ(file_faults::names_in(disk.path()), (std::vector<std::string>{".filler", "staff.xls"}));

  disk.empty();
  ASSERT_EQ(host::gf_dw_to_excel_parm(*today, target, excel), 1);
  EXPECT_EQ(workbook(target).rows.size(), 3001u);
  EXPECT_EQ(workbook(target).row_texts(1).at(2), "Sales");
  EXPECT_EQ(file_faults::names_in(disk.path()), (std::vector<std::string>{"staff.xls"}));
}

// The process is killed (kill -9) in the middle of an export: the earlier file is whole and no temporary
// file is left; a temporary of that name that a killed writer did leave is removed by the next export,
// while one a living writer holds stays.
TEST_F(Export, AKilledExportLeavesTheEarlierFileWholeAndNoTemporary) {
  auto excel = detail_rows();
  const std::string target = path("staff.xls");
  ASSERT_EQ(host::gf_dw_to_excel_parm(*staff_store(10), target, excel), 1);
  const std::string yesterday = read_file(target);
  auto huge = staff_store(200000);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::gf_dw_to_excel_parm(*huge, target, excel);
    ::_exit(0);
  }
  // Killed once it has written part of the new file (a descriptor of the child's open on it, not empty).
  bool caught = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!caught && std::chrono::steady_clock::now() < deadline) {
    const fs::path fds = "/proc/" + std::to_string(child) + "/fd";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fds, ec)) {
      const std::string link = fs::read_symlink(e.path(), ec).string();
      struct stat st {};
      if (link.rfind(dir.string() + "/", 0) == 0 && link != target && ::stat(e.path().c_str(), &st) == 0 &&
          st.st_size > 0)
        caught = true;
    }
    if (!caught) ::usleep(1000);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(caught) << "the child never wrote";
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(read_file(target), yesterday);
  EXPECT_EQ(file_faults::names_in(dir), (std::vector<std::string>{"staff.xls"}));

  // Temporaries as a writer killed between naming its file and putting it in place leaves them.
  std::ofstream(path(".staff.xls.part-Stale1")) << "cut short";
  const int held = ::open(path(".staff.xls.part-Held22").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_EQ(host::gf_dw_to_excel_parm(*staff_store(20), target, excel), 1);
  EXPECT_EQ(workbook(target).rows.size(), 21u);
  EXPECT_EQ(file_faults::names_in(dir), (std::vector<std::string>{".staff.xls.part-Held22", "staff.xls"}));
  ::close(held);
}

}  // namespace
}  // namespace printer::testing
