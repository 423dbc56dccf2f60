/*
 * Shows the skills as a searchable tree of groups, each skill row with its rank, its trained and
 * planned levels as five dots, and an add control. SkillBrowserModel holds the catalogue and the
 * two level tables. SkillBrowserFilter hides skills that fail the search and any group left with
 * no skills. SkillBrowserDelegate paints both kinds of row and turns a click on the add control
 * into addClicked, which the pane answers with an "Add up to" menu. The pane reports search and
 * expansion edits as signals and takes the state back through setSearch; `m_updating` keeps its
 * own changes from being reported as edits.
 */
#include "views/plans/SkillBrowserPane.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "planning/PlanEditing.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/ListParts.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace views::plans {

namespace {

// Five dots span 5 × 6 + 4 × 2 = 38 px from the origin.
constexpr int DotSize = 6;
constexpr int DotGap = 2;
constexpr int GroupHeight = 28;
constexpr int SkillHeight = 40;
constexpr quintptr GroupRow = 0; // internal id of a group row; a skill row holds its group + 1

void paintDots(QPainter *painter, QPoint origin, qint64 trained, qint64 planned, const QPalette &palette)
{
    const QColor accent = style::accent(palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Each of levels 1 to 5 takes full accent when trained, faint accent when only planned, and
    // the mid colour otherwise. Trained 2 and planned 4 gives dots 1–2 in full accent, dots 3–4
    // faint and dot 5 plain.
    for (int level = 1; level <= 5; ++level) {
        QColor colour = palette.color(QPalette::Mid);
        if (trained >= level)
            colour = accent;
        else if (planned >= level)
            colour = style::withAlpha(accent, 0.35);
        painter->setBrush(colour);
        // Each dot sits (level − 1) × 8 px right of the origin, centred on its y.
        painter->drawEllipse(QRectF(origin.x() + (level - 1) * (DotSize + DotGap), origin.y() - DotSize / 2.0,
                                    DotSize, DotSize));
    }
    painter->restore();
}

} // namespace

// --- model

SkillBrowserModel::SkillBrowserModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void SkillBrowserModel::setCatalogue(std::vector<BrowserGroup> groups)
{
    // An equal catalogue skips the reset, so expansion and scroll position survive.
    if (groups == m_groups)
        return;
    beginResetModel();
    m_groups = std::move(groups);
    m_rows.clear();
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        // `m_rows` maps a skill's type ID to its group and its place in that group, which
        // indexOfSkill needs.
        for (std::size_t s = 0; s < m_groups[g].skills.size(); ++s)
            m_rows.insert(m_groups[g].skills[s].typeID, {static_cast<int>(g), static_cast<int>(s)});
    }
    endResetModel();
}

void SkillBrowserModel::setLevels(planning::LevelTable trained, planning::LevelTable planned)
{
    // Collects the type IDs whose level differs in either table, so only those rows repaint rather
    // than the whole model resetting.
    QSet<qint64> changed;
    const auto collect = [&changed](const planning::LevelTable &before, const planning::LevelTable &after) {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // A missing key counts as level 0, so a skill going from absent to 0 is no change.
            if (before.value(it.key(), 0) != it.value())
                changed.insert(it.key());
        }
        // A skill dropped from the new table counts only when its old level was above 0.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!after.contains(it.key()) && it.value() != 0)
                changed.insert(it.key());
        }
    };
    // Both comparisons run before the move, while the old tables are still held.
    collect(m_trained, trained);
    collect(m_planned, planned);
    m_trained = std::move(trained);
    m_planned = std::move(planned);
    for (const qint64 typeID : changed) {
        const QModelIndex row = indexOfSkill(typeID);
        // A skill outside the catalogue has no row and is skipped.
        if (row.isValid())
            emit dataChanged(row, row);
    }
}

bool SkillBrowserModel::isGroup(const QModelIndex &index) const
{
    // Group rows carry internal ID 0, and skill rows carry their group's row + 1.
    return index.isValid() && index.internalId() == GroupRow;
}

