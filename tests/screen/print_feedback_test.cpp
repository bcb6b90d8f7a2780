// What the person at the screen sees of a print and an export: a print that fails says so and why in a
// warning box, and work that lasts more than a moment shows a modal progress window whose 取消 cancels it,
// leaving the earlier file as it was.
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "host/dw_export.h"
#include "host/uo_button.h"
#include "host/user_log.h"
#include "runtime/dw/quote.h"
#include "screen_support.h"
#include "tests/cups/private_server.h"

namespace pb::screen::testing {
namespace {

namespace fs = std::filesystem;

// The progress windows that show, as the person first sees each: its title, its line and its button. A
// person given acts on the window as soon as the work next turns the event loop, at the step after the
// one it showed at.
class ProgressWatch : public QObject {
 public:
  explicit ProgressWatch(std::function<void(QProgressDialog&)> person = nullptr) : person_(std::move(person)) {
    qApp->installEventFilter(this);
  }
  ~ProgressWatch() override { qApp->removeEventFilter(this); }
  struct Seen {
    QString title;
    QString text;
    QString button;
    Qt::WindowModality modality;
  };
  std::vector<Seen> shown;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* window = qobject_cast<QProgressDialog*>(object);
    if (!window) return false;
    auto* label = window->findChild<QLabel*>();
    auto* button = window->findChild<QPushButton*>();
    shown.push_back({window->windowTitle(), label ? label->text() : QString(), button ? button->text() : QString(),
                     window->windowModality()});
    if (person_) {
      QPointer<QProgressDialog> at(window);
      QMetaObject::invokeMethod(
          window, [this, at] { if (at) person_(*at); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::function<void(QProgressDialog&)> person_;
};

// The person presses the progress window's 取消.
void press_cancel(QProgressDialog& window) {
  auto* cancel = window.findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
}

class PrintFeedback : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    dir = printer::testing::test_directory("screen_print");
    host::user_log().clear();
    // A clock that moves a tenth of a second each time the screen reads it, and every step told: the
    // window shows at the eleventh sheet or row (a second's work), whatever this machine's speed.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    screen->ui()
        .set_clock([now] { return *now += std::chrono::milliseconds(100); })
        .set_progress_interval(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    host::uo_button::clicked_hook() = nullptr;
    ScreenTest::TearDown();
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // The person clicks 打印; the box that comes is recorded and answered with 确定.
  struct Box {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
  };
  std::optional<Box> print_and_read_the_box(printer::w_print_preview& w) {
    std::optional<Box> seen;
    when_modal([&](QWidget& shown) {
      auto* box = qobject_cast<QMessageBox*>(&shown);
      ASSERT_NE(box, nullptr);
      seen = Box{box->windowTitle(), box->text(), box->icon(), {}};
      for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
      QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(widget(*w.cb_print), Qt::LeftButton);
    settle();
    return seen;
  }

  fs::path dir;
};

// A queue that refuses jobs, no print server, a page range that is none: the print button answers with a
// warning box saying the report was not printed and why, nothing is logged and the window goes on.
TEST_F(PrintFeedback, AFailedPrintShowsTheReasonInAWarningBox) {
  std::unique_ptr<testcups::Server> server;
  START_PRIVATE_CUPS(server);
  server->add_queue("staff");
  server->set_default("staff");
  pb::app().printers() = pb::PrinterRegistry();
  struct Case {
    const char* what;
    std::function<void(printer::w_print_preview&)> arrange;
    QString text;
    bool no_server = false;
  };
  const Case cases[] = {
      {"a queue that refuses jobs", [&](printer::w_print_preview&) { server->reject_jobs("staff", "Toner low"); },
       "报表未能打印！\nThe print queue \"staff\" does not accept jobs: Toner low"},
      {"no print server", nullptr,
       "报表未能打印！\nCannot reach the print server \"" + QString(testcups::kNoServer) +
           "\": No such file or directory",
       true},
      {"the page range abc", [](printer::w_print_preview& w) { w.dw_print->modify("datawindow.print.page.range='abc'"); },
       "报表未能打印！\nInvalid page range \"abc\""},
  };
  auto w = open_preview(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server->ready_queue("staff");
    w->dw_print->modify("datawindow.print.page.range=''");
    if (c.arrange) c.arrange(*w);
    std::optional<testcups::ScopedServer> gone;
    if (c.no_server) gone.emplace(testcups::kNoServer);
    const std::optional<Box> box = print_and_read_the_box(*w);
    ASSERT_TRUE(box.has_value()) << "no message box";
    EXPECT_EQ(box->title, "警告信息");
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->icon, QMessageBox::Warning);
    EXPECT_EQ(box->buttons, QStringList{"确定"});
    EXPECT_TRUE(host::user_log().empty());
    gone.reset();
    EXPECT_EQ(server->job_count("staff"), 0);
  }
  EXPECT_TRUE(pb::app().errors().empty());
  ASSERT_TRUE(w.valid() && w->is_open());
}

// A print of a few sheets shows no progress window; one of many shows it once it has lasted a second,
// modal: the windows behind take no click; it goes when the print is done.
TEST_F(PrintFeedback, OnlyAPrintThatLastsMoreThanAMomentShowsItsProgress) {
  auto w = open_preview(5);
  int clicks = 0;
  host::uo_button::clicked_hook() = [&clicks](host::uo_button&) { ++clicks; };
  struct Case {
    const char* what;
    int copies;
    bool shows;
  };
  const Case cases[] = {{"ten sheets", 10, false}, {"thirty sheets", 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = path("staff.pdf");
    w->dw_print->modify("datawindow.print.filename=" + pb::quote(file) +
                        " datawindow.print.copies=" + std::to_string(c.copies));
    const QString page_before = QString::fromStdString(w->st_page->text);
    int clicks_behind = -1;
    // The person clicks the next-page button behind the window, through the window system.
    ProgressWatch watch([&](QProgressDialog&) {
      const int before = clicks;
      QWidget* next = widget(*w->pb_next);
      QTest::mouseClick(widget(*w)->windowHandle(), Qt::LeftButton, {}, next->mapTo(widget(*w), next->rect().center()));
      clicks_behind = clicks - before;
    });
    clicks = 0;
    QTest::mouseClick(widget(*w->cb_print), Qt::LeftButton);
    settle();
    EXPECT_EQ(clicks, 1);  // the print button's own
    EXPECT_EQ(testcups::read_printed(file).pages, c.copies);
    EXPECT_EQ(host::user_log().size(), 1u);
    host::user_log().clear();
    EXPECT_EQ(screen->ui().progress_window(), nullptr);
    if (!c.shows) {
      EXPECT_TRUE(watch.shown.empty());
      continue;
    }
    ASSERT_EQ(watch.shown.size(), 1u);
    EXPECT_EQ(watch.shown[0].title, "打印");
    // Shown as the eleventh sheet is drawn.
    EXPECT_EQ(watch.shown[0].text, "正在打印第11页（共30页）");
    EXPECT_EQ(watch.shown[0].button, "取消");
    EXPECT_EQ(watch.shown[0].modality, Qt::ApplicationModal);
    EXPECT_EQ(clicks_behind, 0);
    EXPECT_EQ(QString::fromStdString(w->st_page->text), page_before);
  }
}

// 取消 in the progress window stops the print: the earlier print file keeps its bytes with nothing beside
// it, the person is told nothing more, nothing is logged.
TEST_F(PrintFeedback, CancelInTheProgressWindowLeavesTheEarlierFile) {
  auto w = open_preview(5);
  const std::string file = path("staff.pdf");
  std::ofstream(file) << "yesterday";
  w->dw_print->modify("datawindow.print.filename=" + pb::quote(file) + " datawindow.print.copies=30");
  ProgressWatch watch(press_cancel);
  QTest::mouseClick(widget(*w->cb_print), Qt::LeftButton);
  settle();
  ASSERT_EQ(watch.shown.size(), 1u);
  EXPECT_EQ(watch.shown[0].text, "正在打印第11页（共30页）");
  EXPECT_EQ(w->dw_temp->last_error(), "The print was cancelled");
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "yesterday");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_TRUE(host::user_log().empty());
  EXPECT_EQ(screen->ui().progress_window(), nullptr);
  // The window goes on: the next print is whole.
  w->dw_print->modify("datawindow.print.copies=1");
  QTest::mouseClick(widget(*w->cb_print), Qt::LeftButton);
  settle();
  EXPECT_EQ(testcups::read_printed(file).pages, 1);
}

// A host's export that asks for progress shows the rows go by once it has lasted a second, and 取消 leaves
// the earlier file.
TEST_F(PrintFeedback, AnExportShowsItsRowsAndCancelLeavesTheEarlierFile) {
  make_report(40);
  const std::string file = path("staff.xls");
  std::ofstream(file) << "yesterday";
  ProgressWatch watch(press_cancel);
  auto parm = std::make_unique<host::n_excel_parm>();
  parm->ib_header = parm->ib_detail = parm->ib_show_progress = true;
  int rc = 0;
  pb::app().step([&] { rc = host::gf_dw_to_excel_parm(*report, file, parm); });
  settle();
  EXPECT_EQ(rc, -1);
  ASSERT_EQ(watch.shown.size(), 1u);
  EXPECT_EQ(watch.shown[0].title, "数据导出");
  EXPECT_EQ(watch.shown[0].text, "正在计算列宽：第11行（共40行）");
  EXPECT_EQ(host::export_calls().back().reason, "The export was cancelled");
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "yesterday");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace pb::screen::testing
