/*
 * Holds one process-wide measure, shared between threads under a mutex.
 */
#include "runtime/dw/line_height.h"

#include <mutex>

namespace pb::dw {
namespace {

std::mutex lock;
LineHeightMeasure installed;

}  // namespace

void set_line_height_measure(LineHeightMeasure measure) {
  std::lock_guard guard(lock);
  installed = std::move(measure);
}

std::optional<double> line_height(const FontLayout& font) {
  LineHeightMeasure measure;
  {
    // Copied out so that the call runs unlocked; a measure may then re-enter here without
    // deadlock.
    std::lock_guard guard(lock);
    measure = installed;
  }
  if (!measure) return std::nullopt;
  return measure(font);
}

}  // namespace pb::dw
