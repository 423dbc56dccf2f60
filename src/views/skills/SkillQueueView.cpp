/*
 * The Queue tab of a character: a stack of loading, list and empty pages. The list's model has a
 * header slot at row 0 and one row per queue entry, painted by QueueRowDelegate. render, driven by
 * the ScreenObserver, reads the queue, skill points and attributes from AppState, picks the page
 * and sets the header and rows, keeping the scroll offset. While the tab is shown, a 5-second
 * timer calls tick, which rebuilds only the entry rows against the clock. Showing the tab may
 * start a skills load; hiding it stops the timer and marks the observer stale.
 */
#include "views/skills/SkillQueueView.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "planning/PlanEvaluation.h"
#include "platform/Clock.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/ListParts.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"
#include "views/skills/SkillWidgets.h"

namespace views::skills {

namespace {

// These values follow the order in which the constructor adds pages to m_stack, and content() maps
// the stack's index back through them.
enum Page { LoadingPage = 0, ListPage = 1, EmptyPage = 2 };

constexpr int SidePadding = 14;
constexpr int HeaderHeight = 52;
// How often the entry rows are recomputed while the tab is visible.
constexpr std::chrono::seconds RowTick(5);

// The character's queue, skill points and attributes as the tab shows them.
struct QueueInputs
{
    // Points into AppState's storage; it is null when find has nothing for the character, which is
    // not the same as an empty queue.
    const std::vector<records::EVESkillQueueItem> *queue = nullptr;
    // Left empty when AppState has no skills data for the character, and attributes stays unset
    // without attributes; rows are still computed then.
    QHash<qint64, qint64> skillPoints;
    std::optional<records::EVECharacterAttributes> attributes;
};

QueueInputs queueInputs(const app::AppState &state, qint64 id)
{
    QueueInputs inputs;
    inputs.queue = state.skillQueue.find(id);
    if (const auto *data = state.skillsData.find(id))
        inputs.skillPoints = planning::trainedSkills(*data).skillPoints;
    if (const auto *found = state.charAttrs.find(id))
        inputs.attributes = *found;
    return inputs;
}

// Training rows need room for the progress bar and the time-left line under the title; other rows
// carry the title and the finish line only.
int rowHeight(bool training)
{
    return training ? 70 : 52;
}

} // namespace

void QueueListModel::setContent(QueueHeader header, std::vector<QueueRow> rows, qint64 ownerID)
{
    // This is set before setRows, because setRows builds every key from m_owner.
    m_owner = ownerID;
    // This comparison has to happen before the move that follows.
    const bool headerChanged = !(header == m_header);
    m_header = std::move(header);
    setRows(std::move(rows));
    // The header slot's stored row is a default QueueRow on every update, so a new header is only
    // seen through this signal on row 0. If there is no row 0, nothing is shown to repaint.
    if (headerChanged && rowCount() > 0)
        emit dataChanged(index(0), index(0));
}

void QueueListModel::setRows(std::vector<QueueRow> rows)
{
    // The header's place first, then the entries; all by key, so a tick of the clock
    // repaints in place and a changed queue keeps the scroll position and current row.
    std::vector<QueueRow> shown;
    std::vector<RowKey> keys;
    shown.reserve(rows.size() + 1);
    keys.reserve(rows.size() + 1);
    // An empty queue gets no header slot either, which leaves the model with zero rows.
    if (!rows.empty()) {
        shown.emplace_back();
        keys.push_back({1, m_owner, 0});
    }
    for (QueueRow &row : rows) {
        // The key reads row.id before the row is moved into shown; swapping these two lines would
        // read a moved-from row.
        keys.push_back({0, m_owner, row.id});
        shown.push_back(std::move(row));
    }
    updateRows(std::move(shown), std::move(keys));
}

QVariant QueueListModel::data(const QModelIndex &index, int role) const
{
    // Row 0, the header, has no data; only entries answer.
    if (!index.isValid() || index.row() >= rowCount() || index.row() == 0)
        return {};
    const QueueRow &row = rowAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.name + QLatin1Char(' ') + row.level;
    return {};
}

Qt::ItemFlags QueueListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QueueRowDelegate::QueueRowDelegate(const QueueListModel &model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

// Model row n is entry n − 1 in rows(), which leaves out the header slot. An entry index out of
// range gets the 52 px non-training height.
QSize QueueRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    if (!index.isValid() || index.row() == 0)
        return listRowSize(HeaderHeight);
    const auto &rows = m_model.rows();
    const auto position = static_cast<std::size_t>(index.row() - 1);
    return listRowSize(rowHeight(position < rows.size() && rows[position].training));
}

void QueueRowDelegate::paintHeader(QPainter *painter, const QRect &area, const QPalette &palette) const
{
    const QueueHeader &header = m_model.header();
    const QFont valueFont = style::font(style::TextStyle::Subheadline, QFont::Medium);
    const QFont captionFont = style::font(style::TextStyle::Caption);
    const QFontMetrics valueMetrics(valueFont);
    const QFontMetrics captionMetrics(captionFont);
    // The value and caption lines with a 1 px gap are centred together: heights 18 and 14 make 33,
    // and the 46 px area (52 minus the 3 px insets) puts the top (46 − 33) / 2 = 6 px down.
    const int top = area.top() + (area.height() - valueMetrics.height() - 1 - captionMetrics.height()) / 2;
    const auto column = [&](const QString &value, const QString &caption, Qt::Alignment alignment) {
        painter->setFont(valueFont);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(QRect(area.left(), top, area.width(), valueMetrics.height()), alignment | Qt::AlignVCenter,
                          value);
        painter->setFont(captionFont);
        painter->setPen(style::foreground(style::Level::Secondary, palette));
        painter->drawText(QRect(area.left(), top + valueMetrics.height() + 1, area.width(), captionMetrics.height()),
                          alignment | Qt::AlignVCenter, caption);
    };
    // Both columns span the whole width and differ only in alignment. Each one is drawn only when
    // its optional holds a value.
    if (header.totalRemaining)
        column(*header.totalRemaining, QStringLiteral("queue remaining"), Qt::AlignLeft);
    if (header.rate)
        column(*header.rate, QStringLiteral("active skill"), Qt::AlignRight);
}

// The title line is laid out right to left: the level flush right, an 8 px gap, the rate if there
// is one, a 4 px gap, and then the name in what is left.
void QueueRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    const QPalette &palette = option.palette;
    const QRect area = option.rect.adjusted(SidePadding, 3, -SidePadding, -3);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() == 0) {
        paintHeader(painter, area, palette);
        painter->restore();
        return;
    }
    const auto position = static_cast<std::size_t>(index.row() - 1);
    if (position >= m_model.rows().size()) {
        painter->restore();
        return;
    }
    const QueueRow &row = m_model.rows()[position];

    // Title line: name, then at the right the rate and the level.
    const QFont nameFont = style::font(style::TextStyle::Body, row.training ? QFont::DemiBold : QFont::Normal);
    const QFont captionFont = style::font(style::TextStyle::Caption);
    const QFont levelFont = style::font(style::TextStyle::Subheadline);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    const QFontMetrics levelMetrics(levelFont);
    const QColor secondary = style::foreground(style::Level::Secondary, palette);

    const int titleHeight = std::max(nameMetrics.height(), levelMetrics.height());
    int y = area.top() + 2;
    int right = area.right();
    painter->setFont(levelFont);
    painter->setPen(secondary);
    const int levelWidth = levelMetrics.horizontalAdvance(row.level);
    painter->drawText(QRect(right - levelWidth, y, levelWidth + 1, titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                      row.level);
    right -= levelWidth + 8;
    if (row.rate) {
        painter->setFont(captionFont);
        const int rateWidth = captionMetrics.horizontalAdvance(*row.rate);
        painter->drawText(QRect(right - rateWidth, y, rateWidth + 1, titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                          *row.rate);
        right -= rateWidth + 4;
    }
    painter->setFont(nameFont);
    painter->setPen(palette.color(QPalette::Text));
    // Example: an area from 14 to 285 with a 20 px level leaves right = 257, and a 40 px rate
    // leaves 213, so the name gets 213 − 14 − 8 = 191 px. The clamp stops a negative width when
    // the level and rate fill the row.
    const int nameWidth = std::max(0, right - area.left() - 8);
    painter->drawText(QRect(area.left(), y, nameWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(row.name, Qt::ElideRight, nameWidth));
    // The second line starts 5 px below the title.
    y += titleHeight + 5;

    painter->setFont(captionFont);
    painter->setPen(secondary);
    if (row.training) {
        // The 5 px track with 2.5 px corners has fully round ends. The fill is the track width
        // times the clamped progress: 0.4 on a 272 px track fills 108.8 px, and progress outside 0
        // to 1 can neither overrun the track nor draw backwards.
        const QRectF track(area.left(), y, area.width(), 5);
        painter->setPen(Qt::NoPen);
        painter->setBrush(style::withAlpha(palette.color(QPalette::WindowText), 0.12));
        painter->drawRoundedRect(track, 2.5, 2.5);
        painter->setBrush(style::accent(palette));
        painter->drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * std::clamp(row.progress, 0.0, 1.0), 5)),
                                 2.5, 2.5);
        // The 5 px bar plus a 5 px gap, then one caption line with the time remaining on the left
        // and the finish on the right.
        y += 5 + 5;
        painter->setPen(secondary);
        const QRect line(area.left(), y, area.width(), captionMetrics.height());
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, row.timeRemaining);
        painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, row.finish);
    } else {
        painter->drawText(QRect(area.left(), y, area.width(), captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          row.finish);
    }

    // The same bottom hairline as the skill list: a cosmetic pen on the centre of the last pixel
    // row.
    painter->setPen(QPen(style::withAlpha(palette.color(QPalette::WindowText), 0.18), 0));
    painter->drawLine(QPointF(area.left(), option.rect.bottom() + 0.5),
                      QPointF(area.right(), option.rect.bottom() + 0.5));
    painter->restore();
}

