/*
 * The wallet screen: a balance, a journal/transactions segmented control, and a stack of loading,
 * empty-message and list pages. render reads charInfo and the chosen list with its loading and
 * has-more flags from AppState, builds row data and keys, and hands them to WalletListModel, which
 * appends a data-less load-more row while more rows are stored. Each scroll and each render checks
 * whether that last row is in the viewport; on each fresh appearance, loadMore is queued for a
 * later event-loop turn. showEvent starts the first load when no journal is held, and the refresh
 * control reloads the journal, the transactions and the info.
 */
#include "views/wallet/WalletView.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/kit/CardView.h"
#include "views/kit/FilterControls.h"
#include "views/kit/FittedText.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/PlainText.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace views {

namespace {

// The order must match the addWidget calls on m_content: loading page, empty label, list.
enum Page { LoadingPage, EmptyPage, ListPage };

// Every load is started before the first co_await, so they run side by side; the awaits only wait
// for each one to finish. The info load is included only when requested.
QCoro::Task<> loadWallet(app::AppState &state, records::EVECharacter character, bool withInfo)
{
    auto journal = state.loadWalletJournal(character);
    auto transactions = state.loadWalletTransactions(character);
    std::optional<QCoro::Task<>> info;
    if (withInfo)
        info.emplace(state.loadInfo(character));
    co_await std::move(journal);
    co_await std::move(transactions);
    if (info)
        co_await std::move(*info);
}

// Loads the next stored rows of the given tab's list only.
QCoro::Task<> loadMore(app::AppState &state, records::EVECharacter character, WalletTab tab)
{
    if (tab == WalletTab::Journal) {
        auto more = state.loadMoreWalletJournal(character);
        co_await std::move(more);
    } else {
        auto more = state.loadMoreWalletTransactions(character);
        co_await std::move(more);
    }
}

} // namespace

// The shown rows and, while more are stored, one load-more row at the end (no data).
class WalletListModel final : public KeyedRowsModel<std::optional<WalletRowData>, QAbstractListModel>
{
public:
    using KeyedRowsModel::KeyedRowsModel;

    void setRows(std::vector<WalletRowData> rows, std::vector<RowKey> keys, bool hasMore)
    {
        // Real rows become engaged optionals. The load-more row is a disengaged optional with key
        // {-1, 0, 0}, whose first part never equals the 1 or 2 used by render's keys.
        std::vector<std::optional<WalletRowData>> shown(std::make_move_iterator(rows.begin()),
                                                        std::make_move_iterator(rows.end()));
        if (hasMore) {
            shown.emplace_back();
            keys.push_back({-1, 0, 0});
        }
        updateRows(std::move(shown), std::move(keys));
    }
    [[nodiscard]] bool isMoreRow(int row) const
    {
        // Out-of-range rows answer false, so callers can pass any row number.
        return row >= 0 && row < rowCount() && !m_rows[static_cast<std::size_t>(row)];
    }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && !isMoreRow(index.row()))
            return m_rows[static_cast<std::size_t>(index.row())]->title;
        return {};
    }
    [[nodiscard]] PaintedRow paintedRow(const QModelIndex &index) const
    {
        PaintedRow painted;
        if (isMoreRow(index.row())) {
            // The more row paints nothing but its padding; render places the spinner widget on it.
            painted.verticalPadding = 12;
            return painted;
        }
        return walletPaintedRow(*m_rows[static_cast<std::size_t>(index.row())]);
    }
};

