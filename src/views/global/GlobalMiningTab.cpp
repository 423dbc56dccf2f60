/*
 * A tab showing every character's mining ledger merged, either as a day-grouped ledger list or as
 * an ore summary, with a range menu, a mode toggle, a refresh button and a spinner. The
 * ScreenObserver's callback is render, which reads the observed characters, loading flags and
 * ledgers. It sends summary mode through MiningSummaryGather and ledger mode through showLedger,
 * then picks one of four stacked pages. Per-owner listeners tell the gather which ledger to fold
 * again, and HeldOwnerEntries holds the ledger mode's own copies of the lines its rows point into.
 * Each showing loads missing ledgers and then prices, and an appearance counter stops a stale load
 * from asking for prices.
 */
#include "views/global/GlobalMiningTab.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/global/GlobalOwners.h"
#include "views/global/GlobalTabParts.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"
#include "views/mining/MiningLedgerRows.h"
#include "views/mining/MiningSummaryView.h"
#include "views/mining/MiningTimeFilterMenu.h"

namespace global {

namespace {

// Marks an entry of m_ledgerRows as its day's header rather than a line. It is the largest size_t,
// which no line index reaches.
constexpr std::size_t HeaderLine = static_cast<std::size_t>(-1);

} // namespace

GlobalMiningTab::GlobalMiningTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_refresh(new QToolButton(this))
    , m_mode(new QToolButton(this))
    , m_menu(new views::MiningTimeFilterMenu(state.clock().now(), this))
    , m_spinner(new views::BusySpinner(14, this))
    , m_pages(new QStackedWidget(this))
    , m_noData(new views::EmptyStatePanel(QStringLiteral("hammer"), QStringLiteral("No Mining Data"), QString(), m_pages))
    , m_noEntries(new views::EmptyStatePanel(QStringLiteral("calendar.badge.exclamationmark"),
                                             QStringLiteral("No Entries In Range"),
                                             QStringLiteral("No mining activity for the selected time range."), m_pages))
    , m_summary(new views::MiningSummaryView(&views::ImageLoader::of(state), m_pages))
    , m_model(new PaintedListModel(this))
    , m_ledger(paintedList(QStringLiteral("globalMiningLedger"), m_model, m_pages, &views::ImageLoader::of(state)))
{
    setObjectName(QStringLiteral("globalMiningTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_refresh->setObjectName(QStringLiteral("miningRefresh"));
    m_refresh->setText(QStringLiteral("Refresh"));
    m_refresh->setIcon(views::icons::icon(QStringLiteral("arrow.clockwise")));
    m_refresh->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_refresh->setAutoRaise(true);
    layout->addLayout(views::toolbarRow(m_refresh));

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("miningBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    m_mode->setObjectName(QStringLiteral("miningMode"));
    m_mode->setCheckable(true);
    m_mode->setChecked(m_showSummary);
    m_mode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_mode->setFont(views::style::font(views::style::TextStyle::Subheadline));
    row->addWidget(m_mode);
    QFrame *rule = views::divider(Qt::Vertical, bar);
    rule->setFixedHeight(16);
    row->addWidget(rule);
    row->addWidget(m_menu);
    row->addStretch(1);
    row->addWidget(m_spinner);
    layout->addWidget(bar);
    layout->addWidget(views::divider(Qt::Horizontal, this));

    m_pages->addWidget(m_noData);
    m_pages->addWidget(m_noEntries);
    m_pages->addWidget(m_summary);
    m_pages->addWidget(m_ledger);
    layout->addWidget(m_pages, 1);

    // The button's own checked state is overwritten by setShowSummary, which keeps it matched to
    // m_showSummary.
    connect(m_mode, &QToolButton::clicked, this, [this] { setShowSummary(!m_showSummary); });
    connect(m_menu, &views::MiningTimeFilterMenu::rangeChanged, this, &GlobalMiningTab::setRange);
    connect(m_refresh, &QToolButton::clicked, this, &GlobalMiningTab::refreshAll);
    // Created once every widget exists, because its callback, render, touches them all.
    m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
}

GlobalMiningTab::~GlobalMiningTab() = default;

void GlobalMiningTab::setShowSummary(bool show)
{
    m_showSummary = show;
    m_mode->setChecked(show);
    // m_trigger exists only after the first render. Its answer to the new mode decides whether
    // prices are asked for.
    if (m_trigger && m_trigger->setShowSummary(show))
        requestPrices();
    // Redraws at once rather than waiting for a state change.
    m_observer->renderNow();
}

void GlobalMiningTab::setRange(const records::MiningTimeRange &range)
{
    m_range = range;
    m_menu->setRange(range);
    m_observer->renderNow();
}

void GlobalMiningTab::refreshAll()
{
    common::ObservationScope look;
    // Not tied to the tab: the reloads finish even when it goes away.
    views::runDetached(loadOwners(m_state, m_state.characters.get(), &app::AppState::loadMiningLedger), &m_state);
}

bool GlobalMiningTab::showsSpinner() const
{
    return m_spinner->isSpinning();
}

void GlobalMiningTab::requestPrices()
{
    // Collects the types of every listed ledger, whatever the range. Nothing is requested when no
    // ledger has a line.
    QSet<qint64> types;
    {
        common::ObservationScope look;
        types = entryTypeIDs(m_state.characters.get(), m_state.miningLedger.get());
    }
    if (!types.isEmpty())
        views::runDetached(m_state.loadMiningPrices(std::move(types)), &m_state);
}

void GlobalMiningTab::render()
{
    const auto &characters = m_state.characters.get();
    // Any listed character still loading counts as loading.
    const bool loading = anyOwnerFlagged(characters, m_state.isLoadingMining);
    // Held for this render only: see the summary below.
    LedgersByCharacter stored = ownersShare(m_state.miningLedger, characters);
    // followOwnerEntry keeps one listener per character however often render runs. A change of
    // that character's ledger makes the next gather fold it again.
    for (const records::EVECharacter &character : characters)
        followOwnerEntry(m_ledgerListeners, m_state.miningLedger, character.id,
                         [this, id = character.id] { m_gather.forget(id); });
    // Counts every stored line of the listed characters. The first count creates m_trigger, and a
    // later count it reports as a change asks for prices again.
    qint64 count = 0;
    for (const records::EVECharacter &character : characters) {
        const auto found = stored.constFind(character.id);
        if (found != stored.cend())
            count += static_cast<qint64>(found->size());
    }
    if (!m_trigger)
        m_trigger.emplace(m_showSummary, count);
    else if (m_trigger->setEntryCount(count))
        requestPrices();

    const bool summary = m_showSummary;
    // A button lays the window out again on every new icon, even the same one.
    const QString modeText = summary ? QStringLiteral("Ledger") : QStringLiteral("Summary");
    // Only a changed text sets a new icon, so an unchanged mode causes no new layout.
    if (m_mode->text() != modeText) {
        m_mode->setText(modeText);
        m_mode->setIcon(views::icons::icon(summary ? QStringLiteral("list.bullet") : QStringLiteral("chart.bar.fill")));
    }
    m_spinner->setSpinning(loading);
    // Refresh is disabled while any ledger loads.
    m_refresh->setEnabled(!loading);

    if (!summary) {
        // Releases the share before ledger mode, which reads through its own held copies instead.
        stored = {};
        showLedger(characters, loading);
        return;
    }
    // The ledger's rows point into the held lines: they go first.
    dropLedgerRows();
    // Also drops the held copies' listeners, so ledger mode copies afresh when it comes back.
    m_heldLedgers.clear();
    // The summary needs sums only: each ledger is summed once per change of it, and a
    // change of one character's lines leaves every other character's sums as they were.
    auto gathered = m_gather.gather(characters, stored, m_range, m_state.clock().now(),
                                    QTimeZone::systemTimeZone());
    // The summary keeps sums, not lines. A share of the ledgers held past this point
    // would make the next write to any character's ledger copy every character's lines.
    stored = {};
    m_contributors = std::move(gathered.contributors);
    m_content = miningContent(gathered.lines > 0, loading, gathered.anyInRange, true);
    // Summary mode shows either the summary or one of the two empty panels.
    if (m_content != MiningContent::Summary) {
        m_pages->setCurrentWidget(m_content == MiningContent::NoData ? m_noData : m_noEntries);
        return;
    }
    // Prices are applied to freshly gathered rows on every render.
    records::priceOreRows(gathered.rows, m_state.miningMarketPrices.get());
    m_summary->setSummary(gathered.rows, gathered.days, m_state.isLoadingMiningPrices.get(), m_contributors);
    m_pages->setCurrentWidget(m_summary);
}

void GlobalMiningTab::showLedger(const std::vector<records::EVECharacter> &characters, bool loading)
{
    // follow returns the held copies, so the pairs point into m_heldLedgers and stay good until
    // its next follow or clear.
    const auto all = allEntries(characters, m_heldLedgers.follow(m_state.miningLedger, characters));
    const auto filtered = filteredEntries(all, m_range, m_state.clock().now());
    m_contributors = contributors(characters, filtered);
    m_content = miningContent(!all.empty(), loading, !filtered.empty(), false);
    if (m_content != MiningContent::Ledger) {
        // The held lines just changed under the rows shown last.
        dropLedgerRows();
        m_pages->setCurrentWidget(m_content == MiningContent::NoData ? m_noData : m_noEntries);
        return;
    }
    // m_days keeps the groups that the row callbacks index after this method returns.
    m_days = dayGroups(filtered, QTimeZone::systemTimeZone(), QLocale());
    m_ledgerRows.clear();
    std::vector<views::RowKey> keys;
    for (std::size_t day = 0; day < m_days.size(); ++day) {
        // Each day gives a header row keyed (0, 0, midnight) followed by its lines keyed (1,
        // character id, hash of date, system and type).
        m_ledgerRows.emplace_back(day, HeaderLine);
        keys.push_back({0, 0, m_days[day].date.toMSecsSinceEpoch()});
        for (std::size_t line = 0; line < m_days[day].entries.size(); ++line) {
            m_ledgerRows.emplace_back(day, line);
            // A ledger line has no id of its own: its day, system and type make it one.
            const records::EVEMiningEntry &entry = *m_days[day].entries[line].entry;
            keys.push_back({1, m_days[day].entries[line].character->id,
                            static_cast<qint64>(qHashMulti(0, entry.date.toMSecsSinceEpoch(), entry.solarSystemID,
                                                           entry.typeID))});
        }
    }
    // The callbacks read m_ledgerRows and m_days when called, so both must match the rows set here
    // until the next setRows.
    m_model->setRows(std::move(keys), [this](int index) {
        const auto [day, line] = m_ledgerRows.at(static_cast<std::size_t>(index));
        if (line == HeaderLine)
            return views::miningDayHeader(m_days[day].label);
        const TaggedEntry &pair = m_days[day].entries[line];
        return globalMiningRow(*pair.character, *pair.entry);
    }, [this](int index) {
        // A header, a line with its volume, or one without.
        const auto [day, line] = m_ledgerRows.at(static_cast<std::size_t>(index));
        return line == HeaderLine ? 0 : m_days[day].entries[line].entry->volumePerUnit > 0 ? 1 : 2;
    });
    m_pages->setCurrentWidget(m_ledger);
}

void GlobalMiningTab::dropLedgerRows()
{
    // With nothing shown, the model is left as it is.
    if (m_ledgerRows.empty())
        return;
    // Empties the model before clearing the vectors its callbacks index.
    m_model->setRows({}, {}, {});
    m_ledgerRows.clear();
    m_days.clear();
}

void GlobalMiningTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing gets a new appearance number, which its load carries.
    views::runDetached(loadLedgersAndPrices(++m_appearance), &m_state);
}

void GlobalMiningTab::hideEvent(QHideEvent *event)
{
    // A load started for an earlier showing no longer matches and skips its price step.
    ++m_appearance;
    QWidget::hideEvent(event);
}

QCoro::Task<> GlobalMiningTab::loadLedgersAndPrices(quint64 appearance)
{
    const QPointer<GlobalMiningTab> self(this);
    app::AppState &state = m_state;
    // Loads only owners with no ledger entry. An owner whose stored ledger is empty is not loaded
    // again.
    auto all = [&state] {
        common::ObservationScope look;
        return loadOwners(state, ownersWithoutEntry(state.characters.get(), state.miningLedger.get()),
                          &app::AppState::loadMiningLedger);
    }();
    co_await std::move(all);
    // The ledgers are stored whatever became of the tab; the price step belongs to this
    // showing of it, so a tab destroyed or hidden meanwhile is left alone.
    if (!self || self->m_appearance != appearance)
        co_return;
    // Prices follow the ledgers, so their types are known by then.
    self->requestPrices();
}

} // namespace global
