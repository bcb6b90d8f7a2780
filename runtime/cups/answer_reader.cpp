/*
 * Copies an IPP answer through to ippReadIO while following its tags and lengths, to know where
 * each printer group begins. take() serves bytes from a buffer that fill() refills: tag and length
 * bytes go through follow(), the others are copied in blocks. then() and passed() move from part
 * to part, and their state outlasts a call, so a value may be split between reads.
 */
#include "runtime/cups/answer_reader.h"

#include <algorithm>
#include <cstring>

namespace pb::cups {

AnswerReader::AnswerReader(Pull pull, std::size_t max_bytes, std::size_t max_printers)
    : pull_(std::move(pull)), max_bytes_(max_bytes), max_printers_(max_printers) {}

ssize_t AnswerReader::read(void* reader, ipp_uchar_t* buffer, size_t bytes) {
  return static_cast<AnswerReader*>(reader)->take(buffer, bytes);
}

bool AnswerReader::fill() {
  const ssize_t n = pull_(buffer_.data(), buffer_.size());
  if (n <= 0) return false;
  at_ = 0;
  held_ = static_cast<std::size_t>(n);
  return true;
}

ssize_t AnswerReader::take(ipp_uchar_t* buffer, std::size_t bytes) {
  // Checks the bytes asked for before any is read; taken_ never exceeds max_bytes_, so the
  // subtraction cannot wrap.
  if (bytes > max_bytes_ - taken_) {
    too_large_ = true;
    return -1;
  }
  std::size_t got = 0;
  while (got < bytes && part_ != Part::ended) {
    if (at_ == held_ && !fill()) break;
    if (part_ == Part::tag || part_ == Part::name_length || part_ == Part::value_length) {
      buffer[got++] = follow(static_cast<unsigned char>(buffer_[at_++]));
      continue;
    }
    // Bytes the structure passes over: the header, a name, a value, the data after the attributes.
    std::size_t n = std::min(bytes - got, held_ - at_);
    if (part_ != Part::data) n = std::min(n, left_);
    std::memcpy(buffer + got, buffer_.data() + at_, n);
    at_ += n;
    got += n;
    if (part_ != Part::data && (left_ -= n) == 0) passed();
  }
  taken_ += got;
  return static_cast<ssize_t>(got);
}

void AnswerReader::then(Part part, std::size_t bytes) {
  part_ = part;
  left_ = bytes;
  // An empty part is passed at once: a name length of 0 leads straight on to the value's length.
  if (left_ == 0) passed();
}

void AnswerReader::passed() {
  // Kept aside and cleared first, so that the next length is built up from 0.
  const std::size_t length = length_;
  length_ = 0;
  switch (part_) {
    case Part::header:
    case Part::value:
      return then(Part::tag, 1);
    case Part::extension:
      return then(Part::name_length, 2);
    case Part::name_length:
      return then(Part::name, length);
    case Part::name:
      return then(Part::value_length, 2);
    case Part::value_length:
      return then(Part::value, length);
    default:
      return;
  }
}

unsigned char AnswerReader::follow(unsigned char byte) {
  if (part_ != Part::tag) {
    // A length's byte, most significant first.
    length_ = length_ << 8 | byte;
    // After the bytes 0x01 and 0x02, length_ is 1 << 8 | 2 = 258.
    if (--left_ == 0) passed();
    return byte;
  }
  if (byte == IPP_TAG_END) {
    part_ = Part::data;
  } else if (byte == IPP_TAG_PRINTER && printers_ == max_printers_) {
    // The attributes end where the printer too many begins.
    cut_ = true;
    // With max_printers_ 2, the third printer tag is handed on as the end tag and take() gives
    // nothing after it.
    part_ = Part::ended;
    return IPP_TAG_END;
  } else if (byte < IPP_TAG_UNSUPPORTED_VALUE) {
    printers_ += byte == IPP_TAG_PRINTER;  // a group begins
  } else {
    then(byte == IPP_TAG_EXTENSION ? Part::extension : Part::name_length, byte == IPP_TAG_EXTENSION ? 4 : 2);
  }
  return byte;
}

}  // namespace pb::cups
