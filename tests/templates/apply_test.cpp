/*
 * Exercises applying a stored print template to an open preview window and checks what reaches the
 * report (dw_print) and the print page (dw_temp). Templates come either from saving a changed
 * layout through the window or from SQL written straight into the two template tables; the apply
 * then names them by report id and template number. Most checks photograph a fixed list of
 * properties before and after and compare the two. Around that, the tests watch the transaction,
 * the redraw state, the page indicator and the error list, since an apply has to leave those right
 * whether it succeeds or fails.
 */
#include "template_support.h"

namespace printer::testing {
namespace {

using Apply = TemplateTest;

// Takes a snapshot keyed by property name, so two snapshots of the same list can be compared whole
// or looked up one property at a time. The values are the texts that describe returns, which is
// why expected numbers in these tests are strings.
std::map<std::string, std::string> read(const pb::DataWindowBase& dw, const std::vector<std::string>& properties) {
  std::map<std::string, std::string> out;
  for (const auto& p : properties) out[p] = dw.describe(p);
  return out;
}

// Report properties that a template must restore. For dept only the visibility is listed: applying
// a hidden column sets its width and x to 0, so those two would not survive a round trip and are
// checked separately.
const std::vector<std::string> kReportProperties = {"datawindow.print.paper.size",
                                                    "datawindow.print.orientation",
                                                    "datawindow.print.margin.left",
                                                    "datawindow.print.margin.top",
                                                    "datawindow.print.margin.right",
                                                    "datawindow.print.margin.bottom",
                                                    "datawindow.print.copies",
                                                    "datawindow.print.page.range",
                                                    "datawindow.print.page.rangeinclude",
                                                    "datawindow.print.filename",
                                                    "emp_id.x",
                                                    "emp_id.width",
                                                    "emp_name.x",
                                                    "emp_name.width",
                                                    "emp_name.y",
                                                    "emp_name.visible",
                                                    "emp_name.color",
                                                    "emp_name.alignment",
                                                    "emp_name.font.face",
                                                    "emp_name.font.height",
                                                    "emp_name.font.weight",
                                                    "emp_name.font.italic",
                                                    "emp_name.font.underline",
                                                    "emp_name.font.strikethrough",
                                                    "salary.x",
                                                    "salary.width",
                                                    "salary.alignment",
                                                    "pay.x",
                                                    "pay.width",
                                                    "pay.color",
                                                    "dept.visible"};
// Properties of the print page, read from dw_temp rather than dw_print. For current_date and
// pagefooter the text is left out and only font or geometry is compared.
const std::vector<std::string> kPageProperties = {"title_main.text",
                                                  "title_main.font.face",
                                                  "title_main.font.height",
                                                  "title_main.x",
                                                  "title_main.y",
                                                  "title_main.width",
                                                  "title_main.height",
                                                  "title_sub.text",
                                                  "title_sub.font.face",
                                                  "title_sub.font.height",
                                                  "title_sub.x",
                                                  "title_sub.y",
                                                  "title_sub.width",
                                                  "title_sub.height",
                                                  "current_date.font.face",
                                                  "current_date.font.height",
                                                  "current_date.x",
                                                  "current_date.y",
                                                  "current_date.width",
                                                  "current_date.height",
                                                  "pagefooter.x",
                                                  "pagefooter.y",
                                                  "pagefooter.width",
                                                  "pagefooter.height"};

// A layout a person made: every value one a template keeps exactly (widths in whole pixels).
void change_layout(w_print_preview& w) {
  // The ASSERT checks below leave only this helper when they fail, not the calling test, which
  // would carry on with a half-changed layout.
  pb::DataWindow& r = *w.dw_print;
  r.object("datawindow.print.paper.size") = pb::Value(8);
  r.object("datawindow.print.orientation") = pb::Value(1);
  r.object("datawindow.print.margin.left") = pb::Value(200);
  r.object("datawindow.print.margin.top") = pb::Value(120);
  r.object("datawindow.print.margin.right") = pb::Value(180);
  r.object("datawindow.print.margin.bottom") = pb::Value(100);
  r.object("datawindow.print.copies") = pb::Value(3);
  r.object("datawindow.print.page.range") = pb::Value("2-4");
  r.object("datawindow.print.page.rangeinclude") = pb::Value(2);
  r.object("datawindow.print.filename") = pb::Value("工资.prn");
  // Widths pass through pixels at 32 units to 7 pixels, so multiples of 32 come back unchanged:
  // 704 units are 154 pixels, and 154 * 32 / 7 is 704 again. Another width could return slightly
  // smaller. An empty result from modify means that every assignment was accepted.
  ASSERT_EQ(r.modify("dept.visible=0 emp_id.x=32 emp_id.width=160 emp_name.x=224 emp_name.width=704 "
                     "emp_name.y=8 emp_name.color=255 emp_name.alignment=2 emp_name.font.face='黑体' "
                     "emp_name.font.height=-11 emp_name.font.weight=700 emp_name.font.italic=1 "
                     "emp_name.font.underline=1 emp_name.font.strikethrough=1 salary.x=960 salary.width=480 "
                     "salary.alignment=2 pay.x=1472 pay.width=320 pay.color=16711680"),
            "");
  ASSERT_EQ(w.dw_temp->modify("title_main.text='二〇二四年工资' title_main.font.face='黑体' "
                              "title_main.font.height=-22 title_main.x=600 title_main.y=60 "
                              "title_main.width=2016 title_main.height=120 title_sub.text='财务部' "
                              "title_sub.font.face='仿宋' title_sub.font.height=-10 title_sub.x=64 "
                              "title_sub.y=300 title_sub.width=1600 title_sub.height=64 "
                              "current_date.font.face='楷体' current_date.font.height=-9 current_date.x=2400 "
                              "current_date.y=300 current_date.width=960 current_date.height=64 "
                              "pagefooter.x=900 pagefooter.y=8 pagefooter.width=1600 pagefooter.height=80"),
            "");
}

// Builds the expected indicator from the view's own page numbers, so the tests need no fixed page
// counts. The caller must pass the DataWindow on show: dw_temp when the preview box is ticked,
// otherwise dw_print.
std::string indicator(const pb::DataWindow& view) {
  return "第" + std::to_string(view.current_page()) + "页（共" + std::to_string(view.page_count()) + "页）";
}

TEST_F(Apply, RoundTripRestoresTheLayoutOnAFreshlyOpenedReport) {
  pb::DataWindow& host = host_report();
  auto w = open_preview(host);
  change_layout(*w);
  // Both snapshots are taken before the window closes, because they are the reference for the
  // windows opened later.
  const auto report = read(*w->dw_print, kReportProperties);
  const auto page = read(*w->dw_temp, kPageProperties);
  save_new(*w, "全套");
  close_preview(w);

  // The same stored template is applied once per display mode, each time in a new window on the
  // same host report.
  for (bool preview_box : {false, true}) {
    SCOPED_TRACE(preview_box);
    auto fresh = open_preview(host);
    ASSERT_TRUE(fresh.valid());
    // Guards the comparison below: if a new window already had the saved layout, an apply that did
    // nothing would pass. In the second round it also shows that the first apply did not carry
    // over into the host's report.
    ASSERT_NE(read(*fresh->dw_print, kReportProperties), report);
    fresh->cbx_preview->checked = preview_box;
    apply(*fresh, 1, 1);

    auto after = read(*fresh->dw_print, kReportProperties);
    for (const auto& p : kReportProperties) EXPECT_EQ(after[p], report.at(p)) << p;
    auto page_after = read(*fresh->dw_temp, kPageProperties);
    for (const auto& p : kPageProperties) EXPECT_EQ(page_after[p], page.at(p)) << p;
    // A hidden column comes back hidden, without width or place.
    EXPECT_EQ(fresh->dw_print->describe("dept.width"), "0");
    EXPECT_EQ(fresh->dw_print->describe("dept.x"), "0");
    EXPECT_TRUE(fresh->dw_print->redraw());

    pb::DataWindow& view = preview_box ? *fresh->dw_temp : *fresh->dw_print;
    EXPECT_EQ(fresh->st_page->text, indicator(view));
    // With the box ticked the user sees the print page, which holds its own nested copy of the
    // report. Changing dw_print alone is not enough, so the copy and the page's own paper settings
    // are checked as well.
    if (preview_box) {
      // The print page was rebuilt from the report.
      auto rpt = nested(*fresh);
      EXPECT_EQ(rpt->describe("emp_name.width"), "704");
      EXPECT_EQ(rpt->describe("emp_name.font.face"), "黑体");
      EXPECT_EQ(rpt->describe("dept.visible"), "0");
      EXPECT_EQ(fresh->dw_temp->describe("datawindow.print.paper.size"), "8");
      EXPECT_EQ(fresh->dw_temp->describe("datawindow.print.orientation"), "1");
    }
    close_preview(fresh);
  }
}

TEST_F(Apply, PageIndicatorCountsThePagesOfTheNewPaper) {
  pb::DataWindow& host = host_report("d_payroll", 200);
  auto w = open_preview(host);
  w->dw_print->object("datawindow.print.paper.size") = pb::Value(8);  // A3
  save_new(*w, "A3");
  close_preview(w);

  auto fresh = open_preview(host);
  // Both checks at the end are needed. The changed text proves that the paper size altered the
  // page count, and the match with indicator proves that the new text is right; with equal counts
  // on both papers a stale text would pass the second check alone.
  const std::string before = fresh->st_page->text;
  apply(*fresh, 1, 1);
  EXPECT_NE(fresh->st_page->text, before);
  EXPECT_EQ(fresh->st_page->text, indicator(*fresh->dw_print));
}

TEST_F(Apply, LeavesTheHostsTransactionOpenWithItsWork) {
  auto w = open_preview(host_report());
  save_new(*w, "甲");
  // With no work of the host's pending, the apply's reads keep no transaction (and no lock) open.
  apply(*w, 1, 1);
  EXPECT_FALSE(host::sqlca.in_transaction());
  run_elsewhere({"INSERT INTO report_setting (report_id, report_num) VALUES (3, 3)"});

  ASSERT_EQ(host::sqlca.execute("CREATE TABLE host_work (n INTEGER)"), 0);
  // The table is committed first so that the insert is the only pending work. The later look from
  // outside then finds an existing but empty table instead of failing on an unknown one.
  ASSERT_EQ(host::sqlca.commit(), 0);
  ASSERT_EQ(host::sqlca.execute("INSERT INTO host_work VALUES (1)"), 0);

  apply(*w, 1, 1);
  EXPECT_TRUE(host::sqlca.in_transaction());
  std::vector<pb::SqlValue> into;
  // Read through the host's own connection, which sees its uncommitted row: a count of 1 means the
  // apply did not roll it back. The stored query below must not see that row, or the apply would
  // have committed it.
  ASSERT_EQ(host::sqlca.select_into("SELECT count(*) FROM host_work", {}, into), 0);
  EXPECT_EQ(into[0].as_integer(), 1);                      // not rolled back
  EXPECT_TRUE(stored("SELECT * FROM host_work").empty());  // not committed
  ASSERT_EQ(host::sqlca.rollback(), 0);
}

// Rows written by another tool, straight into the tables.
std::string header_sql(int num, const std::string& title, int orientation) {
  // The title is pasted between single quotes, so a quote in it would have to be doubled by the
  // caller. The main title size is fixed at 16, which the report engine shows as a font height of
  // -16.
  return "INSERT INTO report_setting (report_id, report_num, orientation, maintitle, mainsize) VALUES (1, " +
         std::to_string(num) + ", " + std::to_string(orientation) + ", '" + title + "', 16)";
}
std::string column_sql(int num, const std::string& name, const std::string& rest) {
  // The name goes in as an SQL expression, so callers bring their own quotes and can also pass
  // NULL. The rest must follow the column order given here: "1, 64, 352, 4, 9, 400, 0" means
  // visible, x 64, width 352 pixels, y 4, size 9, weight 400, alignment 0.
  return "INSERT INTO report_setting_column (report_id, report_num, colname, colvisible, colx, colwidth, coly, "
         "fontsize, fontWeight, alignment) VALUES (1, " +
         std::to_string(num) + ", " + name + ", " + rest + ")";
}

TEST_F(Apply, HeaderRowsOneAfterAnotherAndNoneAtAll) {
  // Number 1 has two header rows and no column rows, number 2 has one column row and no header,
  // and number 3 has nothing. The header rows are applied in turn, so the second one's title and
  // orientation are what remains.
  run_elsewhere(
      {header_sql(1, "第一行", 1), header_sql(1, "第二行", 2), column_sql(2, "'salary'", "1, 64, 352, 4, 9, 400, 0")});
  auto w = open_preview(host_report());
  apply(*w, 1, 1);
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "第二行");
  EXPECT_EQ(w->dw_print->describe("datawindow.print.orientation"), "2");
  EXPECT_EQ(w->dw_temp->describe("title_main.font.height"), "-16");

