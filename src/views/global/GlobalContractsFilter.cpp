/*
 * Builds the contracts tab's header: a search row over two filter layouts, a full row of five menu
 * buttons with a count, and a chip bar of five chips. Both layouts are always built, and `present`
 * decides which one is visible. Menus are filled only when opened, from the Content last passed to
 * `present`. Every choice copies those filters, changes one field and emits `changed`. The widget
 * never updates its own filters, so the tab must call `present` again for a choice to show.
 */
#include "views/global/GlobalContractsFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "views/global/GlobalTabParts.h"
#include "views/kit/CardView.h"
#include "views/kit/FilterBar.h"
#include "views/kit/ListParts.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace global {

namespace {

// Kinds and KindSymbols are read by the same index i. Button i and chip i + 1 belong to Kinds[i],
// and chip 0 is the character filter.
constexpr std::array<ContractFilterKind, 4> Kinds{ContractFilterKind::Type, ContractFilterKind::Status,
                                                 ContractFilterKind::Issuer, ContractFilterKind::Assignee};
const std::array<QString, 4> KindSymbols{QStringLiteral("doc.text"), QStringLiteral("circle.badge.checkmark"),
                                         QStringLiteral("person"), QStringLiteral("person.2")};
const QString CharacterSymbol = QStringLiteral("person.crop.circle");

// Returns a reference so that `choose` can assign the chosen value into a copy of the filters.
// Assignee, and any value outside the four kinds, falls through to the assignee field.
QString &filterValue(ContractFilters &filters, ContractFilterKind kind)
{
    switch (kind) {
    case ContractFilterKind::Type:
        return filters.type;
    case ContractFilterKind::Status:
        return filters.status;
    case ContractFilterKind::Issuer:
        return filters.issuer;
    case ContractFilterKind::Assignee:
        break;
    }
    return filters.assignee;
}

QFrame *shortDivider(QWidget *parent)
{
    QFrame *bar = views::divider(Qt::Vertical, parent);
    bar->setFixedHeight(16);
    return bar;
}

} // namespace

