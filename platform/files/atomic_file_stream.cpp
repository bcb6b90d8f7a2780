/*
 * Collects stream output in a 64 KiB buffer and passes it to AtomicFile::write when the buffer is
 * full or the stream is flushed; the commit is left to the caller.
 */
#include "platform/files/atomic_file_stream.h"

namespace platform {

AtomicFileBuf::AtomicFileBuf(AtomicFile& file) : file_(file), buffer_(64 * 1024) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool AtomicFileBuf::drain() {
    const std::ptrdiff_t n = pptr() - pbase();
    // Moves only the pointers: the bytes stay in buffer_ for the write below, but n must be taken
    // first.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return n == 0 || file_.write(buffer_.data(), static_cast<std::size_t>(n));
}

AtomicFileBuf::int_type AtomicFileBuf::overflow(int_type ch) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
}

int AtomicFileBuf::sync() { return drain() ? 0 : -1; }

}  // namespace platform
