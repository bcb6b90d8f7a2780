#include <sys/wait.h>

#include <set>

#include "template_support.h"

namespace printer::testing {
namespace {

using Save = TemplateTest;

TEST_F(Save, FirstSaveStoresPrintSettingsTitlesAndDetailColumns) {
  auto w = open_preview(host_report());
  ASSERT_TRUE(w.valid());
  pb::DataWindow& r = *w->dw_print;
  r.object("datawindow.print.margin.left") = pb::Value(150);
  r.object("datawindow.print.margin.top") = pb::Value(100);
  r.object("datawindow.print.margin.right") = pb::Value(120);
  r.object("datawindow.print.margin.bottom") = pb::Value(90);
  r.object("datawindow.print.copies") = pb::Value(2);
  r.object("datawindow.print.page.range") = pb::Value("1-3");
  r.object("datawindow.print.page.rangeinclude") = pb::Value(1);

  save_new(*w, "工资模板");
  ASSERT_EQ(ui->messages.size(), 1u);
  EXPECT_EQ(ui->messages[0].title, "提示");
  EXPECT_EQ(w->ii_report_num, 1);
  EXPECT_EQ(host::w_modelname::openings(), 1);
  EXPECT_EQ(host::w_savemodelchoose::openings(), 0);
  EXPECT_FALSE(host::sqlca.in_transaction());

  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  const StoredRow& row = h[0];
  // The print page as the preview built it: titles from the report's title and the host's name, the
  // title objects where the print page's design puts them; widths and heights in pixels.
  const std::map<std::string, long> numbers = {
      {"report_id", 1},       {"report_num", 1},       {"pagesize", 9},
      {"orientation", 2},     {"pageleft", 150},       {"pagetop", 100},
      {"pageright", 120},     {"pagebottom", 90},      {"units", 0},
      {"rangeinclude", 1},    {"copies", 2},           {"mainsize", 18},
      {"subsize", 12},        {"datesize", 12},        {"maintitleleft", 517},
      {"maintitletop", 80},   {"maintitlewidth", 521}, {"maintitleheight", 27},
      {"subtitleleft", 46},   {"subtitletop", 312},    {"subtitlewidth", 386},
      {"subtitleheight", 18}, {"dateleft", 2395},      {"datetop", 312},
      {"datewidth", 218},     {"dateheight", 18},      {"pageindexleft", 887},
      {"pageindextop", 4},    {"pageindexwidth", 366}, {"pageindexheight", 19}};
  for (const auto& [column, value] : numbers) EXPECT_EQ(integer(row, column), value) << column;
  const std::map<std::string, std::string> texts = {
      {"report_object", "d_payroll"}, {"pagerange", "1-3"},        {"printfilename", ""}, {"maintitle", "员工工资表"},
      {"subtitle", "某某公司"},       {"mainfont", "楷体_GB2312"}, {"subfont", "宋体"},   {"datefont", "宋体"},
      {"report_name", "工资模板"}};
  for (const auto& [column, value] : texts) EXPECT_EQ(text(row, column), value) << column;

  // Columns and computed fields of the detail band in object-list order: not the header texts, the
  // detail text, the summary field, nor the object named like the walk's end marker.
  auto cols = column_rows(1, 1);
  std::vector<std::string> names;
  for (const auto& c : cols) names.push_back(text(c, "colname"));
  EXPECT_EQ(names, (std::vector<std::string>{"emp_id", "emp_name", "dept", "salary", "bonus", "pay"}));
  for (std::size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(integer(cols[i], "column_id"), static_cast<long>(i + 1));
}

TEST_F(Save, ColumnRowsKeepEachColumnsLayoutAndHiddenOnesLoseWidthAndX) {
  auto w = open_preview(host_report());
  pb::DataWindow& r = *w->dw_print;
  ASSERT_EQ(r.modify("dept.visible=0 bonus.visible=0"), "");
  ASSERT_EQ(r.modify("emp_name.x=230 emp_name.width=704 emp_name.color=255 emp_name.alignment=2 "
                     "emp_name.font.face='黑体' emp_name.font.height=-11 emp_name.font.weight=700 "
                     "emp_name.font.italic=1 emp_name.font.underline=1 emp_name.font.strikethrough=1"),
            "");
  save_new(*w, "列");

  auto cols = column_rows(1, 1);
  ASSERT_EQ(cols.size(), 6u);
  const StoredRow& name = cols[1];
  EXPECT_EQ(text(name, "colname"), "emp_name");
  const std::map<std::string, long> numbers = {{"colvisible", 1},   {"colwidth", 154},   {"colx", 230},
                                               {"coly", 4},         {"alignment", 2},    {"fontitalic", 1},
                                               {"fontsize", 11},    {"fontWeight", 700}, {"fontstrikethrough", 1},
                                               {"fontunderline", 1}};
  for (const auto& [column, value] : numbers) EXPECT_EQ(integer(name, column), value) << column;
  EXPECT_EQ(text(name, "color"), "255");
  EXPECT_EQ(text(name, "fontface"), "黑体");

  for (std::size_t i : {2u, 4u}) {
    SCOPED_TRACE(text(cols[i], "colname"));
    EXPECT_EQ(integer(cols[i], "colvisible"), 0);
    EXPECT_EQ(integer(cols[i], "colwidth"), 0);
    EXPECT_EQ(integer(cols[i], "colx"), 0);
    EXPECT_EQ(integer(cols[i], "coly"), 4);  // the rest as for a visible column
  }
  EXPECT_EQ(integer(cols[3], "alignment"), 1);
}

TEST_F(Save, FontHeightsAreStoredWithTheirSignAndEveryDigit) {
  auto w = open_preview(host_report());
  // Points are negative heights (stored as the positive point size); a positive height is pixels.
  struct Case {
    const char* height;
    long stored;
  } cases[] = {{"-18", 18}, {"-105", 105}, {"12", -12}, {"-7", 7}};
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    ASSERT_EQ(w->dw_temp->modify(std::string("title_sub.font.height=") + pb::quote(c.height)), "");
    ASSERT_EQ(w->dw_print->modify(std::string("salary.font.height=") + pb::quote(c.height)), "");
    if (first) {
      save_new(*w, "字号");
      first = false;
    } else {
      choose("overriding");
      expect_message("保存成功！");
      click_save(*w);
    }
    auto h = headers();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(integer(h[0], "subsize"), c.stored);
    EXPECT_EQ(integer(column_rows(1, 1)[3], "fontsize"), c.stored);

    // Applied back, each height is the one saved.
    w->dw_temp->modify("title_sub.font.height=-1");
    w->dw_print->modify("salary.font.height=-1");
    apply(*w, 1, 1);
    EXPECT_EQ(w->dw_temp->describe("title_sub.font.height"), c.height);
    EXPECT_EQ(w->dw_print->describe("salary.font.height"), c.height);
  }
}

TEST_F(Save, NewTemplatesTakeTheNextNumberOfTheSharedSequence) {
  // Numbers 1, 2 and 5 of report id 1 belong to other reports; report id 2 has its own numbers.
  run_elsewhere(
      {"INSERT INTO report_setting (report_id, report_num, report_object, report_name) "
       "VALUES (1, 1, 'd_stock', 'a'), (1, 2, 'd_stock', 'b'), (1, 5, 'd_other', 'c'), "
       "(2, 9, 'd_payroll', 'd')"});
  auto w = open_preview(host_report());
  save_new(*w, "第六");
  EXPECT_EQ(w->ii_report_num, 6);
  auto h = headers();
  ASSERT_EQ(h.size(), 5u);
  EXPECT_EQ(integer(h[3], "report_num"), 6);
  EXPECT_EQ(text(h[3], "report_name"), "第六");
  EXPECT_EQ(column_rows(1, 6).size(), 6u);

  // Save as goes on from the highest number, whoever saved it.
  run_elsewhere({"INSERT INTO report_setting (report_id, report_num, report_object) VALUES (1, 8, 'd_other')"});
  choose("saveas");
  type_name("第九");
  expect_message("保存成功！");
  click_save(*w);
  EXPECT_EQ(w->ii_report_num, 9);
  EXPECT_EQ(column_rows(1, 9).size(), 6u);
}

TEST_F(Save, OverwriteReplacesTheTemplateAndKeepsItsNameSaveAsLeavesItAlone) {
  auto w = open_preview(host_report());
  save_new(*w, "甲");
  auto first_header = headers();

  // Overwrite: no name is asked; the stored rows are replaced, not added to.
  w->dw_print->modify("emp_name.width=352");
  w->dw_temp->modify("title_main.text='新的标题'");
  choose("overriding");
  expect_message("保存成功！");
  click_save(*w);
  EXPECT_EQ(host::w_modelname::openings(), 1);
  EXPECT_EQ(w->ii_report_num, 1);
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(text(h[0], "report_name"), "甲");
  EXPECT_EQ(text(h[0], "maintitle"), "新的标题");
  auto cols = column_rows(1, 1);
  ASSERT_EQ(cols.size(), 6u);
  EXPECT_EQ(integer(cols[1], "colwidth"), 77);
  const auto template_one = std::make_pair(headers(), column_rows(1, 1));

  // Save as: a new number and the name typed now, even one already used; template 1 stays as it was.
  w->dw_print->modify("emp_name.width=704");
  choose("saveas");
  type_name("甲");
  expect_message("保存成功！");
  click_save(*w);
  EXPECT_EQ(w->ii_report_num, 2);
  h = headers();
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0], template_one.first[0]);
  EXPECT_EQ(column_rows(1, 1), template_one.second);
  EXPECT_EQ(text(h[1], "report_name"), "甲");
  EXPECT_EQ(integer(column_rows(1, 2)[1], "colwidth"), 154);
}

