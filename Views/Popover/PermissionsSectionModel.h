#pragma once

#include "Core/KeyControlNeed.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Services/PermissionPane.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace tavirel {

// What the popover's permissions card shows, decided from the model's permission state alone.
namespace PermissionsSectionModel {

struct Inputs {
    bool permissionsSatisfied = false;
    bool backgroundControlReady = false;
    KeyControlNeed keyControl;
    bool accessibilityTrusted = false;
    bool rawTrackpadReady = false;
    TouchpadAccess touchpad = TouchpadAccess::unreadable;
};

struct RequestRow {
    PermissionPane pane;
    QString buttonTitle;
    QString detail;
    bool operator==(const RequestRow&) const = default;
};

struct Content {
    bool granted = false;             // the "all set" line instead of requests
    std::vector<RequestRow> requests; // Input Monitoring first
    QString hint;                     // under the requests
    QString notice;                   // above the requests: no touchpad to read
    bool operator==(const Content&) const = default;
};

inline const QString grantedText = QStringLiteral("All set — Tavirel has the access it needs.");
// The same words as the settings page's button: both open our permission help panel.
inline const QString openSettingsTitle = QStringLiteral("Open Permission Help");
// Said above a Grant Key Control row too, so it speaks of the touchpad alone.
inline const QString noTouchpadText
    = QStringLiteral("No touchpad is connected. The gestures start by themselves when you connect one.");

Content content(const Inputs& inputs);

// Why Key Control is asked for: what of the chosen gestures sends keys.
QString keyControlReason(const KeyControlNeed& need);

// Where the guide's panel grows from: a 32-point square centred on the pointer.
QRectF sourceFrame(const QPointF& pointer);

} // namespace PermissionsSectionModel

} // namespace tavirel
