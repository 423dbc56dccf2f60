#pragma once

#include <functional>
#include <vector>

#include <QSet>
#include <QWidget>

#include "views/plans/SkillBrowserRows.h"

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace views {
class SearchRow;
}

namespace views::plans {

// Five dots for the levels 1 to 5: accent when trained, faded accent when planned,
// the separator colour otherwise.
class LevelDots final : public QWidget
{
public:
    explicit LevelDots(QWidget *parent = nullptr);
    void setLevels(qint64 trained, qint64 planned);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_trained = 0;
    qint64 m_planned = 0;
};

// The editor's list of every published skill by group, with a search, rank, level
// dots and an "Add up to" menu. The search text and the expanded groups belong to
// the editor; the pane reports edits of them and the level chosen to add.
class SkillBrowserPane final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkillBrowserPane)

public:
    explicit SkillBrowserPane(QWidget *parent = nullptr);

    void setContent(std::vector<BrowserGroup> groups, const QString &search, const QSet<QString> &expandedGroups);

    // For tests.
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] QTreeWidget *tree() const { return m_tree; }
    // The add menu button of a listed skill; null when it has none or is not listed.
    [[nodiscard]] QToolButton *addButton(qint64 typeID) const;

signals:
    void searchEdited(const QString &search);
    void groupExpansionEdited(const QString &group, bool expanded);
    void addRequested(qint64 typeID, qint64 level);

private:
    void rebuild();

    SearchRow *m_search;
    QTreeWidget *m_tree;
    std::vector<BrowserGroup> m_groups;
    QHash<qint64, QToolButton *> m_addButtons;
    bool m_updating = false;
};

} // namespace views::plans
