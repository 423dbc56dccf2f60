#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QWidget>

#include "records/CharacterRecords.h"
#include "common/Observation.h"

class QTabWidget;

namespace app {
class AppState;
}


namespace views {

class AssetsView;
class ContractsView;
class IndustryView;
class MiningLedgerView;
class OverviewTab;
class PlanetaryIndustryView;
namespace killmails {
class CombatView;
}
namespace orders {
class MarketOrdersView;
}
namespace plans {
class PlansView;
}
namespace skills {
class SkillQueueView;
class SkillsView;
}
class WalletView;

struct CharacterTab
{
    const char *label;
    const char *symbol;
};

// The twelve per-character screens, in strip order.
inline constexpr std::array<CharacterTab, 12> CharacterTabs{{
    {"Bio", "person.fill"},
    {"Skills", "brain"},
    {"Queue", "list.bullet"},
    {"Plans", "list.bullet.rectangle"},
    {"Combat", "scope"},
    {"Wallet", "creditcard"},
    {"Contracts", "doc.text"},
    {"Industry", "hammer"},
    {"Mining", "oilcan.fill"},
    {"PI", "globe"},
    {"Orders", "chart.line.uptrend.xyaxis"},
    {"Assets", "shippingbox"},
}};

// The strip of a character's twelve screens. It shows nothing of its own: it hands
// each screen the character's current record (the stored record with the selection's
// id, else the record the selection carried) and hands a new one whenever the stored
// list changes. Choosing another character keeps the tab that is showing.
class CharacterDetailView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CharacterDetailView)

public:
    explicit CharacterDetailView(app::AppState &state, QWidget *parent = nullptr);
    ~CharacterDetailView() override;

    // The screens receive the record on the next event-loop turn.
    void setCharacter(const records::EVECharacter &record);
    [[nodiscard]] const std::optional<records::EVECharacter> &character() const { return m_character; }
    [[nodiscard]] QTabWidget *tabs() const { return m_tabs; }
    [[nodiscard]] OverviewTab *overview() const { return m_overview; }
    [[nodiscard]] killmails::CombatView *combatView() const { return m_combat; }
    [[nodiscard]] orders::MarketOrdersView *ordersView() const { return m_orders; }
    [[nodiscard]] skills::SkillsView *skillsTab() const { return m_skills; }
    [[nodiscard]] skills::SkillQueueView *queueTab() const { return m_queue; }
    [[nodiscard]] WalletView *wallet() const { return m_wallet; }
    [[nodiscard]] ContractsView *contracts() const { return m_contracts; }
    [[nodiscard]] AssetsView *assets() const { return m_assets; }
    [[nodiscard]] plans::PlansView *plansTab() const { return m_plans; }

private:
    void charactersChanged();
    void handOver();
    // The screen built for a tab of the strip, or nothing while it has none yet.
    [[nodiscard]] QWidget *dataScreen(const QString &label);

    app::AppState &m_state;
    std::optional<records::EVECharacter> m_character;
    QTabWidget *m_tabs;
    OverviewTab *m_overview;
    IndustryView *m_industry = nullptr;
    MiningLedgerView *m_mining = nullptr;
    PlanetaryIndustryView *m_planets = nullptr;
    killmails::CombatView *m_combat = nullptr;
    orders::MarketOrdersView *m_orders = nullptr;
    skills::SkillsView *m_skills = nullptr;
    skills::SkillQueueView *m_queue = nullptr;
    WalletView *m_wallet = nullptr;
    ContractsView *m_contracts = nullptr;
    AssetsView *m_assets = nullptr;
    plans::PlansView *m_plans = nullptr;
    bool m_handOverQueued = false;
    common::ChangeListener m_charactersListener;
};

} // namespace views
