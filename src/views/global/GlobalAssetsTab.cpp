#include "views/global/GlobalAssetsTab.h"

#include <algorithm>
#include <set>

#include <QAbstractListModel>
#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "records/AssetValuation.h"
#include "staticdata/SDEService.h"
#include "storage/TypeIconCache.h"
#include "views/assets/AssetRows.h"
#include "views/global/GlobalIndustryData.h"
#include "views/global/GlobalIndustryListFrame.h"
#include "views/global/GlobalOwners.h"
#include "views/global/GlobalTabParts.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenWorkers.h"
#include "views/kit/SlicedCopy.h"
#include "views/kit/TypeIconView.h"

namespace global {

namespace {

enum Page { EmptyPage, ListPage };
constexpr int SearchDelayMs = 80;

views::PaintedRow sectionHeaderRow(const GlobalAssetsModel::Section &section, const QHash<QString, double> &totals)
{
    views::PaintedRow row;
    row.lines.push_back({{{section.key, views::Tone::Primary}}, views::style::TextStyle::Caption, QFont::DemiBold});
    row.lines.push_back({{{section.region, views::Tone::Secondary}}, views::style::TextStyle::Caption2});
    const auto total = totals.constFind(section.key);
    if (total != totals.cend())
        row.trailing.push_back({{{common::compactNumber(*total), views::Tone::Tertiary}}, views::style::TextStyle::Caption2});
    row.verticalPadding = 6;
    return row;
}

views::PaintedRow assetRow(const TaggedAsset &item, const AssetRowText &text, const QUrl &portrait)
{
    views::PaintedRow row;
    row.indent = 8;
    views::RowLine name{{{text.name, views::Tone::Primary}}, views::style::TextStyle::Body, QFont::Medium};
    if (text.blueprintCopy)
        name.parts.push_back({QStringLiteral("BPC"), views::Tone::Blue, true});
    row.lines.push_back(std::move(name));
    // The owner's badge: its portrait or logo (drawn by the line) and name.
    views::RowLine owner{{{item.character->name, views::Tone::Secondary}}, views::style::TextStyle::Caption2};
    owner.portrait = portrait;
    if (text.place) {
        owner.parts.push_back({QStringLiteral("\u00B7"), views::Tone::Tertiary});
        owner.parts.push_back({*text.place, views::Tone::Secondary});
    }
    row.lines.push_back(std::move(owner));
    if (text.quantity)
        row.trailing.push_back({{{*text.quantity, views::Tone::Secondary}}, views::style::TextStyle::Callout});
    if (text.value) {
        if (text.valueProminent)
            row.trailing.push_back({{{*text.value, views::Tone::Secondary}}, views::style::TextStyle::Callout});
        else
            row.trailing.push_back({{{*text.value, views::Tone::Tertiary}}, views::style::TextStyle::Caption2});
    }
    row.verticalPadding = 2;
    return row;
}

} // namespace

// The list's entries: section headers with their rows, or the flat search results.
// Holds positions into the tab's model, so it is refilled after every change of it;
// rows are matched by section and by owner and item, so a refill keeps the user's place.
struct GlobalAssetEntry
{
    int section = -1; // a header when >= 0
    int item = -1;
    // Rows of one shape are as high as each other: a header, or an item with or without
    // a quantity, a value and the copy mark (see assetRow). Worked out with the entries,
    // so measuring a long list is a lookup.
    int shape = 0;
};

namespace assetlist {

int itemShape(const records::EVEAsset &asset, const Prices &prices)
{
    const bool valued = records::itemValue(asset, prices).has_value();
    return 1 | (asset.quantity >= 2 ? 2 : 0) | (valued ? 4 : 0) | (asset.isBlueprintCopy.value_or(false) ? 8 : 0);
}

struct ListRows
{
    std::vector<GlobalAssetEntry> entries;
    std::vector<views::RowKey> keys;
};

// The list's rows for `model`, measured with `prices`; reads nothing else, so a worker
// can build them from a model of its own.
ListRows listRowsOf(const GlobalAssetsModel &model, const Prices &prices)
{
    ListRows rows;
    const auto addItem = [&](int item) {
        const TaggedAsset &tagged = model.item(item);
        rows.entries.push_back({-1, item, itemShape(tagged.asset, prices)});
        rows.keys.push_back({0, tagged.character->id, tagged.asset.id});
    };
    if (!model.search.isEmpty()) {
        rows.entries.reserve(model.searchResults().size());
        rows.keys.reserve(model.searchResults().size());
        for (const int item : model.searchResults())
            addItem(item);
        return rows;
    }
    std::size_t count = 0;
    for (const auto &section : model.sections())
        count += 1 + section.items.size();
    rows.entries.reserve(count);
    rows.keys.reserve(count);
    const auto &sections = model.sections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        rows.entries.push_back({int(s), -1, 0});
        rows.keys.push_back({1, 0, static_cast<qint64>(qHash(sections[s].key))});
        for (const int item : sections[s].items)
            addItem(item);
    }
    return rows;
}

} // namespace assetlist

