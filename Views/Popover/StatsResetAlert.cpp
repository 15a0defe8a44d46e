/*
 * Builds the modal delete confirmation: a title, a message and a row of three buttons pushed to
 * the trailing edge. Each button stores its answer and closes the dialog through done(), which
 * turns any rejection into "Cancel" and emits answered() once the dialog has closed. Only "Cancel"
 * closes with Rejected; the other two close with Accepted, so exec() tells a real choice from a
 * cancel.
 */
#include "Views/Popover/StatsResetAlert.h"

#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavirel {

StatsResetAlert::StatsResetAlert(QWidget* parent)
    : QDialog(parent)
    , title_(new QLabel(titleText()))
    , message_(new QLabel(messageText()))
{
    setWindowTitle(titleText());
    setModal(true);

    // Plain text keeps the labels from reading the wording as rich text; word wrap lets them fit
    // the 360-pixel minimum width.
    for (QLabel* label : { title_, message_ }) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    title_->setFont(zeriFont(ZeriTextStyle::headline));
    message_->setFont(zeriFont(ZeriTextStyle::body));

    struct Choice {
        const char* text;
        StatsResetAnswer answer;
    };
    const Choice choices[] = {
        { "Cancel", StatsResetAnswer::cancel },
        { "Export First\u2026", StatsResetAnswer::exportFirst },
        { "Delete Statistics", StatsResetAnswer::deleteStatistics },
    };
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const Choice& choice : choices) {
        auto* button = new QPushButton(QString::fromUtf8(choice.text));
        button->setAutoDefault(false);
        button->setDefault(false);
        // Only the destructive choice is tinted, with the red resolved against the button's own
        // palette.
        if (choice.answer == StatsResetAnswer::deleteStatistics) {
            QPalette palette = button->palette();
            palette.setColor(QPalette::ButtonText, ZeriColor::red().asText().resolve(palette));
            button->setPalette(palette);
        }
        // Copied out of the loop so each lambda captures its own answer by value.
        const StatsResetAnswer answer = choice.answer;
        connect(button, &QPushButton::clicked, this, [this, answer] {
            answer_ = answer;
            done(answer == StatsResetAnswer::cancel ? QDialog::Rejected : QDialog::Accepted);
        });
        row->addWidget(button);
        buttons_.append(button);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(8);
    column->addWidget(title_);
    column->addWidget(message_);
    column->addSpacing(8);
    column->addLayout(row);
    setMinimumWidth(360);
}

QString StatsResetAlert::titleText()
{
    return QStringLiteral("Permanently delete all statistics?");
}

QString StatsResetAlert::messageText()
{
    return QStringLiteral("This action is irreversible. Every locally stored usage counter will be deleted.");
}

void StatsResetAlert::done(int result)
{
    // Escape and the window's close button reject without a button: that is "Cancel".
    if (result == QDialog::Rejected)
        answer_ = StatsResetAnswer::cancel;
    // The dialog is hidden first, so listeners of answered() find it already closed and answer()
    // already final.
    QDialog::done(result);
    emit answered(answer_);
}

} // namespace tavirel