TEST_F(Save, CancelledDialogsSaveNothingAndShowNothing) {
  auto w = open_preview(host_report());
  // No name: "", "error", or the dialog's close box.
  for (const char* answer : {"", "error"}) {
    type_name(answer);
    click_save(*w);
  }
  ui->on_modal("w_modelname", [](pb::Window& d) { pb::person::close_box(d); });
  click_save(*w);
  EXPECT_EQ(host::w_modelname::openings(), 3);
  EXPECT_EQ(w->ii_report_num, 0);
  EXPECT_TRUE(headers().empty());
  EXPECT_TRUE(ui->messages.empty());

  save_new(*w, "乙");
  const auto before = std::make_pair(headers(), column_rows(1, 1));
  w->dw_print->modify("emp_name.width=352");
  // Any other choice, the close box ("cancel") included, and a save as without a name.
  for (const char* answer : {"", "cancel", "Overriding", "save as"}) {
    choose(answer);
    click_save(*w);
  }
  ui->on_modal("w_savemodelchoose", [](pb::Window& d) { pb::person::close_box(d); });
  click_save(*w);
  choose("saveas");
  type_name("");
  click_save(*w);
  EXPECT_EQ(w->ii_report_num, 1);
  EXPECT_EQ(std::make_pair(headers(), column_rows(1, 1)), before);
  EXPECT_EQ(ui->messages.size(), 1u);
}

