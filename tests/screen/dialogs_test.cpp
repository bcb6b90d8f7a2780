// What the person answers on screen reaches the script: message boxes, the save-file and colour dialogs,
// response windows (their opener waits), the close box, popup menus, the pointer and run-time errors.
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "runtime/builtins.h"
#include "runtime/guards.h"
#include "runtime/menu.h"
#include "runtime/screen/file_filter.h"
#include "screen_support.h"

namespace pb::screen::testing {
namespace {

// A response window with one button that answers "yes".
class w_ask : public pb::Window {
 public:
  w_ask() : pb::Window("w_ask") {
    title = "问题";
    // The Response type is what holds the opener: pb::open in w_opener does not return until this
    // window has closed, and the tests rely on that wait.
    windowtype = pb::WindowType::Response;
    controlmenu = true;
    width = 1200;
    height = 600;
  }
  void create() override {
    cb_yes = place_control<pb::CommandButton>(*this, "cb_yes", 100, 100, 400, 100);
    cb_yes->text = "是";
    // The value given here travels as the application's message: w_opener reads it back as
    // stringparm once its open call returns.
    cb_yes->on_event("clicked", [this] { pb::closewithreturn(*this, pb::Value("yes")); });
    control = {cb_yes};
  }
  pb::CommandButton* cb_yes = nullptr;
};

// The window a person works: its button opens w_ask and notes what the script sees.
class w_opener : public pb::Window {
 public:
  // The log is kept by reference, so the vector must outlive the window. The tests pass the
  // fixture's own member, which they also read directly.
  explicit w_opener(std::vector<std::string>& log) : pb::Window("w_opener"), log_(log) {
    title = "开窗口";
    width = 2000;
    height = 1000;
  }
  void create() override {
    cb_ask = place_control<pb::CommandButton>(*this, "cb_ask", 100, 100, 600, 100);
    cb_ask->text = "问一下";
    // The two entries bracket the open call, so the log shows whether the script waited: "asks"
    // alone while the dialog is up, and the answer after it has closed. The message is read
    // straight after the open, before another closing window can replace it.
    cb_ask->on_event("clicked", [this] {
      log_.push_back("asks");
      pb::open<w_ask>();
      log_.push_back("answer " + pb::app().message().stringparm);
    });
    cb_other = place_control<pb::CommandButton>(*this, "cb_other", 800, 100, 600, 100);
    cb_other->text = "另一个";
    control = {cb_ask, cb_other};
  }
  pb::CommandButton* cb_ask = nullptr;
  // A button whose script a test gives it.
  pb::CommandButton* cb_other = nullptr;