  // Columns only: print settings and titles stay; the column is applied.
  w->dw_print->object("datawindow.print.orientation") = pb::Value(1);
  apply(*w, 1, 2);
  EXPECT_EQ(w->dw_print->describe("datawindow.print.orientation"), "1");
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "第二行");
  EXPECT_EQ(w->dw_print->describe("salary.x"), "64");
  // The stored width is in pixels and is converted: 352 * 32 / 7 is 1609.14, kept as 1609. The x
  // of 64 above is already in units and passes unchanged.
  EXPECT_EQ(w->dw_print->describe("salary.width"), "1609");  // 352 pixels

  // A key without rows changes nothing.
  const auto report = read(*w->dw_print, kReportProperties);
  apply(*w, 1, 3);
  EXPECT_EQ(read(*w->dw_print, kReportProperties), report);
}

TEST_F(Apply, ColumnRowsAreCheckedAgainstTheReportsObjects) {
  // The first row is valid. The next five name no column exactly: one carries modify syntax after
  // a real name, one differs in case, one is unknown, one is empty and one is NULL. Their sevens
  // would show up in emp_name or salary if a row were matched loosely or pasted into a modify
  // string. The two bonus rows test duplicates.
  run_elsewhere({
      column_sql(1, "'emp_name'", "1, 100, 100.9, 12.5, 9, 700, 1"),
      column_sql(1, "'emp_name.x=''5'' salary'", "1, 7, 7, 7, 7, 700, 1"),
      column_sql(1, "'EMP_NAME'", "1, 7, 7, 7, 7, 700, 1"),
      column_sql(1, "'nothere'", "1, 7, 7, 7, 7, 700, 1"),
      column_sql(1, "''", "1, 7, 7, 7, 7, 700, 1"),
      column_sql(1, "NULL", "1, 7, 7, 7, 7, 700, 1"),
      column_sql(1, "'bonus'", "1, 500, 50, 4, 9, 400, 0"),
      column_sql(1, "'bonus'", "0, 0, 0, 4, 12, 400, 0"),
  });
  auto w = open_preview(host_report());
  // No valid row names salary, so its own layout has to survive. It is also the target hidden in
  // the second row's name.
  const std::string salary_x = w->dw_print->describe("salary.x");
  const std::string salary_width = w->dw_print->describe("salary.width");
  apply(*w, 1, 1);
  // Width: 100.9 pixels taken as 100; x and y as stored (the engine keeps whole units).
  EXPECT_EQ(w->dw_print->describe("emp_name.width"), "457");
  EXPECT_EQ(w->dw_print->describe("emp_name.x"), "100");
  EXPECT_EQ(w->dw_print->describe("emp_name.y"), "12");
  EXPECT_EQ(w->dw_print->describe("emp_name.font.height"), "-9");
  EXPECT_EQ(w->dw_print->describe("emp_name.font.weight"), "700");
  EXPECT_EQ(w->dw_print->describe("emp_name.alignment"), "1");
  // The later of two rows of one column wins; a column without a row keeps its own layout.
  EXPECT_EQ(w->dw_print->describe("bonus.visible"), "0");
  EXPECT_EQ(w->dw_print->describe("bonus.width"), "0");
  // The later row hides bonus, yet its font size of 12 is still applied; hiding a column clears
  // its place and width but does not skip its other properties.
  EXPECT_EQ(w->dw_print->describe("bonus.font.height"), "-12");
  EXPECT_EQ(w->dw_print->describe("salary.x"), salary_x);
  EXPECT_EQ(w->dw_print->describe("salary.width"), salary_width);
  EXPECT_TRUE(w->dw_print->redraw());
}

