#include "Views/Popover/StatisticsDataActions.h"

#include "Platform/Files/WholeFile.h"
#include "Platform/Session/FocusReturn.h"
#include "Services/UsageStatsStore.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Stats/UsageStatsShareImage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>


namespace tavirel {

StatisticsDataActions::StatisticsDataActions(Operations operations, QObject* parent)
    : QObject(parent)
    , operations_(std::move(operations))
{
}

StatisticsDataActions::Operations StatisticsDataActions::operationsFor(UsageStatsStore& store, Clipboard& clipboard)
{
    return {
        &StatisticsDataActions::chooseExportPathWithDialog,
        // The live record, with the counts not yet published or saved.
        [&store](QString* error) { return store.exportData(error); },
        [&store, &clipboard] { return UsageStatsShareImage::copyToClipboard(store.currentStats(), clipboard); },
        [&store] { return store.reset(); },
    };
}

QString StatisticsDataActions::proposedFileName()
{
    return QStringLiteral("TavirelUsageStats-v1.json");
}

std::optional<QString> StatisticsDataActions::writeExport(const QString& path, const QByteArray& bytes)
{
    // The person is told to export before deleting: "exported" must mean the whole file is on the
    // disk, and a disk that is full must leave no empty or partial file behind.
    return WholeFile::replace(path, bytes);
}

std::unique_ptr<QFileDialog> StatisticsDataActions::makeExportDialog(QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setDefaultSuffix(QStringLiteral("json"));
    // Not the program's working folder, which means nothing to the person.
    dialog->setDirectory(exportFolder());
    dialog->selectFile(proposedFileName());
    return dialog;
}

namespace {

QString& lastExportFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString StatisticsDataActions::exportFolder()
{
    const QString& last = lastExportFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void StatisticsDataActions::rememberExportFolderOf(const QString& chosenPath)
{
    lastExportFolder() = QFileInfo(chosenPath).absolutePath();
}

std::optional<QString> StatisticsDataActions::chooseExportPathWithDialog(QWidget* opener)
{
    // Once the dialog has gone, its window is active again with the focus on the control that opened
    // it, ringed after a key: without a window manager nothing would hand the activation back. A button
    // pressed by a click takes no focus, so the control is the one named, and only for a window the
    // control that holds its focus.
    const QPointer<QWidget> home = opener ? opener->window() : nullptr;
    const QPointer<QWidget> control = opener && !opener->isWindow() ? opener : home ? home->focusWidget() : nullptr;
    const auto giveFocusBack = qScopeGuard([&] {
        if (home && control)
            FocusReturn::start(home, control, ZeriKeyboardRule::lastInputWasKey() ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
    });
    const std::unique_ptr<QFileDialog> dialog = makeExportDialog(home);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    rememberExportFolderOf(files.first());
    return files.first();
}

bool StatisticsDataActions::reportIfMissing(bool present)
{
    // A host that cannot offer an action (a window without a store or a clipboard) says so on the
    // status line instead of failing somewhere out of sight.
    if (!present)
        setDataStatus(QStringLiteral("This action isn\u2019t available here."));
    return !present;
}

void StatisticsDataActions::exportStatistics(QWidget* opener)
{
    if (reportIfMissing(operations_.chooseExportPath && operations_.exportData))
        return;
    const std::optional<QString> path = operations_.chooseExportPath(opener);
    if (!path)
        return;
    QString encodingError;
    const std::optional<QByteArray> bytes = operations_.exportData(&encodingError);
    const std::optional<QString> error = bytes ? writeExport(*path, *bytes) : std::optional<QString>(encodingError);
    setDataStatus(error ? QStringLiteral("Export failed: ") + *error : QStringLiteral("Statistics exported."));
}

void StatisticsDataActions::copyStatsImage()
{
    if (reportIfMissing(bool(operations_.copyShareImage)))
        return;
    setDataStatus(operations_.copyShareImage() ? QStringLiteral("Share image copied to the clipboard.")
                                               : QStringLiteral("Couldn\u2019t create the share image."));
}

void StatisticsDataActions::requestStatsReset()
{
    setConfirming(true);
}

void StatisticsDataActions::answerStatsReset(StatsResetAnswer answer, QWidget* dialogParent)
{
    setConfirming(false);
    switch (answer) {
    case StatsResetAnswer::cancel:
        break;
    case StatsResetAnswer::exportFirst:
        exportStatistics(dialogParent);
        break;
    case StatsResetAnswer::deleteStatistics:
        if (reportIfMissing(bool(operations_.resetStatistics)))
            break;
        // "Deleted" only once the file no longer holds them; the "Not Saved" card says why it does.
        setDataStatus(operations_.resetStatistics()
                ? QStringLiteral("Statistics deleted.")
                : QStringLiteral("Statistics cleared for now, but the settings file still holds them: it could not be written."));
        break;
    }
}

void StatisticsDataActions::setDataStatus(const QString& status)
{
    dataStatus_ = status;
    emit dataStatusChanged(status);
}

void StatisticsDataActions::setConfirming(bool confirming)
{
    if (confirmingStatsReset_ == confirming)
        return;
    confirmingStatsReset_ = confirming;
    emit confirmingStatsResetChanged(confirming);
}

} // namespace tavirel
