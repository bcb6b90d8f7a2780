#pragma once
// The scans of a JPEG file, counted before it is decoded. A decoder walks every block of the picture once
// per scan: a file of a few kilobytes may hold a thousand identical scans of a 4096-pixel square and keep
// it busy for many seconds, which neither the picture's size nor its memory bound sees.
#include <QIODevice>

namespace pb::paint {

// More scans than any real picture has (a progressive picture of libjpeg's has 10).
constexpr int kMaxJpegScans = 100;

// The number of scans a decoder may find in the JPEG stream from the device's position, counted up to
// `enough` at most; 0 for bytes that are no JPEG stream. As far as the stream's markers can be followed
// (to its end of image or the end of the bytes), that is its start-of-scan markers; from where they cannot,
// every pair of bytes that reads as a start-of-scan marker counts too, since a decoder passes over what it
// cannot read and takes up any marker after it. Never fewer than the scans a decoder finds.
int jpeg_scans(QIODevice& device, int enough = kMaxJpegScans + 1);

}  // namespace pb::paint
