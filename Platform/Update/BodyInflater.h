#pragma once

#include <QByteArrayView>

#include <functional>
#include <memory>

namespace tavirel {

// Expands a body that the server compressed with gzip (or zlib's deflate) piece by piece, as it
// arrives, never holding more than one piece of output: the caller counts what comes out and stops
// long before a small body expands to gigabytes. Tells a damaged body from one that was cut short.
class BodyInflater {
public:
    enum class Result {
        more,    // everything given was used; the body has not ended yet
        ended,   // the compressed body ended whole
        damaged, // it is not compressed data the decoder can read
        stopped, // `take` asked to stop
    };

    BodyInflater();
    ~BodyInflater();
    BodyInflater(const BodyInflater&) = delete;
    BodyInflater& operator=(const BodyInflater&) = delete;

    // Expands `input`, handing each piece of output to `take`, which answers false to stop.
    Result expand(QByteArrayView input, const std::function<bool(QByteArrayView piece)>& take);
    // Whether the compressed body has ended whole: a body that ends before is cut.
    bool ended() const { return ended_; }

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    bool ended_ = false;
    bool damaged_ = false;
};

} // namespace tavirel
