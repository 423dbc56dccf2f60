/*
 * Shows a plan's steps, with remap banners between them, as a list that can be reordered by drag
 * and drop. PlanStepsModel keeps the rows and updates them in place from each new list of items,
 * through remove, move, insert and change signals, so the view's selection follows its rows.
 * PlanStepsDelegate paints banners and steps and turns clicks on a row's trailing symbol into a
 * banner menu or a delete request. PlanStepsList handles drags itself and draws its own drop line.
 * PlanStepsPane ties these together, switches to an empty state for a plan without entries, and
 * passes delete, move, clear and selection requests up as signals.
 */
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
#include <QDragMoveEvent>
#include <QDropEvent>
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

// Row heights: banners are shorter than steps.
constexpr int BannerHeight = 30;
constexpr int StepHeight = 40;

// Banner colour by kind: the initial mapping in the secondary text colour, annual remaps blue,
// bonus remaps orange.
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

// Both remap kinds share one symbol and differ only by tint.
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

// Brings the rows in line with items in four passes. It drops rows no longer present, puts each
// row in place by moving or inserting it, cuts any surplus, and then signals changed content. The
// model is never reset.
void PlanStepsModel::setItems(std::vector<StepsListItem> items, QHash<qint64, QString> skillNames)
{
    // A change in skill names alters the titles of rows whose items are equal, so it marks every
    // row as changed in the last pass.
    const bool renamed = skillNames != m_skillNames;
    m_skillNames = std::move(skillNames);

    // Rows whose step or remap point is gone, in runs from the end.
    QSet<std::pair<int, QUuid>> incoming;
    for (const auto &item : items)
        incoming.insert({static_cast<int>(item.type), item.key});
    const auto kept = [&](std::size_t row) {
        return incoming.contains({static_cast<int>(m_items[row].type), m_items[row].key});
    };
    // Going backwards keeps the indices of rows not yet checked valid after a removal. Example:
    // for rows A B C D with only A and D kept, D is skipped, then B and C form one run and rows 1
    // to 2 are removed together.
    for (std::size_t end = m_items.size(); end > 0;) {
        if (kept(end - 1)) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && !kept(first - 1))
            --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(first),
                      m_items.begin() + static_cast<std::ptrdiff_t>(end));
        endRemoveRows();
        end = first;
    }

    // Then row by row: the row already in place, one further down moved up, or a new one.
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Rows below i can only move up, which moveRow expects. Example: for rows A D and items A
        // C D, C is found nowhere below, so it is inserted at 1, and D is then in place.
        if (i < m_items.size() && m_items[i].isSameRow(items[i]))
            continue;
        std::size_t from = i + 1;
        while (from < m_items.size() && !m_items[from].isSameRow(items[i]))
            ++from;
        if (from < m_items.size()) {
            moveRow(from, i);
        } else {
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
            m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(i), items[i]);
            endInsertRows();
        }
    }
    if (m_items.size() > items.size()) {
        // Left over only when a key came twice (a hand-made plan file).
        beginRemoveRows({}, static_cast<int>(items.size()), static_cast<int>(m_items.size()) - 1);
        m_items.resize(items.size());
        endRemoveRows();
    }

    // Every row is in place: change those whose content differs, in runs.
    m_entryCount = 0;
    int runStart = -1;
    // The loop runs one past the end so that a run of changed rows reaching the last row is still
    // signalled.
    for (std::size_t i = 0; i <= items.size(); ++i) {
        const bool differs = i < items.size() && (renamed || !(m_items[i] == items[i]));
        if (i < items.size()) {
            m_entryCount += items[i].type == StepsListItem::Type::Step ? 1 : 0;
            m_items[i] = std::move(items[i]);
        }
        if (differs && runStart < 0)
            runStart = static_cast<int>(i);
        if (!differs && runStart >= 0) {
            emit dataChanged(index(runStart), index(static_cast<int>(i) - 1));
            runStart = -1;
        }
    }
}

// With to lying before from, the destination row passed to beginMoveRows is to itself, with no
// adjustment for the removed row.
void PlanStepsModel::moveRow(std::size_t from, std::size_t to)
{
    // Only ever upwards: `to` lies before `from`.
    beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(to));
    StepsListItem moved = std::move(m_items[from]);
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(from));
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    endMoveRows();
}

QString PlanStepsModel::skillName(qint64 typeID) const
{
    // Used for both display text and painting, so a type ID without a name still gets a title.
    return m_skillNames.value(typeID, QStringLiteral("Unknown Skill"));
}

