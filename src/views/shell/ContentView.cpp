#include "views/shell/ContentView.h"

#include <algorithm>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "staticdata/SDEService.h"
#include "views/corporation/CorpDetailView.h"
#include "views/global/GlobalStatsView.h"
#include "views/shell/CharacterDetailView.h"
#include "views/shell/SDEDownloadSheet.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/shell/SidebarListView.h"
#include "views/shell/StartupSequence.h"

namespace views {

namespace {

constexpr int MinimumWidth = 680;
constexpr int MinimumHeight = 420;
constexpr int SidebarMinimumWidth = 200;
constexpr int SidebarIdealWidth = 240;

const char *const UnknownError = "An unknown error occurred.";

QString downloadQuestion()
{
    const QString size = QStringLiteral("about 150 MB");
    return QStringLiteral("Quillmere needs to download the EVE Static Data Export (") + size
           + QStringLiteral(") to show item, skill, and map information. Download it now?");
}

// A dialog that was closed is only waiting for its deletion: it no longer counts as
// shown, so a flag raised again at once gets a new one.
template<typename Dialog>
void forgetClosed(QPointer<Dialog> &dialog)
{
    if (dialog && !dialog->isVisible())
        dialog = nullptr;
}

QMessageBox *plainMessageBox(QMessageBox::Icon icon, const QString &title, const QString &objectName, QWidget *parent)
{
    auto *box = new QMessageBox(icon, title, QString(), QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    // Messages come from servers and other players: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

ContentView::ContentView(app::AppState &state, QWidget *parent, std::unique_ptr<StartupServices> services)
    : QWidget(parent)
    , m_state(state)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_sidebar(new SidebarListView(state, m_splitter))
    , m_detail(new QStackedWidget(m_splitter))
    , m_empty(new EmptyStatePanel(QStringLiteral("person.fill"), QStringLiteral("No Character Selected"),
                                  QStringLiteral("Select a character from the sidebar."), m_detail))
    , m_characterDetail(new CharacterDetailView(state, m_detail))
    , m_corporationPage(new CorpDetailView(state, m_detail))
    , m_globalStatsPage(new global::GlobalStatsView(state, m_detail))
    , m_timer(new QTimer(this))
    , m_startup(new StartupSequence(services ? std::move(services) : appStartupServices(state), this))
{
    setMinimumSize(MinimumWidth, MinimumHeight);
    m_sidebar->setMinimumWidth(SidebarMinimumWidth);
    // The detail column asks for no more than the window's minimum leaves it. Its
    // screens lay themselves out down to that (filter rows turn to symbols), so one
    // screen's wider wish, which differs from screen to screen, never takes room from
    // the sidebar: the split stays where it is until the user moves it, or the window
    // grows too narrow for both.
    m_detail->setMinimumWidth(MinimumWidth - SidebarMinimumWidth - m_splitter->handleWidth());
    m_detail->addWidget(m_empty);
    m_detail->addWidget(m_characterDetail);
    m_detail->addWidget(m_corporationPage);
    m_detail->addWidget(m_globalStatsPage);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detail);
    m_splitter->setCollapsible(0, true);
    m_splitter->setCollapsible(1, false);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({SidebarIdealWidth, 860});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    connect(m_sidebar, &SidebarListView::selectionChanged, this,
            [this] { setSelection(m_sidebar->selection()); });

    // Ticks from creation, also while the start-up sequence still waits.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { m_startup->checkOnTimer(); });
    m_timer->start(TimerIntervalMs);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ContentView::applicationStateChanged);

    m_routeObserver = std::make_unique<common::Observer>([this] { route(); });
    m_dialogObserver = std::make_unique<common::Observer>([this] { syncDialogs(); });
}

ContentView::~ContentView()
{
    // Dialogs closed with the window are not answers: keep their flags as they are.
    m_closingForState = true;
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_sidebar->list()->viewport()->installEventFilter(this);
    QTimer::singleShot(FirstPaintWaitMs, this, &ContentView::startUp);
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance()) {
        // Watched only while the download question is open. A quit is no answer: it
        // ends the static data's work for this run, so the waiting preparation ends
        // without a download and the start-up stops there.
        if (event->type() == QEvent::Quit && m_downloadPrompt && m_downloadPrompt->isVisible())
            m_state.sde().cancelDownload();
        return false;
    }
    if (event->type() == QEvent::Paint && watched == m_sidebar->list()->viewport()) {
        watched->removeEventFilter(this);
        // After the frame: the paint that is under way finishes and reaches the screen first.
        QTimer::singleShot(0, this, &ContentView::startUp);
    }
    return QWidget::eventFilter(watched, event);
}

void ContentView::startUp()
{
    if (m_started)
        return;
    m_started = true;
    // The sequence re-checks itself after every wait; destroying it with the window
    // ends it there.
    QCoro::connect(m_startup->run(), this, [] {});
}

void ContentView::applicationStateChanged(Qt::ApplicationState state)
{
    m_startup->checkOnForeground(state == Qt::ApplicationActive);
}

void ContentView::setSelection(std::optional<SidebarSelection> selection)
{
    m_selection = std::move(selection);
    if (m_sidebar->selection() != m_selection)
        m_sidebar->setSelection(m_selection);
    if (m_routeObserver)
        m_routeObserver->renderNow();
}

void ContentView::route()
{
    ++m_routeRuns;
    // A character or corporation that is no longer registered (removed, or dropped
    // with the character it was registered through) is not shown: its screens would
    // start loads for an owner whose data was just deleted.
    if (m_selection) {
        bool registered = true;
        if (const records::EVECharacter *c = m_selection->characterRecord()) {
            const auto &list = m_state.characters.get();
            registered = std::any_of(list.cbegin(), list.cend(), [&](const records::EVECharacter &x) { return x.id == c->id; });
        } else if (const records::EVECorporation *x = m_selection->corporationRecord()) {
            const auto &list = m_state.corporations.get();
            registered = std::any_of(list.cbegin(), list.cend(), [&](const records::EVECorporation &y) { return y.id == x->id; });
        }
        if (!registered) {
            m_selection.reset();
            m_sidebar->setSelection(std::nullopt);
        }
    } else {
        // Subscribe to both lists in every state, so a later selection is checked too.
        (void)m_state.characters.get();
        (void)m_state.corporations.get();
    }

    // What a page reads when it is handed its owner or shown (and what the loads it
    // starts then read) is the page's own: the switching follows the selection and the
    // owner lists only.
    const common::ObservationScope pages;
    if (!m_selection) {
        m_detail->setCurrentWidget(m_empty);
    } else if (const records::EVECharacter *c = m_selection->characterRecord()) {
        if (!m_characterDetail->character() || m_characterDetail->character()->id != c->id)
            m_characterDetail->setCharacter(*c);
        m_detail->setCurrentWidget(m_characterDetail);
    } else if (const records::EVECorporation *corporation = m_selection->corporationRecord()) {
        if (!m_corporationPage->corporation() || m_corporationPage->corporation()->id != corporation->id)
            m_corporationPage->setCorporation(*corporation);
        m_detail->setCurrentWidget(m_corporationPage);
    } else {
        m_detail->setCurrentWidget(m_globalStatsPage);
    }
}

void ContentView::syncDialogs()
{
    forgetClosed(m_errorAlert);
    forgetClosed(m_sdeErrorAlert);
    forgetClosed(m_downloadPrompt);
    forgetClosed(m_downloadSheet);
    syncErrorAlert();
    syncSDEErrorAlert();
    syncDownloadPrompt();
    syncDownloadSheet();
}

void ContentView::syncErrorAlert()
{
    const bool show = m_state.showError.get();
    const auto &message = m_state.errorMessage.get();
    if (!show) {
        if (m_errorAlert) {
            m_closingForState = true;
            m_errorAlert->close();
            m_closingForState = false;
        }
        return;
    }
    const QString text = message ? *message : QString::fromLatin1(UnknownError);
    const QString detail = m_state.errorDetail.get().value_or(QString());
    if (m_errorAlert) {
        m_errorAlert->setText(text);
        m_errorAlert->setDetailedText(detail);
        return;
    }
    QMessageBox *box = plainMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("errorAlert"), this);
    box->setText(text);
    box->setDetailedText(detail);
    box->setStandardButtons(QMessageBox::Ok);
    connect(box, &QDialog::finished, this, [this] {
        if (!m_closingForState)
            m_state.showError.set(false); // the message stays for the next reader
    });
    m_errorAlert = box;
    box->open();
}

