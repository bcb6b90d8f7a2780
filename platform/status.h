// Errors as values: every platform call answers a Status (or a Result<T>, a value
// or a Status), never throws for an operating-system failure.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

enum class Errc {
    ok = 0,
    not_found,    // no such device, file or port name
    busy,         // the device is held by another open (exclusive open)
    refused,      // the name resolves to something that is not a port (a regular file, a directory)
    invalid,      // an argument the call cannot take (an unsupported baud rate, ...)
    exists,       // make_directory: the directory is already there
    io,           // the system call failed
    timeout,      // the time-out passed before the whole transfer was done
    closed,       // the port was closed
    unsupported,  // the device cannot do this (no status register, no modem lines, ...)
};

const char* to_string(Errc e) noexcept;

struct Status {
    Errc code = Errc::ok;
    std::string message;  // what failed and why, for a log or a test failure; empty when ok
    int sys_errno = 0;    // errno of the failing system call, 0 when none

    bool ok() const noexcept { return code == Errc::ok; }
    explicit operator bool() const noexcept { return ok(); }

    static Status success() { return {}; }
    static Status fail(Errc c, std::string msg, int err = 0) { return {c, std::move(msg), err}; }
    // Status from errno: "<what>: <strerror>", the code chosen from the errno.
    static Status from_errno(const std::string& what, int err);
};

template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
    Result(Status status) : status_(std::move(status)) {
        if (status_.ok()) status_ = Status::fail(Errc::invalid, "empty result");
    }

    bool ok() const noexcept { return value_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    const Status& status() const noexcept { return status_; }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace platform
