// A raw deflate stream (no zlib header or trailer: a ZIP entry holds the
// bare stream), with one owner.
#pragma once
#include <zlib.h>

#include <cstring>
#include <new>

namespace zip32 {

class RawDeflateStream {
 public:
  explicit RawDeflateStream(int level) : level_(level) {
    std::memset(&stream_, 0, sizeof stream_);
    if (deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
  }
  ~RawDeflateStream() { deflateEnd(&stream_); }
  RawDeflateStream(const RawDeflateStream&) = delete;
  RawDeflateStream& operator=(const RawDeflateStream&) = delete;

  z_stream* get() { return &stream_; }
  int level() const { return level_; }

 private:
  z_stream stream_;
  int level_;
};

}  // namespace zip32
