// Stand-in for the outside logging library's LogRecord_Write: one call, one record.
//
// By default every record is appended as one line to the record file:
//   "YYYY-MM-DD HH:MM:SS " + the text's bytes + "\n"
// The file is, in this order of precedence: the path given to set_log_record_file();
// the environment variable PRINTING_LOG_RECORD_FILE; "LogRecord.log" in the current
// directory. The text is data, written byte for byte (GBK stays GBK); it is never
// used as a format.
//
// Tests route the records to a sink of their own with set_log_record_sink(), which
// receives each text exactly as passed, without the time stamp.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// Writes one record. A null text makes an empty record. Answers 1 when the record was
// stored, 0 when the file could not be written; callers may ignore it.
int LogRecord_Write(const char* text);

using LogRecordSink = std::function<void(std::string_view text)>;

// Sends every following record to `sink` instead of the file; an empty sink goes back
// to the file. Answers the sink that was in place.
LogRecordSink set_log_record_sink(LogRecordSink sink);

// Fixes the record file; an empty path goes back to the environment variable and the
// default.
void set_log_record_file(std::filesystem::path file);

// The file that the next record would be appended to.
std::filesystem::path log_record_file();

}  // namespace platform
