/*
 * Keeps the process-wide pointer to the System in use, and turns enum values, errno codes and the
 * log directory setting into what callers work with. system() and ScopedSystem both go through
 * current(), so a pointer replaced there redirects later system() calls until the scope ends.
 */
#include "platform/system.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files/system_reason.h"
#include "platform/linux.h"

namespace platform {

const char* to_string(Errc e) noexcept {
    switch (e) {
    case Errc::ok: return "ok";
    case Errc::not_found: return "not found";
    case Errc::busy: return "busy";
    case Errc::refused: return "refused";
    case Errc::invalid: return "invalid";
    case Errc::exists: return "exists";
    case Errc::io: return "i/o error";
    case Errc::timeout: return "timeout";
    case Errc::closed: return "closed";
    case Errc::unsupported: return "unsupported";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

const char* to_string(PortKind k) noexcept {
    switch (k) {
    case PortKind::serial: return "serial";
    case PortKind::parallel: return "parallel";
    case PortKind::fifo: return "fifo";
    case PortKind::other: return "other";
    }
    return "?";
}

Status Status::from_errno(const std::string& what, int err) {
    // An errno without a case below, such as EACCES, stays Errc::io.
    Errc code = Errc::io;
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV: code = Errc::not_found; break;
    case EBUSY:
    case EWOULDBLOCK: code = Errc::busy; break;
    case EEXIST: code = Errc::exists; break;
    case ETIMEDOUT: code = Errc::timeout; break;
    case ENOTTY:
    case ENOSYS:
    case EOPNOTSUPP: code = Errc::unsupported; break;
    case EINVAL: code = Errc::invalid; break;
    default: break;
    }
    return {code, what + ": " + system_reason(err), err};
}

namespace {

// Answers a reference to the pointer itself, so ScopedSystem can assign through it.
System*& current() {
    static LinuxSystem linux_system;
    static System* in_use = &linux_system;
    return in_use;
}

}  // namespace

System& system() { return *current(); }

// The old pointer is saved before the body replaces it. Nested scopes must end in reverse order,
// and `s` must outlive its scope.
ScopedSystem::ScopedSystem(System& s) : previous_(current()) { current() = &s; }
ScopedSystem::~ScopedSystem() { current() = previous_; }

std::string log_root_from_environment() {
    std::string root;
    if (const char* v = std::getenv("PRINTING_LOG_DIR"); v != nullptr && *v != '\0') {
        root = v;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        root = std::string(home) + "/logfile";
    } else {
        root = "/tmp/logfile";
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Trailing slashes are gone by now, though a lone "/" stays: "/var/log//" becomes "/var/log".
    return root;
}

}  // namespace platform
