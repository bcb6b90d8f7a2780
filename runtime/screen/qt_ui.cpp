/*
 * Answers the run time's calls for dialogs, menus, pointers and progress with Qt widgets; the
 * dialogs and the popup menu hold the caller in a nested event loop until the person is done. The
 * save and colour dialogs write the answer back into the request they were given, while
 * message_box returns a button's position. The busy pointer and the progress window both push onto
 * Qt's single stack of override cursors, so each push must be matched by one pop. A run of
 * progress calls therefore has to be closed by progress_end.
 */
#include "runtime/screen/qt_ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include "runtime/application.h"
#include "runtime/menu.h"
#include "runtime/screen/file_filter.h"
#include "runtime/screen/translations.h"
#include "runtime/screen/look.h"
#include "runtime/screen/screen.h"
#include "runtime/window.h"

namespace pb::screen {
namespace {

// The text is UTF-8, which message_box decodes; an "&" in it marks the shortcut key.
struct ButtonFace {
  const char* text;
  QMessageBox::ButtonRole role;
};

// The buttons of each set in the run time's order: the answer is the position from 1.
std::vector<ButtonFace> buttons_of(Buttons set) {
  switch (set) {
    case Buttons::Ok: return {{"确定", QMessageBox::AcceptRole}};
    case Buttons::OkCancel: return {{"确定", QMessageBox::AcceptRole}, {"取消", QMessageBox::RejectRole}};
    case Buttons::YesNo: return {{"是(&Y)", QMessageBox::YesRole}, {"否(&N)", QMessageBox::NoRole}};
    case Buttons::YesNoCancel:
      return {{"是(&Y)", QMessageBox::YesRole}, {"否(&N)", QMessageBox::NoRole}, {"取消", QMessageBox::RejectRole}};
    case Buttons::RetryCancel: return {{"重试(&R)", QMessageBox::AcceptRole}, {"取消", QMessageBox::RejectRole}};
    case Buttons::AbortRetryIgnore:
      return {{"中止(&A)", QMessageBox::RejectRole}, {"重试(&R)", QMessageBox::AcceptRole},
              {"忽略(&I)", QMessageBox::AcceptRole}};
  }
  // Reached only by a value outside the enumeration. The list is never empty, which message_box
  // relies on when it picks its default button.
  return {{"确定", QMessageBox::AcceptRole}};
}

QMessageBox::Icon icon_of(Icon icon) {
  switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::StopSign: return QMessageBox::Critical;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: return QMessageBox::NoIcon;
  }
  return QMessageBox::NoIcon;
}

// A menu item's entries on a Qt menu; each action remembers its item.
void add_entries(QMenu& menu, const MenuItem& item, std::map<QAction*, Ref<MenuItem>>& items) {
  for (MenuItem* entry : item.item) {
    if (!entry || !entry->visible) continue;
    if (entry->text == "-") {
      menu.addSeparator();
      continue;
    }
    // An entry with children becomes a submenu and is not recorded in the map, so only leaf
    // entries can be chosen.
    if (!entry->item.empty()) {
      QMenu* sub = menu.addMenu(shown_text(entry->text));
      sub->setEnabled(entry->enabled);
      add_entries(*sub, *entry, items);
      continue;
    }
    QAction* action = menu.addAction(shown_text(entry->text));
    action->setEnabled(entry->enabled);
    // Only an entry that is ticked now is made checkable; the others show no empty box.
    action->setCheckable(entry->checked);
    action->setChecked(entry->checked);
    action->setStatusTip(shown_text(entry->microhelp));
    items[action] = Ref<MenuItem>(entry);
  }
}

}  // namespace

QtUi::QtUi(Screen& screen) : screen_(&screen) { install_qt_translations(); }

QtUi& QtUi::keep_open(std::string window_class) {
  // Names are kept in lower case and keeps_open lowers the class name it looks up, so case does
  // not matter.
  keep_open_.insert(lower_ascii(window_class));
  return *this;
}

bool QtUi::keeps_open(const Window& window) const { return keep_open_.count(lower_ascii(window.classname())) != 0; }