// Finds a step by entry id. Banners never match, and -1 means there is no such step.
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
    // Only the display role carries data: the title a banner or step would show. The delegate
    // paints everything else from the item itself.
    if (role == Qt::DisplayRole) {
        if (it.type == StepsListItem::Type::Banner)
            return bannerTitle(it.kind);
        // Steps are numbered from 1, so entryIndex 0 is shown as step 1.
        return stepRowTexts(it.entryIndex + 1, it.entry, it.row, it.isDeletable, skillName(it.entry.typeID)).title;
    }
    return {};
}

Qt::ItemFlags PlanStepsModel::flags(const QModelIndex &index) const
{
    // The list's empty area accepts drops too, and dropMimeData turns such a drop into an append.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Banners take drops but cannot be selected or dragged, so only steps move.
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
    // Carries the model's m_origin followed by the entry indices of the dragged steps; any banner
    // index is left out.
    QList<qint64> offsets;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && item(index.row()).type == StepsListItem::Type::Step)
            offsets << item(index.row()).entryIndex;
    }
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    stream << m_origin << offsets;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(MimeType), encoded);
    return data;
}

bool PlanStepsModel::isOwnData(const QMimeData *data) const
{
    // Reads only the leading origin and compares it with m_origin, so data from another model is
    // refused.
    if (!data || !data->hasFormat(QString::fromLatin1(MimeType)))
        return false;
    QUuid origin;
    QDataStream stream(data->data(QString::fromLatin1(MimeType)));
    stream >> origin;
    return origin == m_origin;
}

// Maps a list row to a plan position: the entry index of the first step at or below that row, or
// m_entryCount past the last step. Example: with rows banner, step 0, banner, step 1, row 2 gives
// 1 and row 4 gives the entry count; a negative row counts from 0.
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
    // Only moves of this model's own data are handled.
    if (action != Qt::MoveAction || !isOwnData(data))
        return false;
    QUuid origin;
    QList<qint64> offsets;
    QDataStream stream(data->data(QString::fromLatin1(MimeType)));
    stream >> origin >> offsets;
    // A drag holding only banners carries no offsets and does nothing.
    if (offsets.isEmpty())
        return false;
    // Dropped onto a row: in front of it; between rows: at that row; else the end.
    const int target = row >= 0 ? row : (parent.isValid() ? parent.row() : rowCount());
    QList<qsizetype> positions;
    for (const qint64 offset : offsets)
        positions << static_cast<qsizetype>(offset);
    // The controller receives plan positions, not list rows, so banners between steps do not shift
    // the target.
    emit moveRequested(positions, destinationForRow(target));
    // The rows are rebuilt from the plan the editor keeps; the view removes nothing.
    return false;
}

// --- delegate

PlanStepsDelegate::PlanStepsDelegate(QObject *parent)
    : ControlRowDelegate(parent)
{
}

int PlanStepsDelegate::rowHeight(const QModelIndex &index) const
{
    // Assumes the index comes from a PlanStepsModel, as in the pane that installs this delegate.
    const auto *model = static_cast<const PlanStepsModel *>(index.model());
    return model->item(index.row()).type == StepsListItem::Type::Banner ? BannerHeight : StepHeight;
}

void PlanStepsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const PlanStepsModel *>(index.model());
    const StepsListItem &item = model->item(index.row());
    const QPalette &palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A banner is a tinted rounded card holding a symbol, a title, the attribute chips of its
    // mapping, and a menu symbol at the control position.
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
        const QFont label = style::font(style::TextStyle::Caption2, option.font);
        const QFont value = style::font(style::TextStyle::Caption, option.font, QFont::Bold);
        const auto chips = attributeChips(item.mapping);
        int chipsWidth = 0;
        // The width each chip takes: 4 padding, label, 2 gap, value, 4 padding, and 6 to the next
        // chip. These are the same sums the drawing loop below uses.
        for (const AttributeChip &chip : chips)
            chipsWidth += 4 + QFontMetrics(label).horizontalAdvance(chip.label) + 2
                + QFontMetrics(value).horizontalAdvance(common::formatNumber(chip.value)) + 4 + 6;
        // In a narrow list the title gives way (elided, then left out), never the
        // mapping, and nothing runs under the banner's menu symbol.
        const int titleRoom = controlRect(option.rect).left() - 6 - chipsWidth - x;
        // A further 8 pixels stay free after the title. Example: with the control at 500, chips
        // 200 wide and x at 40, the room is 254 and the title is elided to 246.
        const QString text = QFontMetrics(title).elidedText(bannerTitle(item.kind), Qt::ElideRight, std::max(0, titleRoom - 8));
        // A title cut down to nothing or to a lone ellipsis is left out and takes no room; the
        // chips then start at x.
        if (!text.isEmpty() && text != QStringLiteral("…")) {
            const int titleWidth = QFontMetrics(title).horizontalAdvance(text);
            painter->drawText(QRect(x, option.rect.top(), titleWidth + 2, option.rect.height()), Qt::AlignVCenter, text);
            x += titleWidth + 8;
        }
        for (const AttributeChip &chip : chips) {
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
            // The next chip starts 6 pixels after this one's right edge.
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

    // A selected step is filled with the highlight colour, unchanged with focus and 10 percent
    // lighter without it.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, palette.color(QPalette::Highlight).lighter(option.state & QStyle::State_HasFocus ? 100 : 110));
    const StepRowTexts texts
        = stepRowTexts(item.entryIndex + 1, item.entry, item.row, item.isDeletable, model->skillName(item.entry.typeID));
    const QRect row = option.rect.adjusted(8, 1, -8, -1);
    const QFont numberFont = style::font(style::TextStyle::Caption, option.font);
    painter->setFont(numberFont);
    painter->setPen(style::foreground(style::Level::Tertiary, palette));
    // Step numbers sit right-aligned in a fixed 28-pixel column, so the titles line up whatever
    // the number's width.
    painter->drawText(QRect(row.left(), row.top(), 28, row.height()), Qt::AlignRight | Qt::AlignVCenter, texts.number);

    const QRect control = controlRect(option.rect);
    // Laid out from right to left. The training time sits 10 pixels before the control symbol, and
    // the title takes what is left between the number column and the time.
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
    // The title and the optional subtitle are centred as one block; without a subtitle, the title
    // alone is centred.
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
    // A deletable step shows a faded remove symbol, and a locked one a lock at full strength.
    painter->drawPixmap(control.topLeft() + QPoint(1, 1),
                        icons::tinted(item.isDeletable ? QStringLiteral("xmark.circle.fill") : QStringLiteral("lock.fill"),
                                      ControlSize - 2, item.isDeletable ? style::withAlpha(secondary, 0.6) : secondary,
                                      painter->device()->devicePixelRatioF()));
    painter->restore();
}

bool PlanStepsDelegate::controlClicked(QAbstractItemModel *model, const QModelIndex &index, const QPoint &clicked,
                                       const QPoint &)
{
    // A banner opens its menu at the clicked point, and a deletable step asks for deletion by its
    // entry index. A locked step sends nothing.
    const StepsListItem &item = static_cast<const PlanStepsModel *>(model)->item(index.row());
    if (item.type == StepsListItem::Type::Banner)
        emit bannerMenuClicked(clicked);
    else if (item.isDeletable)
        emit deleteClicked(item.entryIndex);
    // A locked step's symbol takes the click too: it only explains the lock.
    return true;
}

bool PlanStepsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const auto *model = static_cast<const PlanStepsModel *>(index.model());
    const StepsListItem &item = model->item(index.row());
    // Only a step's control symbol has its own tooltip, explaining removal or the lock. The skill
    // name is passed empty because only removeToolTip is read. Everywhere else the base delegate
    // handles the event.
    if (item.type == StepsListItem::Type::Step && controlRect(option.rect).contains(event->pos())) {
        const StepRowTexts texts = stepRowTexts(item.entryIndex + 1, item.entry, item.row, item.isDeletable, {});
        QToolTip::showText(event->globalPos(), plainToolTip(texts.removeToolTip), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- list

PlanStepsList::PlanStepsList(QWidget *parent)
    : QListView(parent)
{
    // Extended selection lets several steps be dragged together.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    // The list draws its own indicator: the stock one refuses every place on or next
    // to a dragged row, though a drop there still gathers the other dragged steps.
    setDropIndicatorShown(false);
}

// Turns a pointer position into a gap between rows: above a row's middle means before that row,
// below it means after. Off every row, a point above the top gives 0 and anywhere else the end.
// Example: with 40-pixel rows, y 25 on row 0 gives 1.
int PlanStepsList::dropRowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return position.y() < 0 ? 0 : model()->rowCount();
    return position.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
}

bool PlanStepsList::isOwnDrag(const QDropEvent *event) const
{
    const auto *steps = qobject_cast<const PlanStepsModel *>(model());
    return steps && steps->isOwnData(event->mimeData());
}

void PlanStepsList::dragMoveEvent(QDragMoveEvent *event)
{
    QListView::dragMoveEvent(event); // scrolls near the edges
    // Foreign drags are refused, and any drop line already drawn is cleared.
    if (!isOwnDrag(event)) {
        m_dropRow = -1;
        event->ignore();
        viewport()->update();
        return;
    }
    // Remembered for paintEvent, which draws the line at this gap.
    m_dropRow = dropRowAt(event->position().toPoint());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    viewport()->update();
}

void PlanStepsList::dragLeaveEvent(QDragLeaveEvent *event)
{
    QListView::dragLeaveEvent(event);
    m_dropRow = -1;
    viewport()->update();
}

void PlanStepsList::dropEvent(QDropEvent *event)
{
    // The stock drop handling is not called. The row comes from dropRowAt, the same gap the line
    // showed, rather than from the view's own drop position.
    m_dropRow = -1;
    if (isOwnDrag(event))
        model()->dropMimeData(event->mimeData(), Qt::MoveAction, dropRowAt(event->position().toPoint()), 0, {});
    // The editor moves the steps, the rows follow its plan: nothing is removed here.
    event->ignore();
    // Because QListView::dropEvent is skipped, the auto-scroll and the view's dragging state are
    // reset here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

void PlanStepsList::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_dropRow < 0)
        return;
    // The line goes at the top of the gap's row, or below the last row for a gap at the end, or at
    // 0 in an empty list.
    const int rows = model()->rowCount();
    int y = 0;
    if (m_dropRow < rows)
        y = visualRect(model()->index(m_dropRow, 0)).top();
    else if (rows > 0)
        y = visualRect(model()->index(rows - 1, 0)).bottom() + 1;
    QPainter painter(viewport());
    painter.setPen(QPen(style::accent(palette()), 2));
    painter.drawLine(8, y, viewport()->width() - 8, y);
}

