/*
 * Maps each lab update preview to a fixed presentation state, and gives one fixed update for every
 * preview.
 */
#include "Core/UIUpdatePreview.h"

namespace tavirel {

UpdatePresentationState state(UIUpdatePreview preview)
{
    switch (preview) {
    case UIUpdatePreview::available:
        return UpdatePresentationState::Available { };
    case UIUpdatePreview::downloading:
        // 42 of 100 bytes, so the footer's progress reads 0.42.
        return UpdatePresentationState::Downloading { 42, 100 };
    case UIUpdatePreview::extracting:
        return UpdatePresentationState::Extracting { 0.73 };
    case UIUpdatePreview::failed:
        break;
    }
    // The failed case breaks out to share this return with any value outside the listed cases.
    return UpdatePresentationState::Failed { "The update could not be downloaded." };
}

AvailableUpdate update(UIUpdatePreview)
{
    return AvailableUpdate("999", "9.9.9", std::nullopt, false);
}

} // namespace tavirel
