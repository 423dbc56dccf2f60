#include "views/global/GlobalTrainingTab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStackedWidget>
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
#include "views/kit/Style.h"

namespace global {

namespace {

enum Page { NoCharactersPage, TablePage };

constexpr int PortraitSide = 28;
constexpr int DotSide = 7;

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
    default:
        return {};
    }
}

QVariant TrainingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= TrainingColumnCount)
        return {};
    return trainingColumnTitle(static_cast<TrainingColumn>(section));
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
    // Names and times keep to one line: every column takes its contents' width and
    // the last one takes what is left.
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_pages->addWidget(m_table);
    layout->addWidget(m_pages, 1);

    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, &GlobalTrainingTab::headerClicked);
    // The tick only redraws: every draw reads the clock afresh.
    m_tick->setInterval(60 * 1000);
    connect(m_tick, &QTimer::timeout, this, [this] { m_observer->renderNow(); });
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

GlobalTrainingTab::~GlobalTrainingTab() = default;

bool GlobalTrainingTab::showsNoCharacters() const
{
    return m_pages->currentIndex() == NoCharactersPage;
}

bool GlobalTrainingTab::showsSpinner() const
{
    return !m_spinner->isHidden();
}

void GlobalTrainingTab::headerClicked(int section)
{
    m_sortOrder = applyHeaderClick(m_sortOrder, static_cast<TrainingColumn>(section));
    m_observer->renderNow();
}

void GlobalTrainingTab::render()
{
    const auto &characters = m_state.characters.get();
    m_spinner->setVisible(anyOwnerFlagged(characters, m_state.isLoadingSkills.get()));
    if (characters.empty()) {
        m_pages->setCurrentIndex(NoCharactersPage);
        m_model->setRows({});
        return;
    }
    m_pages->setCurrentIndex(TablePage);
    auto rows = trainingRows(characters, m_state.skillQueue.get(), m_state.skillsData.get(), m_state.clock().now());
    sortTrainingRows(rows, m_sortOrder);
    m_model->setRows(std::move(rows));
    const TrainingSortKey &first = m_sortOrder.front();
    m_table->horizontalHeader()->setSortIndicator(static_cast<int>(first.column),
                                                  first.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void GlobalTrainingTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_tick->start();
    m_observer->renderNow();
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
    QWidget::hideEvent(event);
}

} // namespace global
