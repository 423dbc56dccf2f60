#pragma once

#include <memory>
#include <optional>

#include <QDialog>

#include "records/KillmailRecords.h"

class QLabel;
class QPushButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views::killmails {

// The sheet of one full killmail: the victim header with the outcome, the attackers
// (final blow first) beside the fitting grouped by section, and a footer that copies
// the killmail's API link. It shows the copy it was given and follows nothing but the
// static data's security of the system.
class KillmailDetailView final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KillmailDetailView)

public:
    KillmailDetailView(app::AppState &state, records::EVEKillmail killmail, QWidget *parent = nullptr);
    ~KillmailDetailView() override;

    [[nodiscard]] const records::EVEKillmail &killmail() const { return m_killmail; }
    // Puts the link on the clipboard and shows "Copied!" for 1.5 s from this press.
    void exportKillLink();

    // For tests.
    [[nodiscard]] QLabel *copiedLabel() const { return m_copied; }
    [[nodiscard]] QLabel *securityLabel() const { return m_security; }
    [[nodiscard]] QPushButton *exportButton() const { return m_export; }
    [[nodiscard]] QPushButton *closeButton() const { return m_close; }

private:
    [[nodiscard]] QWidget *buildHeader();
    [[nodiscard]] QWidget *buildAttackers();
    [[nodiscard]] QWidget *buildFitting();
    [[nodiscard]] QWidget *buildFooter();
    void renderSecurity();

    app::AppState &m_state;
    const records::EVEKillmail m_killmail;
    QLabel *m_security = nullptr;
    QLabel *m_copied = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_close = nullptr;
    std::unique_ptr<common::Observer> m_securityObserver;
};

} // namespace views::killmails
