#include "views/shell/SidebarListView.h"

#include <algorithm>
#include <set>

#include <QCollator>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "records/CharacterSortOrder.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/PlainText.h"
#include "views/kit/RefreshControl.h"
#include "views/shell/SidebarDelegate.h"
#include "views/shell/SidebarModel.h"
#include "views/kit/Style.h"

namespace views {

namespace {

constexpr int SpinnerStepMs = 90;
// What a row's "Refresh" loads: the character's public information.
const QString SidebarRowRefresh = QStringLiteral("character");

// Started from a button or menu: the operation records its own failures, and the task
// belongs to no view, so it runs to its end even when the list goes away.
void detach(QCoro::Task<> task)
{
    QCoro::connect(std::move(task), QCoreApplication::instance(), [] {});
}

// The sidebar's rows keep their height through any change of their content (a row's
// kind is part of its key), so a changed row repaints alone: the list's own handling
// repaints the whole list, and every screen of the window would pay for it whenever
// one character's load starts or ends.
class SidebarRowList final : public QListView
{
public:
    using QListView::QListView;

protected:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override
    {
        if (topLeft.row() != bottomRight.row() || !isVisible()) {
            QListView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    }
};

} // namespace

SidebarListView::SidebarListView(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(new SidebarModel(this))
    , m_delegate(new SidebarDelegate(ImageLoader::of(state), this))
    , m_list(new SidebarRowList(this))
    , m_title(plainLabel(QStringLiteral("Characters"), this))
    , m_add(new QToolButton(this))
    , m_refreshAll(new QToolButton(this))
    , m_heldRefresh(plainLabel(QString(), this))
    , m_empty(new EmptyStatePanel(QStringLiteral("person.slash"), QStringLiteral("No Characters"),
                                  QStringLiteral("Use the + button to add your first EVE character."), m_list))
    , m_spinner(new QTimer(this))
    , m_cooldown(new QTimer(this))
{
    setMinimumWidth(200);
    style::apply(m_title, style::TextStyle::Title3, style::Level::Primary, QFont::Bold);

    m_add->setObjectName(QStringLiteral("addMenu"));
    m_add->setText(QStringLiteral("Add"));
    m_add->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setAutoRaise(true);
    buildAddMenu();

    m_refreshAll->setObjectName(QStringLiteral("refreshAll"));
    m_refreshAll->setText(QStringLiteral("Refresh All"));
    m_refreshAll->setIcon(icons::icon(QStringLiteral("arrow.clockwise")));
    m_refreshAll->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_refreshAll->setAutoRaise(true);
    connect(m_refreshAll, &QToolButton::clicked, this, [this] { detach(m_state.refreshAll()); });

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 6, 4);
    header->addWidget(m_title, 1);
    header->addWidget(m_refreshAll);
    header->addWidget(m_add);

    m_heldRefresh->setObjectName(QStringLiteral("heldRefresh"));
    m_heldRefresh->setWordWrap(true);
    m_heldRefresh->setContentsMargins(12, 0, 6, 4);
    m_heldRefresh->hide();
    style::apply(m_heldRefresh, style::TextStyle::Caption, style::Level::Secondary);

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(m_list, &QListView::customContextMenuRequested, this, &SidebarListView::showContextMenu);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &SidebarListView::userSelected);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SidebarListView::userSelected);
    connect(m_delegate, &SidebarDelegate::errorBadgeClicked, this, [this](const QModelIndex &index) {
        if (const SidebarRow *row = m_model->row(index.row()); row && row->selection)
            showSyncError(row->selection->id());
    });

    // The overlay lets clicks through to the corporations listed beneath it, and
    // follows the viewport's size.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_list->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_heldRefresh);
    layout->addWidget(m_list, 1);

    // A picture or a spinner step repaints the rows that show it, not the list.
    connect(&ImageLoader::of(state), &ImageLoader::imageReady, this, [this](const QUrl &url) {
        updateRowsWhere([&url](const SidebarRow &row) { return row.image == url || row.allianceLogo == url; });
    });
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_delegate->setSpinnerPhase(++m_spinnerPhase);
        updateRowsWhere([](const SidebarRow &row) { return row.badge == RowBadge::Busy; });
    });
    // The cooldown of "Refresh All" runs out without any state changing: look again then.
    m_cooldown->setSingleShot(true);
    connect(m_cooldown, &QTimer::timeout, this, [this] {
        if (m_observer)
            m_observer->renderNow();
    });

    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

SidebarListView::~SidebarListView() = default;

void SidebarListView::buildAddMenu()
{
    // Built anew on every change between light and dark, so its icons match.
    QMenu *old = m_add->menu();
    auto *menu = new QMenu(m_add);
    menu->addAction(icons::icon(QStringLiteral("person.badge.plus")), QStringLiteral("Add Character"), this,
                    [this] { detach(m_state.addCharacter()); });
    QAction *addCorporation = menu->addAction(icons::icon(QStringLiteral("building.2")),
                                              QStringLiteral("Add Corporation\u2026"), this,
                                              [this] { detach(m_state.addCorporation()); });
    addCorporation->setObjectName(QStringLiteral("addCorporation"));
    m_add->setMenu(menu);
    m_add->setIcon(icons::icon(QStringLiteral("plus")));
    m_refreshAll->setIcon(icons::icon(QStringLiteral("arrow.clockwise")));
    delete old;
}

