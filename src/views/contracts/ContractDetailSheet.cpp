/*
 * Builds a dialog for one contract: a header with a scroll icon and the title, a grid of
 * information rows, the price rows worded from the viewer's side, empty item and bid sections, and
 * a Close footer. Showing the dialog starts load(), which awaits the items loader and then, unless
 * the sheet is gone or hidden, the bids loader. The Observer built last in the constructor is
 * given renderSections, which clears the two sections and fills them from AppState's contractItems
 * and contractBids, or with a spinner row while an entry is absent. A section widget exists only
 * when contractLoadPlan asks for it, so each use of it checks for null first.
 */
#include "views/contracts/ContractDetailSheet.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/DateText.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "staticdata/SDEService.h"
#include "views/kit/CardView.h"
#include "views/kit/FrameModifiers.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"
#include "views/kit/TypeIconView.h"

namespace views {

namespace {

using style::TextStyle;

// Every label in the sheet goes through here: the font comes from the text style and weight, and
// the tone is resolved against the label's own palette.
QLabel *text(const QString &value, TextStyle textStyle, Tone tone, QWidget *parent,
             QFont::Weight weight = QFont::Normal)
{
    QLabel *label = plainLabel(value, parent);
    label->setFont(style::font(textStyle, weight));
    style::setForeground(label, toneColour(tone, label->palette()));
    return label;
}

// A spinner beside a secondary text: the items or bids not (yet) loaded.
QWidget *pendingRow(const QString &message, QWidget *parent)
{
    // The same spinner row serves both the loading and the unavailable message; only the text
    // differs.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new BusySpinner(14, row));
    layout->addWidget(text(message, TextStyle::Subheadline, Tone::Secondary, row));
    layout->addStretch(1);
    return row;
}

// The rounded, thinly bordered frame of the item tables and the bid list.
QFrame *listFrame(QWidget *parent)
{
    // The object-name selector limits the border to this frame, so child QFrames inside it do not
    // take the rounded border from the style sheet.
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("contractListFrame"));
    // The border is the secondary foreground at 20% alpha; HexArgb keeps that alpha in the colour
    // name written into the style sheet.
    const QColor border = style::withAlpha(style::foreground(style::Level::Secondary), 0.2);
    frame->setStyleSheet(QStringLiteral("QFrame#contractListFrame { border: 1px solid %1; border-radius: 6px; }")
                             .arg(border.name(QColor::HexArgb)));
    auto *layout = new QVBoxLayout(frame);
    // A 1 px margin keeps the rows inside the 1 px border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    return frame;
}

// A header bar, then one row per item in the given order, with a separator between rows but none
// after the last: 3 items give 2 separators.
QWidget *itemTable(app::AppState &state, const std::vector<records::EVEContractItem> &items, QWidget *parent)
{
    QFrame *frame = listFrame(parent);
    // The cast holds because listFrame always installs a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    auto *header = new QWidget(frame);
    header->setAutoFillBackground(true);
    QPalette bar = header->palette();
    bar.setColor(QPalette::Window, style::secondaryBackground(bar));
    header->setPalette(bar);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 5, 8, 5);
    auto *name = text(QStringLiteral("NAME"), TextStyle::Caption2, Tone::Tertiary, header);
    auto *qty = text(QStringLiteral("QTY"), TextStyle::Caption2, Tone::Tertiary, header);
    // The 70 and 200 px widths match the quantity and group cells of each row, so the header stays
    // in line with the columns.
    qty->setFixedWidth(70);
    qty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *group = text(QStringLiteral("GROUP"), TextStyle::Caption2, Tone::Tertiary, header);
    group->setFixedWidth(200);
    headerRow->addWidget(name, 1);
    headerRow->addWidget(qty);
    headerRow->addWidget(group);
    layout->addWidget(header);
    layout->addWidget(separatorLine(Qt::Horizontal, frame));

