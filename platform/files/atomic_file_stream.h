// An output stream onto an AtomicFile, for writers that speak std::ostream:
//
//   platform::AtomicFile file(path);
//   platform::AtomicFileBuf buf(file);
//   std::ostream out(&buf);
//   out << ...;
//   bool whole = out.flush() && file.commit();
#pragma once

#include <streambuf>
#include <vector>

#include "platform/files/atomic_file.h"

namespace platform {

class AtomicFileBuf : public std::streambuf {
 public:
    explicit AtomicFileBuf(AtomicFile& file);

 protected:
    int_type overflow(int_type ch) override;
    int sync() override;

 private:
    bool drain();

    AtomicFile& file_;
    std::vector<char> buffer_;
};

}  // namespace platform