void SidebarListView::render()
{
    const records::CharacterSortOrder order = records::storedCharacterSortOrder(platform::Settings());
    std::vector<SidebarRow> rows = sidebarRows(m_state, order, nameCollator());
    followRowStatus(rows);
    // A model reset clears the view's selection; that is not the user choosing nothing.
    m_applyingSelection = true;
    m_model->setRows(std::move(rows));
    m_applyingSelection = false;
    setSelection(m_selection);

    // Placing the overlay marks the whole list for painting: only when it comes or goes.
    const bool noCharacters = m_state.characters.get().empty();
    if (m_empty->isVisibleTo(m_list) != noCharacters) {
        m_empty->setVisible(noCharacters);
        placeEmptyPanel();
    }
    // Demo mode shows sample owners only; adding or removing one would touch real
    // sign-ins and stored corporations.
    m_add->setEnabled(!m_state.isAddingCharacter.get() && !m_state.isAddingCorp.get() && !m_state.isDemoMode.get());
    // A "Refresh All" that waits for the game's API runs by itself when the wait ends;
    // until then another press could only wait with it. A row's refresh that waits is
    // said here too, where it was asked for.
    const std::optional<QDateTime> heldUntil = m_state.refreshHeldUntil.get();
    const bool live = heldUntil && !m_state.isDemoMode.get();
    const bool allHeld = live && m_state.isRefreshAllHeld();
    const auto &listed = m_state.characters.get();
    const bool rowHeld = live && std::any_of(listed.cbegin(), listed.cend(), [this](const records::EVECharacter &c) {
                             return m_state.isRefreshHeld(c.id, SidebarRowRefresh);
                         });
    // A "Refresh All" that stopped unfinished says so until the next one runs.
    const std::optional<QDateTime> stoppedAt = m_state.unfinishedRefreshWait.get();
    const bool stopped = stoppedAt && !m_state.isDemoMode.get();
    const QString heldText = allHeld  ? heldRefreshText(*heldUntil, QLocale(), QStringLiteral("Refresh All"))
                             : rowHeld ? heldRefreshText(*heldUntil, QLocale(), QStringLiteral("The refresh"))
                             : stopped ? unfinishedRefreshText(*stoppedAt, QLocale())
                                       : QString();
    m_heldRefresh->setText(heldText);
    m_heldRefresh->setVisible(allHeld || rowHeld || stopped);
    m_refreshAll->setEnabled(m_state.canRefreshAny() && !allHeld);
    m_refreshAll->setToolTip(allHeld ? heldText : m_refreshAll->text());

    const auto wait = nextCooldownEndMs(m_state.characters.get(), m_state.lastManualRefresh.get(),
                                        m_state.clock().now(), static_cast<qint64>(app::AppState::manualCooldown * 1000));
    if (wait)
        m_cooldown->start(static_cast<int>(*wait) + 20); // a little after, so the test sees it passed
    else
        m_cooldown->stop();

    runSpinnerWhileBusy();
}

void SidebarListView::followRowStatus(std::vector<SidebarRow> &rows)
{
    std::set<RowWatchKey> listed;
    for (SidebarRow &row : rows) {
        if (!row.selection || row.selection->isGlobalStats())
            continue;
        const RowWatchKey key = rowWatchKey(*row.selection);
        listed.insert(key);
        auto found = m_rowWatches.find(key);
        if (found == m_rowWatches.end()) {
            // The entry comes first: the observer's first run, inside its constructor,
            // stores the status there. That run has its own scope, so the list's render
            // does not follow this owner's keys.
            found = m_rowWatches.emplace(key, RowWatch{}).first;
            found->second.observer = std::make_unique<common::Observer>(
                [this, owner = *row.selection] { showRowStatus(owner); });
        }
        row.badge = found->second.status.badge;
        row.error = found->second.status.error;
    }
    std::erase_if(m_rowWatches, [&listed](const auto &entry) { return !listed.contains(entry.first); });
}

void SidebarListView::showRowStatus(const SidebarSelection &owner)
{
    const auto found = m_rowWatches.find(rowWatchKey(owner));
    if (found == m_rowWatches.end())
        return;
    SidebarRowStatus status = sidebarRowStatus(m_state, owner);
    if (status == found->second.status)
        return;
    found->second.status = status;
    // A row new to the list is not in the model yet: the list's render puts it there
    // with this status.
    m_model->setStatus(m_model->rowOf(owner), std::move(status));
    runSpinnerWhileBusy();
}

