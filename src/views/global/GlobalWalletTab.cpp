/*
 * Lays out the global wallet tab: a toolbar spinner, then a header band with the combined balance
 * and its caption over a Journal/Transactions segmented control, then a painted list. The screen
 * observer calls render, which reads characters and loading flags from the app state. It shows the
 * balance block only when totalBalance yields a value, and fills the model with keyed rows for the
 * selected list alone. The segmented control's signal and setList both end in setList, keeping
 * m_list and the control in step. showEvent starts loads only for data not yet stored.
 */
#include "views/global/GlobalWalletTab.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/AwaitAll.h"
#include "common/Observation.h"
#include "views/global/GlobalOwners.h"
#include "views/global/GlobalTabParts.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/CardView.h"
#include "views/kit/FilterControls.h"
#include "views/kit/FittedText.h"
#include "views/kit/ListParts.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"

namespace global {

namespace {

// The one quiet row an empty list shows in place of entries.
views::PaintedRow messageRow(const QString &text)
{
    // A centred single line in the secondary tone, with no symbol or trailing amount.
    views::PaintedRow row;
    row.centred = true;
    row.lines.push_back(views::RowLine{{{text, views::Tone::Secondary}}, views::style::TextStyle::Body});
    return row;
}

// Journal entries and transactions number apart; the message row is neither.
constexpr qint64 GlobalJournalKind = 1;
// Keys are (kind, character id, entry id), so a journal entry and a transaction with equal ids
// never share a key, and the message row's kind 3 with zeros matches neither.
constexpr qint64 GlobalTransactionKind = 2;
constexpr views::RowKey GlobalWalletMessageKey{3, 0, 0};
constexpr qreal CombinedBalancePoints = 32;
// Every journal line and every transaction has the same lines in the same styles.
int oneShape(int)
{
    // Ignores the row and returns 0, so every row given to the model with it, the message row
    // included, reports the same shape.
    return 0;
}

// One key per pair in pair order, so key i and the row callback's index i refer to the same
// element of the same vector.
template <typename Pairs>
std::vector<views::RowKey> globalWalletKeys(const Pairs &pairs, qint64 kind)
{
    std::vector<views::RowKey> keys;
    keys.reserve(pairs.size());
    for (const auto &pair : pairs)
        keys.push_back({kind, pair.character->id, pair.entry->id});
    return keys;
}

} // namespace

GlobalWalletTab::GlobalWalletTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_spinner(new views::BusySpinner(14, this))
    , m_balanceBlock(new QWidget(this))
    , m_balance(new views::FittedText(views::BalanceSmallest, Qt::AlignHCenter, m_balanceBlock))
    , m_segments(new views::SegmentedControl(QString(), {QStringLiteral("Journal"), QStringLiteral("Transactions")}, 0,
                                             this))
    , m_model(new PaintedListModel(this))
    , m_view(paintedList(QStringLiteral("globalWalletList"), m_model, this, &views::ImageLoader::of(state)))
{
    setObjectName(QStringLiteral("globalWalletTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(views::toolbarRow(m_spinner));

    QVBoxLayout *headerLayout = nullptr;
    // secondaryBand sets headerLayout through the pointer passed in; it is used right after.
    QWidget *header = views::secondaryBand(this, &headerLayout);
    headerLayout->setContentsMargins(12, 10, 12, 10);
    headerLayout->setSpacing(10);
    auto *block = new QVBoxLayout(m_balanceBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(2);
    m_balance->setObjectName(QStringLiteral("combinedBalance"));
    // A step below a single wallet's 36 points; like it, it shrinks to half its size
    // before it is cut.
    QFont big = views::style::font(views::style::TextStyle::Title, QFont::DemiBold);
    big.setPointSizeF(CombinedBalancePoints);
    m_balance->setFont(big);
    block->addWidget(m_balance);
    auto *caption = new QLabel(QStringLiteral("Combined Wallet Balance"), m_balanceBlock);
    caption->setAlignment(Qt::AlignCenter);
    views::style::apply(caption, views::style::TextStyle::Caption, views::style::Level::Secondary);
    block->addWidget(caption);
    // The balance block and the segmented control were created with this tab as parent; here they
    // are moved into the header before joining its layout.
    m_balanceBlock->setParent(header);
    headerLayout->addWidget(m_balanceBlock);
    m_segments->setParent(header);
    headerLayout->addWidget(m_segments, 0, Qt::AlignHCenter);
    layout->addWidget(header);
    layout->addWidget(views::divider(Qt::Horizontal, this));
    // Stretch 1 gives the list all the height the toolbar and header leave.
    layout->addWidget(m_view, 1);

    connect(m_segments, &views::SegmentedControl::selectedChanged, this,
            [this](int index) { setList(index == 0 ? WalletList::Journal : WalletList::Transactions); });
    // Created after every widget render touches, so no render can reach an unbuilt member.
    m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
}

GlobalWalletTab::~GlobalWalletTab() = default;

void GlobalWalletTab::setList(WalletList list)
{
    m_list = list;
    // Keeps the control's selection matching m_list when setList is called directly rather than
    // from the control.
    m_segments->setSelected(list == WalletList::Journal ? 0 : 1);
    m_observer->renderNow();
}

bool GlobalWalletTab::showsSpinner() const
{
    return m_spinner->isSpinning();
}

void GlobalWalletTab::render()
{
    const auto &characters = m_state.characters.get();
    // The spinner follows both lists' loads for every character, whichever list is shown.
    const bool loading = anyOwnerFlagged(characters, m_state.isLoadingWallet)
                         || anyOwnerFlagged(characters, m_state.isLoadingTransactions);
    m_spinner->setSpinning(loading);

    // Corporations are passed to ownersShare as characters, so the same helper narrows both the
    // character information and the division hashes.
    const auto balance = totalBalance(characters, ownersShare(m_state.charInfo, characters), m_state.includedGlobalCorporations(),
                                      ownersShare(m_state.corpWalletDivisions, includedCorporationsAsCharacters(m_state)));
    m_balanceBlock->setVisible(balance.has_value());
    if (balance) {
        m_balance->setText(combinedBalanceText(*balance));
        // A negative total turns red; zero or more uses the primary foreground.
        views::style::setForeground(m_balance, *balance < 0 ? views::style::named(views::style::Named::Red)
                                                      : views::style::foreground(views::style::Level::Primary));
    }

    if (m_list == WalletList::Journal) {
        // Only the list shown is held.
        m_transactions.clear();
        m_storedTransactions.clear();
        // The pairs point into the lists m_storedJournal now holds, so it has to be assigned
        // before m_journal and kept for as long as m_journal is.
        m_journal = allJournal(characters, m_storedJournal.follow(m_state.walletJournal, characters));
        if (m_journal.empty()) {
            // An empty list still gets one keyed row. Its text is captured by value when the row
            // is set, so later changes to loading do not alter it.
            m_model->setRows({GlobalWalletMessageKey}, [text = emptyWalletText(m_list, loading)](int) { return messageRow(text); }, oneShape);
            return;
        }
        // The callback indexes m_journal by row, relying on the keys having been built from the
        // same vector in the same order.
        m_model->setRows(globalWalletKeys(m_journal, GlobalJournalKind), [this](int row) {
            const auto &pair = m_journal.at(static_cast<std::size_t>(row));
            return globalJournalRow(*pair.character, *pair.entry);
        }, oneShape);
        return;
    }
    // The pairs are cleared before the lists they point into, so no pair outlives its list.
    m_journal.clear();
    m_storedJournal.clear();
    m_transactions = allTransactions(characters, m_storedTransactions.follow(m_state.walletTransactions, characters));
    if (m_transactions.empty()) {
        m_model->setRows({GlobalWalletMessageKey}, [text = emptyWalletText(m_list, loading)](int) { return messageRow(text); }, oneShape);
        return;
    }
    m_model->setRows(globalWalletKeys(m_transactions, GlobalTransactionKind), [this](int row) {
        const auto &pair = m_transactions.at(static_cast<std::size_t>(row));
        return globalTransactionRow(*pair.character, *pair.entry);
    }, oneShape);
}

void GlobalWalletTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only data absent from each hash is requested, so showing the tab again does not reload what
    // is already stored.
    views::runUnobserved(&m_state, [this] {
        std::vector<QCoro::Task<>> loads;
        for (const auto &character : m_state.characters.get()) {
            if (!m_state.walletJournal.contains(character.id))
                loads.push_back(m_state.loadWalletJournal(character));
            if (!m_state.walletTransactions.contains(character.id))
                loads.push_back(m_state.loadWalletTransactions(character));
            if (!m_state.charInfo.contains(character.id))
                loads.push_back(m_state.loadInfo(character));
        }
        // Joins every load into one task; with nothing missing, the vector is empty.
        return common::awaitAll(std::move(loads));
    });
}

} // namespace global
