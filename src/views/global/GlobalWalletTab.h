#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "views/global/GlobalWalletRows.h"

class QListView;

namespace app {
class AppState;
}

namespace views {
class FittedText;
class ScreenObserver;
class BusySpinner;
class SegmentedControl;
} // namespace views

namespace global {

class PaintedListModel;

// The "Wallet" tab of the global statistics: the combined balance of the characters
// and the included corporations over the merged journal or transactions of every
// character, newest first. Showing it loads each character's missing journal,
// transactions and information.
class GlobalWalletTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalWalletTab)

public:
    explicit GlobalWalletTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalWalletTab() override;

    void setList(WalletList list);
    [[nodiscard]] WalletList list() const { return m_list; }
    [[nodiscard]] views::FittedText *balanceLabel() const { return m_balance; }
    [[nodiscard]] QWidget *balanceBlock() const { return m_balanceBlock; }
    [[nodiscard]] PaintedListModel *model() const { return m_model; }
    [[nodiscard]] bool showsSpinner() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    app::AppState &m_state;
    WalletList m_list = WalletList::Journal;
    // The lists the pairs point into, kept while a hidden tab skips renders.
    HeldOwnerEntries<std::vector<records::EVEWalletJournalEntry>> m_storedJournal;
    HeldOwnerEntries<std::vector<records::EVEWalletTransaction>> m_storedTransactions;
    std::vector<TaggedJournal> m_journal;
    std::vector<TaggedTransaction> m_transactions;
    views::BusySpinner *m_spinner;
    QWidget *m_balanceBlock;
    views::FittedText *m_balance;
    views::SegmentedControl *m_segments;
    PaintedListModel *m_model;
    QListView *m_view;
    std::unique_ptr<views::ScreenObserver> m_observer;
};

} // namespace global
