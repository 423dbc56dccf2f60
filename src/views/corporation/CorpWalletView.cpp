/*
 * Shows a corporation's wallet: a division chip, the selected division's balance, a
 * journal/transactions switch, and either painted rows or an empty-list message. The stack shows
 * its placeholder until a corporation is set and its divisions are cached. Loading runs only while
 * the view is visible: the division list when it is not held, then the selected division's journal
 * followed by its transactions. Choosing a division or a mode stores it and renders at once, and
 * the observer created last renders again on its own.
 */
#include "views/corporation/CorpWalletView.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/corporation/CorpListData.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/FittedText.h"
#include "views/kit/FilterBar.h"
#include "views/kit/FilterControls.h"
#include "views/kit/ListParts.h"
#include "views/kit/PaintedRow.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"
#include "views/wallet/WalletRows.h"

namespace views {

// The division chip and the mode control are built without a parent and are moved into the content
// widget below.
CorpWalletView::CorpWalletView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_stack(new QStackedWidget(this))
    , m_placeholder(new EmptyStatePanel(QStringLiteral("creditcard"), QStringLiteral("No Wallet Data"), QString(), m_stack))
    , m_division(new FilterChip(QStringLiteral("tray.2"), QString(), true))
    , m_balance(new FittedText(BalanceSmallest, Qt::AlignHCenter, this))
    , m_modes(new SegmentedControl(QStringLiteral("Mode"), {QStringLiteral("Journal"), QStringLiteral("Transactions")}, 0))
    , m_list(paintedRowList(QStringLiteral("corpWalletRows"), this))
    , m_empty(plainLabel(QString(), this))
{
    auto *content = new QWidget(m_stack);
    auto *layout = new QVBoxLayout(content);
    auto *header = new QVBoxLayout;
    header->setSpacing(12);
    header->setContentsMargins(0, 8, 0, 8);
    m_division->setParent(content);
    header->addWidget(m_division, 0, Qt::AlignHCenter);
    QFont big = style::font(style::TextStyle::Body, m_balance->font(), QFont::DemiBold);
    // The balance uses the Body style at DemiBold with its size raised to 36 points.
    big.setPointSize(36);
    m_balance->setFont(big);
    auto *balanceBlock = new QVBoxLayout;
    balanceBlock->setSpacing(4);
    balanceBlock->addWidget(m_balance);
    auto *caption = plainLabel(QStringLiteral("Division Balance"), content);
    caption->setAlignment(Qt::AlignHCenter);
    style::apply(caption, style::TextStyle::Caption, style::Level::Secondary);
    balanceBlock->addWidget(caption);
    header->addLayout(balanceBlock);
    m_modes->setParent(content);
    header->addWidget(m_modes, 0, Qt::AlignHCenter);
    layout->addLayout(header);
    // The list and the empty label both stretch; render shows only one of them at a time.
    layout->addWidget(m_list, 1);
    m_empty->setAlignment(Qt::AlignCenter);
    style::apply(m_empty, style::TextStyle::Body, style::Level::Secondary);
    layout->addWidget(m_empty, 1);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(content);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    connect(m_modes, &SegmentedControl::selectedChanged, this,
            [this](int mode) { setMode(mode == 0 ? Mode::Journal : Mode::Transactions); });
    // Created last, so the first render finds every widget already built.
    m_observer = std::make_unique<ScreenObserver>(this, [this] { render(); });
}

CorpWalletView::~CorpWalletView() = default;

void CorpWalletView::setCorporation(const records::EVECorporation &corporation)
{
    m_corporation = corporation;
    // Renders first so cached data appears before any load is started.
    m_observer->renderNow();
    // Shown again for the same corporation: a load that failed before is tried again.
    loadIfNeeded();
}

void CorpWalletView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadIfNeeded();
}

void CorpWalletView::loadIfNeeded()
{
    if (!m_corporation || !isVisible())
        return;
    // What the load checks is its own, not what this view shows.
    const common::ObservationScope unobserved;
    // Division balances load only when nothing is held for this corporation.
    if (!m_state.corpWalletDivisions.contains(m_corporation->id))
        QCoro::connect(m_state.loadCorpWallet(*m_corporation), this, [] {});
    // The division's loaders skip what is held.
    loadDivision();
}

void CorpWalletView::setSelectedDivision(qint64 division)
{
    m_selectedDivision = division;
    // While hidden nothing loads; showEvent loads the selected division later.
    if (isVisible())
        loadDivision();
    m_observer->renderNow();
}

