#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "records/CharacterRecords.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace app {
class AppState;
}

namespace views {

class FittedText;

class EmptyStatePanel;
class ScreenObserver;
class FilterChip;
class SegmentedControl;

// The corporation's wallet: the chosen division's balance and its journal or
// transactions. Shown, the view loads the corporation's divisions when it holds none
// and the chosen division's lists (whose loaders skip what is held); hidden, it does
// no work and catches up once when shown.
class CorpWalletView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpWalletView)

public:
    enum class Mode { Journal, Transactions };

    explicit CorpWalletView(app::AppState &state, QWidget *parent = nullptr);
    ~CorpWalletView() override;

    void setCorporation(const records::EVECorporation &corporation);
    void setSelectedDivision(qint64 division);
    [[nodiscard]] qint64 selectedDivision() const { return m_selectedDivision; }
    void setMode(Mode mode);
    [[nodiscard]] Mode mode() const { return m_mode; }

    [[nodiscard]] bool showsPlaceholder() const;
    [[nodiscard]] QString balanceText() const;
    [[nodiscard]] FittedText *balanceLabel() const { return m_balance; }
    [[nodiscard]] bool balanceIsNegative() const { return m_negative; }
    [[nodiscard]] FilterChip *divisionMenu() const { return m_division; }
    [[nodiscard]] SegmentedControl *modes() const { return m_modes; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] QString emptyListText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void loadIfNeeded();
    void loadDivision();

    app::AppState &m_state;
    std::optional<records::EVECorporation> m_corporation;
    qint64 m_selectedDivision = 1;
    Mode m_mode = Mode::Journal;
    bool m_negative = false;
    QStackedWidget *m_stack;
    EmptyStatePanel *m_placeholder;
    FilterChip *m_division;
    FittedText *m_balance;
    SegmentedControl *m_modes;
    QListView *m_list;
    QLabel *m_empty;
    std::unique_ptr<ScreenObserver> m_observer;
};

} // namespace views