void SidebarListView::runSpinnerWhileBusy()
{
    const bool anyBusy = std::any_of(m_rowWatches.cbegin(), m_rowWatches.cend(),
                                     [](const auto &entry) { return entry.second.status.badge == RowBadge::Busy; });
    if (anyBusy && !m_spinner->isActive())
        m_spinner->start(SpinnerStepMs);
    else if (!anyBusy)
        m_spinner->stop();
}

void SidebarListView::updateRowsWhere(const std::function<bool(const SidebarRow &)> &shows)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (shows(*m_model->row(row)))
            m_list->update(m_model->index(row));
    }
}

void SidebarListView::setSelection(std::optional<SidebarSelection> selection)
{
    m_selection = std::move(selection);
    const int row = m_selection ? m_model->rowOf(*m_selection) : -1;
    m_applyingSelection = true;
    if (row < 0) {
        // Clearing what is already clear still repaints the rows it names.
        if (m_list->selectionModel()->hasSelection() || m_list->selectionModel()->currentIndex().isValid())
            m_list->selectionModel()->clear();
    } else {
        const QModelIndex index = m_model->index(row);
        if (m_list->selectionModel()->currentIndex() != index || !m_list->selectionModel()->isSelected(index))
            m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    m_applyingSelection = false;
}

void SidebarListView::userSelected()
{
    if (m_applyingSelection)
        return;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    std::optional<SidebarSelection> chosen;
    if (!selected.isEmpty()) {
        if (const SidebarRow *row = m_model->row(selected.first().row()))
            chosen = row->selection;
    }
    if (chosen == m_selection)
        return;
    m_selection = std::move(chosen);
    Q_EMIT selectionChanged();
}

QMenu *SidebarListView::contextMenuFor(int rowIndex, QWidget *parent)
{
    const SidebarRow *row = m_model->row(rowIndex);
    if (!row || !row->selection)
        return nullptr;
    if (const records::EVECharacter *character = row->selection->characterRecord()) {
        auto *menu = new QMenu(parent);
        const records::EVECharacter record = *character;
        QAction *refresh = menu->addAction(
            icons::icon(QStringLiteral("arrow.clockwise")), QStringLiteral("Refresh"), this, [this, record] {
                m_state.requestRefresh(
                    record, SidebarRowRefresh,
                    [](app::AppState &state, records::EVECharacter c) { return state.refreshCharacterInfo(std::move(c)); },
                    false);
            });
        refresh->setObjectName(QStringLiteral("refreshCharacter"));
        menu->addSeparator();
        QAction *remove = menu->addAction(icons::icon(QStringLiteral("trash")), QStringLiteral("Remove"), this,
                                          [this, record] { removeCharacter(record); });
        remove->setObjectName(QStringLiteral("remove"));
        remove->setEnabled(!m_state.isDemoMode.get());
        return menu;
    }
    if (const records::EVECorporation *corporation = row->selection->corporationRecord()) {
        auto *menu = new QMenu(parent);
        const records::EVECorporation record = *corporation;
        QAction *refresh = menu->addAction(icons::icon(QStringLiteral("arrow.clockwise")), QStringLiteral("Refresh"),
                                           this, [this, record] { detach(m_state.refreshCorporation(record)); });
        refresh->setObjectName(QStringLiteral("refreshCorporation"));
        return menu;
    }
    return nullptr;
}

void SidebarListView::showContextMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return;
    QMenu *menu = contextMenuFor(index.row(), this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_list->viewport()->mapToGlobal(position));
}

void SidebarListView::removeCharacter(const records::EVECharacter &record)
{
    // Clear first, so nothing shows a character whose data is being deleted.
    if (m_selection && *m_selection == SidebarSelection::character(record)) {
        m_selection.reset();
        setSelection(std::nullopt);
        Q_EMIT selectionChanged();
    }
    m_state.removeCharacter(record);
}

void SidebarListView::showSyncError(qint64 characterID)
{
    if (m_syncError)
        m_syncError->close();
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Sync Error"), QString(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("syncError"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_syncError = box;
    // The message follows the entry while the alert is open.
    m_syncErrorObserver = std::make_unique<common::Observer>([this, characterID] {
        if (!m_syncError)
            return;
        const auto *found = m_state.characterErrors.find(characterID);
        m_syncError->setText(syncErrorMessage(found ? std::optional<QString>(*found) : std::nullopt));
    });
    connect(box, &QObject::destroyed, this, [this] {
        // Not from inside its own render: the observer is dropped on the next turn.
        QTimer::singleShot(0, this, [this] {
            if (!m_syncError)
                m_syncErrorObserver.reset();
        });
    });
    box->open();
}

void SidebarListView::placeEmptyPanel()
{
    m_empty->setGeometry(m_list->viewport()->geometry());
    m_empty->raise();
}

void SidebarListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEmptyPanel();
}

bool SidebarListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeEmptyPanel();
    return QWidget::eventFilter(watched, event);
}

void SidebarListView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange) {
        const bool wasDark = property("wasDark").toBool();
        const bool dark = style::isDark(palette());
        if (wasDark != dark) {
            setProperty("wasDark", dark);
            buildAddMenu();
        }
    }
}

} // namespace views
