/*
 * Records what tests ask of the engine: start counts itself and throws a copy of `startError` when
 * set, and the factories return callbacks that append to `choices` or count `acknowledgements`.
 */
#include "Platform/Update/FakeUpdateEngine.h"

namespace tavirel {

void FakeUpdateEngine::start()
{
    ++startCount;
    if (startError)
        throw *startError;
}

UpdateEngineDelegate::ChoiceReply FakeUpdateEngine::recordingReply(std::string label)
{
    // The reply captures `this`, so the engine must outlive it.
    return [this, label = std::move(label)](UpdateChoice choice) { choices.push_back({ label, choice }); };
}

UpdateEngineDelegate::Acknowledgement FakeUpdateEngine::countingAcknowledgement()
{
    return [this] { ++acknowledgements; };
}

} // namespace tavirel