// The observer is made last, after the stack, list and model that render uses. The pages are added
// in Page order: loading, list, empty.
SkillQueueView::SkillQueueView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_refresh(skillsRefreshControl(state, this))
    , m_stack(new QStackedWidget(this))
    , m_list(new QListView(m_stack))
    , m_model(new QueueListModel(this))
    , m_rowTimer(new QTimer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(toolbarRow(m_refresh));
    layout->addWidget(m_stack, 1);

    m_stack->addWidget(loadingPage(QStringLiteral("Loading skill queue…"), m_stack));
    m_list->setObjectName(QStringLiteral("queueList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new QueueRowDelegate(*m_model, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // No selection, in line with flags, which only ever gives ItemIsEnabled.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_stack->addWidget(m_list);
    m_stack->addWidget(new EmptyStatePanel(QStringLiteral("brain"), QStringLiteral("Queue is Empty"),
                                           QStringLiteral("This character isn't training anything right now."),
                                           m_stack));

    m_rowTimer->setInterval(RowTick);
    // A precise timer keeps each 5-second tick close to schedule rather than letting Qt shift it
    // by a share of the interval.
    m_rowTimer->setTimerType(Qt::PreciseTimer);
    connect(m_rowTimer, &QTimer::timeout, this, &SkillQueueView::tick);

    m_observer = std::make_unique<ScreenObserver>(this, [this] { render(); });
}

SkillQueueView::~SkillQueueView() = default;

// renderNow redraws at once for the new character. A load starts here only when the id really
// changed and the tab is visible; a hidden tab leaves the load to showEvent.
void SkillQueueView::setCharacter(const records::EVECharacter &character)
{
    const bool other = character.id != m_character.id;
    m_character = character;
    m_refresh->setCharacter(character);
    m_observer->renderNow();
    if (other && isVisible())
        loadIfNeeded();
}

// Any stack index other than the loading and list pages reads as Empty.
SkillQueueView::Content SkillQueueView::content() const
{
    switch (m_stack->currentIndex()) {
    case LoadingPage:
        return Content::Loading;
    case ListPage:
        return Content::List;
    default:
        return Content::Empty;
    }
}

void SkillQueueView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer runs only while the tab is shown; hideEvent stops it.
    m_rowTimer->start();
    loadIfNeeded();
}

void SkillQueueView::hideEvent(QHideEvent *event)
{
    m_rowTimer->stop();
    // The rows count down with the clock: the next showing renders afresh.
    m_observer->markStale();
    QWidget::hideEvent(event);
}

// Id 0 means no character is set. A load starts whenever the queue for the id is empty, whether it
// was never loaded or was loaded empty.
void SkillQueueView::loadIfNeeded()
{
    if (m_character.id == 0)
        return;
    // A look, not a subscription: this runs inside the render that shows the screen.
    const common::ObservationScope look;
    if (!m_state.skillQueue.of(m_character.id).empty())
        return;
    startSkillsLoad(m_state, m_character);
}

// Without entries this returns and leaves the page as it is; switching pages is left to render.
// Only the rows change, so the header keeps its last values.
void SkillQueueView::tick()
{
    const QueueInputs inputs = queueInputs(m_state, m_character.id);
    if (!inputs.queue || inputs.queue->empty())
        return;
    m_model->setRows(queueRows(*inputs.queue, inputs.skillPoints, inputs.attributes, m_state.clock().now()));
}

void SkillQueueView::render()
{
    const qint64 id = m_character.id;
    const QueueInputs inputs = queueInputs(m_state, id);
    const bool loading = m_state.isLoadingSkills.flag(id);
    const bool hasEntries = inputs.queue && !inputs.queue->empty();
    // Without entries, the loading page shows while AppState's flag for the id is set, and the
    // empty page shows otherwise. The model is cleared to zero rows either way.
    if (!hasEntries) {
        m_stack->setCurrentIndex(loading ? LoadingPage : EmptyPage);
        m_model->setContent({}, {}, id);
        return;
    }
    m_stack->setCurrentIndex(ListPage);
    // One reading of the clock serves both the header and the rows, so their times agree.
    const QDateTime now = m_state.clock().now();
    QScrollBar *bar = m_list->verticalScrollBar();
    // The offset read before setContent is written back afterwards, so the list stays where it was
    // even if the model update moved the scroll bar.
    const int position = bar->value();
    m_model->setContent(queueHeader(*inputs.queue, inputs.skillPoints, inputs.attributes, now),
                        queueRows(*inputs.queue, inputs.skillPoints, inputs.attributes, now), id);
    bar->setValue(position);
}

} // namespace views::skills
