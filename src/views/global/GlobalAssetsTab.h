#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include <QCoro/QCoroTask>

#include "common/Observation.h"
#include "records/CharacterRecords.h"
#include "views/global/GlobalAssetsModel.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/SlicedCopy.h"

class QListView;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace views {
class FilterStrip;
}

namespace app {
class AppState;
}
namespace common {
class Observer;
}
namespace views {
class BusySpinner;
}

namespace global {

class GlobalAssetRowsModel;
struct AssetDerivation;

// The assets of every character and included corporation as location sections, with
// owner, region, station, sort and container filters (chips or menus) and a search
// that runs 80 ms after the last keystroke. Everything shown comes from
// GlobalAssetsModel. It re-derives whenever AppState replaces the assets, the
// corporation assets or the owners (not only when the number of items changes), and
// re-totals its sections when the prices change.
class GlobalAssetsTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalAssetsTab)

public:
    explicit GlobalAssetsTab(app::AppState &state, QWidget *parent = nullptr);
    ~GlobalAssetsTab() override;

    void setCompactFilters(bool compact);

    [[nodiscard]] const GlobalAssetsModel &model() const { return m_model; }
    [[nodiscard]] const std::vector<records::EVECharacter> &owners() const { return m_owners; }
    [[nodiscard]] views::SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] QWidget *filterBar() const { return m_filterBar; }
    [[nodiscard]] QStackedWidget *content() const { return m_content; }
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] views::BusySpinner *spinner() const { return m_spinner; }
    // Whether the "No Assets" placeholder shows.
    [[nodiscard]] bool showsPlaceholder() const;
    // How often each owner's items were gathered: a change to one owner's data
    // gathers that owner's again and reuses every other owner's.
    [[nodiscard]] const QHash<qint64, int> &gatheringsPerOwner() const { return m_gatherings; }
    // How many derivations of the sections were put in place: one started after it
    // takes the place of one still running, which is then dropped. One that lands
    // while the tab is hidden waits for the next showing.
    [[nodiscard]] int derivationsInstalled() const { return m_installed; }
    // How many derivations were started.
    [[nodiscard]] quint64 derivationsStarted() const { return m_derivation; }

    // The menus' choices.
    void chooseOwner(qint64 ownerID);
    void chooseRegion(const QString &region);
    void chooseStation(const QString &station);
    void chooseSortMode(records::AssetStationSortMode mode);
    void chooseContainer(qint64 containerID);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    using ItemList = std::shared_ptr<const std::vector<records::EVEAsset>>;
    // An owner's place in the list: its share when it is held, else a copy of its items
    // for the worker to gather, with the count of the owner's changes it saw. The
    // worker never reads the application's lists themselves: a write to one of them
    // would then have to copy them all.
    struct ShareSlot
    {
        records::EVECharacter owner;
        std::optional<records::EVECorporation> corporation; // set for a corporation's items
        OwnerShare share;
        ItemList items;
        quint64 changes = 0;
    };
    // An owner's items copied a slice per turn of the event loop, for the count of
    // the owner's changes they were copied at; `items` once the copy is whole.
    struct CopiedItems
    {
        quint64 changes = 0;
        std::unique_ptr<views::SlicedCopy<records::EVEAsset>> copying;
        ItemList items;
    };
    // What a derivation works from.
    struct DerivationInputs
    {
        std::vector<ShareSlot> places;
        std::size_t characterShares = 0;
        Prices prices;
        TypeInfos types;
    };

    QCoro::Task<> loadWhenShown(quint64 showing);
    void rebuild();
    void rebuildAndPrefetchIcons(bool everyOwner);
    // Each owner's held share, or a copy of the items of an owner whose data changed
    // since; not `complete` while some owner's copy is under way (its end asks for
    // the next pass).
    [[nodiscard]] DerivationInputs currentInputs(bool &complete);
    // Starts copying the owner's items (a corporation's when `key.first`).
    void copyItems(std::pair<bool, qint64> key, quint64 changes);
    [[nodiscard]] static bool sameInputs(const DerivationInputs &a, const DerivationInputs &b);
    void followOwner(std::map<qint64, common::ChangeListener> &listeners, qint64 id, bool corporation);
    // Gathers the owners' changed items, works out the sections and the list's rows and
    // plans their update against the rows shown, all on a worker, and puts them in
    // place when done, unless a later derivation was started meanwhile.
    void derive();
    void install(std::shared_ptr<AssetDerivation> derived);
    void installNow(AssetDerivation &derived);
    void prefetchIcons(const std::vector<OwnerShare> &shares);
    void apply(Recompute recompute);
    void searchEdited(const QString &text);
    void renderPage();
    void buildFilterBar();
    void renderFilterBar();

    app::AppState &m_state;
    bool m_compactFilters;
    std::vector<records::EVECharacter> m_owners;
    GlobalAssetsModel m_model;
    quint64 m_showing = 0;
    views::SearchRow *m_search;
    views::BusySpinner *m_spinner;
    QWidget *m_filterDivider;
    QWidget *m_filterBar;
    views::FilterStrip *m_filters = nullptr;
    QToolButton *m_ownerFilter = nullptr;
    QToolButton *m_regionFilter = nullptr;
    QToolButton *m_stationFilter = nullptr;
    QToolButton *m_sortFilter = nullptr;
    QToolButton *m_containerFilter = nullptr;
    QStackedWidget *m_content;
    QListView *m_list;
    GlobalAssetRowsModel *m_rows;
    QTimer *m_searchDelay;
    views::QueuedCall m_rebuild;
    views::QueuedCall m_regroup;
    std::unique_ptr<common::Observer> m_dataObserver;
    std::unique_ptr<common::Observer> m_pricesObserver;
    std::unique_ptr<common::Observer> m_pageObserver;
    std::unique_ptr<common::Observer> m_iconObserver;
    // The owners' shares as last gathered, with the owners they were gathered for;
    // an owner whose data changed has none until its items are gathered again.
    struct HeldShare
    {
        records::EVECharacter owner;
        OwnerShare share;
    };
    std::map<qint64, HeldShare> m_characterShares;
    std::map<qint64, HeldShare> m_corporationShares;
    std::map<qint64, common::ChangeListener> m_characterListeners;
    std::map<qint64, common::ChangeListener> m_corporationListeners;
    // How often each owner's data changed: items gathered before a change are not held.
    std::map<std::pair<bool, qint64>, quint64> m_ownerChanges;
    // Copies of the items of owners to gather, kept until their shares are held.
    std::map<std::pair<bool, qint64>, CopiedItems> m_copied;
    QHash<qint64, int> m_gatherings;
    // What the next derivation works from, and what the last one started from.
    DerivationInputs m_latest;
    std::optional<DerivationInputs> m_started;
    // A derivation done while the tab was hidden, put in place when it is shown.
    std::shared_ptr<AssetDerivation> m_pending;
    quint64 m_derivation = 0;
    int m_installed = 0;
};

} // namespace global
