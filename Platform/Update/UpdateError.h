#pragma once

#include <stdexcept>
#include <string>

namespace tavirel {

// Why an update step failed. The text is a whole sentence meant for people: it is what the update
// button's tooltip shows.
class UpdateError final : public std::runtime_error {
public:
    enum class Code {
        notConfigured, // the build or the installation cannot update itself
        network, // the feed or the archive could not be fetched as announced
        feed, // the feed does not parse or lists a release that cannot be used
        signature, // the archive's signature is missing or does not verify
        archive, // the archive holds something that may not be unpacked
        disk, // a file or folder could not be written
        noUpdate, // nothing newer than the running build
    };

    UpdateError(Code code, const std::string& message) : std::runtime_error(message), code_(code) { }

    Code code() const { return code_; }
    std::string localizedDescription() const { return what(); }

private:
    Code code_;
};

} // namespace tavirel
