#pragma once
#include <chrono>
#include <string>
#include <vector>

namespace pb {

class Window;
class Menu;
class MenuItem;

// The run time's message box icons and button sets.
enum class Icon { Information, StopSign, Exclamation, Question, None };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

struct MessageBoxRequest {
  std::string title;
  std::string text;
  Icon icon = Icon::Information;
  Buttons buttons = Buttons::Ok;
  int default_button = 1;
};

struct SaveFileRequest {
  std::string title;
  std::string pathname;   // in: initial path; out: chosen full path
  std::string filename;   // in: initial name; out: chosen file name
  std::string extension;  // default extension
  std::string filter;     // "description,pattern" pairs, comma-separated
};

struct ColorRequest {
  long color = 0;              // in: preset; out: chosen colour
  std::vector<long> custom;    // custom colours
};

// How far long work (a print, an export) has come, as its progress window shows it.
struct ProgressStep {
  std::string title;  // the window's title: "打印", "数据导出"
  std::string text;   // what is being done: "正在打印第3页（共10页）"
  long done = 0;      // steps done, of total
  long total = 0;
};

// How often long work tells a screen how far it has come: often enough for its bar and cancel button to
// answer at once, seldom enough to cost the work nothing.
inline constexpr std::chrono::milliseconds kProgressInterval{50};

// Mouse pointer values the scripts use.
constexpr int kPointerArrow = 0;
constexpr int kPointerHourGlass = 8;

// Everything a person sees and answers. The run time never blocks on a real person: examples and tests
// use ScriptedUi, which answers from a queue and records what was shown.
class Ui {
 public:
  virtual ~Ui() = default;
  // Answer: the number of the button pressed, from 1.
  virtual int message_box(const MessageBoxRequest& request) = 0;
  // 1 chosen, 0 cancelled, -1 error.
  virtual int save_file_dialog(SaveFileRequest& request) = 0;
  // 1 chosen, 0 cancelled.
  virtual int color_dialog(ColorRequest& request) = 0;
  // A response window has opened and waits for its person; return when the person is done with it.
  // A window still open afterwards is closed as by its close box.
  // Answers false when the window is to stay open after its opener returns (only the host's top
  // window in examples and tests).
  virtual bool run_modal(Window& window) = 0;
  // A popup menu is shown at (x, y); the person may pick an item (trigger its clicked) or dismiss it.
  virtual void popup_menu(Menu& menu, MenuItem& item, int x, int y) = 0;
  virtual void set_pointer(int pointer) = 0;
  virtual int pointer() const = 0;
  // Pointer position in the given window, in layout units.
  virtual int pointer_x(const Window& window) const = 0;
  virtual int pointer_y(const Window& window) const = 0;
  // A run-time error ended a script.
  virtual void system_error(const std::string& text) = 0;
  // Long work tells how far it has come (pb::Progress, runtime/progress.h): as it begins (done 0), then no
  // oftener than progress_interval(). The Ui shows it as it sees fit (a screen once the work has lasted
  // more than a moment) and answers false once the person has cancelled the work. progress_end() follows
  // its last step, whether the work was done, failed or was cancelled.
  virtual bool progress(const ProgressStep& step) = 0;
  virtual void progress_end() = 0;
  virtual std::chrono::milliseconds progress_interval() const = 0;
};

}  // namespace pb
