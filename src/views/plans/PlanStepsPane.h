#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include "views/kit/ControlRowDelegate.h"
#include "views/plans/PlanStepsRows.h"

class QStackedWidget;

namespace views {
class EmptyStatePanel;
}

namespace views::plans {

// The steps list: remap markers and steps as rows. Markers cannot be selected or
// dragged; dropping steps reports the move in plan positions and changes nothing
// itself, since the editor decides whether the move is allowed. Rows are kept by
// their step or remap point across updates, so the current row, the selection and a
// press under way survive every edit.
class PlanStepsModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanStepsModel)

public:
    static constexpr const char *MimeType = "application/x-quillmere-plan-steps";

    explicit PlanStepsModel(QObject *parent = nullptr);

    // Removes, moves and inserts rows by their keys, then changes the rows whose
    // content differs; never a reset.
    void setItems(std::vector<StepsListItem> items, QHash<qint64, QString> skillNames);
    [[nodiscard]] const StepsListItem &item(int row) const { return m_items[static_cast<std::size_t>(row)]; }
    [[nodiscard]] QString skillName(qint64 typeID) const;
    // The list row of a step; -1 when the plan has no such step.
    [[nodiscard]] int rowOfEntry(const QUuid &entryID) const;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
    [[nodiscard]] Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Whether dragged data came from this list (and so names steps of its plan).
    [[nodiscard]] bool isOwnData(const QMimeData *data) const;

    // The plan position a drop at list row `row` stands for: the step at or after that
    // row (its marker belongs to it), else the end.
    [[nodiscard]] qsizetype destinationForRow(int row) const;

signals:
    void moveRequested(const QList<qsizetype> &offsets, qsizetype destination);

private:
    void moveRow(std::size_t from, std::size_t to);

    std::vector<StepsListItem> m_items;
    QHash<qint64, QString> m_skillNames;
    qsizetype m_entryCount = 0;
    // Marks the data this list drags: positions mean nothing to another plan's list.
    QUuid m_origin = QUuid::createUuid();
};

// Paints markers and step rows and turns clicks on a row's remove control or a
// marker's menu into requests.
class PlanStepsDelegate final : public ControlRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanStepsDelegate)

public:
    explicit PlanStepsDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) override;

signals:
    void deleteClicked(qsizetype entryIndex);
    void bannerMenuClicked(const QPoint &globalPosition);

protected:
    [[nodiscard]] int rowHeight(const QModelIndex &index) const override;
    bool controlClicked(QAbstractItemModel *model, const QModelIndex &index, const QPoint &clicked,
                        const QPoint &below) override;
};

// The list of steps: a drop lands between rows, in front of the row under the upper
// half of which it is let go (after the row under its lower half), wherever the
// dragged steps stood. Steps come only from this list's own model.
class PlanStepsList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanStepsList)

public:
    explicit PlanStepsList(QWidget *parent = nullptr);

    // The list row a drop at a viewport position goes in front of; the row count
    // for the end.
    [[nodiscard]] int dropRowAt(const QPoint &position) const;

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] bool isOwnDrag(const QDropEvent *event) const;

    int m_dropRow = -1; // where the indicator is drawn while a drag is over the list
};

// The editor's list of plan steps in training order with their remap markers; an
// "Empty Plan" state without steps.
class PlanStepsPane final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanStepsPane)

public:
    explicit PlanStepsPane(QWidget *parent = nullptr);

    // Updates the rows in place; the list's selection is its own.
    void setContent(const records::SkillPlan &plan, const std::vector<records::PlanEvaluatedEntry> &rows,
                    const std::vector<bool> &deletableMask, QHash<qint64, QString> skillNames);

    // For tests.
    [[nodiscard]] PlanStepsModel *model() const { return m_model; }
    [[nodiscard]] PlanStepsList *list() const { return m_list; }
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] EmptyStatePanel *emptyState() const { return m_empty; }
    // The remove control of the step at a plan position, as a click on it would.
    void requestDelete(qsizetype entryIndex);
    // The menu a marker opens.
    [[nodiscard]] QMenu *bannerMenu() const { return m_bannerMenu; }
    [[nodiscard]] QMenu *stepMenu(qsizetype entryIndex);

signals:
    void deleteRequested(const QList<qsizetype> &offsets);
    void moveRequested(const QList<qsizetype> &offsets, qsizetype destination);
    void clearRemapsRequested();
    void selectionEdited(const QSet<QUuid> &selection);

private:
    QStackedWidget *m_stack;
    EmptyStatePanel *m_empty;
    PlanStepsList *m_list;
    PlanStepsModel *m_model;
    QMenu *m_bannerMenu;
};

} // namespace views::plans