// --- pane

PlanStepsPane::PlanStepsPane(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_empty(new EmptyStatePanel(QStringLiteral("list.bullet.indent"), QStringLiteral("Empty Plan"),
                                  QStringLiteral("Search and add skills from the browser on the left."), m_stack))
    , m_list(new PlanStepsList(m_stack))
    , m_model(new PlanStepsModel(this))
    , m_bannerMenu(new QMenu(this))
{
    // The stack holds the empty panel and the list, and setContent picks one of them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    m_list->setObjectName(QStringLiteral("planSteps"));
    m_list->setModel(m_model);
    // The delegate is parented to the list and deleted with it.
    auto *delegate = new PlanStepsDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    // One banner menu is built once and reused for every banner, since it offers only clearing all
    // remap points.
    QAction *clear = m_bannerMenu->addAction(icons::icon(QStringLiteral("trash")), QStringLiteral("Clear all remap points"));
    connect(clear, &QAction::triggered, this, &PlanStepsPane::clearRemapsRequested);
    connect(m_model, &PlanStepsModel::moveRequested, this, &PlanStepsPane::moveRequested);
    connect(delegate, &PlanStepsDelegate::deleteClicked, this, &PlanStepsPane::requestDelete);
    connect(delegate, &PlanStepsDelegate::bannerMenuClicked, this,
            [this](const QPoint &position) { m_bannerMenu->popup(position); });
    // A right-click outside any row opens nothing. A step gets a fresh menu for its entry index.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        const QModelIndex index = m_list->indexAt(position);
        if (!index.isValid())
            return;
        const StepsListItem &item = m_model->item(index.row());
        QMenu *menu = item.type == StepsListItem::Type::Banner ? m_bannerMenu : stepMenu(item.entryIndex);
        menu->popup(m_list->viewport()->mapToGlobal(position));
    });
    // Reports the entry ids of the selected rows. Banners cannot be selected, so only steps
    // contribute.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QSet<QUuid> selection;
        for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
            selection.insert(m_model->item(index.row()).entry.id);
        emit selectionEdited(selection);
    });
}

void PlanStepsPane::setContent(const records::SkillPlan &plan, const std::vector<records::PlanEvaluatedEntry> &rows,
                               const std::vector<bool> &deletableMask, QHash<qint64, QString> skillNames)
{
    // An empty plan shows the empty panel, but the model is still updated, so the list is current
    // when steps come back.
    m_stack->setCurrentWidget(plan.entries.empty() ? static_cast<QWidget *>(m_empty) : m_list);
    m_model->setItems(stepsListItems(plan, rows, deletableMask), std::move(skillNames));
}

bool PlanStepsPane::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

void PlanStepsPane::requestDelete(qsizetype entryIndex)
{
    // Wraps a single entry index in the list that deleteRequested carries.
    emit deleteRequested({entryIndex});
}

QMenu *PlanStepsPane::stepMenu(qsizetype entryIndex)
{
    // Each menu is built for one right-click and deletes itself when closed.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(icons::icon(QStringLiteral("trash")), QStringLiteral("Remove"));
    bool deletable = false;
    // Remove is enabled only when the step with this entry index is deletable; if no step has that
    // index, it stays disabled.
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
