/*
 * Writes each record under one mutex. A sink, when set, takes the bare text; otherwise a
 * time-stamped line goes to a file whose path is worked out anew for each record.
 */
#include "platform/log_record.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/files/append_record.h"

namespace platform {
namespace {

std::mutex g_mutex;
LogRecordSink g_sink;
std::filesystem::path g_file;

std::string time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S ", &local);
  return std::string(buf, n);
}

// The caller must hold g_mutex, since g_file is read here.
std::filesystem::path file_locked() {
  if (!g_file.empty()) return g_file;
  if (const char* env = std::getenv("PRINTING_LOG_RECORD_FILE"); env != nullptr && *env != '\0') return env;
  return "LogRecord.log";
}

}  // namespace

int LogRecord_Write(const char* text) {
  const std::string_view data = text != nullptr ? std::string_view(text) : std::string_view{};
  std::lock_guard lock(g_mutex);
  if (g_sink) {
    // The sink runs with g_mutex held, and the mutex is not recursive, so a sink must not call
    // back into these functions.
    g_sink(data);
    return 1;
  }
  std::string line = time_stamp();
  line.append(data);
  line.push_back('\n');
  return append_record(file_locked().string(), line) == 0 ? 1 : 0;
}

LogRecordSink set_log_record_sink(LogRecordSink sink) {
  std::lock_guard lock(g_mutex);
  // After the swap the parameter holds the former sink.
  std::swap(g_sink, sink);
  return sink;
}

void set_log_record_file(std::filesystem::path file) {
  std::lock_guard lock(g_mutex);
  g_file = std::move(file);
}

std::filesystem::path log_record_file() {
  std::lock_guard lock(g_mutex);
  return file_locked();
}

}  // namespace platform
