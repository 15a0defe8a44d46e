/*
 * Wraps one zlib inflate stream for incremental decompression. The constructor opens it to accept
 * either header, expand pushes each input chunk through a 64 KiB output buffer and hands every
 * filled part to `take`, and the destructor closes the stream only if it opened. `ended_` and
 * `damaged_` persist between calls: once damaged, every later call returns damaged at once.
 */
#include "Platform/Update/BodyInflater.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace tavirel {

struct BodyInflater::Stream {
    z_stream z { };
    bool initialised = false;
};

BodyInflater::BodyInflater() : stream_(std::make_unique<Stream>())
{
    // 32 added to the window size: a gzip header or a zlib header, whichever the body has.
    stream_->initialised = inflateInit2(&stream_->z, MAX_WBITS + 32) == Z_OK;
    // A failed set-up marks the inflater damaged, so expand never touches an unopened stream.
    damaged_ = !stream_->initialised;
}

BodyInflater::~BodyInflater()
{
    if (stream_->initialised)
        inflateEnd(&stream_->z);
}

BodyInflater::Result BodyInflater::expand(QByteArrayView input, const std::function<bool(QByteArrayView piece)>& take)
{
    if (damaged_)
        return Result::damaged;
    z_stream& z = stream_->z;
    std::array<char, 64 * 1024> piece;
    while (!input.isEmpty()) {
        // Input arriving after a member ended resets the stream to read a new header from it.
        if (ended_) {
            // Another gzip member follows (a concatenation is one body); anything else is damage.
            if (inflateReset(&z) != Z_OK) {
                damaged_ = true;
                return Result::damaged;
            }
            ended_ = false;
        }
        // `avail_in` is a uInt, so input larger than UINT_MAX is fed in parts by the outer loop.
        const auto given = uInt(std::min<qsizetype>(input.size(), qsizetype(UINT_MAX)));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        z.avail_in = given;
        int result = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(piece.data());
            z.avail_out = uInt(piece.size());
            result = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress this round; the check after the loop decides
            // whether it is damage.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                damaged_ = true;
                return Result::damaged;
            }
            const auto produced = qsizetype(piece.size() - z.avail_out);
            if (produced > 0 && !take(QByteArrayView(piece.data(), produced)))
                return Result::stopped;
        } while (result == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
        ended_ = result == Z_STREAM_END;
        // Drops the bytes zlib consumed, e.g. given 100 with 30 left → the next round starts at
        // byte 70.
        input = input.sliced(qsizetype(given - z.avail_in));
        // No progress while input remains means the data cannot be read further.
        if (!ended_ && result == Z_BUF_ERROR && z.avail_in > 0) {
            damaged_ = true;
            return Result::damaged;
        }
    }
    // `more` here means all input was consumed without reaching the end.
    return ended_ ? Result::ended : Result::more;
}

} // namespace tavirel
