/*
 * Checks the text interface of a DataStore: describe reads properties and evaluates expressions,
 * modify writes properties, and dot notation reaches the same properties by path. The tests load
 * small DataObjects, send a text or a path in, and compare what comes back with tables of expected
 * answers. Two rules run through them: describe puts "!" in the place of what it cannot answer,
 * while modify answers an empty text when it applied everything and otherwise a reason, having
 * changed nothing. Quoting is tested as a round trip, since a value must survive being written
 * into a modify text and read back by describe. The last tests cover nested reports reloaded under
 * a held child reference, and arithmetic at the limits of whole numbers and doubles.
 */
#include <optional>

#include "runtime/dw/property_store.h"
#include "runtime/dw/quote.h"
#include "tests/dw/support.h"

namespace pb::dwtest {
namespace {

// The test framework builds a new fixture for each test, so what one test changes in the DataStore
// is gone in the next. Tests that need an unchanged object for every table row make their own
// local DataStore instead.
class DescribeModify : public DwTest {
 protected:
  void SetUp() override {
    DwTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests may take a loaded
    // d_emp for granted.
    ASSERT_EQ(dw.set_dataobject("d_emp"), 1) << dw.last_error();
  }
  DataStore dw;
};

// Reads the freshly loaded d_emp, so the answers are the defaults that other tables fall back on,
// such as 9 for emp_id.x. Object and property names match in any letter case. "#n" counts columns
// from 1: with four columns, #4 answers, while #0, #5 and #x give "!".
TEST_F(DescribeModify, DescribeAnswersTheFormsTheScriptsAsk) {
  struct Case {
    // One text may ask for several properties, parted by spaces, tabs or line ends.
    const char* text;
    // Several answers are joined by line ends in the order asked, and an unknown name gives "!" in
    // its own place without spoiling the others: the last row ends in "1400\n!".
    const char* answer;
  };
  const Case cases[] = {
      {"datawindow.Objects",
       "emp_id_t\temp_name_t\tsalary_t\tp_photo\temp_id\temp_name\tdept\tsalary\tpage_no\ttotal"},
      {"DataWindow.Objects", "emp_id_t\temp_name_t\tsalary_t\tp_photo\temp_id\temp_name\tdept\tsalary\tpage_no\ttotal"},
      {"datawindow.Column.Count", "4"},
      {"#1.Name", "emp_id"},
      {"#2.Name", "emp_name"},
      {"#3.visible", "0"},
      {"#4.visible", "1"},
      {"#5.Name", "!"},
      {"#0.Name", "!"},
      {"#x.Name", "!"},
      {"emp_name_t.text", "Name"},
      {"dept_t.text", "!"},
      {"emp_id.type", "column"},
      {"EMP_ID.TYPE", "column"},
      {"total.type", "compute"},
      {"emp_id_t.type", "text"},
      {"p_photo.type", "picture"},
      {"emp_id.band", "detail"},
      {"salary_t.band", "header"},
      {"page_no.band", "footer"},
      {"total.band", "summary"},
      {"emp_name.x", "200"},
      {"emp_name.y", "4"},
      {"emp_name.width", "600"},
      {"emp_name.height", "72"},
      {"emp_name.visible", "1"},
      {"emp_name.alignment", "0"},
      {"salary.alignment", "1"},
      {"emp_name.color", "255"},
      {"emp_name.font.Face", "Arial"},
      {"emp_name.font.Height", "-9"},
      {"emp_name.font.Weight", "700"},
      {"emp_name.font.Italic", "1"},
      {"emp_name.font.Underline", "0"},
      {"emp_name.font.Strikethrough", "0"},
      {"emp_name.Background.Color", "536870912"},
      {"emp_name.font", "!"},
      {"emp_name.id", "2"},
      {"emp_name.coltype", "char(40)"},
      {"total.expression", "'Rows: ' + rowcount()"},
      {"p_photo.FileName", "bmp\\photo.jpg"},
      {"p_photo.filename", "bmp\\photo.jpg"},
      {"nosuch.x", "!"},
      {"emp_name.nosuch", "!"},
      {"emp_name", "!"},
      {"", ""},
      {"DataWindow.Processing", "1"},
      {"DataWindow.Units", "0"},
      {"datawindow.print.orientation", "0"},
      {"datawindow.print.paper.size", "0"},
      {"datawindow.print.copies", "1"},
      {"datawindow.print.filename", ""},
      {"datawindow.print.page.range", ""},
      {"datawindow.print.page.rangeinclude", "0"},
      {"datawindow.print.preview", "no"},
      {"datawindow.print.preview.zoom", "100"},
      {"datawindow.print.preview.rulers", "no"},
      {"datawindow.print.nosuch", "!"},
      {"datawindow.Selected", ""},
      {"Datawindow.FirstRowOnPage", "0"},
      {"emp_name.x emp_id.x\tsalary.x\nnosuch.x", "200\n9\n1400\n!"},
  };
  for (const auto& c : cases) EXPECT_EQ(dw.describe(c.text), c.answer) << '"' << c.text << '"';
}

// A modify text, whether it is applied, and a describe that shows the result.
struct ModifyCase {
  std::string text;
  bool applied;
  // May name several properties parted by spaces; the expected answer then holds one line for
  // each.
  std::string name;
  std::string answer;  // after an applied text; a refused one leaves the answer of a fresh object
};

// Works through a table in which each text either takes effect as a whole or not at all. The
// refused rows with two statements matter most: in "emp_id.x=1 emp_name.x=abc" the first statement
// is valid by itself, yet emp_id.x must still read 9 afterwards.
TEST_F(DescribeModify, ModifyTakesTheFormsTheScriptsWriteAndRefusesTheRestWhole) {
  // Inside a quoted value "~" is the escape, so "~t" is stored as a tab and "~~" as one "~". A
  // fraction given for a position is dropped before the range is checked: '100.9' becomes 100 and
  // 2147483647.9 still fits, while -2147483649 is refused. Statements need white space between
  // them, so '1'emp_name.x=2 is refused, but a text of nothing except spaces is valid and changes
  // nothing.
  const ModifyCase cases[] = {
      {"emp_id.x=100", true, "emp_id.x", "100"},
      {"emp_id.X = 120", true, "emp_id.x", "120"},
      {"emp_id.x\t=\t130", true, "emp_id.x", "130"},
      {"emp_id.x ='140'", true, "emp_id.x", "140"},
      {"emp_id.x='100.9' ", true, "emp_id.x", "100"},
      {"EMP_ID.X=\"150\"", true, "emp_id.x", "150"},
      {"emp_id.x='-20'", true, "emp_id.x", "-20"},
      {"emp_name.Visible = 0", true, "emp_name.visible", "0"},
      {"emp_name_t.visible=0", true, "emp_name_t.visible", "0"},
      {"emp_name.visible='1~tif(salary > 1000, 1, 0)'", true, "emp_name.visible", "1\tif(salary > 1000, 1, 0)"},
      {"salary.Background.Color\t=16777215", true, "salary.background.color", "16777215"},
      {"salary.font.Face='宋体'", true, "salary.font.face", "宋体"},
      {"salary.font.Height='-12'", true, "salary.font.height", "-12"},
      {"salary.font.Weight='700'", true, "salary.font.weight", "700"},
      {"salary.font.Italic=1", true, "salary.font.italic", "1"},
      {"salary.font.Underline=0", true, "salary.font.underline", "0"},
      {"salary.font.Strikethrough='1'", true, "salary.font.strikethrough", "1"},
      {"salary.alignment = 2", true, "salary.alignment", "2"},
      {"salary.Color = 65280", true, "salary.color", "65280"},
      {"salary.color='255'", true, "salary.color", "255"},
      {"p_photo.FileName = 'c:\\pics\\me.jpg'", true, "p_photo.filename", "c:\\pics\\me.jpg"},
      {"p_photo.FileName = ''", true, "p_photo.filename", ""},
      {"total.Expression = \"'Count ' + rowcount()\" ", true, "total.expression", "'Count ' + rowcount()"},
      {"emp_name_t.text='Name ~'quoted~' ~~ ~\"x~\"'", true, "emp_name_t.text", "Name 'quoted' ~ \"x\""},
      {"emp_name_t.text=\"Tab~there\"", true, "emp_name_t.text", "Tab\there"},
      {"datawindow.print.preview=yes", true, "datawindow.print.preview", "yes"},
      {"datawindow.print.preview=NO", true, "datawindow.print.preview", "no"},
      {"datawindow.print.preview.zoom='100'", true, "datawindow.print.preview.zoom", "100"},
      {"datawindow.print.preview.zoom='10'", true, "datawindow.print.preview.zoom", "10"},
      {"datawindow.print.preview.rulers=yes", true, "datawindow.print.preview.rulers", "yes"},
      {"datawindow.print.orientation='2'", true, "datawindow.print.orientation", "2"},
      {"DataWindow.Print.Margin.Left = '1.5'", true, "datawindow.print.margin.left", "1.5"},
      {"datawindow.print.paper.size=256", true, "datawindow.print.paper.size", "256"},
      {"datawindow.print.page.range='1,3,5-12'", true, "datawindow.print.page.range", "1,3,5-12"},
      {"datawindow.Selected=''", true, "datawindow.selected", ""},
      {"datawindow.units=1", true, "datawindow.units", "1"},
      {"datawindow.detail.height=100", true, "datawindow.detail.height", "100"},
      {"emp_id.x=5 emp_name.x=6\nsalary.x=7", true, "emp_id.x emp_name.x salary.x", "5\n6\n7"},
      {"#1.x=33", true, "emp_id.x", "33"},
      {"   ", true, "emp_id.x", "9"},
      // Refused texts change nothing at all.
      {"nosuch.x=1", false, "emp_id.x", "9"},
      {"emp_id.nosuch=1", false, "emp_id.x", "9"},
      {"emp_id.x=abc", false, "emp_id.x", "9"},
      {"emp_id.x='12", false, "emp_id.x", "9"},
      {"emp_id.x=", false, "emp_id.x", "9"},
      {"=5", false, "emp_id.x", "9"},
      {"emp_id.x", false, "emp_id.x", "9"},
      {"emp_id.x=1 nosuch.y=2", false, "emp_id.x", "9"},
      {"emp_id.x=1 emp_name.x=abc", false, "emp_id.x emp_name.x", "9\n200"},
      {"emp_id.x='1'emp_name.x=2", false, "emp_id.x", "9"},
      {"emp_id.x=1'", false, "emp_id.x", "9"},
      {"emp_id.x=1=2", false, "emp_id.x", "9"},
      {"emp_name_t.text='it's'", false, "emp_name_t.text", "Name"},
      {"total.Expression = \"\"Count \" + rowcount()\" ", false, "total.expression", "'Rows: ' + rowcount()"},
      {"total.Expression = '1 +'", false, "total.expression", "'Rows: ' + rowcount()"},
      {"datawindow.print.orientation=7", false, "datawindow.print.orientation", "0"},
      {"datawindow.print.page.rangeinclude=3", false, "datawindow.print.page.rangeinclude", "0"},
      {"datawindow.print.preview=maybe", false, "datawindow.print.preview", "no"},
      {"datawindow.print.preview.zoom='0'", false, "datawindow.print.preview.zoom", "100"},
      {"datawindow.print.preview.zoom=abc", false, "datawindow.print.preview.zoom", "100"},
      {"datawindow.processing=0", false, "datawindow.processing", "1"},
      {"datawindow.objects=''", false, "datawindow.objects",
       "emp_id_t\temp_name_t\tsalary_t\tp_photo\temp_id\temp_name\tdept\tsalary\tpage_no\ttotal"},
      {"emp_id.name=other", false, "emp_id.name", "emp_id"},
      {"emp_id.type=text", false, "emp_id.type", "column"},
      {"salary.color=-1", false, "salary.color", "0"},
      {"salary.font.Height='-!'", false, "salary.font.height", "-10"},
      {"datawindow.detail.height=-1", false, "datawindow.detail.height", "80"},
      {"#9.x=1", false, "emp_id.x", "9"},
      // Numbers a position, a size or a visibility cannot hold (a long of the run time) are refused.
      {"emp_name.visible=1e30", false, "emp_name.visible", "1"},
      {"emp_name.visible=-2147483649", false, "emp_name.visible", "1"},
      {"emp_name.x=1000000000000", false, "emp_name.x", "200"},
      {"#1.x=100000000000033", false, "emp_id.x", "9"},
      {"emp_name.alignment=1 emp_name.width=1000000000000000", false, "emp_name.width emp_name.alignment", "600\n0"},
      {"datawindow.print.margin.left=1e30", false, "datawindow.print.margin.left", "110"},
      {"emp_name.x=2147483647.9 emp_name.y=-2147483648", true, "emp_name.x emp_name.y", "2147483647\n-2147483648"},
      {"emp_name.visible=2147483647", true, "emp_name.visible", "2147483647"},
  };
  for (const auto& c : cases) {
    // A new object for each row keeps an applied text from changing what a later refused row
    // expects to find.
    DataStore fresh;
    ASSERT_EQ(fresh.set_dataobject("d_emp"), 1);
    std::string answer = fresh.modify(c.text);
    // An empty answer is the sign of success, so it has to agree with the applied flag in both
    // directions.
    EXPECT_EQ(answer.empty(), c.applied) << '"' << c.text << "\" answered " << answer;
    // Checked for refused texts as well, where it shows that the old value is still there.
    EXPECT_EQ(fresh.describe(c.name), c.answer) << '"' << c.text << '"';
    if (!c.applied) {
      // The reason modify returns is also kept as the last error, for callers that look there.
      EXPECT_EQ(fresh.last_error(), answer);
    }
  }
}

// An optional without a value stands for a null text. It must give an error, unlike a text of
// spaces, which succeeds; an optional that holds a text acts just like the plain text.
TEST_F(DescribeModify, ANullTextIsRefused) {
  EXPECT_FALSE(dw.modify(std::optional<std::string>()).empty());
  EXPECT_EQ(dw.modify(std::optional<std::string>("emp_id.x=1")), "");
  EXPECT_EQ(dw.describe("emp_id.x"), "1");
}

// The column is where the failing statement starts, counted from 1. "emp_id.x=1" fills columns 1
// to 10 and the space is column 11, so the second statement is reported at 12. An unterminated
// string is likewise reported at the start of its statement, not at the quote.
TEST_F(DescribeModify, AnErrorTextTellsWhereAndWhy) {
  EXPECT_EQ(dw.modify("emp_id.x=1 nosuch.x=2"), "Line 1 Column 12: Unknown object \"nosuch\".");
  EXPECT_EQ(dw.modify("emp_id.x=1 emp_id.zz=2"), "Line 1 Column 12: Unknown property \"emp_id.zz\".");
  EXPECT_EQ(dw.modify("emp_id.x='1"), "Line 1 Column 1: unterminated string.");
  EXPECT_EQ(dw.modify("emp_id.x=1 emp_name.visible=1e30"),
            "Line 1 Column 12: Invalid value for \"emp_name.visible\": out of range.");
}

// Guards the rule that a value passed through quote() cannot end early and turn into further
// statements, whatever characters it holds.
TEST_F(DescribeModify, QuotedValuesOfAnyTextStayOneValue) {
  // Most entries hold a delimiter, an escape or a line end, or look like a statement themselves.
  // Several try to set emp_id.x, whose untouched value of 9 then tells whether any part of the
  // value was read as a statement.
  const std::string hostile[] = {
      "",
      "plain",
      "x' emp_id.x='999",
      "x\" emp_id.x=\"999",
      "~",
      "~'",
      "a~' emp_id.x=1 '",
      "'",
      "\"",
      "~~'",
      "line\nemp_id.x=999",
      "tab\temp_id.x=999",
      "cr\remp_id.x=999",
      "  leading and trailing  ",
      "主标题' title_sub.text='x",
      "back\\slash\\",
      "=",
      "emp_id.x=999",
  };
  for (const std::string& v : hostile) {
    // For x' emp_id.x='999 the quoted form is 'x~' emp_id.x=~'999', so both inner quotes stay part
    // of the value.
    std::string text = "emp_name_t.text=" + quote(v);
    EXPECT_EQ(dw.modify(text), "") << text;
    // Asked for alone, because describe gives texts back unescaped: a value with a line end in it
    // would look like two answers in a longer list.
    EXPECT_EQ(dw.describe("emp_name_t.text"), v) << text;
    EXPECT_EQ(dw.describe("emp_id.x"), "9") << text;
    // The same value also goes in as one value when it is one of several statements.
    EXPECT_EQ(dw.modify("emp_name_t.text=" + quote(v) + " emp_name.x=" + quote("200")), "") << text;
    // Here a second statement follows the value, so the closing quote must be found exactly where
    // quote() put it.
    EXPECT_EQ(dw.describe("emp_name_t.text"), v) << text;
  }
}

// Fixes the exact output: single quotes around the value, "~" before either kind of quote and
// before itself, and ~t, ~n and ~r for tab, line feed and carriage return. Backslashes pass
// through unchanged, so file paths need no special care.
TEST_F(DescribeModify, TheQuoteHelperEscapesQuotesTheEscapeTabsAndLineEnds) {
  EXPECT_EQ(quote(""), "''");
  EXPECT_EQ(quote("it's"), "'it~'s'");
  EXPECT_EQ(quote("say \"hi\""), "'say ~\"hi~\"'");
  EXPECT_EQ(quote("a~b"), "'a~~b'");
  EXPECT_EQ(quote("a\tb\nc\rd"), "'a~tb~nc~rd'");
  EXPECT_EQ(quote("c:\\bmp\\x.bmp"), "'c:\\bmp\\x.bmp'");
  // The mixed samples put escapes side by side, where a wrong pairing would show: three "~" become
  // six, followed by ~'~' for the two quotes.
  for (std::string v : {"", "x", "'\"~\t\n\r", "~~~''", "主标题"}) {
    std::string q = quote(v);
    // unquote starts at this position and moves it past the closing quote, so a full read leaves
    // it at q.size(); a smaller value would mean that an inner quote had ended the text.
    std::size_t pos = 0;
    auto back = dw::unquote(q, pos);
    ASSERT_TRUE(back) << q;
    EXPECT_EQ(*back, v);
    EXPECT_EQ(pos, q.size());
    // With no raw tab or line feed left, a quoted value stays on one line and holds none of these
    // as a separator.
    EXPECT_EQ(q.find('\t'), std::string::npos);
    EXPECT_EQ(q.find('\n'), std::string::npos);
  }
}

// Alternates between paths and describe or modify texts, so that a value written one way has to be
// seen by the other.
TEST_F(DescribeModify, DotNotationReadsAndWritesTheSameStore) {
  // A path can be kept and extended with further names. It looks the property up at each use,
  // which is why this one still serves after modify has changed the orientation.
  DwPath print = dw.object()["datawindow"]["print"];
  EXPECT_EQ(print["orientation"].get().to_string(), "0");
  print["orientation"] = Value(1);
  EXPECT_EQ(dw.describe("datawindow.print.orientation"), "1");
  dw.modify("datawindow.print.orientation='2'");
  EXPECT_EQ(dw.object("datawindow.print.orientation").get().to_string(), "2");

  // Numbers and texts go in; a value is read back as what was answered for it.
  print["paper"]["size"] = Value(9);
  // A numeric property takes a text that reads as a number just as it takes a number, and describe
  // answers both in the same form.
  print["margin"]["left"] = Value("99");
  print["margin"]["top"] = Value(1.5);
  print["copies"] = Value("3");
  print["filename"] = Value("out.prn");
  print["page"]["rangeinclude"] = Value(2);
  print["page"]["range"] = Value("1,3,5-12");
  EXPECT_EQ(dw.describe("datawindow.print.paper.size datawindow.print.margin.left datawindow.print.margin.top "
                        "datawindow.print.copies datawindow.print.filename datawindow.print.page.rangeinclude "
                        "datawindow.print.page.range"),
            "9\n99\n1.5\n3\nout.prn\n2\n1,3,5-12");
  EXPECT_EQ(dw.object()["datawindow"]["units"].get().to_string(), "0");
  // What one object answered, another takes.
  DataStore other;
  ASSERT_EQ(other.set_dataobject("dw_general_print"), 1);
  // Passes the result of get() straight into another object's path. The orientation arrives as 2,
  // the value modify set last, not the 1 assigned before it.
  for (const char* p : {"orientation", "copies", "filename"})
    other.object()["datawindow"]["print"][p] = dw.object()["datawindow"]["print"][p].get();
  EXPECT_EQ(other.describe("datawindow.print.orientation datawindow.print.copies datawindow.print.filename"),
            "2\n3\nout.prn");
  // A null leaves the property; an empty text empties it.
  print["filename"] = Value();
  EXPECT_EQ(dw.describe("datawindow.print.filename"), "out.prn");
  print["filename"] = Value("");
  EXPECT_EQ(dw.describe("datawindow.print.filename"), "");
  // Object properties too.
  dw.object()["emp_name"]["x"] = Value(321);
  EXPECT_EQ(dw.describe("emp_name.x"), "321");
}

// Dot notation has no answer text to carry a failure, so it throws where describe would give "!"
// or modify a reason.
TEST_F(DescribeModify, DotNotationFailsAsARunTimeErrorOnUnknownPathsAndRefusedValues) {
  EXPECT_THROW(dw.object("datawindow.print.nosuch").get(), RuntimeError);
  EXPECT_THROW(dw.object("nosuch.x").get(), RuntimeError);
  EXPECT_THROW(dw.object("datawindow.print.orientation").set(Value("sideways")), RuntimeError);
  EXPECT_THROW(dw.object("datawindow.print.copies").set(Value("abc")), RuntimeError);
  // The refused values left the defaults in place.
  EXPECT_EQ(dw.describe("datawindow.print.orientation datawindow.print.copies"), "0\n1");
  // The lambda returns a path whose DataStore is destroyed on return. Using such a path must raise
  // the run-time error instead of reaching into the dead object.
  DwPath gone = [] {
    DataStore temp;
    temp.set_dataobject("d_emp");
    return temp.object("datawindow.units");
  }();
  EXPECT_THROW(gone.get(), RuntimeError);
}

// Follows one child reference, fetched once, through several reloads of the nested report. Scripts
// may hold such a reference, so it has to stay valid and show the new object each time.
TEST_F(DescribeModify, ANestedReportTakesItsDataObjectByModify) {
  DataStore page;
  ASSERT_EQ(page.set_dataobject("dw_general_print"), 1);
  Ref<DataWindowChild> child;
  ASSERT_EQ(page.getchild("rpt", child), 1);
  EXPECT_EQ(page.modify("rpt.dataobject='d_emp'"), "");
  EXPECT_EQ(page.describe("rpt.dataobject"), "d_emp");
  ASSERT_TRUE(child.valid());  // the same child, now the nested report's new object
  EXPECT_EQ(child->dataobject(), "d_emp");
  EXPECT_EQ(child->describe("datawindow.Column.Count"), "4");
  // This row is the marker for the checks below: it must outlive a refused modify and vanish on a
  // real reload.
  EXPECT_EQ(child->insertrow(0), 1);

  // A DataObject that cannot be loaded refuses the whole text.
  EXPECT_NE(page.modify("title_main.text='x' rpt.dataobject='d_missing'"), "");
  // The title statement came first and was valid by itself, yet it is dropped together with the
  // DataObject that failed to load.
  EXPECT_EQ(page.describe("title_main.text rpt.dataobject"), "主标题\nd_emp");
  // Still the row inserted above, so the refused text did not reload the child either.
  EXPECT_EQ(child->rowcount(), 1);

  // Reloading gives an empty instance of the object.
  EXPECT_EQ(page.modify("rpt.dataobject='d_emp'"), "");
  // Naming the DataObject already in place is not skipped as "no change"; it loads again and the
  // rows are gone.
  EXPECT_EQ(child->rowcount(), 0);
  EXPECT_EQ(page.modify("rpt.dataobject=''"), "");
  // An empty name is accepted and leaves the report without columns, while the child reference
  // goes on working.
  EXPECT_EQ(child->describe("datawindow.Column.Count"), "0");
  EXPECT_EQ(page.getchild("title_main", child), -1);
  // The failed getchild for title_main did not clear the reference passed to it.
  EXPECT_TRUE(child.valid());
  // Dot notation reloads it too.
  page.object("rpt.dataobject") = Value("d_report_list");
  EXPECT_EQ(child->dataobject(), "d_report_list");
}

// The second argument of evaluate is the row and may not be left out. Row 0 is accepted for an
// expression such as rowcount(), and a column asked at row 9 of 3 gives an empty text, whereas a
// bad expression or a division by zero gives "!".
TEST_F(DescribeModify, EvaluateAnswersExpressionsAtARow) {
  dw.importstring(employees(3));
  struct Case {
    const char* text;
    const char* answer;
  };
  // Row 3 holds a salary of 1003, hence 2006 when doubled. Naming the computed field total
  // evaluates its own expression, which gives "Rows: 3".
  const Case cases[] = {
      {"evaluate('pagecount()',1)", "1"},
      {"Evaluate('page()',2)", "1"},
      {"evaluate('emp_name + \"!\"', 2)", "Emp 2!"},
      {"evaluate( 'salary * 2' , 3 )", "2006"},
      {"evaluate('rowcount()',0)", "3"},
      {"evaluate('\"第\" + page() + \"页\"', 1)", "第1页"},
      {"evaluate('total', 1)", "Rows: 3"},
      {"evaluate('if(salary > 1001, 1, 0)', 1)", "0"},
      {"evaluate('emp_name', 9)", ""},
      {"evaluate('nosuch', 1)", "!"},
      {"evaluate('1 +', 1)", "!"},
      {"evaluate('1/0', 1)", "!"},
      {"evaluate('pagecount()')", "!"},
      {"evaluate('pagecount()',1) evaluate('page()',1)", "1\n1"},
  };
  for (const auto& c : cases) EXPECT_EQ(dw.describe(c.text), c.answer) << c.text;
}

// Covers sums that leave the 64-bit range, counts and digits far beyond any text or number, and
// infinities; none of them may end in undefined behaviour or a wrapped result.
TEST_F(DescribeModify, NumbersAtTheEdgesOfTheirTypesHaveADefinedAnswer) {
  dw.importstring(employees(1));
  // A whole number that overflows 64 bits goes on as a double; a count or digits past any text is "all" or
  // "none"; what has no number at all (infinity less infinity) has no answer.
  const std::string huge = "99999999999999999999.0";
  // A 1 with 400 zeros is beyond the largest double, about 1.8e308, so it reads as infinity; the
  // expression language needs no word for it.
  const std::string inf = "1" + std::string(400, '0') + ".0";
  struct Case {
    std::string expression;
    std::string answer;
  };
  // Past 9223372036854775807 the answer is a double shown with 15 significant digits, hence
  // 9223372036854780000. The smallest whole number is written as -9223372036854775807-1, because
  // 9223372036854775808 alone is already too large to stay whole. In mid, a negative start gives
  // nothing but a negative length means the rest of the text. Halves round away from zero, so
  // -1250 to hundreds is -1300, and 2.675 gives 2.68 although the nearest double lies slightly
  // below it.
  const Case cases[] = {
      {"9223372036854775807+1", "9223372036854780000"},
      {"9223372036854775807*2", "18446744073709600000"},
      {"-9223372036854775807-2", "-9223372036854780000"},
      {"-(-9223372036854775807-1)", "9223372036854780000"},
      {"abs(-9223372036854775807-1)", "9223372036854780000"},
      {"99999999999999999999", "100000000000000000000"},
      {"9223372036854775808 - 1", "9223372036854780000"},
      // Ordinary values keep their exact whole answers.
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775807-1", "-9223372036854775808"},
      {"9223372036854775806+1", "9223372036854775807"},
      {"3037000499*3037000499", "9223372030926249001"},
      {"abs(-5)", "5"},
      {"-emp_id", "-1"},
      {"left('abc', " + huge + ")", "abc"},
      {"left('abc', -" + huge + ")", ""},
      {"right('abc', " + huge + ")", "abc"},
      {"mid('abc', " + huge + ")", ""},
      {"mid('abc', -" + huge + ")", ""},
      {"mid('abc', 2, " + huge + ")", "bc"},
      {"mid('abc', 2, -" + huge + ")", "bc"},
      {"left('abc', 2.9)", "ab"},
      {"mid('abcdef', 2, 3)", "bcd"},
      {"left('abc', " + inf + ")", "abc"},
      {"left('abc', " + inf + " - " + inf + ")", "!"},
      {"round(1.5, 99999999999.0)", "1.5"},
      {"round(1234.5, -99999999999.0)", "0"},
      {"truncate(1.5, 99999999999.0)", "1.5"},
      {"truncate(1234.5, -99999999999.0)", "0"},
      {"round(1.5, " + inf + " - " + inf + ")", "!"},
      {"round(2.675, 2)", "2.68"},
      {"round(-1250, -2)", "-1300"},
      {"truncate(1.99, 1)", "1.9"},
  };
  for (const auto& c : cases) {
    // quote() is needed because many expressions hold quotes themselves: left('abc', 2.9) has to
    // reach evaluate as one quoted argument.
    EXPECT_EQ(dw.describe("evaluate(" + quote(c.expression) + ", 1)"), c.answer) << c.expression;
  }
}

}  // namespace
}  // namespace pb::dwtest