 private:
  std::vector<std::string>& log_;
};

// The tests share one pattern: the person's part is handed to when_modal or when_popup first, and
// only then comes the click or call that opens something. That call does not come back until the
// dialog or menu is gone, so anything registered after it would come too late.
class Dialogs : public ScreenTest {
 protected:
  pb::Ref<w_opener> open_opener() {
    pb::Ref<w_opener> w;
    pb::app().step([&] { w = pb::open<w_opener>(log); });
    settle();
    return w;
  }
  // The response window's widget, shown modal, from inside the loop the opener waits in.
  QWidget* dialog_widget() {
    // The window is looked up by its global name, which stops being valid once the dialog has
    // closed; a null pointer then stands for "no dialog".
    auto d = pb::app().global_window("w_ask");
    return d.valid() ? widget(*d) : nullptr;
  }
  std::vector<std::string> log;
};

TEST_F(Dialogs, AResponseWindowMakesItsOpenerWaitAndItsCloseBoxAnswersCancel) {
  auto w = open_opener();
  ASSERT_NE(widget(*w), nullptr);

  // The person presses the dialog's button: the opener's script goes on with "yes".
  std::vector<std::string> seen_while_open;
  when_modal([&](QWidget& dialog) {
    // A copy taken while the opener is still inside its open call. Comparing it later with the one
    // entry "asks" proves that the script had not run on past the dialog.
    seen_while_open = log;
    EXPECT_EQ(&dialog, dialog_widget());
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    auto d = pb::app().global_window("w_ask").cast<w_ask>();
    QTest::mouseClick(widget(*d->cb_yes), Qt::LeftButton);
  });
  QTest::mouseClick(widget(*w->cb_ask), Qt::LeftButton);
  EXPECT_EQ(seen_while_open, (std::vector<std::string>{"asks"}));
  EXPECT_EQ(log, (std::vector<std::string>{"asks", "answer yes"}));
  EXPECT_FALSE(pb::app().global_window("w_ask").valid());

  // Closed by its close box, the dialog answers "cancel", never the last dialog's "yes".
  when_modal([](QWidget& dialog) { dialog.close(); });
  QTest::mouseClick(widget(*w->cb_ask), Qt::LeftButton);
  // The second click adds two more entries to the same log, so the last one is the answer of this
  // round and the earlier "answer yes" stays in front of it.
  EXPECT_EQ(log.back(), "answer cancel");
  settle();
  EXPECT_TRUE(pb::app().errors().empty());
}

TEST_F(Dialogs, MessageBoxesShowTheRunTimesButtonsAndAnswerTheNumberOfTheOnePressed) {
  struct Case {
    pb::Buttons set;
    std::vector<QString> texts;
    // Counts into texts from 1, so 3 in the abort set picks texts[2], the ignore button. The
    // expected answer uses the same numbering.
    int press;  // from 1; 0: Enter on the default button
    // Handed to messagebox as the preset button, also from 1. With yes, no and cancel, a preset of
    // 2 and plain Enter, the second button is pushed and the answer is 2; a preset of 9 on a set
    // of two falls back to 1.
    int default_button;
    int answer;
  } cases[] = {
      {pb::Buttons::Ok, {"确定"}, 1, 1, 1},
      {pb::Buttons::OkCancel, {"确定", "取消"}, 2, 1, 2},
      {pb::Buttons::YesNo, {"是(&Y)", "否(&N)"}, 1, 1, 1},
      {pb::Buttons::YesNoCancel, {"是(&Y)", "否(&N)", "取消"}, 0, 2, 2},
      {pb::Buttons::YesNoCancel, {"是(&Y)", "否(&N)", "取消"}, 3, 1, 3},
      {pb::Buttons::RetryCancel, {"重试(&R)", "取消"}, 0, 9, 1},  // a default past the set is the first
      {pb::Buttons::AbortRetryIgnore, {"中止(&A)", "重试(&R)", "忽略(&I)"}, 3, 1, 3},
  };
  for (const Case& c : cases) {
    QStringList shown;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    when_modal([&](QWidget& w) {
      auto* box = dynamic_cast<QMessageBox*>(&w);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      // Starts as the box's default and is replaced when the case names a button. The match goes
      // by text, not by position, because the order in which Qt lists the buttons need not be that
      // of the table.
      QPushButton* chosen = box->defaultButton();
      for (QAbstractButton* b : box->buttons()) shown << b->text();
      if (c.press > 0)
        for (QAbstractButton* b : box->buttons())
          if (b->text() == c.texts[static_cast<std::size_t>(c.press - 1)]) chosen = static_cast<QPushButton*>(b);
      // Enter goes to the box itself and not to a button, so the case passes only if the box
      // passes the key on to its default button.
      if (c.press == 0) QTest::keyClick(box, Qt::Key_Return);
      else QTest::mouseClick(chosen, Qt::LeftButton);
    });
    int answer = 0;
    // The markup in the text is deliberate: the box has to hold the string exactly as the script
    // gave it.
    pb::app().step([&] { answer = pb::messagebox("提示信息", "继续吗？<b>", pb::Icon::Question, c.set, c.default_button); });
    EXPECT_EQ(answer, c.answer) << c.texts.front().toStdString();
    EXPECT_EQ(title, QString("提示信息"));
    EXPECT_EQ(text, QString("继续吗？<b>"));
    EXPECT_EQ(icon, QMessageBox::Question);
    // Both lists are sorted before they are compared, so the test fixes which buttons appear and
    // leaves their order open.
    shown.sort();
    QStringList expected(c.texts.begin(), c.texts.end());
    expected.sort();
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(Dialogs, TheRunTimesFileFiltersBecomeTheDialogsNameFilters) {
  struct Case {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"EXCEL表格文件(*.XLS),*.xls", {"EXCEL表格文件(*.XLS) (*.xls)"}},
      {"打印机文件 (*.prn),*.prn,所有文件(*.*),*.*", {"打印机文件 (*.prn) (*.prn)", "所有文件(*.*) (*.*)"}},
      {"Text, *.txt;*.log", {"Text (*.txt *.log)"}},
      {"*.csv", {"*.csv (*.csv)"}},  // a description without its pattern stands for it
      {"", {"* (*)"}},
      {",,", {"* (*)"}},
  };
  // The run time's filter is a flat comma list of description and pattern in turn. "Text,
  // *.txt;*.log" loses the blank after the comma and has its semicolon turned into a space, giving
  // "Text (*.txt *.log)". A list with nothing in it, even one of bare commas, gives the single
  // filter that matches everything.
  for (const Case& c : cases) EXPECT_EQ(name_filters(c.filter), c.expected) << c.filter;
}

TEST_F(Dialogs, TheSaveFileDialogAnswersTheFullPathOrCancel) {
  // The process number in the name keeps test runs going on at the same time out of each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("screen_save_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The dialog has to start in the application's current directory: the name typed below carries
  // no path, yet the answer is expected inside this directory.
  pb::app().change_directory(dir.string());

  when_modal([](QWidget& w) {
    auto* dialog = dynamic_cast<QFileDialog*>(&w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QString("选择要打印到哪个文件"));
    // The pattern stands twice because the description already contains it and the conversion
    // appends its own. The type list checked below shows the description alone.
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"打印机文件 (*.prn) (*.prn)", "所有文件(*.*) (*.*)"}));
    // The filters show the run time's descriptions once, and Qt's own words are Chinese.
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), QString("打印机文件 (*.prn)"));
    EXPECT_EQ(types->itemText(1), QString("所有文件(*.*)"));
    QStringList words;
    // These are the object names inside Qt's own file dialog, so the lookups depend on that dialog
    // being shown and not the platform's native one.
    for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
      auto* l = dialog->findChild<QLabel*>(label);
      ASSERT_NE(l, nullptr) << label;
      words << l->text();
    }
    for (QPushButton* b : dialog->findChild<QDialogButtonBox*>("buttonBox")->findChildren<QPushButton*>())
      words << b->text();
    EXPECT_EQ(words, QStringList({"查找范围：", "文件名称(&N)：", "文件类型：", "保存(&S)", "取消"}));
    // The suffix completes a name typed without one: the two characters entered below come back as
    // a file ending in .prn.
    EXPECT_EQ(dialog->defaultSuffix(), QString("prn"));
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // Chinese comes through the input method, committed as a whole word.
    QInputMethodEvent typed;
    typed.setCommitString("月报");
    QApplication::sendEvent(name, &typed);
    QTest::keyClick(name, Qt::Key_Return);
  });
  std::string path, file;
  int rc = 0;
  pb::app().step([&] {
    // Both strings are filled by the call: path with the directory and name together, file with
    // the name alone.
    rc = pb::getfilesavename("选择要打印到哪个文件", path, file, "prn", "打印机文件 (*.prn),*.prn,所有文件(*.*),*.*");
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(path, (dir / "月报.prn").string());
  EXPECT_EQ(file, "月报.prn");

  when_modal([](QWidget& w) { dynamic_cast<QDialog&>(w).reject(); });
  // A value that no dialog would produce, so that a cancelled call which still wrote to the path
  // would be noticed.
  std::string kept = "unchanged";
  pb::app().step([&] { rc = pb::getfilesavename("另存为", kept, file, "xls", "EXCEL表格文件(*.XLS),*.xls"); });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(kept, "unchanged");
  std::filesystem::remove_all(dir);
}

TEST_F(Dialogs, TheColourDialogStartsAtThePresetWithTheCustomColoursAndAnswersTheChoice) {
  // The colour goes both ways: it presets the dialog and receives the choice, and it keeps its
  // value when the dialog is cancelled.
  long color = pb::rgb(255, 0, 0);
  std::vector<long> custom = {pb::rgb(1, 2, 3), pb::rgb(10, 20, 30)};
  when_modal([](QWidget& w) {
    auto* dialog = dynamic_cast<QColorDialog*>(&w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentColor(), QColor(255, 0, 0));
    // Qt's own words in the windows' Chinese.
    EXPECT_EQ(dialog->windowTitle(), QString("选择颜色"));
    QStringList buttons;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_TRUE(buttons.contains("确定")) << buttons.join(u',').toStdString();
    EXPECT_TRUE(buttons.contains("取消")) << buttons.join(u',').toStdString();
    EXPECT_EQ(QColorDialog::customColor(0), QColor(1, 2, 3));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(10, 20, 30));
    // Qt keeps the custom colours in static slots, not in the dialog object. Changing slot 1 here
    // must come back as the second entry of the script's array, while the first stays as it was
    // passed.
    QColorDialog::setCustomColor(1, QColor(40, 50, 60));
    dialog->setCurrentColor(QColor(0, 128, 255));
    dialog->accept();
  });
  int rc = 0;
  pb::app().step([&] { rc = pb::choosecolor(color, custom); });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(color, pb::rgb(0, 128, 255));
  EXPECT_EQ(custom, (std::vector<long>{pb::rgb(1, 2, 3), pb::rgb(40, 50, 60)}));

  when_modal([](QWidget& w) { dynamic_cast<QDialog&>(w).reject(); });
  pb::app().step([&] { rc = pb::choosecolor(color, custom); });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(color, pb::rgb(0, 128, 255));
}

