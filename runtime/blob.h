#pragma once
// The run time's blob: bytes. A blob can also be filled with something that writes its bytes (a
// DataWindow's full state), and then writes them only when they are first read: a state that goes from one
// report straight into another is never written out and read back.
#include <cstddef>
#include <memory>
#include <string>

namespace pb {

class Blob {
 public:
  // What a blob holds in place of its bytes until they are read. It must not change once in a blob.
  class Content {
   public:
    virtual ~Content() = default;
    // Appends the bytes to `out`.
    virtual void write(std::string& out) const = 0;
  };

  Blob() = default;
  Blob(std::string bytes) : bytes_(std::move(bytes)) {}
  Blob(const char* bytes) : bytes_(bytes) {}
  explicit Blob(std::shared_ptr<const Content> content) : content_(std::move(content)), written_(!content_) {}

  // The bytes, written now if they were not yet.
  const std::string& bytes() const;
  std::size_t size() const { return bytes().size(); }
  bool empty() const { return size() == 0; }

  // What the bytes were written from, while they are still its bytes; null for a blob made of bytes or
  // changed since.
  const Content* content() const { return content_.get(); }

  // The bytes, to change: from then on the blob holds bytes only.
  std::string& edit();

 private:
  std::shared_ptr<const Content> content_;
  mutable std::string bytes_;
  mutable bool written_ = true;
};

}  // namespace pb