// A derivation's results: the model, the owners' shares it used (with those it
// gathered) and the list's rows with the plan that puts them in place.
struct AssetDerivation
{
    GlobalAssetsModel model;
    std::vector<OwnerShare> shares;
    std::vector<bool> gathered;
    views::PreparedRows<GlobalAssetEntry> rows;
    bool replanned = false;
};

class GlobalAssetRowsModel final : public views::KeyedRowsModel<GlobalAssetEntry, QAbstractListModel>
{
public:
    using Entry = GlobalAssetEntry;

    GlobalAssetRowsModel(app::AppState &state, const GlobalAssetsModel &model, QObject *parent)
        : KeyedRowsModel(parent)
        , m_state(state)
        , m_model(model)
    {
    }

    // Rows prepared on a worker from the model the tab now holds; they are painted on
    // demand from the model, with the prices of the moment.
    void fill(views::PreparedRows<Entry> prepared)
    {
        m_portraits.clear();
        applyPreparedAndRepaint(std::move(prepared));
    }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        const Entry &e = rowAt(index.row());
        if (e.section >= 0)
            return m_model.sections()[std::size_t(e.section)].key;
        const records::EVEAsset &asset = m_model.item(e.item).asset;
        return asset.customName.value_or(asset.typeName);
    }

    [[nodiscard]] views::PaintedRow paintedRow(const QModelIndex &index) const
    {
        const Entry &e = rowAt(index.row());
        if (e.section >= 0)
            return sectionHeaderRow(m_model.sections()[std::size_t(e.section)], m_model.locationTotals());
        const TaggedAsset &item = m_model.item(e.item);
        // Rows read the prices afresh on every paint.
        views::PaintedRow row = assetRow(item, assetRowText(item.asset, m_model.parentOf(e.item),
                                                            m_state.assetMarketPrices.get()),
                                         portraitOf(*item.character));
        row.picture = views::typeIcon(m_state.typeIconCache(), m_state.sde().tables().blueprintTypeIDs(),
                                      item.asset.typeID, item.asset.isBlueprintCopy);
        return row;
    }

    [[nodiscard]] int shapeOf(const QModelIndex &index) const { return rowAt(index.row()).shape; }

private:
    // The image host's address is read from the settings: once per owner, not per row.
    [[nodiscard]] const QUrl &portraitOf(const records::EVECharacter &owner) const
    {
        auto found = m_portraits.constFind(owner.id);
        if (found == m_portraits.cend())
            found = m_portraits.insert(owner.id, owner.portraitURL());
        return *found;
    }

    app::AppState &m_state;
    const GlobalAssetsModel &m_model;
    mutable QHash<qint64, QUrl> m_portraits;
};

