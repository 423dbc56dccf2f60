#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views::settings {

// The first settings tab: demo mode, the automatic-refresh interval, the character
// order, the price source with the aggregate's manual update, the training-clone
// warning and the forced static-data download. Every control writes its setting the
// moment it changes; the service blocks follow the services' own state.
class GeneralSettingsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralSettingsTab)

public:
    explicit GeneralSettingsTab(app::AppState &state, QWidget *parent = nullptr);
    ~GeneralSettingsTab() override;

    // Asks before the static data is thrown away, and calls `proceed` once the user
    // agreed; the question is answered later, never inside the call. Tests replace it.
    using RedownloadPrompt = std::function<void(QWidget *parent, std::function<void()> proceed)>;
    void setRedownloadPrompt(RedownloadPrompt prompt) { m_prompt = std::move(prompt); }

    [[nodiscard]] QSize tabSize() const;

signals:
    void tabSizeChanged();

private:
    void render();
    void demoToggled(bool on);
    void priceSourceChosen(int index);
    void updateNowClicked();
    void redownloadClicked();

    app::AppState &m_state;
    RedownloadPrompt m_prompt;
    QCheckBox *m_demo = nullptr;
    QComboBox *m_interval = nullptr;
    QComboBox *m_sortOrder = nullptr;
    QComboBox *m_priceSource = nullptr;
    QWidget *m_fuzzworkBlock = nullptr;
    QWidget *m_fuzzworkIdle = nullptr;
    QLabel *m_fuzzworkLastUpdated = nullptr;
    QWidget *m_fuzzworkUpdating = nullptr;
    QLabel *m_fuzzworkStatus = nullptr;
    QProgressBar *m_fuzzworkProgress = nullptr;
    QLabel *m_fuzzworkError = nullptr;
    QCheckBox *m_warnClone = nullptr;
    QWidget *m_sdeIdle = nullptr;
    QWidget *m_sdeDownloading = nullptr;
    QLabel *m_sdeStatus = nullptr;
    QProgressBar *m_sdeProgress = nullptr;
    QSize m_size;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views::settings