TEST_F(Apply, ATemplateThatCannotBeReadAppliesNothing) {
  auto w = open_preview(host_report());
  save_new(*w, "甲");
  change_layout(*w);
  // The answers to the save dialogs are set up before the click that opens them. Saving as a new
  // template gives number 2 and leaves number 1 stored beside it.
  choose("saveas");
  type_name("乙");
  expect_message("保存成功！");
  click_save(*w);  // the hidden DataWindows now hold the rows of template 2
  // The header table stays, so the header of template 1 can still be read and only the column read
  // fails. Applying the header alone would be a partial apply, which the snapshots below would
  // reveal.
  run_elsewhere({"DROP TABLE report_setting_column"});

  // Template 1's column rows cannot be read: neither they nor template 2's stand in for them.
  w->dw_print->modify("emp_name.width=100");
  const auto report = read(*w->dw_print, kReportProperties);
  const auto page = read(*w->dw_temp, kPageProperties);
  apply(*w, 1, 1);
  EXPECT_EQ(read(*w->dw_print, kReportProperties), report);
  EXPECT_EQ(read(*w->dw_temp, kPageProperties), page);
  EXPECT_FALSE(host::sqlca.in_transaction());
}

TEST_F(Apply, StoredTextsWithQuotesChangeOnlyTheirOwnProperty) {
  // Doubled quotes are SQL escapes, so the stored title is a' title_sub.text='x. Pasted unescaped
  // into a modify string it would close its own value and set the subtitle too; the fonts and the
  // colour aim at positions in the same way. The subtitle holds a tilde, a quote, a tab and a
  // double quote, because the tilde is itself the escape character in such strings.
  run_elsewhere({
      "INSERT INTO report_setting (report_id, report_num, maintitle, mainfont, subtitle) VALUES "
      "(1, 1, 'a'' title_sub.text=''x', '宋体'' title_main.x=''0', '~''\t\"')",
      "INSERT INTO report_setting_column (report_id, report_num, colname, color, fontface) VALUES "
      "(1, 1, 'emp_name', '255'' emp_name.x=''5', '黑体'' salary.x=''5')",
  });
  auto w = open_preview(host_report());
  const auto page = read(*w->dw_temp, kPageProperties);
  const auto report = read(*w->dw_print, kReportProperties);
  apply(*w, 1, 1);
  EXPECT_EQ(w->dw_temp->describe("title_main.text"), "a' title_sub.text='x");
  EXPECT_EQ(w->dw_temp->describe("title_main.font.face"), "宋体' title_main.x='0");
  EXPECT_EQ(w->dw_temp->describe("title_sub.text"), "~'\t\"");
  EXPECT_EQ(w->dw_print->describe("emp_name.font.face"), "黑体' salary.x='5");
  // Text properties keep the odd string whole, but a colour has to be a number. The stored text
  // starts with 255, and even that part must not be used: the old colour stays.
  EXPECT_EQ(w->dw_print->describe("emp_name.color"), report.at("emp_name.color"));  // no colour: refused
  auto page_after = read(*w->dw_temp, kPageProperties);
  // Every page property apart from the three that were stored must be unchanged, including
  // title_main.x, which the font text tried to set.
  for (const auto& p : kPageProperties) {
    if (p != "title_main.text" && p != "title_main.font.face" && p != "title_sub.text") {
      EXPECT_EQ(page_after[p], page.at(p)) << p;
    }
  }
  // These are the two positions that the colour and font face texts tried to set to 5.
  EXPECT_EQ(w->dw_print->describe("emp_name.x"), report.at("emp_name.x"));
  EXPECT_EQ(w->dw_print->describe("salary.x"), report.at("salary.x"));
}

