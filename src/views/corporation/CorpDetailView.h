#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "records/CharacterRecords.h"
#include "sync/CorporationAccess.h"

class QLabel;
class QTabWidget;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {

class CorpWalletView;
class CorpIndustryView;
class CorpContractsView;
class CorpMarketOrdersView;
class CorpAssetsView;

// A registered corporation: its name and ticker over one tab per data kind its
// director's roles open. The stored record is read again on every change, so a
// refreshed record redraws the title and the tabs; each tab keeps its widget (and its
// filters) while the tab set changes. Only the tab on screen loads and recomputes.
class CorpDetailView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorpDetailView)

public:
    explicit CorpDetailView(app::AppState &state, QWidget *parent = nullptr);
    ~CorpDetailView() override;

    void setCorporation(const records::EVECorporation &corporation);
    [[nodiscard]] std::optional<records::EVECorporation> corporation() const { return m_corporation; }
    // The stored record of the same ID, else the one given.
    [[nodiscard]] records::EVECorporation currentCorporation() const;

    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] CorpWalletView *walletView() const { return m_wallet; }
    [[nodiscard]] CorpIndustryView *industryView() const { return m_industry; }
    [[nodiscard]] CorpContractsView *contractsView() const { return m_contracts; }
    [[nodiscard]] CorpMarketOrdersView *ordersView() const { return m_orders; }
    [[nodiscard]] CorpAssetsView *assetsView() const { return m_assets; }

private:
    void render();
    [[nodiscard]] QWidget *pageFor(app::CorpData kind) const;

    app::AppState &m_state;
    std::optional<records::EVECorporation> m_corporation;
    std::vector<app::CorpTab> m_shownTabs;
    QLabel *m_title;
    QLabel *m_subtitle;
    QTabWidget *m_tabs;
    CorpWalletView *m_wallet;
    CorpIndustryView *m_industry;
    CorpContractsView *m_contracts;
    CorpMarketOrdersView *m_orders;
    CorpAssetsView *m_assets;
    std::unique_ptr<common::Observer> m_observer;
};

} // namespace views