TEST_F(Dialogs, ACustomColourAddedInOneColourDialogIsGoneInTheNext) {
  // The column menu opens the dialog with an empty array at every click: what the person added the time
  // before shows neither in the dialog nor in Qt's remembered colours.
  const QColor empty(Qt::white);
  // The first round leaves colours in slots 0 and 5; the second would find them if the call did
  // not restore Qt's slots, which outlive the dialog.
  for (int round = 0; round < 2; ++round) {
    long color = pb::rgb(255, 0, 0);
    std::vector<long> custom;
    when_modal([&](QWidget& w) {
      auto* dialog = dynamic_cast<QColorDialog*>(&w);
      ASSERT_NE(dialog, nullptr);
      for (int i = 0; i < QColorDialog::customCount(); ++i)
        EXPECT_EQ(QColorDialog::customColor(i), empty) << "round " << round << ", slot " << i;
      QColorDialog::setCustomColor(0, QColor(40, 50, 60));
      QColorDialog::setCustomColor(5, QColor(70, 80, 90));
      dialog->accept();
    });
    int rc = 0;
    pb::app().step([&] { rc = pb::choosecolor(color, custom); });
    EXPECT_EQ(rc, 1);
    // The array keeps the length the script gave it: colours put into slots beyond its end are
    // dropped, so an empty one stays empty.
    EXPECT_TRUE(custom.empty());
    for (int i = 0; i < QColorDialog::customCount(); ++i) EXPECT_EQ(QColorDialog::customColor(i), empty);
  }
}

