#include "views/plans/SkillBrowserPane.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "planning/PlanEditing.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace views::plans {

namespace {

constexpr int DotSize = 6;
constexpr int DotGap = 2;

QWidget *groupHeader(const BrowserGroup &group, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 8, 2);
    layout->setSpacing(6);
    QLabel *name = plainLabel(group.group, row);
    style::apply(name, style::TextStyle::Subheadline, style::Level::Primary, QFont::Medium);
    QLabel *count = plainLabel(common::formatNumber(static_cast<qint64>(group.skills.size())), row);
    count->setObjectName(QStringLiteral("groupCount"));
    style::apply(count, style::TextStyle::Caption2, style::Level::Tertiary);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(count);
    return row;
}

} // namespace

LevelDots::LevelDots(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LevelDots::setLevels(qint64 trained, qint64 planned)
{
    m_trained = trained;
    m_planned = planned;
    update();
}

QSize LevelDots::sizeHint() const
{
    return {5 * DotSize + 4 * DotGap, DotSize};
}

void LevelDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor accent = style::accent(palette());
    const int top = (height() - DotSize) / 2;
    for (int level = 1; level <= 5; ++level) {
        QColor colour = palette().color(QPalette::Mid);
        if (m_trained >= level)
            colour = accent;
        else if (m_planned >= level)
            colour = style::withAlpha(accent, 0.35);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF((level - 1) * (DotSize + DotGap), top, DotSize, DotSize));
    }
}

SkillBrowserPane::SkillBrowserPane(QWidget *parent)
    : QWidget(parent)
    , m_search(new SearchRow(QStringLiteral("Search skills…"), this))
    , m_tree(new QTreeWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_search);
    layout->addWidget(separatorLine(Qt::Horizontal, this));
    layout->addWidget(m_tree, 1);
    m_tree->setObjectName(QStringLiteral("skillBrowser"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setIndentation(12);
    connect(m_search, &SearchRow::textChanged, this, [this](const QString &text) {
        if (!m_updating)
            emit searchEdited(text);
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (!m_updating)
            emit groupExpansionEdited(item->data(0, Qt::UserRole).toString(), true);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (!m_updating)
            emit groupExpansionEdited(item->data(0, Qt::UserRole).toString(), false);
    });
}

void SkillBrowserPane::setContent(std::vector<BrowserGroup> groups, const QString &search,
                                  const QSet<QString> &expandedGroups)
{
    m_updating = true;
    if (m_search->field()->text() != search)
        m_search->field()->setText(search);
    const int position = m_tree->verticalScrollBar()->value();
    if (groups != m_groups) {
        m_groups = std::move(groups);
        rebuild();
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_tree->topLevelItem(i);
        item->setExpanded(isGroupExpanded(item->data(0, Qt::UserRole).toString(), search, expandedGroups));
    }
    m_tree->verticalScrollBar()->setValue(position);
    m_updating = false;
}

QToolButton *SkillBrowserPane::addButton(qint64 typeID) const
{
    return m_addButtons.value(typeID);
}

void SkillBrowserPane::rebuild()
{
    m_tree->clear();
    m_addButtons.clear();
    for (const BrowserGroup &group : m_groups) {
        auto *groupItem = new QTreeWidgetItem(m_tree);
        groupItem->setData(0, Qt::UserRole, group.group);
        m_tree->setItemWidget(groupItem, 0, groupHeader(group, m_tree));
        for (const BrowserSkill &skill : group.skills) {
            auto *item = new QTreeWidgetItem(groupItem);
            auto *row = new QWidget(m_tree);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 2, 8, 2);
            layout->setSpacing(8);
            auto *text = new QVBoxLayout;
            text->setSpacing(1);
            QLabel *name = plainLabel(skill.name, row);
            style::apply(name, style::TextStyle::Callout);
            text->addWidget(name);
            auto *detail = new QHBoxLayout;
            detail->setSpacing(4);
            QLabel *rank = plainLabel(QStringLiteral("Rank %1").arg(skill.rank), row);
            style::apply(rank, style::TextStyle::Caption2, style::Level::Tertiary);
            detail->addWidget(rank);
            auto *dots = new LevelDots(row);
            dots->setLevels(skill.trainedLevel, skill.planTopLevel);
            detail->addWidget(dots);
            detail->addStretch(1);
            text->addLayout(detail);
            layout->addLayout(text, 1);
            if (showsAddMenu(skill)) {
                auto *add = new QToolButton(row);
                add->setAutoRaise(true);
                add->setIcon(icons::icon(QStringLiteral("plus.circle.fill")));
                add->setPopupMode(QToolButton::InstantPopup);
                add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
                auto *menu = new QMenu(add);
                for (qint64 level = 1; level <= 5; ++level) {
                    QAction *action = menu->addAction(QStringLiteral("Add up to ") + planning::romanNumeral(level));
                    action->setEnabled(isAddLevelEnabled(skill, level));
                    const qint64 typeID = skill.typeID;
                    connect(action, &QAction::triggered, this, [this, typeID, level] { emit addRequested(typeID, level); });
                }
                add->setMenu(menu);
                layout->addWidget(add);
                m_addButtons.insert(skill.typeID, add);
            }
            m_tree->setItemWidget(item, 0, row);
        }
    }
}

} // namespace views::plans