GlobalAssetsTab::GlobalAssetsTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_compactFilters(views::DefaultUseCompactFilterBars)
    , m_search(new views::SearchRow(QStringLiteral("Search items…")))
    , m_spinner(new views::BusySpinner(14))
    , m_filterDivider(views::separatorLine(Qt::Horizontal))
    , m_filterBar(new QWidget)
    , m_content(new QStackedWidget(this))
    , m_list(views::plainListView(QStringLiteral("globalAssetsList"), m_content))
    , m_rows(new GlobalAssetRowsModel(state, m_model, this))
    , m_searchDelay(new QTimer(this))
    , m_rebuild(this, [this] { rebuildAndPrefetchIcons(false); })
    , m_regroup(this, [this] { derive(); })
{
    setObjectName(QStringLiteral("globalAssetsTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget *header = searchHeader(this, m_search, m_spinner);
    auto *headerLayout = static_cast<QVBoxLayout *>(header->layout());
    m_filterDivider->setParent(header);
    headerLayout->addWidget(m_filterDivider);
    auto *barLayout = new QHBoxLayout(m_filterBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_filterBar->setParent(header);
    headerLayout->addWidget(m_filterBar);
    layout->addWidget(header);
    layout->addWidget(views::separatorLine(Qt::Horizontal, this));

    m_content->addWidget(new views::EmptyStatePanel(QStringLiteral("shippingbox"), QStringLiteral("No Assets"),
                                                    QString(), m_content));
    m_list->setModel(m_rows);
    auto *delegate = new views::PaintedRowDelegate([this](const QModelIndex &i) { return m_rows->paintedRow(i); }, m_list);
    delegate->showPortraits(views::ImageLoader::of(state), m_list);
    delegate->measureByShape([this](const QModelIndex &i) { return m_rows->shapeOf(i); });
    m_list->setItemDelegate(delegate);
    m_content->addWidget(m_list);
    layout->addWidget(m_content, 1);

    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(SearchDelayMs);
    connect(m_searchDelay, &QTimer::timeout, this, [this] { derive(); });
    connect(m_search, &views::SearchRow::textChanged, this, &GlobalAssetsTab::searchEdited);

    // Any replacement of what is gathered re-derives, not only a change of its length:
    // a reload that moves, renames or swaps items must show. Hidden, the tab waits for
    // the rebuild of its next showing.
    m_dataObserver = std::make_unique<common::Observer>([this] {
        for (const records::EVECharacter &owner : charactersAndIncludedCorporations(m_state)) {
            (void)m_state.assets.contains(owner.id);
            (void)m_state.corpAssets.contains(owner.id);
        }
        (void)m_state.sde().tables();
        if (isVisible())
            m_rebuild.request();
    });
    // New prices re-total the sections, so headers and rows agree.
    m_pricesObserver = std::make_unique<common::Observer>([this] {
        (void)m_state.assetMarketPrices.get();
        if (isVisible())
            m_regroup.request();
    });
    m_pageObserver = std::make_unique<common::Observer>([this] { renderPage(); });
    m_iconObserver = std::make_unique<common::Observer>([this] {
        (void)m_state.typeIconCache().memory();
        (void)m_state.typeIconCache().negative();
        m_list->viewport()->update();
    });
    buildFilterBar();
}

GlobalAssetsTab::~GlobalAssetsTab() = default;

void GlobalAssetsTab::setCompactFilters(bool compact)
{
    m_compactFilters = compact;
    buildFilterBar();
}

bool GlobalAssetsTab::showsPlaceholder() const
{
    return m_content->currentIndex() == EmptyPage;
}

void GlobalAssetsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // What was worked out while the tab was hidden is put in place once, as it shows.
    if (m_pending)
        install(std::exchange(m_pending, nullptr));
    views::runUnobserved(this, [this] { return loadWhenShown(++m_showing); });
}

void GlobalAssetsTab::hideEvent(QHideEvent *event)
{
    // Ends the showing's task after its loads: no price load or rebuild for a hidden tab.
    ++m_showing;
    QWidget::hideEvent(event);
}

QCoro::Task<> GlobalAssetsTab::loadWhenShown(quint64 showing)
{
    QPointer<GlobalAssetsTab> self(this);
    app::AppState &state = m_state;
    std::vector<records::EVECharacter> missing = ownersWithoutEntry(charactersAndIncludedCorporations(state), state.assets);
    if (!missing.empty()) {
        auto loading = loadOwners(state, std::move(missing), &app::AppState::loadAssets);
        co_await std::move(loading);
        if (!self || m_showing != showing)
            co_return;
    }
    if (state.assetMarketPrices.get().isEmpty()) {
        auto prices = state.loadMarketPrices();
        co_await std::move(prices);
        if (!self || m_showing != showing)
            co_return;
    }
    rebuildAndPrefetchIcons(true);
}

void GlobalAssetsTab::followOwner(std::map<qint64, common::ChangeListener> &listeners, qint64 id, bool corporation)
{
    if (listeners.count(id))
        return;
    std::map<qint64, HeldShare> &held = corporation ? m_corporationShares : m_characterShares;
    listeners.emplace(id, common::ChangeListener(
                              [this, id, corporation] {
                                  if (corporation)
                                      (void)m_state.corpAssets.contains(id);
                                  else
                                      (void)m_state.assets.contains(id);
                              },
                              [this, &held, id, corporation] {
                                  held.erase(id);
                                  ++m_ownerChanges[{corporation, id}];
                              }));
}

GlobalAssetsTab::DerivationInputs GlobalAssetsTab::currentInputs(bool &complete)
{
    DerivationInputs inputs;
    std::map<qint64, HeldShare> characters;
    std::map<qint64, HeldShare> corporations;
    std::set<std::pair<bool, qint64>> copying;
    complete = true;
    bool startedCopy = false;
    const auto anotherOwnerCopying = [this](const std::pair<bool, qint64> &key) {
        return std::any_of(m_copied.cbegin(), m_copied.cend(), [&key](const auto &entry) {
            return entry.first != key && entry.second.copying && entry.second.copying->isCopying();
        });
    };
    const auto take = [&](std::map<qint64, HeldShare> &held, std::map<qint64, HeldShare> &kept,
                          const records::EVECharacter &owner, std::optional<records::EVECorporation> corporation) {
        const std::pair<bool, qint64> key{corporation.has_value(), owner.id};
        ShareSlot slot{owner, std::move(corporation), nullptr, nullptr, m_ownerChanges[key]};
        auto found = held.find(owner.id);
        if (found != held.end() && sameOwnerShown(found->second.owner, owner)) {
            slot.share = found->second.share;
            kept.insert(held.extract(found));
        } else {
            // Copying the items of many owners at once would hold the screen's thread
            // for long: each is copied a slice per turn, one owner at a time (the first
            // slices of twenty owners in one turn cost a tenth of a second), and its
            // end asks for the pass that starts the next.
            copying.insert(key);
            CopiedItems &copy = m_copied[key];
            const bool underWay = copy.copying && copy.copying->isCopying();
            if (copy.changes != slot.changes || (!copy.items && !underWay)) {
                copy.items.reset();
                // A copy of items changed since it started hands nothing over.
                if (copy.copying)
                    copy.copying->cancel();
                if (!startedCopy && !anotherOwnerCopying(key)) {
                    startedCopy = true;
                    copyItems(key, slot.changes);
                }
            }
            if (!copy.items) {
                complete = false;
                return;
            }
            slot.items = copy.items;
        }
        inputs.places.push_back(std::move(slot));
    };
    const auto &assets = m_state.assets.get();
    for (const records::EVECharacter &owner : m_owners) {
        followOwner(m_characterListeners, owner.id, false);
        const auto held = assets.constFind(owner.id);
        if (held != assets.cend())
            take(m_characterShares, characters, owner, std::nullopt);
    }
    inputs.characterShares = inputs.places.size();
    const auto &corporationAssets = m_state.corpAssets.get();
    for (const records::EVECorporation &corporation : m_state.includedGlobalCorporations()) {
        followOwner(m_corporationListeners, corporation.id, true);
        const auto held = corporationAssets.constFind(corporation.id);
        if (held != corporationAssets.cend())
            take(m_corporationShares, corporations, corporationOwnerEntry(corporation), corporation);
    }
    // Owners gone from the list are forgotten with their items.
    m_characterShares = std::move(characters);
    m_corporationShares = std::move(corporations);
    std::erase_if(m_copied, [&copying](const auto &entry) { return !copying.contains(entry.first); });
    inputs.prices = m_state.assetMarketPrices.peek();
    inputs.types = m_state.sde().tables().typeInfo();
    return inputs;
}

void GlobalAssetsTab::copyItems(std::pair<bool, qint64> key, quint64 changes)
{
    CopiedItems &copy = m_copied[key];
    copy.changes = changes;
    copy.items.reset();
    copy.copying = std::make_unique<views::SlicedCopy<records::EVEAsset>>(this);
    const auto read = [this, key]() -> const std::vector<records::EVEAsset> & {
        return key.first ? m_state.corpAssets.of(key.second) : m_state.assets.of(key.second);
    };
    // A change of the owner's items drops the copy; the pass that change asks for
    // starts another.
    copy.copying->start(read, [this, key, changes](std::vector<records::EVEAsset> items) {
        const auto found = m_copied.find(key);
        if (found == m_copied.end() || found->second.changes != changes)
            return;
        found->second.items = views::makeSharedFreedOnScreenWorker<std::vector<records::EVEAsset>>(std::move(items));
        if (isVisible())
            m_rebuild.request();
    });
}

bool GlobalAssetsTab::sameInputs(const DerivationInputs &a, const DerivationInputs &b)
{
    if (a.characterShares != b.characterShares || a.places.size() != b.places.size()
        || !a.prices.isSharedWith(b.prices) || !a.types.isSharedWith(b.types))
        return false;
    for (std::size_t i = 0; i < a.places.size(); ++i) {
        const ShareSlot &x = a.places[i];
        const ShareSlot &y = b.places[i];
        if (x.share != y.share || x.items != y.items || x.changes != y.changes
            || x.corporation.has_value() != y.corporation.has_value() || !sameOwnerShown(x.owner, y.owner))
            return false;
    }
    return true;
}

void GlobalAssetsTab::rebuild()
{
    m_owners = charactersAndIncludedCorporations(m_state);
    bool complete = true;
    DerivationInputs inputs = currentInputs(complete);
    if (!complete)
        return;
    // A derivation from the same items, owners and prices is running, waiting or shown.
    if (m_started && sameInputs(inputs, *m_started)) {
        renderFilterBar();
        return;
    }
    m_latest = std::move(inputs);
    derive();
}

void GlobalAssetsTab::derive()
{
    const quint64 derivation = ++m_derivation;
    m_pending.reset();
    // New prices or static data derive again without a rebuild: the latest of them.
    m_latest.prices = m_state.assetMarketPrices.peek();
    m_latest.types = m_state.sde().tables().typeInfo();
    m_started = m_latest;
    // The worker reads only what it is handed: immutable shares, copies of the changed
    // owners' items, the prices and the static data (shared, never written by it), the
    // keys of the rows shown now and a model of its own.
    auto *watcher = new QFutureWatcher<std::shared_ptr<AssetDerivation>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, derivation] {
        watcher->deleteLater();
        if (derivation != m_derivation)
            return;
        install(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        &views::screenWorkers(),
        [next = m_model.withSameChoices(), inputs = m_latest, basis = m_rows->shownKeys()]() mutable {
            // One overtaken or left waiting is let go on a worker too.
            auto derived = views::makeSharedFreedOnScreenWorker<AssetDerivation>();
            derived->shares.reserve(inputs.places.size());
            derived->gathered.assign(inputs.places.size(), false);
            for (std::size_t i = 0; i < inputs.places.size(); ++i) {
                ShareSlot &slot = inputs.places[i];
                if (!slot.share) {
                    slot.share = slot.corporation ? corporationShare(*slot.corporation, *slot.items)
                                                  : characterShare(slot.owner, *slot.items);
                    derived->gathered[i] = true;
                }
                derived->shares.push_back(slot.share);
            }
            next.rebuild(derived->shares, inputs.characterShares, inputs.prices, inputs.types);
            assetlist::ListRows rows = assetlist::listRowsOf(next, inputs.prices);
            derived->rows = views::prepareRows(std::move(rows.entries), std::move(rows.keys), std::move(basis));
            derived->model = std::move(next);
            return derived;
        }));
}

void GlobalAssetsTab::install(std::shared_ptr<AssetDerivation> derived)
{
    // A hidden tab keeps its result for its next showing.
    if (!isVisible()) {
        m_pending = std::move(derived);
        return;
    }
    // Rows shown since the worker planned: planned again on a worker once; a second
    // miss plans on this thread.
    if (!derived->replanned && !m_rows->plannedAgainstShown(derived->rows)) {
        derived->replanned = true;
        const quint64 derivation = m_derivation;
        auto *watcher = new QFutureWatcher<std::shared_ptr<AssetDerivation>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, derivation] {
            watcher->deleteLater();
            if (derivation == m_derivation)
                install(watcher->result());
        });
        watcher->setFuture(QtConcurrent::run(&views::screenWorkers(),
                                             [derived = std::move(derived), basis = m_rows->shownKeys()]() mutable {
                                                 views::replanRows(derived->rows, std::move(basis));
                                                 return derived;
                                             }));
        return;
    }
    installNow(*derived);
}

