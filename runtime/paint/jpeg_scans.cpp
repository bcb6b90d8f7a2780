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

// A marker with no segment after it: a restart, a temporary marker, or (in a scan's data) a stuffed byte.
bool stands_alone(int marker) { return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// Markers below 0xC0 are reserved, and a second start of image has no place in a stream.
bool has_segment(int marker) { return marker >= 0xC0 && marker != kSoi; }

// Every start-of-scan marker's two bytes up to the end of the stream, up to `enough`.
int every_scan_marker(Bytes& in, int enough) {
  int scans = 0;
  for (int before = -1, byte = in.next(); byte >= 0 && scans < enough; before = byte, byte = in.next())
    scans += before == 0xFF && byte == kSos;
  return scans;
}

}  // namespace

int jpeg_scans(QIODevice& device, int enough) {
  Bytes in(device);
  if (in.next() != 0xFF || in.next() != kSoi) return 0;
  int scans = 0;
  // After a segment's header comes the next marker; after a scan's header its entropy-coded data, in which
  // a 0xFF byte is followed by 0x00 (a stuffed byte) or a restart marker and neither ends the scan. Where
  // that order breaks (bytes where a marker must stand, a segment shorter than its own length field, a
  // marker no stream has), a decoder does not stop: it passes over what it cannot read to the next marker
  // it finds and reads on. From there every start-of-scan marker's bytes may start a scan for it.
  bool in_scan = false;
  for (int byte = in.next(); byte >= 0 && scans < enough;) {
    if (byte != 0xFF) {
      if (!in_scan) return scans + every_scan_marker(in, enough - scans);
      byte = in.next();
      continue;
    }
    int marker = -1;
    do marker = in.next();
    while (marker == 0xFF);
    if (marker < 0 || marker == kEoi) break;
    if (stands_alone(marker)) {
      byte = in.next();
      continue;
    }
    if (!has_segment(marker)) return scans + every_scan_marker(in, enough - scans);
    // A scan counts from its marker on: a decoder reads a header the stream cuts short to its end (as if
    // ends of image followed) and may start the scan.
    in_scan = marker == kSos;
    scans += in_scan;
    const int high = in.next(), low = in.next();
    if (low < 0) break;
    const int length = (high << 8) | low;
    if (length < 2) return scans + every_scan_marker(in, enough - scans);
    if (!in.skip(length - 2)) break;
    byte = in.next();
  }
  return scans;
}

}  // namespace pb::paint
