// Numbers under a decimal-comma locale. A host's Qt application sets the process locale from the
// environment, and a person in Germany or Russia has a decimal comma there: the engine, print() and the
// print-setup dialog still read and write every number as in the C locale.
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>

#include <QGuiApplication>

#include "runtime/blob.h"
#include "runtime/decimal.h"
#include "runtime/dw/page_content.h"
#include "tests/cups/private_server.h"
#include "tests/printsetup/dialog_fixture.h"

namespace printsetup::testing {
namespace {

namespace fs = std::filesystem;
namespace person = pb::person;

// project.sh generates it where it is missing.
constexpr const char* kDecimalCommaLocale = "de_DE.UTF-8";

// An amount and a computed field of it with tax, in pixels.
constexpr const char* kAmounts = R"json({"units": 1,
  "bands": {"header": {"height": 0}, "detail": {"height": 24}, "footer": {"height": 0}, "summary": {"height": 0}},
  "columns": [{"name": "amount", "type": "number"}],
  "objects": [
    {"name": "amount", "type": "column", "band": "detail", "x": 0, "y": 0, "width": 100, "height": 24},
    {"name": "with_tax", "type": "compute", "band": "detail", "x": 120, "y": 0, "width": 100, "height": 24,
     "expression": "amount * 1.13"}]})json";

// The run time on a Qt application (made in main, as a host makes it), with the numbers of the process
// locale switched to a decimal comma as Qt switches them for a person whose environment names one.
class DecimalComma : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    previous_ = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, kDecimalCommaLocale), nullptr) << kDecimalCommaLocale << " is not generated";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("decimal_comma_" + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    pb::app().change_directory(dir_.string());
    pb::dw::define("d_amounts", kAmounts);
  }
  void TearDown() override {
    std::setlocale(LC_NUMERIC, previous_.c_str());
    fs::remove_all(dir_);
    DialogTest::TearDown();
  }

  // Prints the report into a file of the test's folder; the left edge of the first `word` on page 1, in points.
  double printed_left_of(pb::DataWindowBase& report, const std::string& word) {
    EXPECT_EQ(report.modify("datawindow.print.filename='margins.pdf'"), "");
    EXPECT_EQ(report.print(), 1) << report.last_error();
    for (const testcups::Word& w : testcups::words(dir_ / "margins.pdf", 1))
      if (w.text == word) return w.left;
    ADD_FAILURE() << "page 1 shows no " << word;
    return 0;
  }

  fs::path dir_;

 private:
  std::string previous_;
};

TEST_F(DecimalComma, TextsAndNumbersConvertAsInTheCLocale) {
  struct Case {
    const char* text;
    double value;
    const char* written;  // string(number(text))
  } cases[] = {
      {"12.75", 12.75, "12.75"}, {" -0.5", -0.5, "-0.5"},   {".5", 0.5, "0.5"},       {"1.5e3", 1500, "1500"},
      {"2.5E-3", 0.0025, "0.0025"}, {"1e400", HUGE_VAL, "1.#INF"}, {"1,5", 0, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pb::to_double_value(c.text), c.value) << c.text;
    EXPECT_EQ(pb::number_string(pb::to_double_value(c.text)), c.written) << c.text;
  }
  EXPECT_EQ(pb::number_string(0.1 + 0.2), "0.3");
  EXPECT_EQ(pb::number_string(1e-7), "0.0000001");
  EXPECT_EQ(pb::integer("12.9"), 12);
  EXPECT_EQ(pb::round(2.675, 2), 2.68);
  EXPECT_EQ(pb::dec("1.5e3").to_string(), "1500");
  EXPECT_EQ(pb::dec(1.13).to_string(), "1.13");
  EXPECT_EQ(pb::dec("12.75").to_double(), 12.75);
  EXPECT_EQ((pb::dec(2.54) * pb::dec("0.5")).to_string(), "1.27");
}

TEST_F(DecimalComma, AComputedFieldShowsAndPrintsItsValue) {
  pb::DataStore report;
  ASSERT_EQ(report.set_dataobject("d_amounts"), 1);
  ASSERT_EQ(report.importstring("100\n12.5\n"), 2);
  EXPECT_EQ(report.describe("Evaluate('amount * 1.13', 1)"), "113");
  EXPECT_EQ(report.describe("Evaluate('number(\"1.5e3\") + 0.25', 1)"), "1500.25");

  std::vector<std::string> shown;
  for (const auto& block : report.page_content(1).blocks)
    for (const auto& item : block.items)
      if (item.object->name == "with_tax") shown.push_back(item.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"113", "14.125"}));

  // Through a full state, as the preview copies a DataStore's report.
  pb::Blob state;
  ASSERT_EQ(report.getfullstate(state), 1);
  pb::DataStore copy;
  ASSERT_EQ(copy.setfullstate(state), 1) << copy.last_error();
  EXPECT_EQ(copy.getitemnumber(2, "amount"), 12.5);
  EXPECT_EQ(copy.describe("Evaluate('amount * 1.13', 2)"), "14.125");

  ASSERT_EQ(report.modify("datawindow.print.filename='amounts.pdf'"), "");
  ASSERT_EQ(report.print(), 1) << report.last_error();
  const testcups::PrintedPdf pdf = testcups::read_printed(dir_ / "amounts.pdf");
  ASSERT_EQ(pdf.texts.size(), 1u);
  EXPECT_EQ(testcups::squeeze(pdf.texts[0]), "10011312.514.125");
}

TEST_F(DecimalComma, AMarginRoundTripsThroughPrintSetupAndPrint) {
  pb::DataWindow& report = open_report(1, "datawindow.print.margin.left=12.75 datawindow.print.margin.top=1.5e2", 1);
  EXPECT_EQ(prop("datawindow.print.margin.top"), "150");
  const double before = printed_left_of(report, "row");
  EXPECT_EQ(prop("datawindow.print.margin.left"), "12.75");

  // 12.75 pixels show as 0.3 cm; two steps up make 0.5 cm, which is 19 pixels.
  EXPECT_EQ(run([](w_printer& w) {
              auto& mp = *w.tab_print->tabpage_page;
              EXPECT_EQ(mp.sle_left->text, "0.3");
              person::line_up(*mp.vsb_left);
              person::line_up(*mp.vsb_left);
              EXPECT_EQ(mp.sle_left->text, "0.5");
              person::click(*w.cb_ok);
            }),
            "ok");
  EXPECT_EQ(prop("datawindow.print.margin.left"), "19");
  EXPECT_EQ(prop("datawindow.print.margin.top"), "150");
  const double after = printed_left_of(report, "row");
  EXPECT_NEAR(after - before, (19 - 12.75) * 72 / 96, 0.5);
}

}  // namespace
}  // namespace printsetup::testing

int main(int argc, char** argv) {
  // A host's Qt application, which sets the process locale from the environment; no screen needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
