/*
 * Builds the overview tab for one character: a refresh toolbar above a scrolling page that is
 * emptied and refilled on every render. A ScreenObserver calls render. setCharacter and a
 * one-minute timer ask it to render now, and hiding the tab marks it stale. fillPage stacks the
 * header, the capability badges, the four summary cards in an OverviewCardGrid, the implants card
 * once the character's information is present, and the identity rows. Showing the tab, or
 * switching character while it is visible, starts the information and skills loads if the
 * information is absent.
 */
#include "views/overview/OverviewTab.h"

#include <algorithm>
#include <chrono>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include "app/AppState.h"
#include "common/NumberText.h"
#include "common/Observation.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "staticdata/SDEService.h"
#include "views/kit/BadgeView.h"
#include "views/kit/CardView.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/RefreshControl.h"
#include "views/kit/ScreenObserver.h"
#include "views/kit/ScreenParts.h"
#include "views/overview/OverviewCards.h"
#include "views/overview/OverviewLayout.h"
#include "views/overview/OverviewValues.h"

namespace views {

namespace {

using overview::TextRole;

// Runs the character's information and skills loads side by side and waits for
// both; the loaders catch their own failures, so nothing reaches the caller.
QCoro::Task<> loadInfoAndSkills(app::AppState &state, records::EVECharacter character)
{
    // Both tasks are created before either is awaited. The whole wait therefore lasts about as
    // long as the slower load, not the two added together.
    auto info = state.loadInfo(character);
    auto skills = state.loadSkills(character);
    co_await std::move(info);
    co_await std::move(skills);
}

// The portrait: rounded, with a soft shadow, a placeholder symbol until a picture.
class Portrait final : public QWidget
{
public:
    explicit Portrait(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(108, 108); // 100 and room for the shadow
    }
    void setPicture(const QPixmap &picture)
    {
        m_picture = picture;
        update();
    }

protected:
    // The shadow is four rings drawn from the outermost inwards, each 1 point smaller. Their alpha
    // values are 84/(i*3) in integer division: 7, 9, 14 and 28. Where the rings overlap, the
    // darkness adds up, so the shadow is densest next to the frame.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF frame(4, 4, 100, 100);
        for (int i = 4; i >= 1; --i) {
            QPainterPath shadow;
            shadow.addRoundedRect(frame.adjusted(-i, -i, i, i), 12 + i, 12 + i);
            painter.fillPath(shadow, QColor(0, 0, 0, 84 / (i * 3)));
        }
        QPainterPath clip;
        clip.addRoundedRect(frame, 12, 12);
        // The tile is filled with the window colour before clipping. A transparent portrait, or
        // the faded placeholder, then sits on an opaque square rather than on the shadow.
        painter.fillPath(clip, palette().color(QPalette::Window));
        painter.setClipPath(clip);
        if (!m_picture.isNull()) {
            // The picture is scaled to cover the frame and then centred. A 256×128 picture becomes
            // 200×100, and the rounded clip trims 50 points from each side.
            const QSizeF filled = QSizeF(m_picture.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawPixmap(QRectF(frame.center() - QPointF(filled.width() / 2, filled.height() / 2), filled),
                               m_picture, QRectF(m_picture.rect()));
            return;
        }
        // With no picture, a 60×60 person symbol is drawn in the frame's centre at 55% opacity.
        const QPixmap symbol = overview::symbol(QStringLiteral("person.circle.fill")).pixmap(QSize(60, 60));
        painter.setOpacity(0.55);
        painter.drawPixmap(QRectF(frame.center() - QPointF(30, 30), QSizeF(60, 60)), symbol, QRectF(symbol.rect()));
    }

private:
    QPixmap m_picture;
};

// A one-line label that ends in "…" when it is given less than its text needs, so a
// long name in a narrow window reads as cut short rather than cut through.
class ElidedLabel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        // The text is elided to the contents width and drawn left-aligned with the palette's
        // WindowText colour. The label's own alignment and text format do not apply here.
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

} // namespace

// The refresh control is given the key "overview", a busy test that reads the character's
// isLoadingInfo flag, and loadInfoAndSkills as the action it runs.
OverviewTab::OverviewTab(app::AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_refresh(new RefreshControl(
          state, QStringLiteral("overview"), [](const app::AppState &s, qint64 id) { return s.isLoadingInfo.flag(id); },
          loadInfoAndSkills, this))
    , m_scroll(new QScrollArea(this))
    , m_page(new QWidget)
    , m_tick(new QTimer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addLayout(toolbarRow(m_refresh));

    // The page follows the viewport's width and the horizontal bar is off. A narrow window
    // therefore makes the card grid drop to one column and names elide, rather than scroll
    // sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One page for the tab's life: a redraw replaces its parts, so the reading position
    // stays where the reader left it.
    m_page->setObjectName(QStringLiteral("overviewPage"));
    auto *pageLayout = new QVBoxLayout(m_page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    m_scroll->setWidget(m_page);
    layout->addWidget(m_scroll, 1);

    // The timer fires every minute while the tab is shown and asks for an immediate render, so
    // values that depend on the clock move on without any data change.
    m_tick->setInterval(60'000);
    m_tick->setTimerType(Qt::PreciseTimer);
    connect(m_tick, &QTimer::timeout, this, [this] { m_observer->renderNow(); });

    // The observer is created last, after everything render reaches, and its callback is render.
    m_observer = std::make_unique<ScreenObserver>(this, [this] { render(); });
}

OverviewTab::~OverviewTab() = default;

// The clone group collapses only when a different character is handed over. Handing over the same
// character again keeps the reader's choice.
void OverviewTab::setCharacter(const records::EVECharacter &character)
{
    const bool other = character.id != m_character.id;
    m_character = character;
    if (other)
        m_clonesExpanded = false;
    m_refresh->setCharacter(character);
    m_observer->renderNow();
    // A new character handed over while the page is on screen gets its missing
    // data loaded too, not only one that is shown afresh.
    if (other && isVisible())
        loadIfNeeded();
}

void OverviewTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer runs only while the tab is visible. hideEvent stops it.
    m_tick->start();
    loadIfNeeded();
}

void OverviewTab::hideEvent(QHideEvent *event)
{
    m_tick->stop();
    // What the page shows counts with the clock: the next showing renders afresh.
    m_observer->markStale();
    QWidget::hideEvent(event);
}

void OverviewTab::loadIfNeeded()
{
    // A look, not a subscription: this runs inside the render that shows the page, and
    // the loads read before their first wait.
    const common::ObservationScope look;
    // A character that is unset, or whose information is already stored, starts no load. Skills
    // are not checked, because they load with the information.
    if (m_character.id == 0 || m_state.charInfo.contains(m_character.id))
        return;
    runDetached(loadInfoAndSkills(m_state, m_character), &m_state);
}

void OverviewTab::render()
{
    // No page before the first character is handed over (a turn after the detail view
    // shows): it would only ask the image server for the portrait of character 0.
    if (m_character.id == 0)
        return;
    // No part redraws the page from inside its own handlers, so they can go at once.
    refillPage(m_page, [this] { fillPage(static_cast<QVBoxLayout *>(m_page->layout())); });
}

void OverviewTab::fillPage(QVBoxLayout *layout)
{
    // The time is read once, and that same instant goes to every card, so all of them count from
    // it.
    const QDateTime now = m_state.clock().now();
    const qint64 id = m_character.id;
    // The header and the identity rows use this record, while lookups in the state use the stored
    // character's id.
    const records::EVECharacter live = liveCharacter(m_state.characters.get(), m_character);
    QWidget *page = m_page;

    // Header.
    auto *header = buildHeader(live);
    header->setParent(page);
    layout->addWidget(header);

    // Capability badges.
    if (QWidget *badges = buildBadgeRow()) {
        badges->setParent(page);
        layout->addWidget(badges);
    }
    layout->addWidget(divider(Qt::Horizontal, page));

    // The four summary cards.
    auto *gridHolder = new QWidget(page);
    auto *gridLayout = new QVBoxLayout(gridHolder);
    gridLayout->setContentsMargins(16, 14, 16, 0);
    auto *grid = new OverviewCardGrid(gridHolder);
    grid->setObjectName(QStringLiteral("overviewCardGrid"));
    // All four cards always appear. The grid decides whether they form one column or two rows of
    // two.
    grid->setCards({
        new InfoCard(QStringLiteral("Skills"), Qt::AlignLeft | Qt::AlignTop, overviewSkillsCard(m_state, id, now)),
        new InfoCard(QStringLiteral("Active Ship"), Qt::AlignLeft | Qt::AlignTop, overviewShipCard(m_state, id)),
        new InfoCard(QStringLiteral("Wealth"), Qt::AlignLeft | Qt::AlignTop, overviewWealthCard(m_state, id)),
        new InfoCard(QStringLiteral("Evermarks & Daily Goals"), Qt::AlignCenter, overviewEvermarksCard(m_state, id)),
    });
    gridLayout->addWidget(grid);
    layout->addWidget(gridHolder);

    // Implants and jump clones, once the character's information is in.
    if (const auto *info = m_state.charInfo.find(id)) {
        // The setting is read again on every render, so a change shows on the next redraw. It
        // defaults to false.
        const bool warn = platform::Settings().boolean(QStringLiteral("warnNoTrainingClone"), false);
        // The callback only records the group's state for the next render; it does not redraw. The
        // QPointer keeps a click that arrives after the tab is gone from writing into a destroyed
        // tab.
        QPointer<OverviewTab> self(this);
        QWidget *content = overviewImplantsCard(m_state, id, *info, now, warn, m_clonesExpanded, [self](bool open) {
            if (self)
                self->m_clonesExpanded = open;
        });
        auto *holder = new QWidget(page);
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(16, 14, 16, 0);
        holderLayout->addWidget(new InfoCard(QStringLiteral("Active Implants"), Qt::AlignLeft | Qt::AlignTop, content));
        layout->addWidget(holder);
    }

    // Identity.
    auto *identity = new InfoGrid;
    for (const auto &row : identityRows(live))
        identity->addRow(row.label, row.value, Tint::of(NamedColour::Label));
    auto *identityHolder = new QWidget(page);
    auto *identityLayout = new QVBoxLayout(identityHolder);
    identityLayout->setContentsMargins(16, 14, 16, 0);
    identityLayout->addWidget(new InfoCard(std::nullopt, Qt::AlignLeft | Qt::AlignTop, identity));
    layout->addWidget(identityHolder);

    // The closing spacing and stretch keep the cards at the top when the page is taller than its
    // content.
    layout->addSpacing(24);
    layout->addStretch(1);
}

QWidget *OverviewTab::buildHeader(const records::EVECharacter &live)
{
    // The header reads the clock itself, for the fatigue badge, rather than taking fillPage's
    // instant.
    const QDateTime now = m_state.clock().now();
    auto *header = new QWidget;
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(16);

    // Reading the loader inside the render registers the pictures, so the page is
    // drawn again when one arrives.
    ImageLoader &images = ImageLoader::of(m_state);
    auto *portrait = new Portrait(header);
    // If the loader has no picture yet, the portrait keeps its placeholder symbol.
    if (const QImage picture = images.image(live.portraitURL()); !picture.isNull())
        portrait->setPicture(QPixmap::fromImage(picture));
    layout->addWidget(portrait, 0, Qt::AlignVCenter);

    auto *names = new QWidget(header);
    auto *namesLayout = new QVBoxLayout(names);
    namesLayout->setContentsMargins(0, 0, 0, 0);
    namesLayout->setSpacing(3);
    auto *nameRow = new QWidget(names);
    auto *nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(8);
    QLabel *name = new ElidedLabel(nameRow);
    name->setTextFormat(Qt::PlainText);
    name->setText(live.name);
    name->setFont(overview::font(TextRole::Title, QFont::Bold));
    setLabelColour(name, overview::colour(NamedColour::Label, nameRow));
    name->setObjectName(QStringLiteral("overviewName"));
    // Names are clipped in a narrow window rather than holding it open.
    name->setMinimumWidth(60);
    nameLayout->addWidget(name, 0, Qt::AlignBaseline);
    const auto *fatigue = m_state.charFatigue.find(m_character.id);
    // The stored fatigue record is copied into an optional, so the same value both decides whether
    // the badge shows and is handed to the badge.
    const std::optional<records::EVECharacterFatigue> record = fatigue ? std::optional(*fatigue) : std::nullopt;
    if (fatigueBadgeShown(record, now)) {
        // The badge gets a way to read the state's clock itself, so it can keep counting between
        // renders. The state's clock must therefore outlive the badge.
        const platform::Clock *clock = &m_state.clock();
        nameLayout->addWidget(new JumpFatigueBadge(*record, QColor::fromRgbF(0.55f, 0.78f, 1.0f),
                                                   [clock] { return clock->now(); }, nameRow),
                              0, Qt::AlignVCenter);
    }
    nameLayout->addStretch(1);
    namesLayout->addWidget(nameRow);
    // The corporation and alliance lines appear only when their names are known. A minimum width
    // of 40 lets them shrink with the window.
    if (live.corporationName) {
        QLabel *corporation = styledLabel(*live.corporationName, TextRole::Subheadline,
                                          Tint::of(NamedColour::Secondary), QFont::Normal, names);
        corporation->setMinimumWidth(40);
        namesLayout->addWidget(corporation);
    }
    if (live.allianceName) {
        QLabel *alliance = styledLabel(*live.allianceName, TextRole::Caption, Tint::of(NamedColour::Tertiary),
                                       QFont::Normal, names);
        alliance->setMinimumWidth(40);
        namesLayout->addWidget(alliance);
    }
    layout->addWidget(names, 1, Qt::AlignVCenter);

    // The security column appears only when a status is known. The number is shown to one decimal
    // and tinted by securityTint.
    if (live.securityStatus) {
        auto *security = new QWidget(header);
        auto *securityLayout = new QVBoxLayout(security);
        securityLayout->setContentsMargins(0, 0, 8, 0);
        securityLayout->setSpacing(2);
        securityLayout->addWidget(styledLabel(common::formatNumber(*live.securityStatus, 1), TextRole::Title2,
                                              securityTint(*live.securityStatus), QFont::Bold, security),
                                  0, Qt::AlignHCenter);
        securityLayout->addWidget(styledLabel(QStringLiteral("Sec Status"), TextRole::Caption2,
                                              Tint::of(NamedColour::Tertiary), QFont::Normal, security),
                                  0, Qt::AlignHCenter);
        layout->addWidget(security, 0, Qt::AlignVCenter);
    }

    auto *logos = new QWidget(header);
    auto *logosLayout = new QVBoxLayout(logos);
    logosLayout->setContentsMargins(0, 0, 0, 0);
    logosLayout->setSpacing(4);
    // Each logo starts with its fallback symbol. A picture is applied only when there is a URL and
    // the loader already holds the image for it.
    const auto addLogo = [&](const std::optional<QUrl> &url, const QString &fallback) {
        auto *logo = new LogoImage(url, fallback, logos);
        if (url) {
            if (const QImage picture = images.image(*url); !picture.isNull())
                logo->setPicture(QPixmap::fromImage(picture));
        }
        logosLayout->addWidget(logo, 0, Qt::AlignHCenter);
    };
    // The alliance logo is stacked above the corporation logo.
    addLogo(live.allianceLogoURL(), QStringLiteral("shield"));
    addLogo(live.corporationLogoURL(), QStringLiteral("building.2"));
    layout->addWidget(logos, 0, Qt::AlignVCenter);
    return header;
}

QWidget *OverviewTab::buildBadgeRow()
{
    const auto *skills = m_state.skillsData.find(m_character.id);
    if (!skills)
        return nullptr;
    const auto badges = capabilityBadges(skills->skills, m_state.sde().tables().typeInfo());
    if (badges.empty())
        return nullptr;

    // The same badges are built twice, once with labels and once as icons only. adjustSize settles
    // each row's size before the fit row measures it.
    const auto row = [&](bool iconOnly) {
        auto *line = new QWidget;
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(6);
        for (const auto badge : badges)
            lineLayout->addWidget(capabilityBadgeView(badge, iconOnly, line));
        line->adjustSize();
        return line;
    };
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("overviewBadgeRow"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(20, 0, 20, 14);
    layout->setSpacing(6);
    auto *fit = new OverviewFitRow(row(false), row(true), holder);
    fit->setObjectName(QStringLiteral("overviewBadgeFit"));
    // A stretch of 1 gives the fit row the full width between the margins, so its own resize
    // decides which row shows.
    layout->addWidget(fit, 1);
    return holder;
}

} // namespace views