void GlobalAssetsTab::installNow(AssetDerivation &derived)
{
    // The items gathered for an owner are held for the next derivations, unless the
    // owner's data changed again since they were asked for.
    std::vector<OwnerShare> fresh;
    for (std::size_t i = 0; i < m_latest.places.size() && i < derived.shares.size(); ++i) {
        ShareSlot &slot = m_latest.places[i];
        if (!derived.gathered[i] || slot.share)
            continue;
        const bool corporation = slot.corporation.has_value();
        if (slot.changes != m_ownerChanges[{corporation, slot.owner.id}])
            continue;
        std::map<qint64, HeldShare> &held = corporation ? m_corporationShares : m_characterShares;
        // An earlier derivation's items for the owner, put in place meanwhile, stay.
        const auto earlier = held.find(slot.owner.id);
        if (earlier != held.end()) {
            slot.share = earlier->second.share;
            slot.items.reset();
            continue;
        }
        held.emplace(slot.owner.id, HeldShare{slot.owner, derived.shares[i]});
        slot.share = derived.shares[i];
        slot.items.reset();
        m_copied.erase({corporation, slot.owner.id});
        ++m_gatherings[slot.owner.id];
        fresh.push_back(derived.shares[i]);
    }
    // The next rebuild finds those items held, and nothing to derive when nothing else changed.
    m_started = m_latest;
    // The search as typed stays the one asked for: text edited while the worker ran
    // derives again when its delay ends.
    const QString search = m_model.search;
    views::deleteOnScreenWorker(new GlobalAssetsModel(std::exchange(m_model, std::move(derived.model))));
    m_model.search = search;
    ++m_installed;
    renderFilterBar();
    m_rows->fill(std::move(derived.rows));
    prefetchIcons(fresh);
}

