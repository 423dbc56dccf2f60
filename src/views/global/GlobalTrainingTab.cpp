#include "views/global/GlobalTrainingTab.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStackedWidget>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "views/global/GlobalListParts.h"
#include "views/global/GlobalOwners.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/Style.h"

namespace global {

namespace {

enum Page { NoCharactersPage, TablePage };

constexpr int PortraitSide = 28;
constexpr int DotSide = 7;
// What a cell keeps around its picture and text, about.
constexpr int CellMargins = 12;

QPixmap greenDot()
{
    QPixmap dot(DotSide, DotSide);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(views::style::named(views::style::Named::Green));
    painter.drawEllipse(QRectF(0, 0, DotSide, DotSide));
    return dot;
}

// Numbers right-aligned, so their digits line up under their headers.
int columnAlignment(TrainingColumn column)
{
    const bool number =
        column == TrainingColumn::Queue || column == TrainingColumn::TotalSP || column == TrainingColumn::Unallocated;
    return static_cast<int>((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// Qt's header hands the style an "up" mark for a descending sort (and the styles draw
// it as an upward arrow), so a list sorted largest first would show the mark of the
// opposite order. The header's own style swaps the two, so the arrow points the way
// the values run. It also measures a title with room for the mark only where the mark
// is drawn: Qt asks for that room on every section, which the table cannot spare.
class TrueSortArrowStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
        const auto *view = qobject_cast<const QHeaderView *>(widget);
        if (type != CT_HeaderSection || !header || !view || header->section == view->sortIndicatorSection())
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        QStyleOptionHeader unmarked(*header);
        unmarked.sortIndicator = QStyleOptionHeader::None;
        return QProxyStyle::sizeFromContents(type, &unmarked, size, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
        if (element != PE_IndicatorHeaderArrow || !header || header->sortIndicator == QStyleOptionHeader::None) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionHeader swapped(*header);
        swapped.sortIndicator = header->sortIndicator == QStyleOptionHeader::SortUp ? QStyleOptionHeader::SortDown
                                                                                     : QStyleOptionHeader::SortUp;
        QProxyStyle::drawPrimitive(element, &swapped, painter, widget);
    }
};

} // namespace

TrainingTableModel::TrainingTableModel(views::ImageLoader *images, QObject *parent)
    : TrainingTableBase(parent)
    , m_images(images)
{
    if (images)
        connect(images, &views::ImageLoader::imageReady, this, [this] {
            if (!m_rows.empty())
                emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
        });
}

void TrainingTableModel::setRows(std::vector<TrainingRow> rows)
{
    std::vector<views::RowKey> keys;
    keys.reserve(rows.size());
    for (const TrainingRow &row : rows)
        keys.push_back({0, 0, row.id});
    updateRows(std::move(rows), std::move(keys));
}

int TrainingTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : TrainingColumnCount;
}

QVariant TrainingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TrainingRow &row = m_rows.at(static_cast<std::size_t>(index.row()));
    const auto column = static_cast<TrainingColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case TrainingColumn::Character:
            return row.characterName;
        case TrainingColumn::Training:
            return row.activeSkill;
        case TrainingColumn::Remaining:
            return row.timeRemaining;
        case TrainingColumn::Queue:
            return common::formatNumber(row.queueLength);
        case TrainingColumn::TotalSP:
            return row.totalSP;
        case TrainingColumn::Unallocated:
            return row.unallocatedSP;
        }
        return {};
    case Qt::DecorationRole:
        if (column == TrainingColumn::Character) {
            const QImage portrait = m_images ? m_images->image(row.character.portraitURL()) : QImage();
            if (!portrait.isNull())
                return views::ImageLoader::circular(portrait, PortraitSide);
            return views::icons::tinted(QStringLiteral("person.circle.fill"), PortraitSide,
                                        views::style::foreground(views::style::Level::Secondary));
        }
        if (column == TrainingColumn::Training && row.isTraining)
            return greenDot();
        return {};
    case Qt::ForegroundRole:
        if ((column == TrainingColumn::Training && !row.isTraining)
            || (column == TrainingColumn::Queue && row.queueLength == 0))
            return views::style::foreground(views::style::Level::Secondary);
        return {};
    case Qt::FontRole:
        if (column == TrainingColumn::Character)
            return views::style::font(views::style::TextStyle::Body, QFont::Medium);
        return {};
    case Qt::TextAlignmentRole:
        return columnAlignment(column);
    default:
        return {};
    }
}

QVariant TrainingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= TrainingColumnCount)
        return {};
    const auto column = static_cast<TrainingColumn>(section);
    if (role == Qt::TextAlignmentRole)
        return columnAlignment(column);
    if (role != Qt::DisplayRole)
        return {};
    return trainingColumnTitle(column);
}

