#include "views/plans/PlanStepsPane.h"

#include <QAbstractItemView>
#include <QDataStream>
#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace views::plans {

namespace {

constexpr int BannerHeight = 30;
constexpr int StepHeight = 40;
constexpr int ControlSize = 18;

QColor bannerTint(BannerKind kind, const QPalette &palette)
{
    switch (kind) {
    case BannerKind::Initial:
        return style::foreground(style::Level::Secondary, palette);
    case BannerKind::Annual:
        return style::named(style::Named::Blue, palette);
    case BannerKind::Bonus:
        return style::named(style::Named::Orange, palette);
    }
    return {};
}

QString bannerSymbol(BannerKind kind)
{
    switch (kind) {
    case BannerKind::Initial:
        return QStringLiteral("play.circle");
    case BannerKind::Annual:
    case BannerKind::Bonus:
        return QStringLiteral("arrow.triangle.2.circlepath");
    }
    return {};
}


} // namespace

// --- model

PlanStepsModel::PlanStepsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PlanStepsModel::setItems(std::vector<StepsListItem> items, QHash<qint64, QString> skillNames)
{
    beginResetModel();
    m_items = std::move(items);
    m_skillNames = std::move(skillNames);
    m_entryCount = 0;
    for (const auto &item : m_items)
        m_entryCount += item.type == StepsListItem::Type::Step ? 1 : 0;
    endResetModel();
}

QString PlanStepsModel::skillName(qint64 typeID) const
{
    return m_skillNames.value(typeID, QStringLiteral("Unknown Skill"));
}

int PlanStepsModel::rowOfEntry(const QUuid &entryID) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].type == StepsListItem::Type::Step && m_items[i].entry.id == entryID)
            return static_cast<int>(i);
    }
    return -1;
}

int PlanStepsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant PlanStepsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const StepsListItem &it = item(index.row());
    if (role == Qt::DisplayRole) {
        if (it.type == StepsListItem::Type::Banner)
            return bannerTitle(it.kind);
        return stepRowTexts(it.entryIndex + 1, it.entry, it.row, it.isDeletable, skillName(it.entry.typeID)).title;
    }
    return {};
}

Qt::ItemFlags PlanStepsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (item(index.row()).type == StepsListItem::Type::Banner)
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList PlanStepsModel::mimeTypes() const
{
    return {QString::fromLatin1(MimeType)};
}

QMimeData *PlanStepsModel::mimeData(const QModelIndexList &indexes) const
{
    QList<qint64> offsets;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && item(index.row()).type == StepsListItem::Type::Step)
            offsets << item(index.row()).entryIndex;
    }
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    stream << offsets;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(MimeType), encoded);
    return data;
}

qsizetype PlanStepsModel::destinationForRow(int row) const
{
    for (std::size_t i = static_cast<std::size_t>(std::max(0, row)); i < m_items.size(); ++i) {
        if (m_items[i].type == StepsListItem::Type::Step)
            return m_items[i].entryIndex;
    }
    return m_entryCount;
}

bool PlanStepsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (!data || action != Qt::MoveAction || !data->hasFormat(QString::fromLatin1(MimeType)))
        return false;
    QList<qint64> offsets;
    QDataStream stream(data->data(QString::fromLatin1(MimeType)));
    stream >> offsets;
    if (offsets.isEmpty())
        return false;
    // Dropped onto a row: in front of it; between rows: at that row; else the end.
    const int target = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());
    QList<qsizetype> positions;
    for (const qint64 offset : offsets)
        positions << static_cast<qsizetype>(offset);
    emit moveRequested(positions, destinationForRow(target));
    // The rows are rebuilt from the plan the editor keeps; the view removes nothing.
    return false;
}

// --- delegate

PlanStepsDelegate::PlanStepsDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect PlanStepsDelegate::controlRect(const QRect &row)
{
    return {row.right() - 8 - ControlSize, row.center().y() - ControlSize / 2, ControlSize, ControlSize};
}

QSize PlanStepsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const PlanStepsModel *>(index.model());
    const bool banner = model->item(index.row()).type == StepsListItem::Type::Banner;
    // No width of its own: the rows take the list's width and never scroll sideways.
    Q_UNUSED(option);
    return {1, banner ? BannerHeight : StepHeight};
}

void PlanStepsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const PlanStepsModel *>(index.model());
    const StepsListItem &item = model->item(index.row());
    const QPalette &palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (item.type == StepsListItem::Type::Banner) {
        const QColor tint = bannerTint(item.kind, palette);
        const QRectF card = QRectF(option.rect).adjusted(4, 2, -4, -2);
        QPainterPath path;
        path.addRoundedRect(card, 5, 5);
        painter->fillPath(path, style::withAlpha(tint, 0.10));
        int x = static_cast<int>(card.left()) + 8;
        const int cy = option.rect.center().y();
        painter->drawPixmap(x, cy - 7, icons::tinted(bannerSymbol(item.kind), 14, tint, painter->device()->devicePixelRatioF()));
        x += 14 + 8;
        QFont title = style::font(style::TextStyle::Caption, option.font, QFont::DemiBold);
        painter->setFont(title);
        painter->setPen(tint);
        const QString text = bannerTitle(item.kind);
        const int titleWidth = QFontMetrics(title).horizontalAdvance(text);
        painter->drawText(QRect(x, option.rect.top(), titleWidth + 2, option.rect.height()), Qt::AlignVCenter, text);
        x += titleWidth + 8;
        const QFont label = style::font(style::TextStyle::Caption2, option.font);
        const QFont value = style::font(style::TextStyle::Caption, option.font, QFont::Bold);
        for (const AttributeChip &chip : attributeChips(item.mapping)) {
            const QString number = common::formatNumber(chip.value);
            const int labelWidth = QFontMetrics(label).horizontalAdvance(chip.label);
            const int valueWidth = QFontMetrics(value).horizontalAdvance(number);
            const QRectF chipRect(x, cy - 9, 4 + labelWidth + 2 + valueWidth + 4, 18);
            QPainterPath chipPath;
            chipPath.addRoundedRect(chipRect, 3, 3);
            painter->fillPath(chipPath, style::withAlpha(style::foreground(style::Level::Secondary, palette), 0.10));
            painter->setFont(label);
            painter->setPen(style::foreground(style::Level::Tertiary, palette));
            painter->drawText(QRectF(chipRect.left() + 4, chipRect.top(), labelWidth, chipRect.height()),
                              Qt::AlignVCenter, chip.label);
            painter->setFont(value);
            painter->setPen(style::foreground(style::Level::Primary, palette));
            painter->drawText(QRectF(chipRect.left() + 4 + labelWidth + 2, chipRect.top(), valueWidth + 1,
                                     chipRect.height()),
                              Qt::AlignVCenter, number);
            x = static_cast<int>(chipRect.right()) + 6;
        }
        const QRect control = controlRect(option.rect);
        painter->drawPixmap(control.topLeft() + QPoint(1, 1),
                            icons::tinted(QStringLiteral("ellipsis.circle"), ControlSize - 2,
                                          style::foreground(style::Level::Secondary, palette),
                                          painter->device()->devicePixelRatioF()));
        painter->restore();
        return;
    }

    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.color(QPalette::Highlight).lighter(option.state & QStyle::State_HasFocus ? 100 : 110));
    const StepRowTexts texts
        = stepRowTexts(item.entryIndex + 1, item.entry, item.row, item.isDeletable, model->skillName(item.entry.typeID));
    const QRect row = option.rect.adjusted(8, 1, -8, -1);
    const QFont numberFont = style::font(style::TextStyle::Caption, option.font);
    painter->setFont(numberFont);
    painter->setPen(style::foreground(style::Level::Tertiary, palette));
    painter->drawText(QRect(row.left(), row.top(), 28, row.height()), Qt::AlignRight | Qt::AlignVCenter, texts.number);

    const QRect control = controlRect(option.rect);
    int right = control.left() - 10;
    if (!texts.time.isEmpty()) {
        painter->setFont(style::font(style::TextStyle::Caption, option.font));
        painter->setPen(style::foreground(style::Level::Secondary, palette));
        const int width = painter->fontMetrics().horizontalAdvance(texts.time) + 2;
        painter->drawText(QRect(right - width, row.top(), width, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          texts.time);
        right -= width + 10;
    }
    const int left = row.left() + 28 + 10;
    QFont titleFont = style::font(style::TextStyle::Body, option.font, QFont::Medium);
    titleFont.setStrikeOut(texts.struckThrough);
    painter->setFont(titleFont);
    painter->setPen(style::foreground(texts.struckThrough ? style::Level::Secondary : style::Level::Primary, palette));
    const int titleHeight = painter->fontMetrics().height();
    const QFont subtitleFont = style::font(style::TextStyle::Caption2, option.font);
    const int subtitleHeight = texts.subtitle.isEmpty() ? 0 : QFontMetrics(subtitleFont).height() + 1;
    const int top = row.center().y() - (titleHeight + subtitleHeight) / 2;
    painter->drawText(QRect(left, top, right - left, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(texts.title, Qt::ElideRight, right - left));
    if (!texts.subtitle.isEmpty()) {
        painter->setFont(subtitleFont);
        painter->setPen(style::foreground(style::Level::Tertiary, palette));
        painter->drawText(QRect(left, top + titleHeight + 1, right - left, subtitleHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, texts.subtitle);
    }
    const QColor secondary = style::foreground(style::Level::Secondary, palette);
    painter->drawPixmap(control.topLeft() + QPoint(1, 1),
                        icons::tinted(item.isDeletable ? QStringLiteral("xmark.circle.fill") : QStringLiteral("lock.fill"),
                                      ControlSize - 2, item.isDeletable ? style::withAlpha(secondary, 0.6) : secondary,
                                      painter->device()->devicePixelRatioF()));
    painter->restore();
}

bool PlanStepsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !controlRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    const StepsListItem &item = static_cast<const PlanStepsModel *>(model)->item(index.row());
    if (item.type == StepsListItem::Type::Banner)
        emit bannerMenuClicked(mouse->globalPosition().toPoint());
    else if (item.isDeletable)
        emit deleteClicked(item.entryIndex);
    return true;
}

bool PlanStepsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const auto *model = static_cast<const PlanStepsModel *>(index.model());
    const StepsListItem &item = model->item(index.row());
    if (item.type == StepsListItem::Type::Step && controlRect(option.rect).contains(event->pos())) {
        const StepRowTexts texts = stepRowTexts(item.entryIndex + 1, item.entry, item.row, item.isDeletable, {});
        QToolTip::showText(event->globalPos(), plainToolTip(texts.removeToolTip), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- pane

PlanStepsPane::PlanStepsPane(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_empty(new EmptyStatePanel(QStringLiteral("list.bullet.indent"), QStringLiteral("Empty Plan"),
                                  QStringLiteral("Search and add skills from the browser on the left."), m_stack))
    , m_list(new QListView(m_stack))
    , m_model(new PlanStepsModel(this))
    , m_bannerMenu(new QMenu(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    m_list->setObjectName(QStringLiteral("planSteps"));
    m_list->setModel(m_model);
    auto *delegate = new PlanStepsDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setDragDropMode(QAbstractItemView::DragDrop);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setDragEnabled(true);
    m_list->setAcceptDrops(true);
    m_list->setDropIndicatorShown(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    QAction *clear = m_bannerMenu->addAction(icons::icon(QStringLiteral("trash")), QStringLiteral("Clear all remap points"));
    connect(clear, &QAction::triggered, this, &PlanStepsPane::clearRemapsRequested);
    connect(m_model, &PlanStepsModel::moveRequested, this, &PlanStepsPane::moveRequested);
    connect(delegate, &PlanStepsDelegate::deleteClicked, this, &PlanStepsPane::requestDelete);
    connect(delegate, &PlanStepsDelegate::bannerMenuClicked, this,
            [this](const QPoint &position) { m_bannerMenu->popup(position); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_list->indexAt(position);
        if (!index.isValid())
            return;
        const StepsListItem &item = m_model->item(index.row());
        QMenu *menu = item.type == StepsListItem::Type::Banner ? m_bannerMenu : stepMenu(item.entryIndex);
        menu->popup(m_list->viewport()->mapToGlobal(position));
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_updating)
            return;
        QSet<QUuid> selection;
        for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
            selection.insert(m_model->item(index.row()).entry.id);
        emit selectionEdited(selection);
    });
}

void PlanStepsPane::setContent(const records::SkillPlan &plan, const std::vector<records::PlanEvaluatedEntry> &rows,
                               const std::vector<bool> &deletableMask, const QSet<QUuid> &selection,
                               QHash<qint64, QString> skillNames)
{
    m_updating = true;
    m_stack->setCurrentWidget(plan.entries.empty() ? static_cast<QWidget *>(m_empty) : m_list);
    // The rows are rebuilt after every edit; the list stays where the user was.
    const int position = m_list->verticalScrollBar()->value();
    m_model->setItems(stepsListItems(plan, rows, deletableMask), std::move(skillNames));
    m_list->verticalScrollBar()->setValue(position);
    QItemSelection shown;
    for (const QUuid &id : selection) {
        const int row = m_model->rowOfEntry(id);
        if (row >= 0)
            shown.select(m_model->index(row), m_model->index(row));
    }
    m_list->selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
    m_updating = false;
}

bool PlanStepsPane::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

void PlanStepsPane::requestDelete(qsizetype entryIndex)
{
    emit deleteRequested({entryIndex});
}

QMenu *PlanStepsPane::stepMenu(qsizetype entryIndex)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(icons::icon(QStringLiteral("trash")), QStringLiteral("Remove"));
    bool deletable = false;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const StepsListItem &item = m_model->item(i);
        if (item.type == StepsListItem::Type::Step && item.entryIndex == entryIndex)
            deletable = item.isDeletable;
    }
    remove->setEnabled(deletable);
    connect(remove, &QAction::triggered, this, [this, entryIndex] { requestDelete(entryIndex); });
    return menu;
}

} // namespace views::plans
