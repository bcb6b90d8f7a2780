#include "runtime/paint/jpeg_scans.h"

#include <QByteArray>

namespace pb::paint {
namespace {

// The device's bytes one at a time, read in pieces.
class Bytes {
 public:
  explicit Bytes(QIODevice& device) : device_(device) {}
  // The next byte, or -1 at the end.
  int next() {
    if (at_ == piece_.size()) {
      piece_ = device_.read(64 * 1024);
      at_ = 0;
      if (piece_.isEmpty()) return -1;
    }
    return static_cast<unsigned char>(piece_[at_++]);
  }
  // Passes over `count` bytes; false when the stream ends first.
  bool skip(int count) {
    while (count-- > 0)
      if (next() < 0) return false;
    return true;
  }

 private:
  QIODevice& device_;
  QByteArray piece_;
  qsizetype at_ = 0;
};

constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA;

bool stands_alone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

int jpeg_scans(QIODevice& device, int enough) {
  Bytes in(device);
  if (in.next() != 0xFF || in.next() != kSoi) return 0;
  int scans = 0;
  int marker = -1;
  // After a segment's header comes the next marker; after a scan's header its entropy-coded data, in which
  // a 0xFF byte is followed by 0x00 (a stuffed byte) or a restart marker and neither ends the scan.
  bool in_scan = false;
  for (int byte = in.next(); byte >= 0 && scans < enough;) {
    if (byte != 0xFF) {
      if (!in_scan) return scans;  // no marker where one must be: the rest is no JPEG stream
      byte = in.next();
      continue;
    }
    do marker = in.next();
    while (marker == 0xFF);
    if (marker < 0 || marker == kEoi) break;
    if (marker == 0x00 || stands_alone(marker)) {
      byte = in.next();
      continue;
    }
    const int high = in.next(), low = in.next();
    if (low < 0 || ((high << 8) | low) < 2 || !in.skip(((high << 8) | low) - 2)) break;
    in_scan = marker == kSos;
    scans += in_scan;
    byte = in.next();
  }
  return scans;
}

}  // namespace pb::paint