GlobalTrainingTab::GlobalTrainingTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_spinner(new views::BusySpinner(14, this))
    , m_pages(new QStackedWidget(this))
    , m_table(new QTableView(m_pages))
    , m_model(new TrainingTableModel(&views::ImageLoader::of(state), m_table))
    , m_tick(new QTimer(this))
{
    setObjectName(QStringLiteral("globalTrainingTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(views::toolbarRow(m_spinner));

    m_pages->addWidget(new views::EmptyStatePanel(QStringLiteral("person.slash"), QStringLiteral("No Characters"),
                                                  QString(), m_pages));
    m_table->setObjectName(QStringLiteral("trainingTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setIconSize(QSize(PortraitSide, PortraitSide));
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(PortraitSide + 12);
    // Names and times keep to one line. The columns share the table's width
    // (fitColumns), the names cut first; only where the times and numbers need more
    // than is left, in a large font, does the table scroll sideways, so that no number
    // is cut out of reach at the edge.
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    auto *arrows = new TrueSortArrowStyle;
    arrows->setParent(header);
    header->setStyle(arrows);
    m_pages->addWidget(m_table);
    layout->addWidget(m_pages, 1);
    m_table->viewport()->installEventFilter(this);

    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &GlobalTrainingTab::headerClicked);
    // The tick only redraws: every draw reads the clock afresh.
    m_tick->setInterval(60 * 1000);
    connect(m_tick, &QTimer::timeout, this, [this] { m_observer->renderNow(); });
    m_observer = std::make_unique<views::ScreenObserver>(this, [this] { render(); });
}

GlobalTrainingTab::~GlobalTrainingTab() = default;

bool GlobalTrainingTab::showsNoCharacters() const
{
    return m_pages->currentIndex() == NoCharactersPage;
}

bool GlobalTrainingTab::showsSpinner() const
{
    return m_spinner->isSpinning();
}

bool GlobalTrainingTab::eventFilter(QObject *watched, QEvent *event)
{
    // A scroll bar coming or going changes the room as much as the window does.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void GlobalTrainingTab::fitColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    const auto *view = static_cast<const QAbstractItemView *>(m_table);
    TrainingColumnWidths wanted{};
    for (int column = 0; column < TrainingColumnCount; ++column)
        wanted[static_cast<std::size_t>(column)] = std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
    // The name gives way first, down to its portrait and a few letters; then the skill,
    // down to its dot and as many; then the name once more, down to its portrait.
    const QFontMetrics metrics = m_table->fontMetrics();
    const int fewLetters = metrics.horizontalAdvance(QStringLiteral("Mmm…"));
    const TrainingColumnCut cuts[] = {
        {TrainingColumn::Character, PortraitSide + fewLetters + CellMargins},
        {TrainingColumn::Training, DotSide + fewLetters + CellMargins},
        {TrainingColumn::Character, PortraitSide + metrics.horizontalAdvance(QStringLiteral("…")) + CellMargins},
    };
    const TrainingColumnWidths widths = trainingColumnWidths(m_table->viewport()->width(), wanted, cuts);
    for (int column = 0; column < TrainingColumnCount; ++column)
        header->resizeSection(column, widths[static_cast<std::size_t>(column)]);
}

void GlobalTrainingTab::headerClicked(int section)
{
    m_sortOrder = applyHeaderClick(m_sortOrder, static_cast<TrainingColumn>(section));
    m_observer->renderNow();
}

void GlobalTrainingTab::render()
{
    const auto &characters = m_state.characters.get();
    m_spinner->setSpinning(anyOwnerFlagged(characters, m_state.isLoadingSkills));
    if (characters.empty()) {
        m_pages->setCurrentIndex(NoCharactersPage);
        m_model->setRows({});
        return;
    }
    m_pages->setCurrentIndex(TablePage);
    auto rows = trainingRows(characters, ownersShare(m_state.skillQueue, characters), ownersShare(m_state.skillsData, characters),
                             m_state.clock().now());
    sortTrainingRows(rows, m_sortOrder);
    m_model->setRows(std::move(rows));
    const TrainingSortKey &first = m_sortOrder.front();
    m_table->horizontalHeader()->setSortIndicator(static_cast<int>(first.column),
                                                  first.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // After the mark: the sorted column's title needs room for it.
    fitColumns();
}

void GlobalTrainingTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_tick->start();
    // The loads run on in the state when the tab goes away; the tab itself waits for
    // nothing, it is redrawn by what they store.
    common::ObservationScope look;
    views::runDetached(loadOwners(m_state, ownersWithoutEntry(m_state.characters.get(), m_state.skillQueue.get()),
                                  &app::AppState::loadSkills),
                       &m_state);
}

void GlobalTrainingTab::hideEvent(QHideEvent *event)
{
    m_tick->stop();
    // The times shown count down with the clock: the next showing renders afresh.
    m_observer->markStale();
    QWidget::hideEvent(event);
}

} // namespace global
