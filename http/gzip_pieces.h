// A gzip stream made of separately compressed pieces: each piece is raw
// deflate ended on a byte boundary with a sync flush (no final block), with
// its CRC-32 and size; a stream is one gzip header, the pieces' deflate
// bytes in order, one final empty block and a trailer whose CRC-32 is the
// pieces' combined (zlib's crc32_combine). A piece compressed with the
// text before it as its dictionary may only follow that text. Pure; any
// thread (each thread keeps one deflate state of its own).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorel::http {

// The most of the text before a piece its dictionary holds (deflate's window).
inline constexpr std::size_t kDeflateWindowBytes = 32 << 10;

// `texts` one after another compressed as one piece at zlib's default
// level, its back references reaching into `dictionary` (what the stream
// holds right before the piece; at most its last kDeflateWindowBytes are
// used). Packed as one text: CRC-32 (4 bytes), size (8 bytes), then the
// deflate bytes. Nullopt on zlib's failure.
std::optional<std::string> DeflatePiece(std::span<const std::string_view> texts,
                                        std::string_view dictionary = {});

// The gzip stream of `packed` pieces (DeflatePiece's texts) in order.
std::string JoinGzipPieces(std::span<const std::string_view> packed);

}  // namespace vorel::http
