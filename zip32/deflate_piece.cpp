#include "deflate_piece.h"

#include <libdeflate.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace zip32 {

namespace {

// Decoded bytes are compared with the input a chunk at a time.
constexpr std::size_t kDecodeChunk = 64 * 1024;
// The sample of a piece: slices spread over it, deflated at the fastest
// level. Deflate hardly shrinks data whose sample it shrinks by less than
// a 64th (already compressed data: packages, archives, pictures, video).
constexpr std::size_t kSlices = 8;
constexpr std::size_t kSlice = 8 * 1024;
constexpr std::size_t kSample = kSlices * kSlice;
constexpr std::size_t kSampleSaving = kSample / 64;
// Deflaters kept for the next pieces: one for each thread at work.
constexpr std::size_t kMostKept = 8;

std::atomic<PieceFault> gFault{nullptr};

libdeflate_compressor* newCompressor(int level) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  if (!compressor) throw std::bad_alloc();
  return compressor;
}

}  // namespace

// What a deflater keeps between pieces: libdeflate's compressors (the
// user's level and, made when first needed, the fastest one for samples),
// zlib's inflate and the buffers of the check and the sample.
struct PieceDeflater::Tools {
  explicit Tools(int level) : compressor(newCompressor(level)) {
    if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK) {
      libdeflate_free_compressor(compressor);
      throw std::bad_alloc();
    }
  }
  ~Tools() {
    inflateEnd(&inflater);
    libdeflate_free_compressor(compressor);
    if (sampler) libdeflate_free_compressor(sampler);
  }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

  libdeflate_compressor* compressor;
  libdeflate_compressor* sampler = nullptr;
  z_stream inflater{};
  std::vector<unsigned char> decoded = std::vector<unsigned char>(kDecodeChunk);
  std::vector<unsigned char> sample;
};

PieceDeflater::PieceDeflater(int level) : level_(level), tools_(std::make_unique<Tools>(level)) {}

PieceDeflater::~PieceDeflater() = default;

DeflatedPiece PieceDeflater::deflate(const unsigned char* input, std::size_t size, bool last,
                                     bool sample, unsigned char* output) {
  DeflatedPiece piece;
  piece.crc = libdeflate_crc32(0, input, size);
  if (size == 0 || (sample && !sampleDeflates(input, size))) return piece;
  // Output as big as the input or bigger is worth nothing: stored instead.
  std::size_t length =
      libdeflate_deflate_compress(tools_->compressor, input, size, output, size - 1);
  if (length == 0) return piece;
  if (PieceFault fault = gFault.load()) fault(output, length);
  piece.size = checkAndEnd(input, size, last, output, length);
  return piece;
}

bool PieceDeflater::sampleDeflates(const unsigned char* input, std::size_t size) {
  if (size < 2 * kSample) return true;  // small enough to deflate in full
  Tools& tools = *tools_;
  if (!tools.sampler) tools.sampler = newCompressor(1);
  tools.sample.resize(2 * kSample);
  for (std::size_t i = 0; i < kSlices; ++i) {
    std::size_t at = i * (size - kSlice) / (kSlices - 1);
    std::memcpy(tools.sample.data() + i * kSlice, input + at, kSlice);
  }
  return libdeflate_deflate_compress(tools.sampler, tools.sample.data(), kSample,
                                     tools.sample.data() + kSample, kSample - kSampleSaving) != 0;
}

// Decodes the output block by block, comparing what comes out with the
// input; then, unless last, clears the final-block bit of the last block
// and ends the piece on a byte boundary. Returns the piece's length.
std::size_t PieceDeflater::checkAndEnd(const unsigned char* input, std::size_t size, bool last,
                                       unsigned char* output, std::size_t length) {
  z_stream& inflater = tools_->inflater;
  unsigned char* decoded = tools_->decoded.data();
  if (inflateReset(&inflater) != Z_OK) throw CorruptPiece();
  inflater.next_in = output;
  inflater.avail_in = static_cast<uInt>(length);
  std::size_t checked = 0;
  std::uint64_t lastHeader = 0;  // bit position of the last block's header
  std::uint64_t end = 0;         // bit position where the last block ends
  bool ended = false;
  for (;;) {
    inflater.next_out = decoded;
    inflater.avail_out = static_cast<uInt>(kDecodeChunk);
    int result = inflate(&inflater, Z_BLOCK);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    std::size_t produced = kDecodeChunk - inflater.avail_out;
    if (produced > size - checked || std::memcmp(decoded, input + checked, produced) != 0)
      throw CorruptPiece();
    checked += produced;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) throw CorruptPiece();
    // At a block boundary: data_type holds the bits of the last byte read
    // that are not used yet, 64 when the block that ended was the last.
    if (inflater.data_type & 128) {
      std::uint64_t at = (length - inflater.avail_in) * 8u - (inflater.data_type & 7);
      if (inflater.data_type & 64) {
        end = at;
        ended = true;
      } else {
        lastHeader = at;
      }
    }
  }
  if (!ended || checked != size || inflater.avail_in != 0) throw CorruptPiece();
  if (last) return length;

  output[lastHeader / 8] &= static_cast<unsigned char>(~(1u << (lastHeader % 8)));
  // The empty stored block's three header bits (all zero) go where the
  // last byte has room for them, else into a byte of their own; then LEN
  // and NLEN on the byte boundary.
  unsigned unused = static_cast<unsigned>(length * 8 - end);
  output[length - 1] &= static_cast<unsigned char>(0xFFu >> unused);
  if (unused < 3) output[length++] = 0;
  for (unsigned char byte : {0x00, 0x00, 0xFF, 0xFF}) output[length++] = byte;
  return length;
}

void storedBlockHeader(std::size_t length, bool final, unsigned char header[kStoredHeaderSize]) {
  header[0] = final ? 1 : 0;
  header[1] = static_cast<unsigned char>(length & 0xFF);
  header[2] = static_cast<unsigned char>(length >> 8);
  header[3] = static_cast<unsigned char>(~header[1]);
  header[4] = static_cast<unsigned char>(~header[2]);
}

void injectPieceFault(PieceFault fault) {
  gFault.store(fault);
}

namespace {

std::mutex gKeptMutex;
std::vector<std::unique_ptr<PieceDeflater>> gKept;

}  // namespace

DeflaterLease::DeflaterLease(int level) {
  {
    std::lock_guard<std::mutex> lock(gKeptMutex);
    gKept.reserve(kMostKept);  // so that giving back never allocates
    if (!gKept.empty() && gKept.back()->level() == level) {
      deflater_ = std::move(gKept.back());
      gKept.pop_back();
    }
  }
  if (!deflater_) deflater_ = std::make_unique<PieceDeflater>(level);
}

DeflaterLease::~DeflaterLease() {
  std::lock_guard<std::mutex> lock(gKeptMutex);
  // Deflaters of another level are not wanted any more.
  if (!gKept.empty() && gKept.back()->level() != deflater_->level()) gKept.clear();
  if (gKept.size() < kMostKept) gKept.push_back(std::move(deflater_));
}

}  // namespace zip32
