#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace tavirel {

class Clipboard;
class UsageStatsStore;

// The three answers of the delete confirmation, in the order its buttons stand.
enum class StatsResetAnswer { cancel, exportFirst, deleteStatistics };

// The statistics actions of the settings page's Data and Danger Zone cards and the state they
// share: the one status line that reports the last outcome, and whether the delete confirmation is
// up. It lives as long as the popover's root, so the status line keeps its last text across closing
// and reopening the popover; nothing clears it. Main thread.
class StatisticsDataActions final : public QObject {
    Q_OBJECT

public:
    // What the actions call. `exportData` gives the statistics record's JSON bytes, or nothing and
    // the reason when it cannot encode them; `copyShareImage` renders the current record's share
    // image onto the clipboard and answers whether the clipboard took it; `chooseExportPath` asks
    // the user where to save, over the window of `opener` (the control that asked, or a window),
    // and answers nothing when the user cancels. An action whose operation is missing runs nothing
    // and reads "This action isn’t available here." on the status line.
    struct Operations {
        std::function<std::optional<QString>(QWidget* opener)> chooseExportPath;
        std::function<std::optional<QByteArray>(QString* error)> exportData;
        std::function<bool()> copyShareImage;
        std::function<bool()> resetStatistics; // false: not yet removed from the disk
    };

    explicit StatisticsDataActions(Operations operations, QObject* parent = nullptr);

    // The operations over the statistics store and the desktop's clipboard, with the save dialog.
    // Both must outlive the actions.
    static Operations operationsFor(UsageStatsStore& store, Clipboard& clipboard);

    const std::optional<QString>& dataStatus() const { return dataStatus_; }
    bool confirmingStatsReset() const { return confirmingStatsReset_; }

    // Asks for a file, then writes the record there whole or not at all. A cancelled dialog changes
    // nothing; otherwise the status line reads "Statistics exported." or "Export failed: " and why.
    // `opener`: the control that asked (the focus goes back to it once the dialog has gone), or its
    // window, whose focused control then takes the focus back.
    void exportStatistics(QWidget* opener = nullptr);
    // "Share image copied to the clipboard." or "Couldn’t create the share image.".
    void copyStatsImage();
    // The delete button: only puts the confirmation up.
    void requestStatsReset();
    // Any answer takes the confirmation down; "Export First…" only exports; "Delete Statistics"
    // empties the store and reads "Statistics deleted.".
    void answerStatsReset(StatsResetAnswer answer, QWidget* dialogParent = nullptr);

    // The file name the save dialog proposes.
    static QString proposedFileName();
    // Writes `bytes` to `path` through a file written aside, flushed to the disk and renamed over the
    // old one; the system's reason when any step failed (no file is then left behind), or nothing once
    // the file is whole on the disk.
    static std::optional<QString> writeExport(const QString& path, const QByteArray& bytes);
    // The save dialog: JSON only, the proposed name filled in, in the folder last exported to (the
    // home folder at first), an existing file replaced only after the user confirms.
    static std::unique_ptr<QFileDialog> makeExportDialog(QWidget* parent);
    // The folder the save dialog opens in, and the note of the folder a chosen file lies in.
    static QString exportFolder();
    static void rememberExportFolderOf(const QString& chosenPath);
    // Runs that dialog modally over the window of `opener`; the chosen path, or nothing when it was
    // cancelled or gave no file.
    static std::optional<QString> chooseExportPathWithDialog(QWidget* opener);

signals:
    void dataStatusChanged(const QString& status);
    void confirmingStatsResetChanged(bool confirming);

private:
    void setDataStatus(const QString& status);
    // Puts the unavailable text up when `present` is false; answers whether it did.
    bool reportIfMissing(bool present);
    void setConfirming(bool confirming);

    Operations operations_;
    std::optional<QString> dataStatus_;
    bool confirmingStatsReset_ = false;
};

} // namespace tavirel