BrowserSkill SkillBrowserModel::skill(const QModelIndex &index) const
{
    // Unchecked: the index must be a source-model skill index. The catalogue entry is copied and
    // the current levels laid over it, with 0 for a skill missing from a table.
    BrowserSkill shown = m_groups[index.internalId() - 1].skills[static_cast<std::size_t>(index.row())];
    shown.trainedLevel = m_trained.value(shown.typeID, 0);
    shown.planTopLevel = m_planned.value(shown.typeID, 0);
    return shown;
}

QString SkillBrowserModel::groupName(const QModelIndex &index) const
{
    // Unchecked: the index must be a source-model group index.
    return m_groups[static_cast<std::size_t>(index.row())].group;
}

QModelIndex SkillBrowserModel::indexOfSkill(qint64 typeID) const
{
    const auto found = m_rows.constFind(typeID);
    if (found == m_rows.cend())
        return {};
    // The row is the skill's place in its group; the internal ID is the group + 1.
    return createIndex(found->second, 0, static_cast<quintptr>(found->first) + 1);
}

QModelIndex SkillBrowserModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    // Top-level rows are groups.
    if (!parent.isValid())
        return row < static_cast<int>(m_groups.size()) ? createIndex(row, 0, GroupRow) : QModelIndex();
    // A skill row has no children.
    if (!isGroup(parent) || row >= rowCount(parent))
        return {};
    // The child records its parent group's row + 1, from which `parent` works back.
    return createIndex(row, 0, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex SkillBrowserModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || isGroup(child))
        return {};
    // The group row is recovered from the child's internal ID minus 1.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, GroupRow);
}

int SkillBrowserModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return static_cast<int>(m_groups.size());
    if (!isGroup(parent))
        return 0;
    return static_cast<int>(m_groups[static_cast<std::size_t>(parent.row())].skills.size());
}

int SkillBrowserModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant SkillBrowserModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (isGroup(index)) {
        // GroupRole hands back the group name, which expansion state is keyed by.
        if (role == Qt::DisplayRole || role == GroupRole)
            return groupName(index);
        return {};
    }
    // Skill rows give their name, which the filter matches against.
    if (role == Qt::DisplayRole)
        return m_groups[index.internalId() - 1].skills[static_cast<std::size_t>(index.row())].name;
    return {};
}

// --- filter

SkillBrowserFilter::SkillBrowserFilter(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // A group stays while one of its skills is listed.
    setRecursiveFilteringEnabled(true);
}

void SkillBrowserFilter::setSearch(const QString &search)
{
    // An unchanged search does not invalidate the filter, so no rows are rebuilt.
    if (search == m_search)
        return;
    m_search = search;
    invalidateFilter();
}

bool SkillBrowserFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Thanks to recursive filtering a group appears only through a matching skill, so returning
    // false here hides groups with no matches.
    if (!sourceParent.isValid())
        return false; // a group is listed through its skills
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return matchesBrowserSearch(row.data(Qt::DisplayRole).toString(), m_search);
}

// --- delegate

SkillBrowserDelegate::SkillBrowserDelegate(QObject *parent)
    : ControlRowDelegate(parent)
{
}

int SkillBrowserDelegate::rowHeight(const QModelIndex &index) const
{
    // A row with a parent is a skill.
    return index.parent().isValid() ? SkillHeight : GroupHeight;
}

void SkillBrowserDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QPalette &palette = option.palette;
    // Keeps an 8 px margin on the right.
    const QRect area = option.rect.adjusted(0, 0, -8, 0);
    if (!index.parent().isValid()) {
        // The count is of the skills the search leaves in the group.
        const QString count = common::formatNumber(static_cast<qint64>(index.model()->rowCount(index)));
        const QFont countFont = style::font(style::TextStyle::Caption2, option.font);
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
        painter->save();
        painter->setFont(countFont);
        painter->setPen(style::foreground(style::Level::Tertiary, palette));
        painter->drawText(QRect(area.right() - countWidth, area.top(), countWidth + 1, area.height()),
                          Qt::AlignRight | Qt::AlignVCenter, count);
        painter->restore();
        const QFont nameFont = style::font(style::TextStyle::Subheadline, option.font, QFont::Medium);
        const int top = area.center().y() - QFontMetrics(nameFont).height() / 2;
        // The name gets the width left of the count, minus a 6 px gap.
        drawElidedText(painter, nameFont, style::foreground(style::Level::Primary, palette), area.left(), top,
                       area.right() - countWidth - 6, index.data(Qt::DisplayRole).toString());
        return;
    }

    // Assumes the tree's model is a proxy over SkillBrowserModel, as the pane sets it up.
    const auto *filter = static_cast<const QSortFilterProxyModel *>(index.model());
    const auto *model = static_cast<const SkillBrowserModel *>(filter->sourceModel());
    const BrowserSkill skill = model->skill(filter->mapToSource(index));
    const bool menu = showsAddMenu(skill);
    // With the add control shown, the text stops 8 px left of it.
    const int right = menu ? controlRect(option.rect).left() - 8 : area.right();
    const QFont nameFont = style::font(style::TextStyle::Callout, option.font);
    const QFont rankFont = style::font(style::TextStyle::Caption2, option.font);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int rankHeight = QFontMetrics(rankFont).height();
    // Centres the name line and the rank line, 1 px apart, as one block.
    const int top = area.center().y() - (nameHeight + 1 + rankHeight) / 2;
    drawElidedText(painter, nameFont, style::foreground(style::Level::Primary, palette), area.left(), top, right,
                   skill.name);
    const int rankTop = top + nameHeight + 1;
    const int rankEnd = drawElidedText(painter, rankFont, style::foreground(style::Level::Tertiary, palette),
                                       area.left(), rankTop, right, QStringLiteral("Rank %1").arg(skill.rank));
    // The dots start 4 px after the rank text ends, centred on the rank line.
    paintDots(painter, QPoint(rankEnd + 4, rankTop + rankHeight / 2), skill.trainedLevel, skill.planTopLevel, palette);
    if (menu) {
        const QRect add = controlRect(option.rect);
        // The icon is tinted and sized for the device's pixel ratio.
        painter->drawPixmap(add.topLeft(), icons::tinted(QStringLiteral("plus.circle.fill"), ControlSize,
                                                         style::accent(palette),
                                                         painter->device()->devicePixelRatioF()));
    }
}

bool SkillBrowserDelegate::controlClicked(QAbstractItemModel *model, const QModelIndex &index, const QPoint &,
                                          const QPoint &below)
{
    if (!index.parent().isValid())
        return false; // a group has no control
    const auto *filter = static_cast<const QSortFilterProxyModel *>(model);
    const auto *skills = static_cast<const SkillBrowserModel *>(filter->sourceModel());
    const BrowserSkill skill = skills->skill(filter->mapToSource(index));
    // A skill that shows no add control does not treat the click as a control click.
    if (!showsAddMenu(skill))
        return false;
    // `below` is passed on as the menu's popup position.
    emit addClicked(skill.typeID, below);
    return true;
}

// --- pane

SkillBrowserPane::SkillBrowserPane(QWidget *parent)
    : QWidget(parent)
    , m_search(new SearchRow(QStringLiteral("Search skills…"), this))
    , m_tree(new QTreeView(this))
    , m_noStaticData(new EmptyStatePanel(QStringLiteral("exclamationmark.triangle"), QStringLiteral("No Static Data"),
                                         QStringLiteral("The skill list comes from the EVE static data, which is not "
                                                        "loaded. Re-download in Settings fetches it."),
                                         this))
    , m_model(new SkillBrowserModel(this))
    , m_filter(new SkillBrowserFilter(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_search);
    layout->addWidget(separatorLine(Qt::Horizontal, this));
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_noStaticData, 1);
    m_noStaticData->setObjectName(QStringLiteral("noStaticData"));
    // No catalogue until tables with skills arrive.
    m_tree->hide();
    m_filter->setSourceModel(m_model);
    m_tree->setObjectName(QStringLiteral("skillBrowser"));
    m_tree->setModel(m_filter);
    auto *delegate = new SkillBrowserDelegate(m_tree);
    m_tree->setItemDelegate(delegate);
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setIndentation(12);
    m_tree->setUniformRowHeights(false);
    // Text set by setSearch arrives while `m_updating` is on and is not reported back.
    connect(m_search, &SearchRow::textChanged, this, [this](const QString &text) {
        if (!m_updating)
            emit searchEdited(text);
    });
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        // The group is named through GroupRole, so the expansion state is keyed by name.
        if (!m_updating)
            emit groupExpansionEdited(index.data(SkillBrowserModel::GroupRole).toString(), true);
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!m_updating)
            emit groupExpansionEdited(index.data(SkillBrowserModel::GroupRole).toString(), false);
    });
    // Groups the filter brings back (or a new catalogue) open or stay shut as the
    // editor's state says.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent) {
        // Only new top-level rows, which are groups, need their expansion set; new skill rows do
        // not.
        if (!parent.isValid())
            applyExpansion();
    });
    connect(m_filter, &QAbstractItemModel::modelReset, this, &SkillBrowserPane::applyExpansion);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &SkillBrowserPane::applyExpansion);
    connect(delegate, &SkillBrowserDelegate::addClicked, this, [this](qint64 typeID, const QPoint &position) {
        // No menu is shown for an unknown skill or one without an add control.
        if (QMenu *menu = addMenu(typeID)) {
            m_openMenu = menu;
            menu->popup(position);
        }
    });
}