    // The predicate below captures this table by reference, so it must outlive every icon view
    // made here.
    const auto &blueprints = state.sde().tables().blueprintTypeIDs();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const records::EVEContractItem &item = items[i];
        auto *row = new QWidget(frame);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 4, 8, 4);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new TypeIconView(&state.typeIconCache(),
                                              [&blueprints](qint64 typeID) { return blueprints.contains(typeID); },
                                              item.typeID, item.isBlueprintCopy, 22, row));
        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        names->addWidget(text(item.typeName, TextStyle::Callout, Tone::Primary, row));
        // The "Blueprint Copy" line appears under the name only for copies.
        if (item.isBlueprintCopy)
            names->addWidget(text(QStringLiteral("Blueprint Copy"), TextStyle::Caption2, Tone::Tertiary, row));
        rowLayout->addLayout(names, 1);
        auto *quantity = text(common::formatNumber(item.quantity), TextStyle::Callout, Tone::Primary, row);
        quantity->setFixedWidth(70);
        quantity->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rowLayout->addWidget(quantity);
        auto *groupName = text(item.groupName, TextStyle::Caption, Tone::Secondary, row);
        groupName->setFixedWidth(200);
        rowLayout->addWidget(groupName);
        layout->addWidget(row);
        if (i + 1 < items.size())
            layout->addWidget(separatorLine(Qt::Horizontal, frame));
    }
    return frame;
}

// The loader is taken by value, so it lives in the coroutine frame while its task is awaited and a
// lambda's captures stay valid even if the caller's copy goes away.
QCoro::Task<> runLoader(std::function<QCoro::Task<>(qint64)> loader, qint64 contractID)
{
    auto task = loader(contractID);
    co_await std::move(task);
}

} // namespace

ContractDetailLoaders characterContractLoaders(app::AppState &state, records::EVECharacter character)
{
    // The loaders hold state by reference and the character by value, so state must outlive them.
    return {[&state, character](qint64 id) { return state.loadContractItems(character, id); },
            [&state, character](qint64 id) { return state.loadContractBids(character, id); }};
}

ContractDetailLoaders corporationContractLoaders(app::AppState &state, records::EVECorporation corporation)
{
    // Same as the character loaders, but calling the corporation load functions with the
    // corporation held by value.
    return {[&state, corporation](qint64 id) { return state.loadCorpContractItems(corporation, id); },
            [&state, corporation](qint64 id) { return state.loadCorpContractBids(corporation, id); }};
}