void GlobalAssetsTab::prefetchIcons(const std::vector<OwnerShare> &shares)
{
    views::TypeIconSet icons;
    for (const OwnerShare &share : shares)
        icons.add(share->iconTypes);
    icons.prefetch(m_state.typeIconCache(), m_state.sde().tables().blueprintTypeIDs());
}

void GlobalAssetsTab::rebuildAndPrefetchIcons(bool everyOwner)
{
    rebuild();
    // The icons of owners whose items are gathered now are asked for when they are in
    // place; those of the held owners were asked for already, but for a new showing.
    if (!everyOwner)
        return;
    std::vector<OwnerShare> held;
    for (const auto *shares : {&m_characterShares, &m_corporationShares})
        for (const auto &[id, share] : *shares)
            held.push_back(share.share);
    prefetchIcons(held);
}

void GlobalAssetsTab::apply(Recompute recompute)
{
    if (recompute == Recompute::None)
        return;
    // The menus show the choice at once; the sections and the rows are worked out on a
    // worker, from the owners' held items, in place of a derivation under way (started
    // with the choices before this one). The rows shown stay until then.
    renderFilterBar();
    derive();
}

void GlobalAssetsTab::chooseOwner(qint64 ownerID)
{
    apply(m_model.chooseOwner(ownerID));
}

