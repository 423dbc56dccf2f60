#pragma once

#include <functional>
#include <memory>

#include <QDialog>

#include <QCoro/QCoroTask>

#include "records/ContractRecords.h"
#include "views/contracts/ContractSheetTexts.h"

class QVBoxLayout;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

// How the sheet loads a contract's items and bids: through the owner's loaders, which
// store into AppState's contractItems/contractBids and return at once when the data
// are held or loading.
struct ContractDetailLoaders
{
    std::function<QCoro::Task<>(qint64 contractID)> items;
    std::function<QCoro::Task<>(qint64 contractID)> bids;
};
[[nodiscard]] ContractDetailLoaders characterContractLoaders(app::AppState &state, records::EVECharacter character);
// A corporation's contracts load through its director's sign-in, never a character's.
[[nodiscard]] ContractDetailLoaders corporationContractLoaders(app::AppState &state,
                                                               records::EVECorporation corporation);

// One contract in full: header, information grid, what the viewer pays or receives,
// the items of item exchanges and auctions, and the bids of auctions. Opening it loads
// the items and then, for an auction, the bids; closing it starts nothing further.
class ContractDetailSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContractDetailSheet)

public:
    ContractDetailSheet(app::AppState &state, records::EVEContract contract, ContractSource source,
                        ContractDetailLoaders loaders, QWidget *parent = nullptr);
    ~ContractDetailSheet() override;

    [[nodiscard]] const records::EVEContract &contract() const { return m_contract; }
    [[nodiscard]] QWidget *itemsSection() const { return m_items; }
    [[nodiscard]] QWidget *bidsSection() const { return m_bids; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> load();
    void renderSections();
    [[nodiscard]] QWidget *buildItems();
    [[nodiscard]] QWidget *buildBids();

    app::AppState &m_state;
    records::EVEContract m_contract;
    ContractSource m_source;
    ContractDetailLoaders m_loaders;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_items = nullptr;
    QWidget *m_bids = nullptr;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