void SkillBrowserPane::setTables(const planning::SkillTables &tables)
{
    // Shared tables compare at once; only new static data builds the catalogue again.
    if (tables.skillAttrs == m_tables.skillAttrs && tables.publishedTypeIDs == m_tables.publishedTypeIDs
        && tables.typeInfo == m_tables.typeInfo && tables.skillRanks == m_tables.skillRanks)
        return;
    m_tables = tables;
    std::vector<BrowserGroup> catalogue = browserCatalogue(tables);
    // Without static data the list would be a blank pane with no word of why.
    m_noStaticData->setVisible(catalogue.empty());
    m_tree->setVisible(!catalogue.empty());
    // setCatalogue skips the reset itself when the built catalogue equals the current one.
    m_model->setCatalogue(std::move(catalogue));
}

void SkillBrowserPane::setLevels(planning::LevelTable trained, planning::LevelTable planned)
{
    m_model->setLevels(std::move(trained), std::move(planned));
}

void SkillBrowserPane::setSearch(const QString &search, const QSet<QString> &expandedGroups)
{
    // The flag is raised before the field and the filter change, so their textChanged and expand
    // or collapse signals are not sent back as edits.
    m_updating = true;
    m_expandedGroups = expandedGroups;
    if (m_search->field()->text() != search)
        m_search->field()->setText(search);
    m_filter->setSearch(search);
    m_updating = false;
    // Runs after the flag is lowered; applyExpansion raises it again for its own changes.
    applyExpansion();
}

void SkillBrowserPane::applyExpansion()
{
    // Saves the caller's flag and restores it afterwards, so a call made while setSearch runs
    // leaves the flag on.
    const bool updating = m_updating;
    m_updating = true;
    const QString &search = m_filter->search();
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        const QModelIndex group = m_filter->index(row, 0);
        const bool expanded = isGroupExpanded(group.data(SkillBrowserModel::GroupRole).toString(), search,
                                              m_expandedGroups);
        // Only groups whose state differs are touched, which keeps expand and collapse signals to
        // a minimum.
        if (m_tree->isExpanded(group) != expanded)
            m_tree->setExpanded(group, expanded);
    }
    m_updating = updating;
}

QModelIndex SkillBrowserPane::shownIndex(qint64 typeID) const
{
    // Invalid when the skill is unknown or the search hides it.
    return m_filter->mapFromSource(m_model->indexOfSkill(typeID));
}

QMenu *SkillBrowserPane::openAddMenu() const
{
    return m_openMenu;
}

QMenu *SkillBrowserPane::addMenu(qint64 typeID)
{
    // Works on the source model, since `skill` needs a source index.
    const QModelIndex row = m_model->indexOfSkill(typeID);
    if (!row.isValid())
        return nullptr;
    const BrowserSkill skill = m_model->skill(row);
    if (!showsAddMenu(skill))
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (qint64 level = 1; level <= 5; ++level) {
        QAction *action = menu->addAction(QStringLiteral("Add up to ") + planning::romanNumeral(level));
        action->setEnabled(isAddLevelEnabled(skill, level));
        connect(action, &QAction::triggered, this, [this, typeID, level] { emit addRequested(typeID, level); });
    }
    return menu;
}

} // namespace views::plans
