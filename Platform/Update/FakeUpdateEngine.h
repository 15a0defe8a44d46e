#pragma once

#include "Platform/Update/UpdateEngine.h"
#include "Platform/Update/UpdateEngineDelegate.h"

#include <optional>
#include <string>
#include <vector>

namespace tavirel {

// An update engine driven by the test: it counts what it is asked and hands the test the delegate to
// report to. Replies and acknowledgements given to it are recorded in order.
class FakeUpdateEngine final : public UpdateEngine {
public:
    explicit FakeUpdateEngine(UpdateEngineDelegate& delegate) : delegate_(delegate) { }

    std::string name() const override { return "FakeUpdateEngine"; }
    void start() override;
    bool automaticallyChecksForUpdates() const override { return automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { automaticChecks = enabled; }
    void checkForUpdates() override { ++checkCount; }
    void installDownloadedUpdate() override { ++installDownloadedCount; }

    UpdateEngineDelegate& delegate() { return delegate_; }
    // A reply that records its choice in `choices` under `label`.
    UpdateEngineDelegate::ChoiceReply recordingReply(std::string label);
    // An acknowledgement that counts itself in `acknowledgements`.
    UpdateEngineDelegate::Acknowledgement countingAcknowledgement();

    struct RecordedChoice {
        std::string label;
        UpdateChoice choice;
        bool operator==(const RecordedChoice&) const = default;
    };

    std::optional<UpdateError> startError;
    bool automaticChecks = false;
    int startCount = 0;
    int checkCount = 0;
    int installDownloadedCount = 0;
    int acknowledgements = 0;
    std::vector<RecordedChoice> choices;

private:
    UpdateEngineDelegate& delegate_;
};

} // namespace tavirel
