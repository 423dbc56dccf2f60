#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "records/CharacterRecords.h"
#include "views/wallet/WalletRows.h"

class QLabel;
class QListView;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

class FittedText;

class RefreshControl;
class SegmentedControl;
class WalletListModel;

// A character's wallet: the balance, a switch between the journal and the market
// transactions, and the chosen list, newest first, 50 stored rows at a time; scrolling
// to the end reads the next stored rows. Redrawn from AppState on every change of what
// it read.
class WalletView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WalletView)

public:
    explicit WalletView(app::AppState &state, QWidget *parent = nullptr);
    ~WalletView() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] WalletTab tab() const { return m_tab; }
    void setTab(WalletTab tab);

    [[nodiscard]] FittedText *balanceLabel() const { return m_balance; }
    [[nodiscard]] QStackedWidget *content() const { return m_content; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }
    [[nodiscard]] QToolButton *tabButton(WalletTab tab) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void loadMoreIfShown();

    app::AppState &m_state;
    records::EVECharacter m_character;
    WalletTab m_tab = WalletTab::Journal;
    FittedText *m_balance;
    SegmentedControl *m_tabs;
    RefreshControl *m_refresh;
    QStackedWidget *m_content;
    QLabel *m_loadingText;
    QLabel *m_emptyText;
    QListView *m_list;
    WalletListModel *m_model;
    QWidget *m_moreRow = nullptr;
    bool m_moreShown = false;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
