/*
 * Plays a detent through the shared haptics object without delay, choosing its pattern by
 * strength: strong maps to the level-change pattern, every other strength to alignment.
 */
#include "Services/HapticFeedbackService.h"

namespace tavirel {

SystemHapticFeedbackService::SystemHapticFeedbackService(std::shared_ptr<Haptics> haptics)
    : haptics_(std::move(haptics))
{
}

void SystemHapticFeedbackService::perform(HapticDetent::Strength strength)
{
    haptics_->perform(pattern(strength), HapticPerformanceTime::now);
}

HapticPattern SystemHapticFeedbackService::pattern(HapticDetent::Strength strength)
{
    return strength == HapticDetent::Strength::strong ? HapticPattern::levelChange : HapticPattern::alignment;
}

} // namespace tavirel