// A template the apply cannot set whole (a value the report refuses, which is a run-time error, or a column
// that the host's column object lacks) applies nothing: the error is reported as before, and the report and
// its print page are exactly as they were, with drawing on and the page indicator right.
TEST_F(Apply, AnApplyThatEndsInAnErrorChangesNothing) {
  pb::DataWindow& host = host_report();
  auto w = open_preview(host);
  change_layout(*w);
  save_new(*w, "全套");
  close_preview(w);
  // Keeps an intact copy of the header row inside the database, so that each round can damage the
  // real table and still start from the same template.
  run_elsewhere({"CREATE TABLE saved AS SELECT * FROM report_setting"});

  struct Case {
    const char* what;
    std::string statement;  // run on the saved template
    const char* error_names;  // what the reported error names
    // Defaults to false, so the cases that fail through their stored values can leave it out.
    bool short_column_object = false;
  };
  // The cases differ in how much has been applied before the error. A bad copies value comes after
  // the other print settings, which must then be undone, and with a second header row a complete
  // first row has to be undone too. The last case stores nothing wrong and has an empty statement;
  // its error comes from the window's column object.
  const Case cases[] = {
      {"orientation -5", "UPDATE report_setting SET orientation = -5", "orientation"},
      {"the last print setting", "UPDATE report_setting SET copies = -3", "copies"},
      {"paper size past the largest", "UPDATE report_setting SET pagesize = 40000", "paper.size"},
      {"range include 7", "UPDATE report_setting SET rangeinclude = 7", "rangeinclude"},
      {"left margin past a long", "UPDATE report_setting SET pageleft = 1e12", "margin.left"},
      {"a second header row with orientation -5",
       "INSERT INTO report_setting (report_id, report_num, orientation, maintitle) VALUES (1, 1, -5, '第二行')",
       "orientation"},
      {"a column the host's column object lacks", "", "fontunderline", true},
  };
  for (const Case& c : cases) {
    for (bool preview_box : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (preview_box ? ", preview box ticked" : ""));
      // Starts from the intact header again, which also removes the extra row that the
      // second-header case inserts. The column table is never damaged here and needs no reset.
      run_elsewhere({"DELETE FROM report_setting", "INSERT INTO report_setting SELECT * FROM saved"});
      if (!c.statement.empty()) run_elsewhere({c.statement});
      auto fresh = open_preview(host);
      // Swapped after opening and before the apply, in this window alone; windows opened later get
      // the normal object back.
      if (c.short_column_object) fresh->dw_reportsettingcolumn->set_dataobject("dw_report_setting_column_short");
      fresh->cbx_preview->checked = preview_box;
      // Taken after the checkbox and the column object are set, so that the apply is the only step
      // between the two snapshots.
      const auto report = read(*fresh->dw_print, kReportProperties);
      const auto page = read(*fresh->dw_temp, kPageProperties);
      // The intact template stores paper size 8. If the report already had it, an unchanged
      // snapshot would not prove that the settings were held back or undone.
      ASSERT_NE(report.at("datawindow.print.paper.size"), "8") << "the template would change the report";

      apply(*fresh, 1, 1);
      // Exactly one error is expected, and indexing the list below relies on it. The list is
      // shared by the whole application, so it is cleared before the next round; otherwise that
      // round would count 2.
      ASSERT_EQ(pb::app().errors().size(), 1u);
      EXPECT_NE(pb::app().errors()[0].find(c.error_names), std::string::npos) << pb::app().errors()[0];
      pb::app().clear_errors();
      EXPECT_EQ(read(*fresh->dw_print, kReportProperties), report);
      EXPECT_EQ(read(*fresh->dw_temp, kPageProperties), page);
      // Drawing must be on again even though the apply ended early, or the report would stay
      // frozen on screen.
      EXPECT_TRUE(fresh->dw_print->redraw());
      EXPECT_EQ(fresh->st_page->text, indicator(preview_box ? *fresh->dw_temp : *fresh->dw_print));
      close_preview(fresh);
    }
  }

  // The same template, whole again, applies whole.
  run_elsewhere({"DELETE FROM report_setting", "INSERT INTO report_setting SELECT * FROM saved"});
  auto fresh = open_preview(host);
  apply(*fresh, 1, 1);
  EXPECT_TRUE(pb::app().errors().empty());
  EXPECT_EQ(fresh->dw_print->describe("datawindow.print.paper.size"), "8");
  EXPECT_EQ(fresh->dw_temp->describe("title_main.text"), "二〇二四年工资");
}

