/*
 * Writes a blob's bytes from its content once, on first need, and keeps them.
 */
#include "runtime/blob.h"

namespace pb {

const std::string& Blob::bytes() const {
  if (!written_) {
    std::string out;
    content_->write(out);
    bytes_ = std::move(out);
    written_ = true;
  }
  return bytes_;
}

std::string& Blob::edit() {
  // The bytes must be written before the content they come from is dropped.
  bytes();
  content_.reset();
  return bytes_;
}

}  // namespace pb