TEST_F(Save, ANameOfBlanksIsANameAndAnOverwriteWithoutHeaderRowStoresAnEmptyName) {
  auto w = open_preview(host_report());
  save_new(*w, "   ");
  EXPECT_EQ(text(headers()[0], "report_name"), "   ");

  run_elsewhere({"DELETE FROM report_setting"});
  choose("overriding");
  expect_message("保存成功！");
  click_save(*w);
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(text(h[0], "report_name"), "");
  EXPECT_EQ(column_rows(1, 1).size(), 6u);
}

TEST_F(Save, OverwriteRemovesEveryHeaderRowOfTheKeyAndKeepsTheLastName) {
  auto w = open_preview(host_report());
  save_new(*w, "甲");
  // Another tool added rows under the same key: two more header rows and column rows of other columns.
  run_elsewhere(
      {"INSERT INTO report_setting (report_id, report_num, report_name) VALUES (1, 1, '乙'), (1, 1, '丙')",
       "INSERT INTO report_setting_column (report_id, report_num, colname) VALUES (1, 1, 'item'), (1, 1, 'qty')"});
  choose("overriding");
  expect_message("保存成功！");
  click_save(*w);
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(text(h[0], "report_name"), "丙");
  auto cols = column_rows(1, 1);
  ASSERT_EQ(cols.size(), 6u);
  EXPECT_EQ(text(cols[0], "colname"), "emp_id");
}

