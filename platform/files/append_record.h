// Appending one record to a log file, whole or not at all.
//
// On a full disk, past the file-size limit (ulimit -f, which never kills the process here) or on any write
// that stops part way, the part of the record that went in is taken back (the file is cut back to where
// the record began), so the file never holds a record cut short with the next one run onto its line. The
// record goes in one write on an O_APPEND descriptor, so records of several processes do not interleave.
// A FIFO or a device in the file's place takes the record as it comes, without blocking for ever or
// raising SIGPIPE (safe_write.h).
//
// A log is written with the rights of whoever runs the program, root included, into a place others may
// know: so the file's own name is never followed as a link (another user's link would have the record
// appended to any file), and a folder another user could have put something into is refused (EACCES):
// only a folder owned by the user (or by root) that neither its group nor others may write.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// 0 when the whole record is in the file (created when missing), else the errno of the failure (ELOOP: the
// name is a link; EACCES: a folder that is not safe to write into).
int append_record(const std::string& path, std::string_view record);

}  // namespace platform