void GlobalAssetsTab::chooseRegion(const QString &region)
{
    apply(m_model.chooseRegion(region));
}

void GlobalAssetsTab::chooseStation(const QString &station)
{
    apply(m_model.chooseStation(station));
}

void GlobalAssetsTab::chooseSortMode(records::AssetStationSortMode mode)
{
    apply(m_model.chooseSortMode(mode));
}

void GlobalAssetsTab::chooseContainer(qint64 containerID)
{
    apply(m_model.chooseContainer(containerID));
}

void GlobalAssetsTab::searchEdited(const QString &text)
{
    m_model.search = text;
    m_searchDelay->stop();
    m_filterDivider->setVisible(text.isEmpty());
    m_filterBar->setVisible(text.isEmpty());
    // Clearing it brings the sections back without waiting for another keystroke.
    if (text.isEmpty()) {
        derive();
        return;
    }
    m_searchDelay->start();
}

void GlobalAssetsTab::renderPage()
{
    const auto owners = charactersAndIncludedCorporations(m_state);
    const bool loading = anyOwnerFlagged(owners, m_state.isLoadingAssets);
    m_spinner->setSpinning(loading);
    const bool any = hasGatheredAssets(owners, ownersShare(m_state.assets, owners), m_state.includedGlobalCorporations(),
                                       ownersShare(m_state.corpAssets, owners));
    m_content->setCurrentIndex(any || loading ? ListPage : EmptyPage);
}