TEST_F(Save, AReportWithNothingInItsDetailBandStillSavesItsHeader) {
  // A column and a computed field in the header band and a text in the detail band: no column row.
  auto* notes = sheet->create_control<pb::DataWindow>("dw_notes");
  notes->set_dataobject("d_notes");
  notes->importstring("甲\n乙\n");
  auto w = open_preview(*notes);
  save_new(*w, "备注");
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(text(h[0], "report_object"), "d_notes");
  EXPECT_TRUE(column_rows(1, 1).empty());
}

TEST_F(Save, AnotherReportsTemplatesStayUntouched) {
  auto stock = open_preview(host_report("d_stock"));
  save_new(*stock, "库存");
  close_preview(stock);
  const auto stock_template = std::make_pair(headers(), column_rows(1, 1));
  ASSERT_EQ(stock_template.second.size(), 2u);

  auto w = open_preview(host_report());
  save_new(*w, "工资");
  EXPECT_EQ(w->ii_report_num, 2);
  choose("overriding");
  expect_message("保存成功！");
  click_save(*w);
  choose("saveas");
  type_name("工资二");
  expect_message("保存成功！");
  click_save(*w);
  EXPECT_EQ(w->ii_report_num, 3);

  auto h = headers();
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0], stock_template.first[0]);
  EXPECT_EQ(column_rows(1, 1), stock_template.second);
  EXPECT_EQ(text(h[1], "report_object"), "d_payroll");
  EXPECT_EQ(text(h[2], "report_object"), "d_payroll");
}

TEST_F(Save, HostileNamesAndTitlesAreStoredAndAppliedAsText) {
  const std::string name = "x'); DROP TABLE report_setting; --\t\"~'\n";
  const std::string title = "员工' title_sub.text='被改' current_date.text='x";
  const std::string subtitle = "公司\"~'\t~n结束";
  auto w = open_preview(host_report());
  ASSERT_EQ(w->dw_temp->modify("title_main.text=" + pb::quote(title) + " title_sub.text=" + pb::quote(subtitle)), "");
  save_new(*w, name);
  auto h = headers();
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(text(h[0], "report_name"), name);
  EXPECT_EQ(text(h[0], "maintitle"), title);
  EXPECT_EQ(text(h[0], "subtitle"), subtitle);
  close_preview(w);

  auto fresh = open_preview(host_report());
  const std::string date = fresh->dw_temp->describe("current_date.text");
  apply(*fresh, 1, 1);
  EXPECT_EQ(fresh->dw_temp->describe("title_main.text"), title);
  EXPECT_EQ(fresh->dw_temp->describe("title_sub.text"), subtitle);
  EXPECT_EQ(fresh->dw_temp->describe("current_date.text"), date);
}

// Two hosts save templates into one database at the same time, each as a person would, save after save:
// every save waits for the other host's to end, none fails and no number is taken twice.
TEST_F(Save, TwoProcessesSavingIntoOneStoreAtOnceLoseNoSave) {
  constexpr int kEach = 200;
  // Each process saves through a connection of its own, with the run time's usual wait for a lock.
  auto save_all = [&]() -> int {
    host::sqlca.BusyTimeout = 5000;
    if (host::connect_database(database) != 0) return 255;
    auto w = open_preview(host_report());
    for (int i = 0; i < kEach; ++i) {
      if (w->ii_report_num != 0) choose("saveas");  // after a first template that was stored
      type_name("模板" + std::to_string(i));
      ui->answer_message(1);
      click_save(*w);
    }
    int saved = 0;
    for (const auto& m : ui->messages) saved += m.text == "保存成功！";
    return kEach - saved;
  };
  host::sqlca.disconnect();  // a connection is never carried into a child process
  pid_t children[2];
  for (pid_t& child : children) {
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(save_all());
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed";
  }

  auto h = headers();
  ASSERT_EQ(h.size(), 2u * kEach);
  std::set<long> numbers;
  for (const StoredRow& row : h) numbers.insert(integer(row, "report_num"));
  EXPECT_EQ(numbers.size(), 2u * kEach);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
  EXPECT_EQ(stored("SELECT report_num FROM report_setting_column").size(), 2u * kEach * 6);
}

}  // namespace
}  // namespace printer::testing
