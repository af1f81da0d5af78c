/*
 * Compresses texts into raw deflate pieces that can later be joined into one gzip stream without
 * being inflated again. DeflatePiece puts a checksum and a plain size in front, then has the
 * thread's Deflater append the compressed bytes. JoinGzipPieces strips those heads, copies the
 * deflate bytes and builds the trailer from the head values. Both sides rely on the same 12-byte
 * little-endian head, so its layout must change in both together.
 */
#include "http/gzip_pieces.h"

#include <zlib.h>

#include <cstring>

namespace vorel::http {
namespace {

constexpr int kRawWindowBits = -15;  // deflate without a header or trailer
constexpr int kMemoryLevel = 8;
constexpr std::size_t kPackedHeadBytes = 4 + 8;

// The thread's deflate state, made once and reset for every piece.
class Deflater {
 public:
  Deflater() {
    ok_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                       Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ok_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Appends the deflate bytes of `texts` to `out`, flushed to a byte boundary.
  bool Deflate(std::span<const std::string_view> texts, std::string_view dictionary,
               std::string& out) {
    // The reset drops the previous piece's history, so a piece refers back only into its own texts
    // and the dictionary given here.
    if (!ok_ || deflateReset(&stream_) != Z_OK) return false;
    // The tail is kept because it stands nearest the piece: of 40000 bytes, the first 7232 are
    // dropped.
    if (dictionary.size() > kDeflateWindowBytes) {
      dictionary = dictionary.substr(dictionary.size() - kDeflateWindowBytes);
    }
    if (!dictionary.empty() &&
        deflateSetDictionary(&stream_, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size())) != Z_OK) {
      return false;
    }
    std::size_t size = 0;
    for (const std::string_view text : texts) size += text.size();
    const std::size_t start = out.size();
    // The bound, and room for the sync flush's empty stored block.
    out.resize(start + deflateBound(&stream_, static_cast<uLong>(size)) + 16);
    // Taken after the resize, which may move the buffer.
    stream_.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    stream_.avail_out = static_cast<uInt>(out.size() - start);
    bool whole = true;
    for (std::size_t i = 0; i < texts.size() && whole; ++i) {
      stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texts[i].data()));
      stream_.avail_in = static_cast<uInt>(texts[i].size());
      whole = deflate(&stream_, Z_NO_FLUSH) == Z_OK && stream_.avail_in == 0;
    }
    // A completely filled buffer counts as failure, since flush output could still be waiting
    // inside zlib.
    whole = whole && deflate(&stream_, Z_SYNC_FLUSH) == Z_OK && stream_.avail_out != 0;
    // Cuts the unused room, on failure too; `out` may then end in a partial piece, which
    // DeflatePiece discards.
    out.resize(out.size() - stream_.avail_out);
    return whole;
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
};

void AppendLittleEndian(std::uint64_t number, int bytes, std::string& out) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
}

std::uint64_t ReadLittleEndian(std::string_view bytes) {
  std::uint64_t number = 0;
  // Goes from the last byte to the first, so 34 12 reads as 0x1234; the unsigned cast keeps bytes
  // from 0x80 up from sign-extending.
  for (std::size_t i = bytes.size(); i-- > 0;) {
    number = (number << 8) | static_cast<unsigned char>(bytes[i]);
  }
  return number;
}

}  // namespace

std::optional<std::string> DeflatePiece(std::span<const std::string_view> texts,
                                        std::string_view dictionary) {
  thread_local Deflater deflater;
  std::string packed;
  // Covers the texts alone: the dictionary's bytes are already counted by the pieces that hold
  // them.
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t size = 0;
  for (const std::string_view text : texts) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    size += text.size();
  }
  AppendLittleEndian(crc, 4, packed);
  AppendLittleEndian(size, 8, packed);
  if (!deflater.Deflate(texts, dictionary, packed)) return std::nullopt;
  packed.shrink_to_fit();
  return packed;
}

std::string JoinGzipPieces(std::span<const std::string_view> packed) {
  // ID1 ID2, deflate, no flags, no time, no extra flags, Unix.
  static constexpr char kHeader[] = {'\x1f', '\x8b', '\x08', 0, 0, 0, 0, 0, 0, '\x03'};
  // A final fixed-code block holding only its end code.
  static constexpr char kFinalBlock[] = {'\x03', '\x00'};
  std::size_t size = sizeof kHeader + sizeof kFinalBlock + 8;
  // Each piece must be at least its head long, or this unsigned subtraction wraps.
  for (const std::string_view piece : packed) size += piece.size() - kPackedHeadBytes;
  std::string stream;
  stream.reserve(size);
  stream.append(kHeader, sizeof kHeader);
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t total = 0;
  for (const std::string_view piece : packed) {
    const std::uint64_t piece_size = ReadLittleEndian(piece.substr(4, 8));
    // Combining needs the length of the text being added, which is why the head stores the plain
    // size.
    crc = crc32_combine(crc, static_cast<uLong>(ReadLittleEndian(piece.substr(0, 4))),
                        static_cast<z_off_t>(piece_size));
    total += piece_size;
    stream.append(piece.substr(kPackedHeadBytes));
  }
  stream.append(kFinalBlock, sizeof kFinalBlock);
  AppendLittleEndian(crc, 4, stream);
  // The gzip trailer holds the size modulo 2^32: 4 GiB and 5 bytes is written as 5.
  AppendLittleEndian(total & 0xFFFFFFFFu, 4, stream);
  return stream;
}

}  // namespace vorel::http