QWidget* QtUi::dialog_parent() const {
  // An open modal dialog comes before the active window, so that a dialog raised from it is
  // stacked over it and not behind.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

int QtUi::message_box(const MessageBoxRequest& request) {
  QMessageBox box(dialog_parent());
  box.setWindowTitle(shown_text(request.title));
  // Left to itself Qt guesses the format, and a message containing tags would be rendered as
  // markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(shown_text(request.text));
  box.setIcon(icon_of(request.icon));
  // Qt arranges the buttons by role and platform, so the position on screen says nothing. This
  // list keeps the run time's order, and the answer is counted from it.
  std::vector<QPushButton*> buttons;
  for (const ButtonFace& face : buttons_of(request.buttons))
    buttons.push_back(box.addButton(QString::fromUtf8(face.text), face.role));
  // A default outside the set falls back to the first button: 3 on an OK and Cancel box gives 1.
  const int preset = request.default_button >= 1 && request.default_button <= static_cast<int>(buttons.size())
                         ? request.default_button
                         : 1;
  box.setDefaultButton(buttons[static_cast<std::size_t>(preset - 1)]);
  if (buttons.size() == 1) box.setEscapeButton(buttons.front());
  box.exec();
  auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
  if (it != buttons.end()) return static_cast<int>(it - buttons.begin()) + 1;
  // When no listed button counts as clicked, the escape button's position is the answer, or 1 if
  // there is none.
  it = std::find(buttons.begin(), buttons.end(), box.escapeButton());
  return it != buttons.end() ? static_cast<int>(it - buttons.begin()) + 1 : 1;
}

int QtUi::save_file_dialog(SaveFileRequest& request) {
  QFileDialog dialog(dialog_parent(), shown_text(request.title));
  // Qt wants this option set before the dialog's other properties are changed.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The filters show the run time's descriptions as they are, without Qt's copy of their patterns.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(name_filters(request.filter));
  // Leading dots are removed, so ".txt" and "txt" give the same suffix; Qt puts the dot in itself.
  QString extension = QString::fromStdString(request.extension);
  while (extension.startsWith(u'.')) extension.remove(0, 1);
  dialog.setDefaultSuffix(extension);
  // The path may name a folder, which is opened, or a file, whose folder is opened. With
  // "/tmp/a.txt", which is no folder, and no file name given, the dialog starts in /tmp with a.txt
  // selected.
  const QFileInfo start(QString::fromStdString(request.pathname));
  if (!request.pathname.empty() && start.isDir()) dialog.setDirectory(start.filePath());
  else if (!request.pathname.empty()) dialog.setDirectory(start.absolutePath());
  else dialog.setDirectory(QString::fromStdString(app().current_directory()));
  if (!request.filename.empty()) dialog.selectFile(QString::fromStdString(request.filename));
  else if (!request.pathname.empty() && !start.isDir()) dialog.selectFile(start.fileName());
  // Leaving here on a cancel keeps the caller's request unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
  const QString path = dialog.selectedFiles().front();
  request.pathname = path.toStdString();
  request.filename = QFileInfo(path).fileName().toStdString();
  return 1;
}

int QtUi::color_dialog(ColorRequest& request) {
  const QPalette palette = QApplication::palette();
  // The smaller count bounds every loop over both arrays. With three colours from the caller,
  // slots 0 to 2 are filled and the rest are white.
  const int custom = std::min(static_cast<int>(request.custom.size()), QColorDialog::customCount());
  // Qt keeps custom colours for the whole process (and saves them with its settings); the caller's array is
  // all the dialog may show, the slots past it empty, and nothing is left behind for the next dialog.
  const auto empty_slots = [](int from) {
    for (int i = from; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, Qt::white);
  };
  for (int i = 0; i < custom; ++i)
    QColorDialog::setCustomColor(i, to_color(request.custom[static_cast<std::size_t>(i)], QPalette::Base, palette));
  empty_slots(custom);
  QColorDialog dialog(to_color(request.color, QPalette::WindowText, palette), dialog_parent());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  if (chosen) {
    request.color = from_color(dialog.currentColor());
    for (int i = 0; i < custom; ++i)
      request.custom[static_cast<std::size_t>(i)] = from_color(QColorDialog::customColor(i));
  }
  // This must follow the reading back above, which takes the person's custom colours from these
  // same slots.
  empty_slots(0);
  return chosen ? 1 : 0;
}

// True means the window was waited for, false that it only was brought onto the screen and the
// caller goes on at once.
bool QtUi::run_modal(Window& window) {
  if (keeps_open(window)) {
    if (screen_) screen_->sync();
    return false;
  }
  if (screen_) screen_->run_modal(window);
  return true;
}

void QtUi::popup_menu(Menu& menu, MenuItem& item, int x, int y) {
  QMenu popup(dialog_parent());
  std::map<QAction*, Ref<MenuItem>> items;
  add_entries(popup, item, items);
  // The pointer's place is the fallback. The x and y given count only when the menu has an owner
  // window with a widget, and are then layout units from that widget's corner.
  QPoint at = screen_ ? screen_->pointer() : QCursor::pos();
  if (Window* owner = menu.parentwindow(); owner && screen_)
    if (QWidget* w = screen_->widget(*owner)) at = w->mapToGlobal(QPoint(to_pixels_x(x), to_pixels_y(y)));
  QAction* chosen = popup.exec(at);
  if (!chosen) return;
  // The menu's loop ran other code in the meantime, so the item is asked for through its Ref and
  // skipped if it is gone.
  if (MenuItem* entry = items[chosen].get()) entry->choose();
}

void QtUi::set_pointer(int pointer) {
  pointer_ = pointer;
  const bool busy = pointer == kPointerHourGlass;
  // Only a change between busy and not busy touches the cursor stack. Two hourglass calls in a row
  // would otherwise push twice, and the single restore would leave the wait cursor on.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

QPoint QtUi::pointer_in(const Window& window) const {
  QWidget* w = screen_ ? screen_->widget(window) : nullptr;
  // A window without a widget gives the point 0, 0.
  return w ? w->mapFromGlobal(screen_->pointer()) : QPoint();
}

int QtUi::pointer_x(const Window& window) const { return pixels_to_units_x(pointer_in(window).x()); }
int QtUi::pointer_y(const Window& window) const { return pixels_to_units_y(pointer_in(window).y()); }

QtUi& QtUi::set_progress_delay(std::chrono::milliseconds delay) {
  progress_delay_ = delay;
  return *this;
}

QtUi& QtUi::set_progress_interval(std::chrono::milliseconds every) {
  progress_interval_ = every;
  return *this;
}

QtUi& QtUi::set_clock(Clock clock) {
  clock_ = std::move(clock);
  return *this;
}

std::chrono::steady_clock::time_point QtUi::now() const {
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

QProgressDialog* QtUi::progress_window() const { return work_.window.data(); }

bool QtUi::progress(const ProgressStep& step) {
  const auto at = now();
  if (!work_.running) {
    // The first step after progress_end starts a fresh record and the time the delay is measured
    // from.
    work_ = Work{};
    work_.running = true;
    work_.began = at;
  }
  // A cancel sticks: every later step is refused until progress_end clears the record.
  if (work_.cancelled) return false;
  if (!work_.window) {
    // With the delay at 1000 ms, a step at 400 ms returns here without a window and without
    // turning the event loop.
    if (at - work_.began < progress_delay_) return true;
    auto* window = new QProgressDialog(dialog_parent());
    window->setWindowModality(Qt::ApplicationModal);
    // Qt would otherwise reset and hide the window when the bar reaches its maximum, and the check
    // at the end would take a hidden window for a cancel.
    window->setAutoReset(false);
    window->setAutoClose(false);
    // The delay has already been waited out above, so Qt's own is switched off.
    window->setMinimumDuration(0);
    window->setCancelButtonText(QString::fromUtf8("取消"));
    window->setWindowTitle(shown_text(step.title));
    window->setLabelText(shown_text(step.text));
    // Of fixed size, as the other dialogs: wide enough for the line once its count has grown to as many
    // digits as the total has, so that it neither jumps nor cuts the line from step to step.
    const QFontMetrics metrics(window->font());
    // A total of 12000 adds the width of five zeros.
    const int growth = metrics.horizontalAdvance(QString(QString::number(std::max(step.total, 1L)).size(), u'0'));
    window->setFixedSize(window->sizeHint() + QSize(growth, 0));
    work_.window = window;
    // The person reaches for the cancel button: an arrow over it, whatever the busy pointer.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Tells progress_end that there is an arrow to pop; work that ended before the delay pushed
    // none.
    work_.arrow = true;
  }
  QProgressDialog& window = *work_.window;
  // A bar counts in int: a longer work is shown in proportion.
  const long most = std::numeric_limits<int>::max();
  // A total of 5000000000 gives a scale of 2 + 1 = 3 and a maximum of 1666666666, which fits. Both
  // the maximum and the value are divided by it, so the proportion holds.
  const long scale = step.total > most ? step.total / most + 1 : 1;
  window.setLabelText(shown_text(step.text));
  window.setMaximum(static_cast<int>(std::max(step.total, 0L) / scale));
  window.setValue(static_cast<int>(std::clamp(step.done, 0L, std::max(step.total, 0L)) / scale));
  // Setting the value of a modal progress dialog can itself process events, so the person may have
  // cancelled by now; showing the window again would undo that.
  if (!window.isVisible() && !window.wasCanceled()) window.show();
  // These events may close or even delete the window, which is why the result is read through the
  // QPointer and no longer through the reference.
  QApplication::processEvents(QEventLoop::AllEvents);
  // 取消, Esc and the close box all cancel: the window is gone.
  work_.cancelled = !work_.window || work_.window->wasCanceled() || !work_.window->isVisible();
  return !work_.cancelled;
}

void QtUi::progress_end() {
  delete work_.window.data();
  // Popping the arrow uncovers whatever cursor was below it, such as the wait cursor of
  // set_pointer.
  if (work_.arrow) QApplication::restoreOverrideCursor();
  work_ = Work{};
}

void QtUi::system_error(const std::string& text) {
  MessageBoxRequest request;
  request.title = "系统错误";
  request.text = text;
  request.icon = Icon::StopSign;
  message_box(request);
}

}  // namespace pb::screen