ContractDetailSheet::ContractDetailSheet(app::AppState &state, records::EVEContract contract, ContractSource source,
                                         ContractDetailLoaders loaders, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_contract(std::move(contract))
    , m_source(std::move(source))
    , m_loaders(std::move(loaders))
{
    setObjectName(QStringLiteral("contractDetailSheet"));
    setWindowTitle(contractSheetTitle(m_contract));
    // The sheet never shrinks below 620 by 540.
    frames::minFrame(this, 620, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette bar = header->palette();
    bar.setColor(QPalette::Window, style::secondaryBackground(bar));
    header->setPalette(bar);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 12, 18, 12);
    headerRow->setSpacing(12);
    auto *scroll = new QLabel(header);
    // The icon is tinted at the widget's device pixel ratio so it stays sharp on high-density
    // screens.
    scroll->setPixmap(icons::tinted(QStringLiteral("scroll"), 32, style::foreground(style::Level::Secondary),
                                    devicePixelRatioF()));
    scroll->setFixedSize(32, 32);
    headerRow->addWidget(scroll);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    QLabel *title = text(contractSheetTitle(m_contract), TextStyle::Title3, Tone::Primary, header, QFont::Bold);
    title->setObjectName(QStringLiteral("sheetTitle"));
    titles->addWidget(title);
    titles->addWidget(text(m_contract.typeDisplayName(), TextStyle::Subheadline, Tone::Secondary, header));
    headerRow->addLayout(titles, 1);
    layout->addWidget(header);
    layout->addWidget(separatorLine(Qt::Horizontal, this));

    auto *area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(area);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(18, 14, 18, 14);
    m_body->setSpacing(14);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    int r = 0;
    // The rows take the clock's time once, at construction, so a text such as the expiration does
    // not change while the sheet stays open.
    for (const ContractInfoRow &info : contractInfoRows(m_contract, state.clock().now())) {
        QLabel *label = text(info.label, TextStyle::Subheadline, Tone::Secondary, content);
        label->setMinimumWidth(110);
        QLabel *value = text(info.value, TextStyle::Subheadline, info.tone, content);
        // Values can be selected with the mouse, so they can be copied.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        grid->addWidget(label, r, 0, Qt::AlignLeft | Qt::AlignTop);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // No cell alignment: the value takes the column's whole width and wraps in it.
        grid->addWidget(value, r, 1);
        ++r;
    }
    // Only the value column stretches; the label column keeps its width of at least 110 px.
    grid->setColumnStretch(1, 1);
    m_body->addLayout(grid);

    // Whether the viewer issued the contract decides both the price wording here and the item
    // titles in buildItems.
    const bool issuer = isIssuer(m_contract, m_source);
    const std::vector<ContractPriceRow> prices = contractPriceRows(m_contract, issuer);
    // When there is neither a price nor a reward, the price block and its separator are left out.
    if (!prices.empty()) {
        m_body->addWidget(separatorLine(Qt::Horizontal, content));
        auto *priceBox = new QVBoxLayout;
        priceBox->setSpacing(4);
        for (const ContractPriceRow &price : prices) {
            auto *row = new QHBoxLayout;
            row->addWidget(text(price.label, TextStyle::Subheadline, price.tone, content, QFont::DemiBold));
            row->addStretch(1);
            row->addWidget(text(price.amount, TextStyle::Subheadline, price.tone, content));
            priceBox->addLayout(row);
        }
        m_body->addLayout(priceBox);
    }
    const ContractLoadPlan plan = contractLoadPlan(m_contract);
    // The section starts with an empty layout that renderSections fills; without a plan for items,
    // m_items stays null and is never filled.
    if (plan.items) {
        m_body->addWidget(separatorLine(Qt::Horizontal, content));
        m_items = new QWidget(content);
        m_items->setObjectName(QStringLiteral("itemsSection"));
        new QVBoxLayout(m_items);
        m_items->layout()->setContentsMargins(0, 0, 0, 0);
        m_body->addWidget(m_items);
    }
    if (plan.bids) {
        m_body->addWidget(separatorLine(Qt::Horizontal, content));
        m_bids = new QWidget(content);
        m_bids->setObjectName(QStringLiteral("bidsSection"));
        new QVBoxLayout(m_bids);
        m_bids->layout()->setContentsMargins(0, 0, 0, 0);
        m_body->addWidget(m_bids);
    }
    // The trailing stretch keeps the sections packed at the top when they are shorter than the
    // scroll area.
    m_body->addStretch(1);
    area->setWidget(content);
    layout->addWidget(area, 1);
    layout->addWidget(separatorLine(Qt::Horizontal, this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(18, 12, 18, 12);
    footer->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setDefault(true);
    // Close accepts the dialog.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(close);
    layout->addLayout(footer);

    // This must come after m_items and m_bids are set, because renderSections reads them.
    m_observer = std::make_unique<common::Observer>([this] { renderSections(); });
}

ContractDetailSheet::~ContractDetailSheet() = default;

void ContractDetailSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts a new load.
    runDetached(load(), this);
}

QCoro::Task<> ContractDetailSheet::load()
{
    // The QPointer tells whether the sheet was deleted while a loader was awaited; `this` is not
    // touched after an await without this check.
    QPointer<ContractDetailSheet> self(this);
    const ContractLoadPlan plan = contractLoadPlan(m_contract);
    const qint64 id = m_contract.id;
    // The loaders are copied to the frame so that they stay valid after an await even if the sheet
    // is gone.
    const ContractDetailLoaders loaders = m_loaders;
    // A loader that is empty is skipped, as is one that the plan does not need.
    if (plan.items && loaders.items) {
        auto items = runLoader(loaders.items, id);
        co_await std::move(items);
        // After the bids loader no check is needed, since nothing follows it.
        if (!self || !self->isVisible())
            co_return; // closed: the bids are not asked for
    }
    if (plan.bids && loaders.bids) {
        auto bids = runLoader(loaders.bids, id);
        co_await std::move(bids);
    }
}

void ContractDetailSheet::renderSections()
{
    // Every widget and layout item in the section is taken out, and the widgets are deleted later
    // rather than at once; then the new content is added, so each render replaces the section's
    // whole contents.
    const auto replace = [](QWidget *section, QWidget *content) {
        QLayout *layout = section->layout();
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        layout->addWidget(content);
    };
    // Both builders run on each render, so the widgets are built anew from the current data even
    // when only one side changed.
    if (m_items)
        replace(m_items, buildItems());
    if (m_bids)
        replace(m_bids, buildBids());
}

QWidget *ContractDetailSheet::buildItems()
{
    const qint64 id = m_contract.id;
    // No entry means nothing is stored: a pending load shows as loading, and anything else as
    // unavailable.
    const auto *entry = m_state.contractItems.find(id);
    if (!entry) {
        const bool loading = m_state.loadingContractItems.contains(id);
        return pendingRow(loading ? QStringLiteral("Loading items\u2026") : QStringLiteral("Items unavailable."), m_items);
    }
    auto *box = new QWidget(m_items);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The items are split into included and excluded, each sorted by type name; the titles say
    // give or get from the viewer's side.
    const ContractItemSides sides = contractItemSides(*entry);
    const ContractItemTitles titles = contractItemTitles(isIssuer(m_contract, m_source));
    if (!sides.included.empty()) {
        layout->addWidget(text(titles.included, TextStyle::Subheadline, titles.includedTone, box, QFont::DemiBold));
        layout->addWidget(itemTable(m_state, sides.included, box));
    }
    if (!sides.excluded.empty()) {
        layout->addWidget(text(titles.excluded, TextStyle::Subheadline, titles.excludedTone, box, QFont::DemiBold));
        layout->addWidget(itemTable(m_state, sides.excluded, box));
    }
    // An entry with no items on either side shows a plain note instead of empty tables.
    if (sides.included.empty() && sides.excluded.empty())
        layout->addWidget(text(QStringLiteral("No items."), TextStyle::Subheadline, Tone::Secondary, box));
    return box;
}

QWidget *ContractDetailSheet::buildBids()
{
    const qint64 id = m_contract.id;
    auto *box = new QWidget(m_bids);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The heading shows in every state: loading, unavailable, no bids, or the list.
    layout->addWidget(text(QStringLiteral("Bids"), TextStyle::Subheadline, Tone::Primary, box, QFont::DemiBold));
    const auto *entry = m_state.contractBids.find(id);
    if (!entry) {
        const bool loading = m_state.loadingContractBids.contains(id);
        layout->addWidget(
            pendingRow(loading ? QStringLiteral("Loading bids\u2026") : QStringLiteral("Bids unavailable."), box));
        return box;
    }
    // An empty but present entry means the bids were loaded and there are none, unlike a missing
    // entry.
    if (entry->empty()) {
        layout->addWidget(text(QStringLiteral("No bids yet."), TextStyle::Subheadline, Tone::Secondary, box));
        return box;
    }
    QFrame *frame = listFrame(box);
    auto *rows = static_cast<QVBoxLayout *>(frame->layout());
    // Stored highest first by the loader; shown as stored.
    for (std::size_t i = 0; i < entry->size(); ++i) {
        const records::EVEContractBid &bid = (*entry)[i];
        auto *row = new QWidget(frame);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 4, 8, 4);
        rowLayout->setSpacing(10);
        rowLayout->addWidget(text(bid.bidderName, TextStyle::Callout, Tone::Primary, row), 1);
        // The amount and date columns are fixed at 160 px so they line up from row to row.
        QLabel *amount = text(bid.formattedAmount(), TextStyle::Callout, Tone::Green, row);
        amount->setFixedWidth(160);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rowLayout->addWidget(amount);
        QLabel *date = text(common::abbreviatedDateTime(bid.dateBid), TextStyle::Caption, Tone::Tertiary, row);
        date->setFixedWidth(160);
        date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rowLayout->addWidget(date);
        rows->addWidget(row);
        // Separators go between bids only, none after the last.
        if (i + 1 < entry->size())
            rows->addWidget(separatorLine(Qt::Horizontal, frame));
    }
    layout->addWidget(frame);
    return box;
}

} // namespace views
