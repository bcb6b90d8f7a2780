/*
 * Opens the preview window on a report handed over by a host and checks what the window takes from
 * it. A DataWindow shares its rows with the preview and passes on its title, tag and run-time
 * changes to the layout; a DataStore is copied and the window keeps its own title and tag. A wrong
 * parameter or an empty report brings a message and no window. Tests of refusals script the answer
 * before opening, then read the recorded messages, which add up over a test.
 */
#include <map>

#include "preview_support.h"

namespace printer::testing {
namespace {

using Intake = PreviewTest;

TEST_F(Intake, DataWindowReportIsSharedAndTheHostsHiddenColumnsStayHidden) {
  pb::DataWindow& host = host_report();
  host.modify("dept.visible=0 bonus.visible=0");  // bonus has no header text
  auto w = open_preview(pb::Value(host));
  ASSERT_TRUE(w.valid());
  EXPECT_EQ(w->dw_print->dataobject(), "d_staff");
  EXPECT_EQ(w->dw_print->tag, "工资报表");
  EXPECT_EQ(w->dw_print->rowcount(), 5);
  // Changed after the window opened, so the new name can show up in the preview only through
  // shared rows.
  host.setitem(2, "emp_name", pb::Value("改名"));
  EXPECT_EQ(w->dw_print->getitemstring(2, "emp_name"), "改名");  // rows are shared

  EXPECT_EQ(w->dw_print->describe("dept.visible"), "0");
  EXPECT_EQ(w->dw_print->describe("dept_t.visible"), "0");
  EXPECT_EQ(w->dw_print->describe("bonus.visible"), "0");  // hidden although it has no header text
  EXPECT_EQ(w->dw_print->describe("emp_name.visible"), "1");
  EXPECT_EQ(w->is_colname.elements(), (std::vector<std::string>{"emp_id", "emp_name", "dept", "salary", "bonus"}));
  // The lists run in step, one title per column; bonus has no header text and gets an exclamation
  // mark in its place.
  EXPECT_EQ(w->is_titlename.elements(), (std::vector<std::string>{"工号", "姓名", "部门", "工资", "!"}));
  // Counted from 1: the third column is dept, which was hidden, and the second is emp_name.
  EXPECT_EQ(w->is_colvisible[3], "0");
  EXPECT_EQ(w->is_colvisible[2], "1");
  EXPECT_TRUE(w->dw_data.same(&host));
  EXPECT_TRUE(w->my_object.same(&host));
}

TEST_F(Intake, DataStoreReportIsCopiedOnceAndKeepsTheWindowsTagAndTitle) {
  pb::DataStore ds;
  ds.set_dataobject("d_staff");
  ds.importstring(staff(3));
  ds.modify("salary.visible=0");
  auto w = open_preview(pb::Value(ds));
  ASSERT_TRUE(w.valid());
  EXPECT_EQ(w->dw_print->rowcount(), 3);
  EXPECT_EQ(w->dw_print->tag, "显示数据窗口");
  EXPECT_EQ(w->dw_print->title, "例如：个人信息");
  EXPECT_EQ(w->dw_print->describe("salary.visible"), "0");
  EXPECT_EQ(w->dw_print->describe("salary_t.visible"), "0");
  // The reverse of the DataWindow case: a change made after opening does not reach the preview's
  // own copy.
  ds.setitem(1, "emp_name", pb::Value("之后"));
  EXPECT_EQ(w->dw_print->getitemstring(1, "emp_name"), "员工1");
  // The kind of report decides which reference is set: ds_data for a DataStore, dw_data for a
  // DataWindow, and the other stays invalid.
  EXPECT_TRUE(w->ds_data.same(&ds));
  EXPECT_FALSE(w->dw_data.valid());
  pb::close(*w);
}

TEST_F(Intake, WrongOrMissingParameterIsRefusedAndTheWindowCloses) {
  host::struc_print_title not_a_report;
  struct Case {
    const char* what;
    pb::Value parm;
  } cases[] = {{"a structure", pb::Value(not_a_report)}, {"a window", pb::Value(*sheet)}, {"nothing", pb::Value()}};
  for (auto& c : cases) {
    ui->answer_message(1, "传入参数错误，无法浏览数据！");
    auto w = open_preview(c.parm);
    EXPECT_FALSE(w.valid()) << c.what;
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().title, "错误信息");
  }
  // One message for each of the three cases, so no refusal was silent or reported twice.
  EXPECT_EQ(ui->messages.size(), 3u);
  EXPECT_TRUE(pb::app().open_windows().size() == 2);  // the frame and its sheet only
}

TEST_F(Intake, ReportWithoutRowsIsRefusedWithAWarning) {
  ui->answer_message(1, "没有要打印的数据，请重新选择！");
  auto w = open_preview(pb::Value(host_report("d_staff", 0)));
  EXPECT_FALSE(w.valid());
  EXPECT_EQ(ui->messages.back().title, "警告信息");

  // The same refusal for the other kind of report, a DataStore with a definition but no rows.
  pb::DataStore empty;
  empty.set_dataobject("d_staff");
  ui->answer_message(1, "没有要打印的数据，请重新选择！");
  EXPECT_FALSE(open_preview(pb::Value(empty)).valid());
  EXPECT_EQ(ui->messages.size(), 2u);
}

TEST_F(Intake, HostsRunTimeLayoutIsCarriedOver) {
  pb::DataWindow& host = host_report();
  // Quotes of both kinds test that the title arrives unchanged.
  host.title = "它's \"引号\" 标题";
  ASSERT_EQ(host.modify("p_photo.filename=" + pb::quote("photos\\张三's.jpg")), "");
  host.modify("pay.expression=\"salary + bonus + 1\" emp_name.x=900 dept.x=1500");
  host.modify("dept.visible=0");
  auto w = open_preview(pb::Value(host));
  ASSERT_TRUE(w.valid());
  EXPECT_EQ(w->dw_print->title, "它's \"引号\" 标题");
  EXPECT_EQ(w->dw_print->describe("p_photo.filename"), "photos\\张三's.jpg");
  EXPECT_EQ(w->dw_print->describe("pay.expression"), "salary + bonus + 1");
  EXPECT_EQ(w->dw_print->describe("emp_name.x"), "900");
  EXPECT_EQ(w->dw_print->describe("dept.x"), "820");  // hidden: its position is not carried
}

// Every property a person could see of every object of the shown report.
std::map<std::string, std::string> shown_layout(pb::DataWindow& dw) {
  // Keyed by object and property, so two layouts can be compared as a whole and a difference names
  // its place.
  std::map<std::string, std::string> out;
  std::string objects = dw.describe("datawindow.Objects");
  // The names are separated by tabs with none needed after the last. For "a\tb", of size 3, start
  // goes 0, 2, 4: the second name ends at the string's end and 4 stops the loop.
  for (std::size_t start = 0; start <= objects.size();) {
    std::size_t end = objects.find('\t', start);
    if (end == std::string::npos) end = objects.size();
    const std::string name = objects.substr(start, end - start);
    for (const char* property : {".x", ".y", ".width", ".height", ".visible", ".text", ".filename", ".expression",
                                 ".color", ".font.face", ".alignment", ".band"})
      out[name + property] = dw.describe(name + property);
    start = end + 1;
  }
  for (const char* property : {"datawindow.print.orientation", "datawindow.print.copies", "datawindow.color"})
    out[property] = dw.describe(property);
  return out;
}

TEST_F(Intake, HostsPhotoArrivesWholeThroughTheQuotingAndChangesNothingElse) {
  pb::DataWindow& host = host_report();
  // The baseline is the same host report previewed before its photo is changed, so what the
  // preview itself alters is already in the expected layout.
  auto plain = open_preview(pb::Value(host));
  ASSERT_TRUE(plain.valid());
  std::map<std::string, std::string> expected = shown_layout(*plain->dw_print);
  pb::close(*plain);

  // A name that would end the value early and add statements of its own if it were pasted unquoted.
  const std::string photo = "照片\\张三's \"像\"~t.jpg' p_photo.x='0' dept_t.text='改";
  ASSERT_EQ(host.modify("p_photo.filename=" + pb::quote(photo)), "");
  ASSERT_EQ(host.describe("p_photo.filename"), photo);
  auto w = open_preview(pb::Value(host));
  ASSERT_TRUE(w.valid());
  // One entry is replaced and the rest must match. Had the name been taken as statements,
  // p_photo.x or dept_t.text would differ here.
  expected["p_photo.filename"] = photo;
  EXPECT_EQ(shown_layout(*w->dw_print), expected);
}

TEST_F(Intake, DefaultPhotoIsNotCopiedAndAnExpressionWithQuotesArrivesWhole) {
  pb::DataWindow& host = host_report();
  // The single quotes enclose the value for modify(), so the double quotes inside belong to the
  // expression and must survive the second trip into the preview.
  host.modify("pay.expression='\"工资：\" + string(salary)'");
  auto w = open_preview(pb::Value(host));
  ASSERT_TRUE(w.valid());
  // The host never set this photo, so the preview answers the default name.
  EXPECT_EQ(w->dw_print->describe("p_photo.filename"), "bmp\\photo.jpg");
  EXPECT_EQ(w->dw_print->describe("pay.expression"), "\"工资：\" + string(salary)");
}

}  // namespace
}  // namespace printer::testing
