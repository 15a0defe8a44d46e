#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace tavirel {

class Clock;
class Defaults;
class HapticFeedbackPerforming;
class Scheduler;
class TavirelModel;
class UILabController;

// A UI lab run as the shell keeps it: the lab's settings suite in a temporary folder of its own (its
// update service's channel and found update, its glass preference), the lab controller on it, and the
// folder removed with the session when the program ends, so that no run leaves a file behind.
class UILabSession final : public QObject {
    Q_OBJECT

public:
    // Makes the suite and the controller for the lab model; nothing shows until present().
    UILabSession(TavirelModel& model, Scheduler& scheduler, const Clock& clock, QObject* parent = nullptr);
    ~UILabSession() override;

    void present();

    UILabController& controller() const { return *controller_; }
    // Where the suite's file goes while the lab runs; empty when no folder could be made and the
    // suite is kept in memory.
    QString settingsFolder() const { return folder_.isValid() ? folder_.path() : QString(); }

private:
    QTemporaryDir folder_;
    std::unique_ptr<Defaults> suite_;
    std::unique_ptr<HapticFeedbackPerforming> haptics_;
    std::unique_ptr<UILabController> controller_;
};

} // namespace tavirel
