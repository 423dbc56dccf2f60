#pragma once

#include <memory>

#include <QWidget>

namespace app {
class AppState;
}

namespace views {
class ScreenObserver;
class BusySpinner;
class EmptyStatePanel;
}

namespace global {

class OwnerAssetValues;
class WealthDonut;
class WealthStatCard;

// What the player owns across every character and included corporation: three cards
// (total, wallets, assets) and, once there is any wealth, two rings splitting it into
// wallets against assets and by owner. Each showing starts the loads the valuation
// still lacks.
class GlobalWealthTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalWealthTab)

public:
    explicit GlobalWealthTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalWealthTab() override;

    [[nodiscard]] WealthStatCard *card(int index) const;
    [[nodiscard]] WealthDonut *donut(int index) const;
    [[nodiscard]] views::EmptyStatePanel *emptyPanel() const { return m_empty; }
    [[nodiscard]] views::BusySpinner *spinner() const { return m_spinner; }
    // Counts the showings, so the load a showing started stops once the tab is hidden.
    [[nodiscard]] quint64 showing() const { return m_showing; }
    [[nodiscard]] const OwnerAssetValues &assetValues() const { return *m_values; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();

    app::AppState &m_state;
    views::BusySpinner *m_spinner;
    WealthStatCard *m_cards[3];
    QWidget *m_donuts;
    WealthDonut *m_rings[2];
    views::EmptyStatePanel *m_empty;
    quint64 m_showing = 0;
    std::unique_ptr<OwnerAssetValues> m_values;
    std::unique_ptr<views::ScreenObserver> m_observer;
};

} // namespace global
