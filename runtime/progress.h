#pragma once
// Long work that shows the person how far it has come and may be cancelled: a print's sheets, an export's
// rows. The person's Ui (pb::app().ui()) is told as the work begins and then no oftener than its
// progress_interval(), so a step costs a clock reading in between and the text of a step is made only
// when it is told.
//
//   pb::Progress progress("打印", sheets, [&](long done) { return "正在打印第" + ... ; });
//   for (long i = 0; i < sheets; ++i) {
//     if (!progress.step(i)) break;   // the person cancelled
//     ...
//   }
#include <chrono>
#include <functional>
#include <string>

namespace pb {

class Ui;

class Progress {
 public:
  // `text` says what is being done at a step (done of `total`).
  Progress(std::string title, long total, std::function<std::string(long done)> text);
  // Ends the work's window, whether the work was done, failed or was cancelled.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // The work has come to `done` of total steps; false once the person has cancelled it.
  bool step(long done) {
    if (cancelled_) return false;
    if (every_step_) return tell(done);
    const auto now = std::chrono::steady_clock::now();
    return now < next_ ? true : tell(done, now);
  }
  bool cancelled() const { return cancelled_; }

 private:
  bool tell(long done, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

  Ui& ui_;
  std::string title_;
  long total_;
  std::function<std::string(long)> text_;
  std::chrono::milliseconds interval_;
  bool every_step_;
  std::chrono::steady_clock::time_point next_{};  // the first step is always told
  bool told_ = false;
  bool cancelled_ = false;
};

}  // namespace pb
