/*
 * Tells the application's Ui how far long work has come: each telling sets when the next is due
 * and notes whether the person cancelled.
 */
#include "runtime/progress.h"

#include "runtime/application.h"
#include "runtime/ui.h"

namespace pb {

Progress::Progress(std::string title, long total, std::function<std::string(long done)> text)
    : ui_(app().ui()),
      title_(std::move(title)),
      total_(total),
      text_(std::move(text)),
      interval_(ui_.progress_interval()),
      every_step_(interval_.count() <= 0) {}

Progress::~Progress() {
  // Without a told step the Ui heard of no work, so it hears of no end.
  if (told_) ui_.progress_end();
}

bool Progress::tell(long done, std::chrono::steady_clock::time_point now) {
  next_ = now + interval_;
  told_ = true;
  ProgressStep step;
  step.title = title_;
  step.text = text_ ? text_(done) : std::string();
  step.done = done;
  step.total = total_;
  cancelled_ = !ui_.progress(step);
  return !cancelled_;
}

}  // namespace pb