TEST_F(Dialogs, TheBusyPointerShowsWhileAScriptHoldsItAndGoesWhenTheScriptFails) {
  auto w = open_opener();
  std::vector<bool> busy_inside;
  w->cb_other->on_event("clicked", [&] {
    // The guard lives in the script's scope, so the exception thrown below destroys it while
    // unwinding, and the waiting pointer goes without the script doing anything.
    pb::PointerGuard busy;
    // Qt returns null when no override is set, so the pointer is tested before its shape is read.
    busy_inside.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    throw pb::RuntimeError("index out of range");
  });
  // The error that ended the script is shown to the person.
  QString error;
  // Has to be in place before the click: the error box opens while the click is still being
  // handled, and the click returns only after the box is dismissed.
  when_modal([&](QWidget& box) {
    error = dynamic_cast<QMessageBox&>(box).text();
    dynamic_cast<QDialog&>(box).accept();
  });
  QTest::mouseClick(widget(*w->cb_other), Qt::LeftButton);
  EXPECT_EQ(busy_inside, (std::vector<bool>{true}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(error.contains("index out of range")) << error.toStdString();
  ASSERT_EQ(pb::app().errors().size(), 1u);
  // The error was expected and has been counted; it is cleared so that it does not stay in the
  // application's list.
  pb::app().clear_errors();
}

TEST_F(Dialogs, APopupMenuShowsAtThePointerAndTheChosenEntryRunsItsScript) {
  auto w = open_opener();
  pb::Menu menu("m_test");
  auto* root = menu.create_item<pb::MenuItem>("m_root");
  menu.append(root);
  // Builds an entry under root, the item whose popmenu is called later. Entries appear in the
  // order they are appended, and one whose text is "-" becomes a separator.
  auto entry = [&](const char* name, const char* text, bool enabled) {
    auto* i = root->create_item<pb::MenuItem>(name);
    i->text = text;
    i->enabled = enabled;
    root->append(i);
    return i;
  };
  auto* first = entry("m_first", "左对齐(&L)", false);
  entry("m_line", "-", true);
  auto* second = entry("m_second", "标题设置(&T)", true);
  std::vector<std::string> chosen;
  first->on_event("clicked", [&] { chosen.push_back("first"); });
  second->on_event("clicked", [&] { chosen.push_back("second"); });

  // Where the person pressed the mouse is the pointer the script reads, in layout units.
  int px = 0, py = 0;
  w->cb_other->on_event("clicked", [&] {
    px = pb::app().ui().pointer_x(*w);
    py = pb::app().ui().pointer_y(*w);
    menu.parentwindow_ = w.get();
    root->popmenu(px, py);
  });
  QWidget* button = widget(*w->cb_other);
  // The same offset as in the click further down, carried from the button's coordinates into the
  // window's. It is the reference for both the units the script reads and the place where the menu
  // opens.
  const QPoint at = button->mapTo(widget(*w), QPoint(30, 10));
  QPoint shown_at;
  QStringList entries;
  when_popup([&](QWidget& popup) {
    auto* m = dynamic_cast<QMenu*>(&popup);
    ASSERT_NE(m, nullptr);
    shown_at = m->pos();
    for (QAction* a : m->actions()) entries << (a->isSeparator() ? "-" : a->text() + (a->isEnabled() ? "" : " off"));
    // The separator counts as an action too, so index 2 is the third entry, the enabled one with
    // the "second" script.
    m->setActiveAction(m->actions().at(2));
    QTest::keyClick(m, Qt::Key_Return);
  });
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(30, 10));
  EXPECT_EQ(px, pb::pixels_to_units_x(at.x()));
  EXPECT_EQ(py, pb::pixels_to_units_y(at.y()));
  // A small distance is allowed because the position goes from pixels to whole layout units and
  // back, which can round it off by a little.
  EXPECT_LE((shown_at - widget(*w)->mapToGlobal(at)).manhattanLength(), 2);
  EXPECT_EQ(entries, (QStringList{"左对齐(&L) off", "-", "标题设置(&T)"}));
  EXPECT_EQ(chosen, (std::vector<std::string>{"second"}));
}

}  // namespace
}  // namespace pb::screen::testing
