#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "views/kit/KeyedRows.h"
#include "views/skills/SkillsList.h"

namespace views::skills {

// One line of the skill list: a group's heading or a skill.
struct SkillListRow
{
    bool isHeading = false;
    QString group;
    records::EVESkill skill;
    bool partial = false; // the next level is partly trained

    friend bool operator==(const SkillListRow &, const SkillListRow &) = default;
};

// The grouped skills flattened into headings and skill rows for one list view,
// matched across updates by group name and skill type id.
class SkillListModel final : public KeyedRowsModel<SkillListRow, QAbstractListModel>
{
public:
    using KeyedRowsModel::KeyedRowsModel;

    // `ownerID`: the character whose skills these are.
    void setGroups(const std::vector<SkillGroup> &groups, const QHash<qint64, qint64> &skillRanks, qint64 ownerID = 0);
    [[nodiscard]] const SkillListRow &row(int index) const { return rowAt(index); }

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;
};

// Paints a heading, or a skill's name and skill points with its five level dots.
class SkillRowDelegate final : public QStyledItemDelegate
{
public:
    SkillRowDelegate(const SkillListModel &model, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const SkillListModel &m_model;
};

// Five dots for levels 1 to 5, 8 px each and 3 px apart, starting at `origin` (their
// left edge, vertically centred on origin.y()).
void paintLevelDots(QPainter *painter, QPointF origin, qint64 trained, qint64 active, bool partial,
                    const QPalette &palette);

} // namespace views::skills