TEST_F(Apply, TemplateManagerOpensForTheReportAndAppliesThroughThePreview) {
  pb::DataWindow& host = host_report();
  auto w = open_preview(host);
  change_layout(*w);
  const auto report = read(*w->dw_print, kReportProperties);
  save_new(*w, "管理");
  close_preview(w);

  auto fresh = open_preview(host);
  // Declared outside the handler because the list is checked after the manager window has closed.
  std::vector<host::w_print_model::Template> listed;
  // The handler is registered before the click and runs while the manager is open. The cast is
  // valid only because the name selects that window type, and done has to be called so that the
  // modal window ends.
  ui->on_modal("w_print_model", [&](pb::Window& d) {
    auto& manager = static_cast<host::w_print_model&>(d);
    listed = manager.templates();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(manager.apply(listed[0].report_id, listed[0].report_num));
    manager.done();
  });
  ASSERT_TRUE(pb::person::click(*fresh->cb_modelmanage));
  // One entry proves that a single click opened the manager once, and that it was opened for this
  // report's DataWindow object.
  EXPECT_EQ(host::w_print_model::openings(), std::vector<std::string>{"d_payroll"});
  // Repeated outside the handler on purpose: a failed ASSERT in the lambda leaves only the lambda,
  // and a handler that never ran leaves the list empty. Either way listed[0] below would be out of
  // range.
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].report_name, "管理");
  // The manager was given only the template's two numbers, so a matching snapshot shows that its
  // apply reached the preview window that opened it.
  EXPECT_EQ(read(*fresh->dw_print, kReportProperties), report);
}

}  // namespace
}  // namespace printer::testing
