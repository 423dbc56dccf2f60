/*
 * Builds the general settings tab, fills each control from the stored settings, and wires each
 * control so that a user's change writes its setting at once. Long work (the price reload, the
 * aggregate import and the static data download) runs as coroutine tasks held by the application
 * object, so it goes on after the tab is gone. render reads the Fuzzwork and static data services
 * and switches each service block between its idle row and its progress block. It then reports a
 * new size only when the height changes. The observer that calls render is created after every
 * widget it touches exists.
 */
#include "views/settings/GeneralSettingsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "common/Observation.h"
#include "platform/Settings.h"
#include "records/CharacterSortOrder.h"
#include "staticdata/FuzzworkService.h"
#include "staticdata/SDEService.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"
#include "views/settings/SettingsChoices.h"
#include "views/settings/SettingsRows.h"

namespace views::settings {

namespace {

// Opened window-modal and answered through its signal: no event loop of its own runs
// inside the click, so nothing the window does meanwhile re-enters the caller.
void askRedownload(QWidget *parent, std::function<void()> proceed)
{
    // The box deletes itself once it is closed, so nothing here keeps or frees it.
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Re-download SDE?"));
    box->setText(QStringLiteral("Re-download SDE?"));
    box->setInformativeText(QStringLiteral("This will re-download the EVE static data (~150 MB)."));
    QPushButton *go = box->addButton(QStringLiteral("Re-download"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // The box is also the connection's context, so the connection dies with the box. Cancel, or
    // any other way of closing, gives a clicked button other than go, and proceed never runs.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [go, proceed = std::move(proceed)](QAbstractButton *clicked) {
        if (clicked == go)
            proceed();
    });
    box->open();
}

// Each of these runs to its end even when the window closes, as the actions promise.
QCoro::Task<> reloadPrices(app::AppState *state)
{
    // Demo mode loads no prices, so clearing would leave its sample mining prices gone.
    if (!state->isDemoMode.get())
        state->miningMarketPrices.set({});
    auto loading = state->loadMarketPrices();
    co_await std::move(loading);
}

QCoro::Task<> updateAggregate(staticdata::FuzzworkService *fuzzwork)
{
    // A click while an import is running returns at once instead of starting a second import.
    if (fuzzwork->isUpdating())
        co_return;
    auto updating = fuzzwork->downloadAndImport();
    co_await std::move(updating);
}

QCoro::Task<> redownloadStaticData(staticdata::SDEService *sde)
{
    auto downloading = sde->redownload();
    co_await std::move(downloading);
}

// Held by the application object, not the window: closing settings stops none of them.
void runToEnd(QCoro::Task<> task)
{
    // The empty callback only ties the task's lifetime to the application object; its result is
    // not used.
    QCoro::connect(std::move(task), QCoreApplication::instance(), [] {});
}

// Titles are added in list order, so a picker's index equals the vector position that choiceIndex
// returns and that the handlers look up with at(index).
template<typename Value>
void fillChoices(QComboBox *box, const std::vector<Choice<Value>> &choices)
{
    for (const auto &choice : choices)
        box->addItem(choice.title);
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_prompt(&askRedownload)
{
    setObjectName(QStringLiteral("general-settings"));
    auto *layout = new QVBoxLayout(this);

    auto *demoBox = new QGroupBox(this);
    auto *demoLayout = new QVBoxLayout(demoBox);
    m_demo = new QCheckBox(QStringLiteral("Demo Mode"), demoBox);
    m_demo->setObjectName(QStringLiteral("demo-mode"));
    demoLayout->addWidget(m_demo);
    demoLayout->addWidget(captionLabel(QStringLiteral("Try out the application without logging in"), demoBox));
    layout->addWidget(demoBox);

    auto *pickers = new QFormLayout;
    m_interval = new QComboBox(this);
    m_interval->setObjectName(QStringLiteral("auto-refresh"));
    fillChoices(m_interval, autoRefreshChoices());
    pickers->addRow(QStringLiteral("Auto-Refresh"), m_interval);
    m_sortOrder = new QComboBox(this);
    m_sortOrder->setObjectName(QStringLiteral("character-order"));
    for (const records::CharacterSortOrder order : records::AllCharacterSortOrders)
        m_sortOrder->addItem(records::title(order));
    pickers->addRow(QStringLiteral("Character Order"), m_sortOrder);
    layout->addLayout(pickers);

    auto *prices = new QGroupBox(QStringLiteral("Market Prices"), this);
    auto *pricesLayout = new QVBoxLayout(prices);
    auto *sourceRow = new QFormLayout;
    m_priceSource = new QComboBox(prices);
    m_priceSource->setObjectName(QStringLiteral("price-source"));
    fillChoices(m_priceSource, priceSourceChoices());
    sourceRow->addRow(QStringLiteral("Price Source"), m_priceSource);
    pricesLayout->addLayout(sourceRow);
    m_fuzzworkBlock = new QWidget(prices);
    auto *fuzzworkLayout = new QVBoxLayout(m_fuzzworkBlock);
    fuzzworkLayout->setContentsMargins(0, 0, 0, 0);
    auto *note = captionLabel(QStringLiteral("Selecting Fuzzwork market prices will cause ~6MB of market data to be "
                                             "downloaded each day you use the app."),
                              m_fuzzworkBlock);
    note->setWordWrap(true);
    fuzzworkLayout->addWidget(note);
    // This row's caption is the last-updated label that render rewrites; the row is made with an
    // empty caption, which render fills.
    auto idle = actionRow(QStringLiteral("Fuzzwork Data"), QString(), QStringLiteral("Update now"), m_fuzzworkBlock);
    m_fuzzworkIdle = idle.row;
    m_fuzzworkLastUpdated = idle.caption;
    idle.button->setObjectName(QStringLiteral("update-now"));
    connect(idle.button, &QPushButton::clicked, this, &GeneralSettingsTab::updateNowClicked);
    fuzzworkLayout->addWidget(m_fuzzworkIdle);
    // This block and the idle row above share one place: render shows exactly one of them,
    // depending on whether an update is running.
    auto updating = progressBlock(m_fuzzworkBlock);
    m_fuzzworkUpdating = updating.block;
    m_fuzzworkStatus = updating.status;
    m_fuzzworkProgress = updating.progress;
    fuzzworkLayout->addWidget(m_fuzzworkUpdating);
    m_fuzzworkError = plainLabel(QString(), m_fuzzworkBlock);
    m_fuzzworkError->setObjectName(QStringLiteral("fuzzwork-error"));
    m_fuzzworkError->setWordWrap(true);
    style::apply(m_fuzzworkError, style::TextStyle::Caption);
    style::setForeground(m_fuzzworkError, style::named(style::Named::Red));
    fuzzworkLayout->addWidget(m_fuzzworkError);
    pricesLayout->addWidget(m_fuzzworkBlock);
    layout->addWidget(prices);

    auto *warnings = new QGroupBox(QStringLiteral("Warnings"), this);
    auto *warningsLayout = new QVBoxLayout(warnings);
    m_warnClone = new QCheckBox(QStringLiteral("Warn when characters are not in training clones"), warnings);
    m_warnClone->setObjectName(QStringLiteral("warn-training-clone"));
    warningsLayout->addWidget(m_warnClone);
    layout->addWidget(warnings);

    auto *staticData = new QGroupBox(QStringLiteral("Static Data"), this);
    auto *staticLayout = new QVBoxLayout(staticData);
    auto sdeIdle = actionRow(QStringLiteral("EVE Static Data Export"), QStringLiteral("Includes types, skills, and map data"),
                             QStringLiteral("Re-download"), staticData);
    m_sdeIdle = sdeIdle.row;
    sdeIdle.button->setObjectName(QStringLiteral("redownload"));
    connect(sdeIdle.button, &QPushButton::clicked, this, &GeneralSettingsTab::redownloadClicked);
    staticLayout->addWidget(m_sdeIdle);
    auto sdeProgress = progressBlock(staticData);
    m_sdeDownloading = sdeProgress.block;
    m_sdeStatus = sdeProgress.status;
    m_sdeProgress = sdeProgress.progress;
    staticLayout->addWidget(m_sdeDownloading);
    layout->addWidget(staticData);
    layout->addStretch(1);

    // The controls show the stored values; only a user's change writes them back.
    const platform::Settings stored;
    m_demo->setChecked(stored.boolean(QString::fromLatin1(DemoModeKey), false));
    // A stored value that no choice carries, say 45 minutes, gives -1 and leaves the picker with
    // no selection. With nothing stored, the default of 60 selects "Every hour".
    m_interval->setCurrentIndex(
        choiceIndex(autoRefreshChoices(), stored.integer(QString::fromLatin1(AutoRefreshKey), DefaultAutoRefreshMinutes))
            .value_or(-1));
    const auto order = records::characterSortOrderFromRaw(
        stored.text(QString::fromLatin1(records::CharacterSortOrderKey), QStringLiteral("alphabetical")));
    // The enum value serves as the row index. That holds only while each value equals its position
    // in AllCharacterSortOrders, which is the order the rows were added.
    m_sortOrder->setCurrentIndex(order ? static_cast<int>(*order) : -1);
    m_priceSource->setCurrentIndex(
        choiceIndex(priceSourceChoices(), stored.text(QString::fromLatin1(PriceSourceKey), QStringLiteral("esi"))).value_or(-1));
    m_warnClone->setChecked(stored.boolean(QString::fromLatin1(WarnNoTrainingCloneKey), false));

    // clicked and activated fire only on user interaction, not on the setChecked and
    // setCurrentIndex calls above, so loading the stored values writes nothing back.
    connect(m_demo, &QCheckBox::clicked, this, &GeneralSettingsTab::demoToggled);
    connect(m_interval, &QComboBox::activated, this, [](int index) {
        // index comes from the same list the picker was filled from, so at() stays in range.
        platform::Settings().setValue(QString::fromLatin1(AutoRefreshKey), autoRefreshChoices().at(static_cast<std::size_t>(index)).value);
    });
    connect(m_sortOrder, &QComboBox::activated, this, [this](int index) {
        platform::Settings settings;
        records::storeCharacterSortOrder(settings, records::AllCharacterSortOrders.at(static_cast<std::size_t>(index)));
        // The character list reads the order when it renders; tell it to look again.
        m_state.characters.mutate([](auto &) {});
    });
    connect(m_priceSource, &QComboBox::activated, this, &GeneralSettingsTab::priceSourceChosen);
    connect(m_warnClone, &QCheckBox::clicked, this, [](bool on) {
        platform::Settings().setValue(QString::fromLatin1(WarnNoTrainingCloneKey), on);
    });

    // It is created after every widget pointer is set, so render never reads a null member,
    // however soon the observer calls it.
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

GeneralSettingsTab::~GeneralSettingsTab() = default;

// An empty QSize until render first runs; after that the width is always SettingsTabWidth.
QSize GeneralSettingsTab::tabSize() const
{
    return m_size;
}

void GeneralSettingsTab::render()
{
    const staticdata::FuzzworkService &fuzzwork = m_state.fuzzwork();
    const staticdata::SDEService &sde = m_state.sde();
    // A stored source that no choice carries leaves the index at -1, which counts as not Fuzzwork
    // and hides the Fuzzwork block.
    const bool fuzzworkChosen = m_priceSource->currentIndex() >= 0
        && priceSourceChoices().at(static_cast<std::size_t>(m_priceSource->currentIndex())).value == QStringLiteral("fuzzwork");

    m_fuzzworkBlock->setVisible(fuzzworkChosen);
    const bool updating = fuzzwork.isUpdating();
    m_fuzzworkIdle->setVisible(!updating);
    m_fuzzworkUpdating->setVisible(updating);
    m_fuzzworkLastUpdated->setText(fuzzworkLastUpdatedText(fuzzwork.lastImportedDate()));
    m_fuzzworkStatus->setText(fuzzworkUpdatingText(fuzzwork.statusMessage()));
    // progress is scaled to the bar's 0..1000 range, so a progress of 0.4237 shows as 423.
    m_fuzzworkProgress->setValue(static_cast<int>(fuzzwork.progress() * 1000));
    const std::optional<QString> error = fuzzwork.error();
    // The error line takes space only while the service reports an error; otherwise it is hidden
    // and cleared.
    m_fuzzworkError->setVisible(error.has_value());
    m_fuzzworkError->setText(error.value_or(QString()));

    const bool downloading = sde.isDownloading();
    m_sdeIdle->setVisible(!downloading);
    m_sdeDownloading->setVisible(downloading);
    m_sdeStatus->setText(sde.statusMessage());
    m_sdeProgress->setValue(static_cast<int>(sde.progress() * 1000));

    // With a download running and Fuzzwork chosen the height is 470 + 20 + 120 = 610.
    // tabSizeChanged fires only when this differs from the last size, not on every render.
    const QSize size(SettingsTabWidth, generalTabHeight(downloading, fuzzworkChosen));
    if (size != m_size) {
        m_size = size;
        emit tabSizeChanged();
    }
}

void GeneralSettingsTab::demoToggled(bool on)
{
    platform::Settings().setValue(QString::fromLatin1(DemoModeKey), on);
    m_state.setDemoMode(on);
}

void GeneralSettingsTab::priceSourceChosen(int index)
{
    const QString chosen = priceSourceChoices().at(static_cast<std::size_t>(index)).value;
    platform::Settings settings;
    // The old value is read before the new one is written. With nothing stored it counts as "esi",
    // so picking ESI on a fresh setup, or picking the current source again, reloads nothing.
    const bool changed = settings.text(QString::fromLatin1(PriceSourceKey), QStringLiteral("esi")) != chosen;
    settings.setValue(QString::fromLatin1(PriceSourceKey), chosen);
    // Rendered at once, so the Fuzzwork block shows or hides with the pick itself and does not
    // wait for the observer.
    render();
    if (changed)
        runToEnd(reloadPrices(&m_state));
}

void GeneralSettingsTab::updateNowClicked()
{
    // The task gets the service owned by the state, not this tab, so it keeps running after the
    // tab is destroyed.
    runToEnd(updateAggregate(&m_state.fuzzwork()));
}

void GeneralSettingsTab::redownloadClicked()
{
    // An empty prompt, for example one set through setRedownloadPrompt, makes the button do
    // nothing.
    if (!m_prompt)
        return;
    // The download belongs to the state, not to this tab: it runs even if the tab is gone by the answer.
    m_prompt(this, [sde = &m_state.sde()] { runToEnd(redownloadStaticData(sde)); });
}

} // namespace views::settings
