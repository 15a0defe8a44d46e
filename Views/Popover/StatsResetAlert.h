#pragma once

#include "Views/Popover/StatisticsDataActions.h"

#include <QDialog>

class QAbstractButton;
class QLabel;

namespace tavirel {

// The confirmation before the statistics are deleted. Its three buttons stand in a fixed order,
// "Cancel", "Export First…", "Delete Statistics", which a standard message box would rearrange by
// role and platform. Escape and closing the window answer "Cancel"; no button is the default, so
// Return never deletes.
class StatsResetAlert final : public QDialog {
    Q_OBJECT

public:
    explicit StatsResetAlert(QWidget* parent = nullptr);

    static QString titleText();
    static QString messageText();

    // The buttons from leading to trailing.
    QList<QAbstractButton*> buttons() const { return buttons_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    // The answer given, once the alert has closed; "Cancel" until then.
    StatsResetAnswer answer() const { return answer_; }

signals:
    // When the alert closes, whichever way.
    void answered(StatsResetAnswer answer);

protected:
    void done(int result) override;

private:
    QLabel* title_;
    QLabel* message_;
    QList<QAbstractButton*> buttons_;
    StatsResetAnswer answer_ = StatsResetAnswer::cancel;
};

} // namespace tavirel