WalletView::WalletView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_balance(new FittedText(BalanceSmallest, Qt::AlignHCenter, this))
    , m_tabs(new SegmentedControl(QStringLiteral("Mode"), {rawValue(WalletTab::Journal), rawValue(WalletTab::Transactions)},
                                  static_cast<int>(m_tab), this))
    , m_refresh(new RefreshControl(
          state, QStringLiteral("wallet"),
          [](const app::AppState &state, qint64 id) {
              // The control counts as busy while either the journal or the transactions of that
              // character load.
              return state.isLoadingWallet.flag(id) || state.isLoadingTransactions.flag(id);
          },
          [](app::AppState &state, records::EVECharacter character) {
              // A refresh always reloads the character info as well, unlike the first load in
              // showEvent.
              return loadWallet(state, std::move(character), true);
          },
          this))
    , m_content(new QStackedWidget(this))
    , m_list(plainListView(QStringLiteral("walletList"), this))
    , m_model(new WalletListModel(this))
{
    setObjectName(QStringLiteral("walletView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addLayout(toolbarRow(m_refresh));

    auto *header = new QVBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(12);
    auto *balanceBlock = new QVBoxLayout;
    balanceBlock->setSpacing(4);
    m_balance->setObjectName(QStringLiteral("walletBalance"));
    QFont big = style::font(style::TextStyle::Title, QFont::DemiBold);
    big.setPointSizeF(36);
    m_balance->setFont(big);
    balanceBlock->addWidget(m_balance);
    QLabel *caption = plainLabel(QStringLiteral("Wallet Balance"), this);
    caption->setAlignment(Qt::AlignCenter);
    style::apply(caption, style::TextStyle::Caption, style::Level::Secondary);
    balanceBlock->addWidget(caption);
    header->addLayout(balanceBlock);

    header->addWidget(m_tabs, 0, Qt::AlignHCenter);
    layout->addLayout(header);
    // The segment index is cast to WalletTab, which relies on the segments being created in enum
    // order: Journal, then Transactions.
    connect(m_tabs, &SegmentedControl::selectedChanged, this, [this](int index) { setTab(static_cast<WalletTab>(index)); });

    auto *loading = loadingPage(QString(), m_content);
    m_loadingText = loading->findChild<QLabel *>(QStringLiteral("loadingText"));
    m_content->addWidget(loading);
    m_emptyText = plainLabel(QString(), m_content);
    m_emptyText->setAlignment(Qt::AlignCenter);
    style::apply(m_emptyText, style::TextStyle::Body, style::Level::Secondary);
    m_content->addWidget(m_emptyText);
    m_list->setModel(m_model);
    // The delegate asks the model for each row's layout at paint time, so the more row and data
    // rows are drawn differently.
    m_list->setItemDelegate(new PaintedRowDelegate([this](const QModelIndex &i) { return m_model->paintedRow(i); }, m_list));
    m_content->addWidget(m_list);
    layout->addWidget(m_content, 1);
    // Every scroll movement checks whether the load-more row has come into view.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreIfShown(); });

    // Created last, after every widget that render uses.
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

WalletView::~WalletView() = default;

QToolButton *WalletView::tabButton(WalletTab tab) const
{
    // The segment index equals the enum value, in the same order the constructor passes to
    // SegmentedControl.
    return m_tabs->segment(static_cast<int>(tab));
}

void WalletView::setCharacter(const records::EVECharacter &character)
{
    const bool other = character.id != m_character.id;
    m_character = character;
    m_refresh->setCharacter(character);
    m_observer->renderNow();
    if (other && isVisible())
        showEvent(nullptr);
}

void WalletView::setTab(WalletTab tab)
{
    m_tab = tab;
    m_tabs->setSelected(static_cast<int>(tab));
    // Reset so that a load-more row already in view on the new tab triggers a load.
    m_moreShown = false;
    m_observer->renderNow();
}

void WalletView::showEvent(QShowEvent *event)
{
    if (event)
        QWidget::showEvent(event);
    if (m_character.id == 0)
        return;
    // A look, not a subscription: a show event arrives inside the render that shows
    // this screen, and the loads read before their first wait.
    const common::ObservationScope look;
    // A journal already held means nothing is loaded, not even missing transactions.
    if (!m_state.walletJournal.of(m_character.id).empty())
        return;
    // Character info is loaded only when none is held yet, for example on the very first show.
    const bool withInfo = !m_state.charInfo.contains(m_character.id);
    runDetached(loadWallet(m_state, m_character, withInfo), &m_state);
}

void WalletView::render()
{
    const qint64 id = m_character.id;
    const auto *info = m_state.charInfo.find(id);
    const std::optional<double> balance = info ? std::optional(info->walletBalance) : std::nullopt;
    m_balance->setText(balanceText(balance));
    // No info gives a secondary "-", a negative balance is red, and zero or more is primary.
    style::setForeground(m_balance, !balance           ? style::foreground(style::Level::Secondary)
                                    : *balance < 0 ? style::named(style::Named::Red)
                                                   : style::foreground(style::Level::Primary));

    const bool journal = m_tab == WalletTab::Journal;
    std::vector<WalletRowData> rows;
    std::vector<RowKey> keys;
    // Journal entries and transactions number apart.
    const auto keyOf = [journal, id](qint64 entryID) { return RowKey{journal ? 1 : 2, id, entryID}; };
    bool loading = false;
    bool hasMore = false;
    bool loadingMore = false;
    if (journal) {
        const auto &entries = m_state.walletJournal.of(id);
        rows.reserve(entries.size());
        for (const auto &entry : entries) {
            rows.push_back(journalRow(entry));
            keys.push_back(keyOf(entry.id));
        }
        loading = m_state.isLoadingWallet.flag(id);
        hasMore = m_state.walletJournalHasMore.flag(id);
        loadingMore = m_state.isLoadingMoreWallet.flag(id);
    } else {
        const auto &transactions = m_state.walletTransactions.of(id);
        rows.reserve(transactions.size());
        for (const auto &transaction : transactions) {
            rows.push_back(transactionRow(transaction));
            keys.push_back(keyOf(transaction.id));
        }
        loading = m_state.isLoadingTransactions.flag(id);
        hasMore = m_state.walletTransactionsHasMore.flag(id);
        loadingMore = m_state.isLoadingMoreTransactions.flag(id);
    }

    if (rows.empty()) {
        m_loadingText->setText(journal ? QStringLiteral("Loading journal\u2026") : QStringLiteral("Loading transactions\u2026"));
        m_emptyText->setText(journal ? QStringLiteral("No journal entries found.") : QStringLiteral("No transactions found."));
        // The texts follow the current tab. The loading page shows only while that tab's own load
        // runs, otherwise the empty message.
        m_content->setCurrentIndex(loading ? LoadingPage : EmptyPage);
        m_model->setRows({}, {}, false);
        m_moreRow = nullptr;
        return;
    }
    // The scroll position is kept across the model update and restored below, so that new rows do
    // not jump the list.
    const int position = m_list->verticalScrollBar()->value();
    m_model->setRows(std::move(rows), std::move(keys), hasMore);
    m_moreRow = nullptr;
    if (hasMore) {
        const QModelIndex last = m_model->index(m_model->rowCount() - 1);
        auto *more = new QWidget;
        auto *moreLayout = new QHBoxLayout(more);
        moreLayout->setContentsMargins(0, 4, 0, 4);
        auto *spinner = new BusySpinner(16, more);
        // The spinner on the more row shows only while the next rows of this tab are loading.
        spinner->setVisible(loadingMore);
        moreLayout->addStretch(1);
        moreLayout->addWidget(spinner);
        moreLayout->addStretch(1);
        // The more row is always the last model row when hasMore is set.
        m_list->setIndexWidget(last, more);
        m_moreRow = more;
    }
    m_content->setCurrentIndex(ListPage);
    m_list->verticalScrollBar()->setValue(position);
    // Resetting first lets a more row that is still in view after new rows arrive ask for the next
    // rows again.
    m_moreShown = false;
    loadMoreIfShown();
}

void WalletView::loadMoreIfShown()
{
    const int rows = m_model->rowCount();
    // Visible means that the last row is the more row, the view is shown, and that row's rectangle
    // overlaps the viewport.
    const bool visible = rows > 0 && m_model->isMoreRow(rows - 1) && isVisible() &&
                         m_list->visualRect(m_model->index(rows - 1)).intersects(m_list->viewport()->rect());
    if (visible && !m_moreShown) {
        // Outside the render that noticed it, so the loader's reads subscribe nothing.
        QTimer::singleShot(0, &m_state, [state = &m_state, character = m_character, tab = m_tab] {
            runDetached(loadMore(*state, character, tab), state);
        });
    }
    // Remembered so that a load is queued only when the row goes from hidden to shown, not on
    // every scroll step while it stays in view.
    m_moreShown = visible;
}

} // namespace views
