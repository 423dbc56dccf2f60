/*
 * Builds the widgets of the character overview's cards from AppState: skills and training, ship
 * and location, wealth with a ring chart, evermarks with daily goal progress, and implants with a
 * collapsible jump clone list. Each builder makes a fresh, parentless widget tree from the state
 * at call time. A card therefore shows new data only when it is built again. The one exception is
 * the clone jump countdown, which keeps the application clock and a timer of its own. Texts and
 * case choices come from the helper functions called here; this code arranges them into layouts.
 */
#include "views/overview/OverviewCards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "records/AssetValuation.h"
#include "common/NumberText.h"
#include "records/SkillTexts.h"
#include "staticdata/SDEService.h"
#include "views/kit/BadgeView.h"
#include "views/kit/CardView.h"
#include "views/overview/OverviewValues.h"
#include "views/kit/RingChart.h"

namespace views {

namespace {

using overview::TextRole;

// A zero-margin vertical layout installed on the widget. Nearly every block of the cards is one.
QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A parentless box with a 16-pixel spinner at its top left and stretch below, so it sits where a
// card's figure would.
QWidget *spinnerOnly()
{
    auto *box = new QWidget;
    auto *layout = column(box, 0);
    layout->addWidget(new BusySpinner(16, box), 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    return box;
}

// What a card built on the character's information shows while it has none: a
// spinner only while a load runs; after a failed or never-started load, the empty value.
QWidget *withoutInfo(const app::AppState &state, qint64 id)
{
    // The loading flag alone decides. Callers reach this only after finding no stored info, so a
    // finished load that stored nothing also shows the dash.
    if (state.isLoadingInfo.flag(id))
        return spinnerOnly();
    auto *box = new QWidget;
    auto *layout = column(box, 0);
    // A secondary-tinted dash stands in for the value, like the Skills card's figure without skill
    // data.
    layout->addWidget(styledLabel(QStringLiteral("-"), TextRole::Title2, Tint::of(NamedColour::Secondary), QFont::Normal, box),
                      0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    return box;
}

// A big figure above its caption, as the Skills and Wealth cards open.
void addFigure(QVBoxLayout *layout, QWidget *parent, const QString &figure, const Tint &tint, const QString &caption)
{
    // Figure and caption sit 1 pixel apart in their own column, so the card's wider spacing does
    // not separate them.
    auto *block = new QWidget(parent);
    auto *inner = column(block, 1);
    inner->addWidget(styledLabel(figure, TextRole::Title2, tint, QFont::Bold, block));
    inner->addWidget(styledLabel(caption, TextRole::Caption2, Tint::of(NamedColour::Tertiary), QFont::Normal, block));
    layout->addWidget(block);
}

// "Training Rate" on the left; the booster capsule and the rate on the right.
QWidget *trainingRateRow(double spPerHour, const std::optional<planning::ActiveBoosterInfo> &booster, QWidget *parent)
{
    // The stretch pushes the capsule and rate to the trailing edge, and the 8-pixel spacing keeps
    // them off the label on a narrow card.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(styledLabel(QStringLiteral("Training Rate"), TextRole::Caption,
                                  Tint::of(NamedColour::Secondary), QFont::Normal, row));
    layout->addSpacing(8);
    layout->addStretch(1);
    // Orange marks a rate shown with a booster, matching the capsule. Without a booster the rate
    // uses the normal label tint.
    const Tint rateTint = booster ? Tint::of(NamedColour::Orange) : Tint::of(NamedColour::Label);
    if (booster) {
        const QColor orange = overview::colour(NamedColour::Orange, parent);
        CapsuleBadge::Look look{orange, overview::font(TextRole::Caption2, QFont::DemiBold), 6, 2};
        layout->addWidget(new CapsuleBadge(look, QIcon(), {}, boosterLabel(*booster), row));
    }
    layout->addWidget(styledLabel(rateText(spPerHour), TextRole::Caption, rateTint, QFont::Normal, row));
    return row;
}

} // namespace

// Reads skills, queue, attributes and implants for the id; a missing piece drops only its own
// rows. Example: skills with unallocatedSP 0 show no Unallocated row. No current item at now shows
// "Training Inactive" and no rate row.
QWidget *overviewSkillsCard(const app::AppState &state, qint64 id, const QDateTime &now)
{
    auto *card = new QWidget;
    auto *layout = column(card, 8);
    const auto *skills = state.skillsData.find(id);
    const bool hasSkills = skills != nullptr;
    addFigure(layout, card, hasSkills ? records::formatSP(skills->totalSP) : QStringLiteral("-"),
              Tint::of(NamedColour::Label), QStringLiteral("Skill Points"));
    layout->addWidget(divider(Qt::Horizontal, card));
    if (hasSkills && skills->unallocatedSP > 0) {
        layout->addWidget(new BioRow(QStringLiteral("Unallocated SP"), records::formatSP(skills->unallocatedSP),
                                     Tint::of(NamedColour::Label), card));
    }

    const auto &queue = state.skillQueue.of(id);
    // The caller's now decides both the current item here and the booster check below, so the two
    // agree on one moment.
    const auto item = currentTrainingItem(queue, now);
    if (!item) {
        layout->addWidget(new BioRow(QStringLiteral("Training"), QStringLiteral("Inactive"),
                                     Tint::of(NamedColour::Secondary), card));
    } else {
        layout->addWidget(new BioRow(QStringLiteral("Training"), trainingText(*item), Tint::of(NamedColour::Label),
                                     card));
        const auto *found = state.charAttrs.find(id);
        // Copied into an optional so trainingSPPerHour can be called without attributes; that
        // helper decides whether any rate exists.
        const std::optional<records::EVECharacterAttributes> attributes =
            found ? std::optional(*found) : std::nullopt;
        // No rate means no Training Rate row, even while the Training row names an item.
        if (const auto rate = trainingSPPerHour(item, attributes)) {
            std::optional<planning::ActiveBoosterInfo> booster;
            // Booster detection needs attributes and a non-empty queue. Otherwise booster stays
            // empty and the rate shows in the plain tint with no capsule.
            if (attributes && !queue.empty()) {
                const auto &tables = state.sde().tables();
                // The breakdown's base-with-implants and booster bonus, with the queue and the
                // skill attribute table, are what detectActiveBooster works from.
                const auto breakdown = planning::attributeBreakdown(
                    attributeSet(*attributes), state.charImplants.of(id), tables);
                booster = planning::detectActiveBooster(queue, attributeSet(*attributes), breakdown.baseWithImplants,
                                                        breakdown.boosterBonus, tables.skillAttrs(), now);
            }
            layout->addWidget(trainingRateRow(*rate, booster, card));
        }
    }
    layout->addStretch(1);
    return card;
}

// Without stored character info the whole card is the spinner or dash from withoutInfo.
QWidget *overviewShipCard(const app::AppState &state, qint64 id)
{
    const auto *info = state.charInfo.find(id);
    if (!info)
        return withoutInfo(state, id);

    auto *card = new QWidget;
    auto *layout = column(card, 8);
    auto *ship = new QWidget(card);
    auto *shipLayout = column(ship, 1);
    QLabel *type = styledLabel(info->shipTypeName, TextRole::Title2, Tint::of(NamedColour::Label), QFont::Bold, ship);
    type->setWordWrap(true);
    // Wraps the type name but caps the label at two lines plus 2 pixels, so a third line is
    // clipped. Example: a line spacing of 17 caps the height at 36.
    type->setMaximumHeight(type->fontMetrics().lineSpacing() * 2 + 2);
    shipLayout->addWidget(type);
    // The italic ship name line appears only when shipNameLine yields one.
    if (const auto name = shipNameLine(*info)) {
        QLabel *own = styledLabel(*name, TextRole::Caption, Tint::of(NamedColour::Secondary), QFont::Normal, ship);
        QFont f = own->font();
        f.setItalic(true);
        own->setFont(f);
        shipLayout->addWidget(own);
    }
    layout->addWidget(ship);
    layout->addWidget(divider(Qt::Horizontal, card));
    // The label, value and tint of the location row all come from locationRow, rather than a fixed
    // "Location" caption.
    const BioRowText location = locationRow(*info);
    layout->addWidget(new BioRow(location.label, location.value, location.tint, card));
    layout->addWidget(new BioRow(QStringLiteral("System"), info->solarSystemName, Tint::of(NamedColour::Label), card));
    layout->addWidget(new BioRow(QStringLiteral("Region"), info->regionName, Tint::of(NamedColour::Label), card));
    layout->addStretch(1);
    return card;
}

// Total wealth is the wallet balance plus the priced value of the stored assets; without stored
// assets the asset part counts as 0. Example: balance 1.5e9 and assets valued at 3.0e9 give a
// 4.5e9 figure, tinted red only when the sum is negative.
QWidget *overviewWealthCard(const app::AppState &state, qint64 id)
{
    const auto *info = state.charInfo.find(id);
    if (!info)
        return withoutInfo(state, id);

    const std::vector<records::EVEAsset> *assets = state.assets.find(id);
    // Prices are one store for all characters, read without an id.
    const auto &prices = state.assetMarketPrices.get();
    const double value = assets ? records::assetValue(*assets, prices) : 0.0;
    const double total = info->walletBalance + value;

    auto *card = new QWidget;
    auto *layout = column(card, 8);
    addFigure(layout, card, common::compactNumber(total),
              total < 0 ? Tint::of(NamedColour::Red) : Tint::of(NamedColour::Label), QStringLiteral("Total Wealth"));

    // The breakdown shows only when wealthBreakdownShown accepts the assets and prices. Otherwise
    // a spinner row may stand in while prices load.
    const bool breakdown = wealthBreakdownShown(assets, prices);
    if (breakdown) {
        layout->addWidget(divider(Qt::Horizontal, card));
        auto *row = new QWidget(card);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        // Entries come from the wallet and asset value and are then filtered. Each shown entry
        // becomes both a ring sector and a legend line in the same colour, so the two always
        // match.
        const auto shown = shownWealthEntries(wealthEntries(info->walletBalance, value));
        auto *ring = new RingChart(80, 0.52, 2, 4, row);
        std::vector<RingChart::Sector> sectors;
        auto *legend = new QWidget(row);
        auto *legendLayout = column(legend, 5);
        for (const auto &entry : shown) {
            const QColor colour = overview::colour(entry.tint, card);
            sectors.push_back({entry.value, colour});
            auto *line = new QWidget(legend);
            auto *lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(0, 0, 0, 0);
            lineLayout->setSpacing(6);
            // A 7-pixel RingChart holding one full sector serves as the legend's colour dot.
            auto *dot = new RingChart(7, 0, 0, 0, line);
            dot->setSectors({{1, colour}});
            lineLayout->addWidget(dot, 0, Qt::AlignVCenter);
            lineLayout->addWidget(
                styledLabel(entry.name, TextRole::Caption, Tint::of(NamedColour::Secondary), QFont::Normal, line));
            lineLayout->addStretch(1);
            lineLayout->addWidget(styledLabel(common::compactNumber(entry.value), TextRole::Caption,
                                              Tint::of(NamedColour::Label), QFont::Normal, line));
            legendLayout->addWidget(line);
        }
        // Set once all entries are gathered, so the sectors follow the legend's order.
        ring->setSectors(std::move(sectors));
        rowLayout->addWidget(ring, 0, Qt::AlignVCenter);
        rowLayout->addWidget(legend, 1, Qt::AlignVCenter);
        layout->addWidget(row);
    } else if (priceLoadingShown(breakdown, state.isLoadingAssetPrices.get())) {
        layout->addWidget(divider(Qt::Horizontal, card));
        auto *row = new QWidget(card);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(styledLabel(QStringLiteral("Asset Value"), TextRole::Caption,
                                         Tint::of(NamedColour::Secondary), QFont::Normal, row));
        rowLayout->addStretch(1);
        rowLayout->addWidget(new BusySpinner(12, row));
        layout->addWidget(row);
    }
    layout->addStretch(1);
    return card;
}

// Two halves of equal stretch, split by a vertical divider: the balance on the left, the month's
// goal ring and count on the right. Missing data never removes a half; it shows a spinner or dash
// in place of its value.
QWidget *overviewEvermarksCard(const app::AppState &state, qint64 id)
{
    const bool loading = state.isLoadingEvermarks.flag(id);
    const auto *points = state.evermarks.find(id);
    // Copied into an optional so evermarksText can tell a missing balance apart; when that helper
    // gives no text, a spinner takes its place.
    const std::optional<qint64> evermarks = points ? std::optional(*points) : std::nullopt;
    const auto *progress = state.dailyGoalProgress.find(id);
    const bool hasProgress = progress != nullptr;

    auto *card = new QWidget;
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Left: the balance.
    auto *left = new QWidget(card);
    auto *leftLayout = column(left, 8);
    leftLayout->addWidget(cardHeading(QStringLiteral("Evermarks"), left));
    leftLayout->addStretch(1);
    auto *valueRow = new QWidget(left);
    auto *valueLayout = new QHBoxLayout(valueRow);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->setSpacing(10);
    auto *mark = new QLabel(valueRow);
    // Rendered at 28 pixels times the device pixel ratio and shown scaled into 28 by 28, so the
    // mark stays sharp on dense screens. Example: a ratio of 2 renders it at 56 by 56.
    mark->setPixmap(overview::image(QStringLiteral("evermark")).pixmap(QSize(28, 28) * card->devicePixelRatioF()));
    mark->setFixedSize(28, 28);
    mark->setScaledContents(true);
    valueLayout->addWidget(mark);
    if (const auto text = evermarksText(evermarks, loading))
        valueLayout->addWidget(styledLabel(*text, TextRole::Title, Tint::of(NamedColour::Label), QFont::Bold, valueRow));
    else
        valueLayout->addWidget(new BusySpinner(16, valueRow));
    leftLayout->addWidget(valueRow, 0, Qt::AlignHCenter);
    leftLayout->addStretch(1);
    layout->addWidget(left, 1);

    layout->addSpacing(8);
    layout->addWidget(divider(Qt::Vertical, card));
    layout->addSpacing(8);

    // Right: the month's daily goals.
    auto *right = new QWidget(card);
    auto *rightLayout = column(right, 8);
    rightLayout->addWidget(cardHeading(QStringLiteral("Daily Goal Completion"), right));
    rightLayout->addStretch(1);
    auto *goalRow = new QWidget(right);
    auto *goalLayout = new QHBoxLayout(goalRow);
    goalLayout->setContentsMargins(0, 0, 0, 0);
    goalLayout->setSpacing(14);
    // Without progress the counts are default-built and no ring is made. dailyGoalLine then picks
    // the line from the progress and loading flags.
    const auto counts = hasProgress ? dailyGoalCounts(progress->completed, progress->elapsed) : DailyGoalCounts{};
    if (hasProgress) {
        auto *ring = new RingChart(56, 0.55, 2, 0, goalRow);
        QColor leftColour = overview::colour(NamedColour::Secondary, card);
        // The remaining sector uses the secondary colour at a fifth of its alpha, a faint track
        // behind the accent. Example: done 12 and left 18 give sectors of 12 and 18, so the accent
        // covers 40% of the ring.
        leftColour.setAlphaF(leftColour.alphaF() * 0.2f);
        ring->setSectors({{static_cast<double>(counts.done), overview::colour(NamedColour::Accent, card)},
                          {static_cast<double>(counts.left), leftColour}});
        goalLayout->addWidget(ring);
    }
    auto *textBlock = new QWidget(goalRow);
    auto *textLayout = column(textBlock, 2);
    switch (dailyGoalLine(hasProgress, loading)) {
    case DailyGoalLine::Count: {
        auto *line = new QWidget(textBlock);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(3);
        // The bold done count and the smaller "/ total" share a baseline despite their different
        // text roles.
        lineLayout->addWidget(styledLabel(common::formatNumber(counts.done), TextRole::Title,
                                          Tint::of(NamedColour::Label), QFont::Bold, line),
                              0, Qt::AlignBaseline);
        lineLayout->addWidget(styledLabel(QStringLiteral("/ ") + common::formatNumber(counts.total()),
                                          TextRole::Callout, Tint::of(NamedColour::Secondary), QFont::Normal, line),
                              0, Qt::AlignBaseline);
        textLayout->addWidget(line, 0, Qt::AlignHCenter);
        break;
    }
    case DailyGoalLine::Spinner:
        textLayout->addWidget(new BusySpinner(16, textBlock), 0, Qt::AlignHCenter);
        break;
    case DailyGoalLine::Dash:
        textLayout->addWidget(styledLabel(QStringLiteral("-"), TextRole::Title, Tint::of(NamedColour::Secondary),
                                          QFont::Normal, textBlock),
                              0, Qt::AlignHCenter);
        break;
    }
    textLayout->addWidget(styledLabel(QStringLiteral("Completed this month"), TextRole::Caption2,
                                      Tint::of(NamedColour::Tertiary), QFont::Normal, textBlock),
                          0, Qt::AlignHCenter);
    goalLayout->addWidget(textBlock);
    rightLayout->addWidget(goalRow, 0, Qt::AlignHCenter);
    rightLayout->addStretch(1);
    layout->addWidget(right, 1);
    return card;
}

// The top section is one of three cases that implantSection picks from the active implant names,
// the jump clones and the warning flag. The jump clone block follows only when the character has
// clones. expanded sets the list's initial state, and toggled, when set, receives each new open
// state.
QWidget *overviewImplantsCard(const app::AppState &state, qint64 id, const records::EVECharacterInfo &info,
                              const QDateTime &now, bool warnNoTrainingClone, bool expanded,
                              std::function<void(bool)> toggled)
{
    const auto &typeInfo = state.sde().tables().typeInfo();
    const QStringList names = implantNames(state.charImplants.of(id), typeInfo);

    auto *card = new QWidget;
    auto *layout = column(card, 8);
    switch (implantSection(names, info.jumpClones, warnNoTrainingClone)) {
    case ImplantSection::Names: {
        auto *list = new QWidget(card);
        auto *listLayout = column(list, 4);
        for (const auto &name : names)
            listLayout->addWidget(styledLabel(name, TextRole::Callout, Tint::of(NamedColour::Label), QFont::Normal, list));
        layout->addWidget(list);
        break;
    }
    case ImplantSection::TrainingCloneWarning:
        layout->addWidget(styledLabel(QStringLiteral("You are not in a training clone!"), TextRole::Title3,
                                      Tint::of(NamedColour::Red), QFont::Bold, card));
        break;
    case ImplantSection::NoImplants:
        layout->addWidget(styledLabel(QStringLiteral("No implants fitted"), TextRole::Callout,
                                      Tint::of(NamedColour::Tertiary), QFont::Normal, card));
        break;
    }

    // With no jump clones the card ends after the implant section, with no divider or header.
    if (info.jumpClones.empty())
        return card;

    layout->addWidget(divider(Qt::Horizontal, card));
    auto *header = new QWidget(card);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(6);
    // The arrow and the labelled symbol both open and close the list.
    auto *disclosure = new QToolButton(header);
    disclosure->setObjectName(QStringLiteral("jumpCloneDisclosure"));
    disclosure->setCheckable(true);
    disclosure->setChecked(expanded);
    disclosure->setAutoRaise(true);
    disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // The stylesheet strips the button's frame and background, so only the arrow shows.
    disclosure->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    auto *title = new QToolButton(header);
    title->setAutoRaise(true);
    title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title->setIcon(overview::symbol(QStringLiteral("arrow.triangle.2.circlepath")));
    title->setIconSize(QSize(14, 14));
    // The count in brackets is the number of jump clones in the info.
    title->setText(QStringLiteral("Jump Clones (%1)").arg(info.jumpClones.size()));
    title->setFont(overview::font(TextRole::Callout));
    title->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
                             .arg(overview::colour(NamedColour::Secondary, card).name(QColor::HexArgb)));
    // A title click toggles the disclosure button, so the checked state and the arrow live in one
    // place and one handler below reacts.
    QObject::connect(title, &QToolButton::clicked, disclosure, &QToolButton::toggle);
    headerLayout->addWidget(disclosure);
    headerLayout->addWidget(title);
    // The countdown part appears only when nextCloneJumpAvailable gives a time from the info, the
    // skills and now.
    if (const auto next = nextCloneJumpAvailable(info, state.skillsData.of(id), now)) {
        // A middle dot separates the title from the countdown.
        const QChar dot(0x00B7);
        headerLayout->addWidget(styledLabel(QString(dot), TextRole::Callout, Tint::of(NamedColour::Tertiary),
                                            QFont::Normal, header));
        QLabel *countdown = styledLabel(QString(), TextRole::Callout, Tint::of(NamedColour::Tertiary), QFont::Normal,
                                        header);
        // The countdown runs on a minute timer of its own, so it moves even when nothing
        // else redraws the page; it reads the application's clock like the rest of it.
        const QDateTime target = *next;
        const platform::Clock *clock = &state.clock();
        // Captures the label, the clock and the target by value. It runs once right away, so the
        // label never starts empty.
        const auto update = [countdown, clock, target] {
            countdown->setText(QStringLiteral("Next clone jump available in ")
                               + cloneJumpCountdown(clock->now(), target));
        };
        update();
        // Parented to the countdown label, and the connection also uses the label as context. The
        // timer therefore stops and goes away with the card.
        auto *timer = new QTimer(countdown);
        // 60,000 ms: one tick a minute, so the countdown may lag by up to a minute.
        timer->setInterval(60'000);
        QObject::connect(timer, &QTimer::timeout, countdown, update);
        timer->start();
        headerLayout->addWidget(countdown);
    }
    headerLayout->addStretch(1);
    layout->addWidget(header);

    // Every clone row is built up front and the list is only shown or hidden, so a toggle rebuilds
    // nothing.
    auto *clones = new QWidget(card);
    clones->setObjectName(QStringLiteral("jumpCloneList"));
    auto *clonesLayout = column(clones, 10);
    clonesLayout->setContentsMargins(0, 6, 0, 0);
    for (const auto &clone : info.jumpClones) {
        auto *row = new QWidget(clones);
        auto *rowLayout = column(row, 4);
        auto *place = new QWidget(row);
        auto *placeLayout = new QHBoxLayout(place);
        placeLayout->setContentsMargins(0, 0, 0, 0);
        placeLayout->setSpacing(6);
        auto *icon = new QLabel(place);
        // The icon symbol is chosen from the clone's location type.
        icon->setPixmap(overview::symbol(cloneLocationSymbol(clone.locationType)).pixmap(QSize(14, 14)));
        placeLayout->addWidget(icon);
        placeLayout->addWidget(styledLabel(clone.locationName, TextRole::Callout, Tint::of(NamedColour::Label),
                                           QFont::Medium, place));
        placeLayout->addStretch(1);
        rowLayout->addWidget(place);
        const QStringList cloneNames = implantNames(clone.implants, typeInfo);
        auto *implants = new QWidget(row);
        auto *implantsLayout = column(implants, 2);
        // The 22-pixel left inset places the implant names under the place line, indented past its
        // icon.
        implantsLayout->setContentsMargins(22, 0, 0, 0);
        // A clone without implants gets a single "No implants" line; the loop below then adds
        // nothing.
        if (cloneNames.isEmpty()) {
            implantsLayout->addWidget(styledLabel(QStringLiteral("No implants"), TextRole::Caption,
                                                  Tint::of(NamedColour::Tertiary), QFont::Normal, implants));
        }
        for (const auto &name : cloneNames) {
            implantsLayout->addWidget(
                styledLabel(name, TextRole::Caption, Tint::of(NamedColour::Secondary), QFont::Normal, implants));
        }
        rowLayout->addWidget(implants);
        clonesLayout->addWidget(row);
    }
    clones->setVisible(expanded);
    layout->addWidget(clones);
    // The card is the connection's context, so the handler goes with the card. toggled is copied
    // in and called only when it holds a function.
    QObject::connect(disclosure, &QToolButton::toggled, card, [disclosure, clones, toggled](bool open) {
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        clones->setVisible(open);
        if (toggled)
            toggled(open);
    });
    return card;
}

} // namespace views