void CorpWalletView::setMode(Mode mode)
{
    m_mode = mode;
    // Keeps the segmented control in step when the mode is set from code.
    m_modes->setSelected(mode == Mode::Journal ? 0 : 1);
    m_observer->renderNow();
}

void CorpWalletView::loadDivision()
{
    if (!m_corporation)
        return;
    // The coroutine lambda takes its inputs as parameters rather than captures: parameters are
    // copied into the coroutine frame, while captures would live in the temporary lambda object
    // that ends before the task finishes.
    const records::EVECorporation corporation = *m_corporation;
    const qint64 division = m_selectedDivision;
    auto loading = [](app::AppState *state, records::EVECorporation corp, qint64 div) -> QCoro::Task<> {
        auto journal = state->loadCorpWalletJournal(corp, div);
        // Transactions start loading only after the journal load finishes.
        co_await std::move(journal);
        auto transactions = state->loadCorpWalletTransactions(corp, div);
        co_await std::move(transactions);
    };
    QCoro::connect(loading(&m_state, corporation, division), this, [] {});
}

bool CorpWalletView::showsPlaceholder() const
{
    return m_stack->currentWidget() == m_placeholder;
}

QString CorpWalletView::balanceText() const
{
    return m_balance->text();
}

QString CorpWalletView::emptyListText() const
{
    // Empty while the empty-list label is hidden within this view.
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

void CorpWalletView::render()
{
    if (!m_corporation) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    const app::ID id = m_corporation->id;
    const std::vector<records::EVECorpWalletDivision> divisions = m_state.corpWalletDivisions.of(id);
    // No divisions held yet keeps the placeholder, just like having no corporation.
    if (divisions.empty()) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    m_stack->setCurrentWidget(m_stack->widget(1));
    // When the selected division is not in the list, the chip falls back to a "Division N" title
    // and the balance is blank.
    const std::optional<records::EVECorpWalletDivision> current = currentDivision(divisions, m_selectedDivision);
    QStringList titles;
    QStringList values;
    for (const records::EVECorpWalletDivision &division : divisions) {
        // Each menu title is the division name, " - " and its formatted balance; each value is the
        // division number.
        titles.append(division.name + QStringLiteral(" - ") + formatBalance(division.balance));
        values.append(QString::number(division.division));
    }
    // The chip is always marked active.
    setFilterChoices(m_division, current ? current->name : QStringLiteral("Division %1").arg(m_selectedDivision), true,
                     titles, values, [this](const QString &value) { setSelectedDivision(value.toLongLong()); });
    m_negative = current && current->balance < 0;
    m_balance->setText(current ? formatBalance(current->balance) : QString());
    QPalette palette = m_balance->palette();
    // A negative balance is painted red; otherwise the view's own text colour is restored.
    palette.setColor(QPalette::WindowText, m_negative ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
    m_balance->setPalette(palette);

    std::vector<PaintedRow> rows;
    std::vector<RowKey> keys;
    // Journal entries and transactions number apart; so do divisions.
    const RowKey listKey{static_cast<qint64>(m_mode) * 100 + m_selectedDivision, id, 0};
    const auto keyOf = [&listKey](qint64 entryID) { return RowKey{listKey.kind, listKey.owner, entryID}; };
    QString empty;
    if (m_mode == Mode::Journal) {
        // value() yields an empty list when nothing is held for this division.
        for (const records::EVEWalletJournalEntry &entry : m_state.corpWalletJournal.of(id).value(m_selectedDivision)) {
            rows.push_back(walletPaintedRow(journalRow(entry)));
            keys.push_back(keyOf(entry.id));
        }
        empty = QStringLiteral("No journal entries found.");
    } else {
        for (const records::EVEWalletTransaction &transaction : m_state.corpWalletTransactions.of(id).value(m_selectedDivision)) {
            rows.push_back(walletPaintedRow(transactionRow(transaction)));
            keys.push_back(keyOf(transaction.id));
        }
        empty = QStringLiteral("No transactions found.");
    }
    // Exactly one of the list and the message is visible after each render.
    const bool none = rows.empty();
    paintedRows(m_list)->setRows(std::move(rows), std::move(keys));
    m_list->setVisible(!none);
    m_empty->setText(empty);
    m_empty->setVisible(none);
}

} // namespace views
