#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QWidget>

#include "views/global/GlobalContractsData.h"

class QLabel;
class QMenu;

namespace views {
class BusySpinner;
class FilterChip;
class FilterMenuButton;
class SearchRow;
} // namespace views

namespace global {

class MeasuredRow;

// The header of the global contracts tab: the search row, then either five menu chips
// or the full row of five menus with the count. It shows and edits the tab's filters
// and holds no state of its own: each change goes to the tab through `changed`.
class GlobalContractsFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlobalContractsFilter)

public:
    // The spinner shown while an owner loads stands at the right of the search row.
    GlobalContractsFilter(views::BusySpinner *spinner, QWidget *parent = nullptr);

    // What the header shows: the characters offered, the filters, the character-
    // filtered and shown counts, and the options built from the character-filtered list.
    struct Content
    {
        std::vector<records::EVECharacter> characters;
        ContractFilters filters;
        std::size_t characterFiltered = 0;
        std::size_t shown = 0;
        std::array<QStringList, 4> options; // by ContractFilterKind
    };
    void present(Content content, bool compact);

    [[nodiscard]] views::SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] MeasuredRow *fullRow() const { return m_fullRow; }
    [[nodiscard]] views::FilterMenuButton *characterButton() const { return m_characterButton; }
    [[nodiscard]] views::FilterMenuButton *button(ContractFilterKind kind) const
    {
        return m_buttons.at(static_cast<std::size_t>(kind));
    }
    [[nodiscard]] views::FilterChip *chip(int index) const { return m_chips.at(static_cast<std::size_t>(index)); }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }

signals:
    void changed(const global::ContractFilters &filters);

private:
    void fillCharacterMenu(QMenu *menu);
    void fillOptionMenu(QMenu *menu, ContractFilterKind kind);
    void choose(ContractFilterKind kind, const QString &value);

    Content m_content;
    views::SearchRow *m_search;
    MeasuredRow *m_fullRow;
    views::FilterMenuButton *m_characterButton;
    std::array<views::FilterMenuButton *, 4> m_buttons{};
    QLabel *m_count;
    QWidget *m_chipBar;
    std::array<views::FilterChip *, 5> m_chips{};
};

} // namespace global
