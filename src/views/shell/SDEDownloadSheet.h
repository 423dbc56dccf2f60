#pragma once

#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace common {
class Observer;
}
namespace staticdata {
class SDEService;
}

namespace views {

// The status line: the service's step text as it stands, or a generic wait note
// while it has none. The service names its download step with the sheet's own title;
// under that title the line says what is being fetched instead of repeating it.
[[nodiscard]] QString sdeSheetStatusLine(const QString &statusMessage);

// The whole percent shown next to the bar (truncated, so 0.999 is 99), or empty
// while there is no positive progress (also NaN): the sheet then shows a busy
// indicator instead of bar and percent.
[[nodiscard]] std::optional<int> sdeSheetPercent(double progress);

// The modal sheet shown while the static-data service downloads, extracts and
// imports. It has no controls: it follows the service's status text and progress,
// refuses to be closed (Escape, the window's close button) while the work runs,
// and closes itself when `isDownloading` turns false. The owner opens it when
// `isDownloading` turns true; the service must outlive the sheet.
//
// Quitting the application still quits: the sheet ends the download when the
// application is asked to quit; the window manager's close, the only one left while
// the sheet blocks the main window, asks it to quit; and the application's Quit
// reaches the sheet as every window (see WindowManager).
class SDEDownloadSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SDEDownloadSheet)

public:
    explicit SDEDownloadSheet(staticdata::SDEService &service, QWidget *parent = nullptr);
    ~SDEDownloadSheet() override;

    // Refused while the service is downloading.
    void reject() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void render();

    staticdata::SDEService &m_service;
    QLabel *m_status = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_percent = nullptr;
    QProgressBar *m_busy = nullptr;
    bool m_quitWhenDone = false;
    // Last, so that it is destroyed first and never renders into a half-destroyed sheet.
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
