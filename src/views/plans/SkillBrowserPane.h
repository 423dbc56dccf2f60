#pragma once

#include <vector>

#include <QAbstractItemModel>
#include <QPointer>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QWidget>

#include "views/kit/ControlRowDelegate.h"
#include "views/plans/SkillBrowserRows.h"

class QMenu;
class QTreeView;

namespace views {
class EmptyStatePanel;
class SearchRow;
}

namespace views::plans {

// Every listed skill under its group, two levels deep. The catalogue is replaced only
// with new static data; the trained and planned levels change in place, row by row.
class SkillBrowserModel final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkillBrowserModel)

public:
    enum Role { SkillRole = Qt::UserRole + 1, GroupRole };

    explicit SkillBrowserModel(QObject *parent = nullptr);

    // A reset only when the catalogue differs from the one shown.
    void setCatalogue(std::vector<BrowserGroup> groups);
    // Changes the rows whose levels differ.
    void setLevels(planning::LevelTable trained, planning::LevelTable planned);

    [[nodiscard]] bool isGroup(const QModelIndex &index) const;
    // The skill of a row with its levels; only for a skill row.
    [[nodiscard]] BrowserSkill skill(const QModelIndex &index) const;
    [[nodiscard]] QString groupName(const QModelIndex &index) const;
    [[nodiscard]] QModelIndex indexOfSkill(qint64 typeID) const;

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &child) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<BrowserGroup> m_groups;
    QHash<qint64, std::pair<int, int>> m_rows; // skill to its group and row
    planning::LevelTable m_trained;
    planning::LevelTable m_planned;
};

// Lists the skills whose name matches the search, and the groups that keep one.
class SkillBrowserFilter final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkillBrowserFilter)

public:
    explicit SkillBrowserFilter(QObject *parent = nullptr);
    void setSearch(const QString &search);
    [[nodiscard]] const QString &search() const { return m_search; }

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_search;
};

// Paints group headers (name and count) and skill rows (name, rank, level dots and
// the add symbol), and reports a click on the add symbol.
class SkillBrowserDelegate final : public ControlRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkillBrowserDelegate)

public:
    explicit SkillBrowserDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void addClicked(qint64 typeID, const QPoint &globalPosition);

protected:
    [[nodiscard]] int rowHeight(const QModelIndex &index) const override;
    bool controlClicked(QAbstractItemModel *model, const QModelIndex &index, const QPoint &clicked,
                        const QPoint &below) override;
};

// The editor's list of every published skill by group, with a search, rank, level
// dots and an "Add up to" menu. The search text and the expanded groups belong to
// the editor; the pane reports edits of them and the level chosen to add. Rows are
// painted; a skill's menu is built when its add symbol is clicked.
class SkillBrowserPane final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkillBrowserPane)

public:
    explicit SkillBrowserPane(QWidget *parent = nullptr);

    // The catalogue is worked out again only when the tables changed.
    void setTables(const planning::SkillTables &tables);
    void setLevels(planning::LevelTable trained, planning::LevelTable planned);
    void setSearch(const QString &search, const QSet<QString> &expandedGroups);

    // For tests.
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] QTreeView *tree() const { return m_tree; }
    [[nodiscard]] SkillBrowserModel *model() const { return m_model; }
    // Shown in place of the list while the static data lists no skill at all.
    [[nodiscard]] EmptyStatePanel *noStaticData() const { return m_noStaticData; }
    // The row of a listed skill in the tree; invalid when it is not listed.
    [[nodiscard]] QModelIndex shownIndex(qint64 typeID) const;
    // The add menu a skill's add symbol opens; null when the skill has none.
    [[nodiscard]] QMenu *addMenu(qint64 typeID);
    // The add menu last opened by a click, while it is open.
    [[nodiscard]] QMenu *openAddMenu() const;

signals:
    void searchEdited(const QString &search);
    void groupExpansionEdited(const QString &group, bool expanded);
    void addRequested(qint64 typeID, qint64 level);

private:
    void applyExpansion();

    SearchRow *m_search;
    QTreeView *m_tree;
    EmptyStatePanel *m_noStaticData;
    SkillBrowserModel *m_model;
    SkillBrowserFilter *m_filter;
    planning::SkillTables m_tables;
    QSet<QString> m_expandedGroups;
    QPointer<QMenu> m_openMenu;
    bool m_updating = false;
};

} // namespace views::plans
