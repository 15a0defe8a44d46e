#pragma once

#include <QObject>

namespace tavirel {

// Whether the tour is drawn covering the screen or in its rounded window. The window controller
// makes one and switches it to windowed as its window shrinks; the tour view follows it.
class OnboardingPresentationState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isWindowed() const { return windowed_; }
    void setWindowed(bool windowed);

signals:
    void windowedChanged(bool windowed);

private:
    bool windowed_ = false;
};

} // namespace tavirel