void ContentView::syncSDEErrorAlert()
{
    const std::optional<QString> error = m_state.sde().error();
    if (!error) {
        if (m_sdeErrorAlert) {
            m_closingForState = true;
            m_sdeErrorAlert->close();
            m_closingForState = false;
        }
        return;
    }
    if (m_sdeErrorAlert) {
        m_sdeErrorAlert->setText(*error);
        return;
    }
    QMessageBox *box = plainMessageBox(QMessageBox::Warning, QStringLiteral("SDE Error"), QStringLiteral("sdeErrorAlert"), this);
    box->setText(*error);
    box->setStandardButtons(QMessageBox::Ok);
    connect(box, &QDialog::finished, this, [this] {
        if (!m_closingForState)
            m_state.sde().clearError();
    });
    m_sdeErrorAlert = box;
    box->open();
}

void ContentView::syncDownloadPrompt()
{
    const bool asking = m_state.sde().needsDownloadConfirmation();
    if (!asking) {
        if (m_downloadPrompt) {
            m_closingForState = true;
            m_downloadPrompt->close();
            m_closingForState = false;
        }
        return;
    }
    if (m_downloadPrompt)
        return;
    QMessageBox *box = plainMessageBox(QMessageBox::Question, QStringLiteral("Download EVE Data?"),
                                       QStringLiteral("downloadPrompt"), this);
    box->setText(downloadQuestion());
    QPushButton *download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
    QPushButton *notNow = box->addButton(QStringLiteral("Not Now"), QMessageBox::RejectRole);
    download->setObjectName(QStringLiteral("download"));
    notNow->setObjectName(QStringLiteral("notNow"));
    box->setDefaultButton(download);
    box->setEscapeButton(notNow);
    QCoreApplication::instance()->installEventFilter(this);
    // Every way of closing it that is not "Download" (Not Now, Escape, the window's
    // close button) declines, so the waiting preparation always gets its answer.
    connect(box, &QDialog::finished, this, [this, box, download] {
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_closingForState)
            return;
        if (box->clickedButton() == download)
            m_state.sde().confirmDownload();
        else
            m_state.sde().declineDownload();
    });
    m_downloadPrompt = box;
    box->open();
}

void ContentView::syncDownloadSheet()
{
    const bool downloading = m_state.sde().isDownloading();
    if (!downloading || m_downloadSheet)
        return; // the sheet closes itself when the download ends
    QDialog *sheet = new SDEDownloadSheet(m_state.sde(), this);
    sheet->setObjectName(QStringLiteral("downloadSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_downloadSheet = sheet;
    sheet->open();
}

} // namespace views
