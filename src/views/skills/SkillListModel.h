#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "views/skills/SkillsList.h"

namespace views::skills {

// One line of the skill list: a group's heading or a skill.
struct SkillListRow
{
    bool isHeading = false;
    QString group;
    records::EVESkill skill;
    bool partial = false; // the next level is partly trained
};

// The grouped skills flattened into headings and skill rows for one list view.
class SkillListModel final : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setGroups(const std::vector<SkillGroup> &groups, const QHash<qint64, qint64> &skillRanks);
    [[nodiscard]] const std::vector<SkillListRow> &rows() const { return m_rows; }
    [[nodiscard]] const SkillListRow &row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<SkillListRow> m_rows;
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