void GlobalAssetsTab::buildFilterBar()
{
    if (m_filters) {
        m_filters->hide();
        m_filters->setParent(nullptr);
        m_filters->deleteLater();
    }
    m_filters = new views::FilterStrip(m_compactFilters, m_filterBar);
    m_ownerFilter = m_filters->addFilter(QStringLiteral("person"));
    m_regionFilter = m_filters->addFilter(QStringLiteral("map"));
    m_stationFilter = m_filters->addFilter(QStringLiteral("building.2"));
    m_sortFilter = m_filters->addFilter(records::symbol(m_model.sortMode));
    m_containerFilter = m_filters->addFilter(QStringLiteral("shippingbox"));
    // The full bar ends in space alone.
    if (QLabel *text = m_filters->finish(views::style::TextStyle::Caption, true))
        text->hide();
    m_filterBar->layout()->addWidget(m_filters);
    m_filters->show();
    renderFilterBar();
}

void GlobalAssetsTab::renderFilterBar()
{
    const GlobalAssetsModel &model = m_model;

    QStringList ownerTitles{QStringLiteral("All Characters")};
    QStringList ownerValues{QStringLiteral("0")};
    for (const records::EVECharacter &owner : m_owners) {
        ownerTitles.append(owner.name);
        ownerValues.append(QString::number(owner.id));
    }
    views::setFilterChoices(m_ownerFilter, ownerFilterLabel(m_owners, model.characterFilter),
                            model.characterFilter != 0, ownerTitles, ownerValues,
                            [this](const QString &value) { chooseOwner(value.toLongLong()); }, true);

    // The model's lists start with its "All" entry.
    const auto titled = [](const std::vector<QString> &options, const QString &allTitle) {
        QStringList titles;
        for (const QString &option : options)
            titles.append(option == GlobalAssetsModel::All ? allTitle : option);
        return titles;
    };
    const auto values = [](const std::vector<QString> &options) { return QStringList(options.begin(), options.end()); };
    views::setFilterChoices(m_regionFilter, model.regionTitle(), model.regionFilter != GlobalAssetsModel::All,
                            titled(model.availableRegions(), QStringLiteral("All Regions")),
                            values(model.availableRegions()), [this](const QString &value) { chooseRegion(value); });
    views::setFilterChoices(m_stationFilter, model.stationTitle(), model.stationFilter != GlobalAssetsModel::All,
                            titled(model.availableStations(), QStringLiteral("All Stations")),
                            values(model.availableStations()), [this](const QString &value) { chooseStation(value); });

    views::setStationSortChoices(m_sortFilter, model.sortMode,
                                 [this](records::AssetStationSortMode mode) { chooseSortMode(mode); });

    QStringList containers;
    QList<qint64> containerIDs;
    for (const auto &choice : model.availableContainers()) {
        containers.append(choice.label);
        containerIDs.append(choice.id);
    }
    views::setContainerChoices(m_containerFilter, model.containerTitle(), model.containerFilter != 0, containers,
                               containerIDs, [this](qint64 id) { chooseContainer(id); });
}

} // namespace global
