#pragma once
// An IPP answer's bytes as ippReadIO asks for them.
//
// ippReadIO asks for a few bytes at a time (a tag, a length, a name): they are taken from the connection a
// buffer at a time, as a system call each would make a long answer cost seconds. No more than a bound of
// bytes is read, and a list is ended after a number of printer groups: libcups keeps every text of an
// answer in a pool whose cost grows with the square of their number, so a server listing 200,000 queues
// would hold its caller for minutes.
#include <cups/ipp.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <functional>

namespace pb::cups {

class AnswerReader {
 public:
  // Puts the answer's next bytes, at most `size`, into `buffer` and says how many: 0 at its end, less on
  // a failure.
  using Pull = std::function<ssize_t(char* buffer, std::size_t size)>;

  AnswerReader(Pull pull, std::size_t max_bytes, std::size_t max_printers);

  // For ippReadIO (its context is the reader): the answer's next `bytes` bytes.
  static ssize_t read(void* reader, ipp_uchar_t* buffer, size_t bytes);

  // The answer went on past max_bytes: it was not read on.
  bool too_large() const { return too_large_; }
  // The answer held more than max_printers printer groups: it was ended where the next one began.
  bool cut() const { return cut_; }

 private:
  // Where in the answer's structure the next byte is.
  enum class Part { header, tag, extension, name_length, name, value_length, value, data, ended };

  ssize_t take(ipp_uchar_t* buffer, std::size_t bytes);
  bool fill();
  // The byte ippReadIO gets for the answer's next `byte`, a tag or a length's.
  unsigned char follow(unsigned char byte);
  // The next part begins, `bytes` long.
  void then(Part part, std::size_t bytes);
  // The current part has been passed.
  void passed();

  Pull pull_;
  std::size_t max_bytes_, max_printers_;
  std::array<char, 65536> buffer_{};
  std::size_t at_ = 0, held_ = 0;
  std::size_t taken_ = 0;
  Part part_ = Part::header;
  std::size_t left_ = 8;   // bytes left of the part (the header is 8)
  std::size_t length_ = 0; // a length as far as it has been read
  std::size_t printers_ = 0;
  bool too_large_ = false;
  bool cut_ = false;
};

}  // namespace pb::cups