GlobalContractsFilter::GlobalContractsFilter(views::BusySpinner *spinner, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("globalContractsFilter"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_search = new views::SearchRow(QStringLiteral("Search contracts…"));
    QWidget *band = searchHeader(this, m_search, spinner);
    // This cast depends on searchHeader giving the band a QVBoxLayout, because the full row and
    // the chip bar are stacked into that layout.
    auto *layout = static_cast<QVBoxLayout *>(band->layout());
    outer->addWidget(band);
    layout->addWidget(views::separatorLine(Qt::Horizontal, band));

    m_fullRow = new MeasuredRow(band);
    m_fullRow->setContentsMargins(12, 6, 12, 6);
    auto *row = new QHBoxLayout(m_fullRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_characterButton = new views::FilterMenuButton(CharacterSymbol, m_fullRow);
    m_characterButton->setObjectName(QStringLiteral("characterMenu"));
    row->addWidget(m_characterButton);
    for (std::size_t i = 0; i < Kinds.size(); ++i) {
        row->addWidget(shortDivider(m_fullRow));
        m_buttons[i] = new views::FilterMenuButton(KindSymbols[i], m_fullRow);
        row->addWidget(m_buttons[i]);
    }
    row->addStretch(1);
    m_count = new QLabel(m_fullRow);
    m_count->setObjectName(QStringLiteral("contractsCount"));
    views::style::apply(m_count, views::style::TextStyle::Caption, views::style::Level::Tertiary);
    row->addWidget(m_count);
    layout->addWidget(m_fullRow);

    auto *chips = new views::FilterChipBar(band);
    m_chipBar = chips;
    m_chips[0] = new views::FilterChip(CharacterSymbol, {}, false, chips);
    for (std::size_t i = 0; i < Kinds.size(); ++i)
        m_chips[i + 1] = new views::FilterChip(KindSymbols[i], {}, false, chips);
    for (views::FilterChip *chip : m_chips)
        chips->addChip(chip);
    layout->addWidget(chips);

    // Both the character button and chip 0 fill their menus from the same function, and each
    // kind's button and chip share a filler too. The two layouts therefore always offer the same
    // choices.
    views::fillWhenOpened(m_characterButton->menu(), [this](QMenu *menu) { fillCharacterMenu(menu); });
    views::fillWhenOpened(m_chips[0]->chipMenu(), [this](QMenu *menu) { fillCharacterMenu(menu); });
    for (std::size_t i = 0; i < Kinds.size(); ++i) {
        const ContractFilterKind kind = Kinds[i];
        views::fillWhenOpened(m_buttons[i]->menu(), [this, kind](QMenu *menu) { fillOptionMenu(menu, kind); });
        views::fillWhenOpened(m_chips[i + 1]->chipMenu(), [this, kind](QMenu *menu) { fillOptionMenu(menu, kind); });
    }
    // Only the search field changes. Every other filter comes from the last presented Content.
    connect(m_search, &views::SearchRow::textChanged, this, [this](const QString &text) {
        ContractFilters filters = m_content.filters;
        filters.search = text;
        emit changed(filters);
    });
    // Switches all five menu buttons to icon-only labels when the full row's width is too narrow
    // for their titles.
    connect(m_fullRow, &MeasuredRow::widthChanged, this, [this](int width) {
        setMenuButtonsIconOnly({m_characterButton, m_buttons[0], m_buttons[1], m_buttons[2], m_buttons[3]},
                               views::iconOnlyFilterLabels(width));
    });
}

void GlobalContractsFilter::present(Content content, bool compact)
{
    m_content = std::move(content);
    const ContractFilters &filters = m_content.filters;
    const QString characterLabel = ownerFilterLabel(m_content.characters, filters.character);
    m_characterButton->setTitle(characterLabel);
    m_chips[0]->setTitle(characterLabel);
    // A chip is marked active only when its filter narrows the list: a character other than 0, or
    // a text value other than "All".
    m_chips[0]->setActive(filters.character != 0);
    for (std::size_t i = 0; i < Kinds.size(); ++i) {
        const QString value = filterValue(m_content.filters, Kinds[i]);
        const QString title = contractFilterTitle(Kinds[i], value);
        m_buttons[i]->setTitle(title);
        m_chips[i + 1]->setTitle(title);
        m_chips[i + 1]->setActive(value != AllOption);
    }
    // The count is hidden while nothing is shown, even if the character has contracts.
    m_count->setVisible(m_content.shown > 0);
    m_count->setText(contractCountText(m_content.shown, m_content.characterFiltered));
    m_fullRow->setVisible(!compact);
    m_chipBar->setVisible(compact);
}

void GlobalContractsFilter::fillCharacterMenu(QMenu *menu)
{
    const auto chooseCharacter = [this](qint64 id) {
        ContractFilters filters = m_content.filters;
        filters.chooseCharacter(id);
        emit changed(filters);
    };
    // "All Characters" chooses id 0. Like any character choice, it also resets the four text
    // filters through ContractFilters::chooseCharacter.
    connect(menu->addAction(QStringLiteral("All Characters")), &QAction::triggered, this,
            [chooseCharacter] { chooseCharacter(0); });
    menu->addSeparator();
    for (const auto &character : m_content.characters)
        connect(menu->addAction(views::plainMenuText(character.name)), &QAction::triggered, this,
                [chooseCharacter, id = character.id] { chooseCharacter(id); });
}

void GlobalContractsFilter::fillOptionMenu(QMenu *menu, ContractFilterKind kind)
{
    // The options are indexed by the enum value, matching the order of Content::options. The "All"
    // entry is labelled with its kind, for example "All Issuers", but choosing it stores AllOption
    // itself.
    for (const QString &option : m_content.options.at(static_cast<std::size_t>(kind)))
        connect(menu->addAction(views::plainMenuText(contractFilterTitle(kind, option))), &QAction::triggered, this,
                [this, kind, option] { choose(kind, option); });
}

void GlobalContractsFilter::choose(ContractFilterKind kind, const QString &value)
{
    // Only the chosen kind's value changes; the character, search and other filters carry over
    // from the presented state.
    ContractFilters filters = m_content.filters;
    filterValue(filters, kind) = value;
    emit changed(filters);
}

} // namespace global
