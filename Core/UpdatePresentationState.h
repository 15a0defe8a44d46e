#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace tavirel {

// The update state the popover shows.
class UpdatePresentationState {
public:
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    // An update is known: it can be installed, or viewed when it is information only.
    struct Available {
        bool operator==(const Available&) const = default;
    };
    struct Downloading {
        uint64_t receivedBytes = 0;
        std::optional<uint64_t> expectedBytes;
        bool operator==(const Downloading&) const = default;
    };
    struct Extracting {
        std::optional<double> progress;
        bool operator==(const Extracting&) const = default;
    };
    struct ReadyToInstall {
        bool operator==(const ReadyToInstall&) const = default;
    };
    struct Installing {
        bool operator==(const Installing&) const = default;
    };
    struct UpToDate {
        bool operator==(const UpToDate&) const = default;
    };
    // The update machinery reported an error; the message is its description.
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };

    using Case = std::variant<Idle, Checking, Available, Downloading, Extracting, ReadyToInstall, Installing,
        UpToDate, Failed>;

    UpdatePresentationState() = default;
    template <typename T>
        requires std::is_constructible_v<Case, T>
    UpdatePresentationState(T value) : case_(std::move(value)) { }

    const Case& value() const { return case_; }
    template <typename T>
    bool is() const { return std::holds_alternative<T>(case_); }
    // The case's payload, or null when the state is another case.
    template <typename T>
    const T* get() const { return std::get_if<T>(&case_); }

    // Downloading: received over expected when the expected count is known and not zero;
    // extracting: its payload. Pinned to 0…1; every other case has none.
    std::optional<double> progress() const;

    bool operator==(const UpdatePresentationState&) const = default;

private:
    Case case_;
};

} // namespace tavirel
