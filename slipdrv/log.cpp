// The daily log: <log root>/ReceiptYYYYMMDD.txt, one time-stamped record per call.
#include <cstdarg>
#include <cstdio>

#include "slipdrv/internal.h"

namespace slipdrv {
namespace {

constexpr std::size_t kMessageMax = 10240;  // longer messages are cut

}  // namespace

std::string FormatLogMessage(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    char message[kMessageMax + 1] = {};
    const int n = std::vsnprintf(message, sizeof message, format, args);
    std::string text(message);
    if (n > static_cast<int>(kMessageMax)) {
        // Cut: the record keeps the line end its message closes with, or the next record would run on
        // the same line.
        std::string whole(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), format, again);
        if (!text.empty() && whole[static_cast<std::size_t>(n) - 1] == '\n') text.back() = '\n';
    }
    va_end(again);
    return text;
}

std::string DateString(const platform::LocalTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d%02d%02d", t.year, t.month, t.day);
    return buf;
}

std::string TimeStamp(const platform::LocalTime& t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%d-%02d-%02d %02d:%02d:%02d] ", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::string LogFileName(const std::string& root, const platform::LocalTime& t) {
    return root + "/Receipt" + DateString(t) + ".txt";
}

void WriteLog(int level, const char* format, ...) {
    if (level > 2) return;
    va_list args;
    va_start(args, format);
    try {
        platform::System& sys = platform::system();
        const std::string root = sys.log_root();
        sys.make_directory(root);  // fails harmlessly when it is there

        const std::string message = FormatLogMessage(format, args);

        // One reading, so a record written across midnight goes to the file of its stamp.
        const platform::LocalTime now = sys.local_time();
        std::string record = TimeStamp(now) + message;

        // The file is a Windows text file: every LF is stored as CR LF.
        std::string text;
        text.reserve(record.size() + 8);
        for (char c : record) {
            if (c == '\n') text += '\r';
            text += c;
        }
        sys.append_file(LogFileName(root, now), text);  // a lost record is not reported
    } catch (...) {
        // Nor is one that could not be made (no memory left): no export's result depends on the log.
    }
    va_end(args);
}

}  // namespace slipdrv
