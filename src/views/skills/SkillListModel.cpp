/*
 * Flattens grouped skills into one list of heading and skill rows for a list view, and paints
 * them. setGroups builds each row beside a key of kind, owner and either a hash of the group name
 * or the skill id, and hands both to updateRows. data exposes only names, for display and
 * accessibility. SkillRowDelegate does the drawing: it reads rows straight from the model through
 * the reference it holds, so the model has to outlive it. paint draws the text and calls
 * paintLevelDots, which asks levelDot for the state of each of the five dots.
 */
#include "views/skills/SkillListModel.h"

#include <QPainter>
#include <QPainterPath>

#include "records/SkillTexts.h"
#include "views/kit/Style.h"

namespace views::skills {

namespace {

// Heights in pixels: headings are 10 px shorter than skill rows, which hold a name line over a
// skill-point line.
constexpr int HeadingHeight = 30;
constexpr int RowHeight = 40;
// With five dots and four gaps, the dot strip is 5 × 8 + 4 × 3 = 52 px wide.
constexpr qreal DotSide = 8;
constexpr qreal DotGap = 3;
// Inset on both the left and right of every row; the hairline is inset too, so it stops short of
// the row's edges.
constexpr int SidePadding = 14;

// Shared by the row hairline and the empty dots: the window-text colour through withAlpha at 0.18,
// so it follows the palette in use.
QColor separatorColour(const QPalette &palette)
{
    return style::withAlpha(palette.color(QPalette::WindowText), 0.18);
}

} // namespace

// Rows and keys grow in lockstep, so keys[i] always names rows[i]. Each group gives its heading,
// then its skills in the order given: groups A with two skills and B with one give heading A, A1,
// A2, heading B, B1. The first key field is 1 for headings and 0 for skills, so a group hash and a
// skill id that happen to be equal still make different keys.
void SkillListModel::setGroups(const std::vector<SkillGroup> &groups, const QHash<qint64, qint64> &skillRanks,
                               qint64 ownerID)
{
    std::vector<SkillListRow> rows;
    std::vector<RowKey> keys;
    for (const auto &group : groups) {
        rows.push_back({true, group.group, {}, false});
        keys.push_back({1, ownerID, static_cast<qint64>(qHash(group.group))});
        for (const auto &skill : group.skills) {
            // The half-dot flag is worked out once per update, so painting needs no rank lookups.
            rows.push_back({false, group.group, skill, hasPartialNextLevel(skill, skillRanks)});
            keys.push_back({0, ownerID, skill.id});
        }
    }
    updateRows(std::move(rows), std::move(keys));
}

QVariant SkillListModel::data(const QModelIndex &index, int role) const
{
    // Guards against an index past the current rows, which a view can still hold during an update.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SkillListRow &r = row(index.row());
    // Only these two roles answer; everything visual comes from the delegate, which reads the row
    // itself.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r.isHeading ? r.group : r.skill.name;
    return {};
}

Qt::ItemFlags SkillListModel::flags(const QModelIndex &index) const
{
    // Rows offer no actions: nothing to select.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

SkillRowDelegate::SkillRowDelegate(const SkillListModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

// An invalid or out-of-range index gets the skill-row height.
QSize SkillRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option)
    const bool heading = index.isValid() && index.row() < m_model.rowCount() && m_model.row(index.row()).isHeading;
    // No width of its own: the list stretches every row to its viewport, so the rows
    // shrink with it when the vertical scroll bar appears and never ask for a
    // horizontal one, and the dots keep their margin at the right edge.
    return {0, heading ? HeadingHeight : RowHeight};
}

void SkillRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    const SkillListRow &row = m_model.row(index.row());
    const QPalette &palette = option.palette;
    const QRect area = option.rect.adjusted(SidePadding, 0, -SidePadding, 0);
    // Both the heading path and the skill path restore before leaving, so the font, pen and
    // antialiasing set here never carry over into the next row's paint.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (row.isHeading) {
        painter->setFont(style::font(style::TextStyle::Subheadline, QFont::DemiBold));
        painter->setPen(style::foreground(style::Level::Secondary, palette));
        // Dropping the top 8 px centres the heading in the lower 22 px of its 30, which puts it
        // nearer the skills below it than the row above.
        const QRect text = area.adjusted(0, 8, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(row.group, Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }

    // The dots at the right, the texts in what is left.
    const qreal dotsWidth = 5 * DotSide + 4 * DotGap;
    // For a 300 px wide row the padded area runs from x 14 to 285, so the dots start at 285 − 52 =
    // 233.
    const QPointF dotsOrigin(area.right() - dotsWidth, area.center().y());
    paintLevelDots(painter, dotsOrigin, row.skill.trainedLevel, row.skill.activeLevel, row.partial, palette);

    // What remains after the dots and a 12 px gap: a 272 px wide area leaves 272 − 52 − 12 = 208
    // px for the name and skill points.
    const int textWidth = area.width() - static_cast<int>(dotsWidth) - 12;
    const QFont nameFont = style::font(style::TextStyle::Body);
    const QFont spFont = style::font(style::TextStyle::Caption);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics spMetrics(spFont);
    // The name line, a 2 px gap and the caption line, centred as one block: heights 17 and 14 make
    // 33, and (40 − 33) / 2 puts its top 3 px into the row.
    const int block = nameMetrics.height() + 2 + spMetrics.height();
    const int top = area.top() + (area.height() - block) / 2;
    painter->setFont(nameFont);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(QRect(area.left(), top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(row.skill.name, Qt::ElideRight, textWidth));
    painter->setFont(spFont);
    painter->setPen(style::foreground(style::Level::Secondary, palette));
    painter->drawText(QRect(area.left(), top + nameMetrics.height() + 2, textWidth, spMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, records::formatSP(row.skill.skillpoints));

    // A hairline between rows.
    painter->setPen(QPen(separatorColour(palette), 0));
    // The 0.5 offset puts the line on the centre of the row's last pixel row, and the width-0 pen
    // is cosmetic, so the line is one device pixel thick.
    painter->drawLine(QPointF(area.left(), option.rect.bottom() + 0.5), QPointF(area.right(), option.rect.bottom() + 0.5));
    painter->restore();
}

// Dot n sits at origin.x + (n − 1) × 11. For each dot, levelDot checks Partial first, then Active,
// then Inactive. For example, trained 3, active 2 and partial true give Active, Active, Inactive,
// Partial, Empty.
void paintLevelDots(QPainter *painter, QPointF origin, qint64 trained, qint64 active, bool partial,
                    const QPalette &palette)
{
    const QColor accent = style::accent(palette);
    const QColor separator = separatorColour(palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (qint64 level = 1; level <= 5; ++level) {
        const QRectF dot(origin.x() + static_cast<qreal>(level - 1) * (DotSide + DotGap), origin.y() - DotSide / 2,
                         DotSide, DotSide);
        switch (levelDot(level, trained, active, partial)) {
        // The full grey disc goes down first, so the right half that stays uncovered looks like an
        // Empty dot.
        case LevelDot::Partial: {
            painter->setBrush(separator);
            painter->drawEllipse(dot);
            // The left half: an arc from the bottom through the leftmost point to the
            // top, closed along the vertical diameter.
            QPainterPath half;
            half.moveTo(dot.center().x(), dot.bottom());
            // Qt puts 270° at the bottom, and a negative sweep turns clockwise on screen, which
            // carries the arc through the left side.
            half.arcTo(dot, 270, -180);
            half.closeSubpath();
            painter->setBrush(accent);
            painter->drawPath(half);
            break;
        }
        case LevelDot::Active:
            painter->setBrush(accent);
            painter->drawEllipse(dot);
            break;
        case LevelDot::Inactive:
            // A level that is trained but not active shows as the accent at 0.35, weaker than an
            // active level.
            painter->setBrush(style::withAlpha(accent, 0.35));
            painter->drawEllipse(dot);
            break;
        case LevelDot::Empty:
            painter->setBrush(separator);
            painter->drawEllipse(dot);
            break;
        }
    }
    painter->restore();
}

} // namespace views::skills
