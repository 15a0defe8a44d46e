/*
 * Turns a snapshot of the permission inputs into the card's content: either the granted flag, or a
 * notice, request rows and a hint, with the wording chosen by the combination of states.
 */
#include "Views/Popover/PermissionsSectionModel.h"

namespace tavirel::PermissionsSectionModel {

namespace {

QString grantTitle(PermissionPane pane)
{
    return QStringLiteral("Grant ") + PrivacyAccess::title(pane);
}

} // namespace

Content content(const Inputs& in)
{
    Content result;
    // Granted short-circuits, leaving requests, notice and hint empty.
    if (in.permissionsSatisfied) {
        result.granted = true;
        return result;
    }
    // When background control is not ready and there is no touchpad, the notice replaces the Input
    // Monitoring row; the Accessibility row can still be added below it.
    const bool touchpadMissing = !in.backgroundControlReady && in.touchpad == TouchpadAccess::noTouchpad;
    if (touchpadMissing)
        result.notice = noTouchpadText;
    else if (!in.backgroundControlReady)
        result.requests.push_back({ PermissionPane::inputMonitoring, grantTitle(PermissionPane::inputMonitoring),
            QStringLiteral("Lets the zeri work while other apps are active.") });
    // Accessibility is requested only when some chosen gesture sends keys and the app is not yet
    // trusted.
    if (in.keyControl.any() && !in.accessibilityTrusted)
        result.requests.push_back({ PermissionPane::accessibility, grantTitle(PermissionPane::accessibility),
            keyControlReason(in.keyControl) });
    // What the help panel behind each Grant button offers.
    if (in.rawTrackpadReady)
        result.hint = QStringLiteral("Background control is active. The %1 grant may update after a relaunch.")
                          .arg(PrivacyAccess::title(PermissionPane::inputMonitoring));
    else if (!in.backgroundControlReady && in.touchpad == TouchpadAccess::unreadableRuleInstalled)
        result.hint = QStringLiteral("Tavirel's touchpad rule is installed, but your touchpad cannot be read yet: plug "
                                     "it in again, or log out and back in.");
    else if (!in.backgroundControlReady && !touchpadMissing)
        result.hint = QStringLiteral("Grant shows the one command that lets Tavirel read your touchpad.");
    else if (!result.requests.empty())
        result.hint = QStringLiteral("Grant shows the commands that give Tavirel this access; run them in a terminal.");
    // The hint branches are tried in order; when none matches, for example no touchpad and
    // Accessibility already trusted, the hint stays empty.
    return result;
}

QString keyControlReason(const KeyControlNeed& need)
{
    // Any need without keyActions gets the media-key sentence.
    if (need.mediaKey && need.keyActions)
        return QStringLiteral("Required for the Play/Pause media key and the keys your gesture actions send.");
    if (need.keyActions)
        return QStringLiteral("Required for the keys your gesture actions send.");
    return QStringLiteral("Required for the Play/Pause media key.");
}

QRectF sourceFrame(const QPointF& pointer)
{
    // Pointer (100, 50) gives the square from (84, 34) to (116, 66).
    return { pointer.x() - 16, pointer.y() - 16, 32, 32 };
}

} // namespace tavirel::PermissionsSectionModel
