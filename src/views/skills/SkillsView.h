#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QWidget>

#include "records/CharacterRecords.h"

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

namespace app {
class AppState;
}

namespace views {
class ScreenObserver;
}

namespace views {
class RefreshControl;
}

namespace views::skills {

class FilterPill;
class LabeledValue;
class SkillListModel;

// The Skills tab of a character: a search field, the total and unallocated skill
// points, the skill count and level pills over the skills grouped by group, each
// with its skill points and five level dots. "Loading skills…" while a first load
// runs, a placeholder when there is nothing. Starts the skills load when shown
// without skills loaded.
class SkillsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkillsView)

public:
    // NoResults: skills are loaded, but none passes the search and the level filter.
    enum class Content { Loading, Skills, NoResults, Empty };

    explicit SkillsView(app::AppState &state, QWidget *parent = nullptr);
    ~SkillsView() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] const records::EVECharacter &character() const { return m_character; }

    // For tests.
    [[nodiscard]] Content content() const;
    [[nodiscard]] QLineEdit *searchField() const { return m_search; }
    [[nodiscard]] FilterPill *pill(int level) const { return m_pills[static_cast<std::size_t>(level)]; } // 0: All
    [[nodiscard]] LabeledValue *totalValue() const { return m_total; }
    [[nodiscard]] LabeledValue *unallocatedValue() const { return m_unallocated; }
    [[nodiscard]] LabeledValue *countValue() const { return m_count; }
    [[nodiscard]] SkillListModel *model() const { return m_model; }
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void loadIfNeeded();
    [[nodiscard]] QWidget *buildHeader();

    app::AppState &m_state;
    records::EVECharacter m_character;
    std::optional<qint64> m_levelFilter;
    RefreshControl *m_refresh;
    QStackedWidget *m_stack;
    QLineEdit *m_search = nullptr;
    LabeledValue *m_total = nullptr;
    LabeledValue *m_unallocated = nullptr;
    LabeledValue *m_count = nullptr;
    std::array<FilterPill *, 6> m_pills{};
    QStackedWidget *m_listPages = nullptr;
    QListView *m_list = nullptr;
    SkillListModel *m_model = nullptr;
    std::unique_ptr<ScreenObserver> m_observer;
};

} // namespace views::skills
