/*
 * Builds the dialog presenting one optimisation snapshot. It has a title and summary, a scrolling
 * column with one card per segment, totals comparing current and optimised time, a hidden stale
 * note, and Cancel and Apply. The sheet keeps its own snapshot and the two callbacks passed in.
 * Apply calls onApply and acts on the ApplyOutcome. Stale keeps the sheet open and turns Apply
 * into a run-again button; the next press rejects the sheet and calls onRunAgain. Any other
 * outcome accepts.
 */
#include "views/plans/OptimizationSuggestionSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "planning/PlanEvaluation.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

namespace views::plans {

namespace {

using planning::PrecedingRemap;


// Same label factory as the other plan sheets: plainLabel followed by the style, level and weight.
QLabel *styled(const QString &text, style::TextStyle textStyle, style::Level level, QWidget *parent,
               QFont::Weight weight = QFont::Normal)
{
    QLabel *label = plainLabel(text, parent);
    style::apply(label, textStyle, level, weight);
    return label;
}

// A widget filling its rounded rectangle with one colour.
class RoundedFill final : public QWidget
{
public:
    // A negative radius asks for a capsule. paintEvent then uses half the current height, so the
    // ends stay round at any size.
    RoundedFill(QColor fill, qreal radius, QWidget *parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
        , m_radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        // For example, a 20-pixel-high capsule made with −1 is drawn with a radius of 10.
        const qreal radius = m_radius < 0 ? height() / 2.0 : m_radius;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }

private:
    QColor m_fill;
    qreal m_radius;
};

// Unused remaps get a faint secondary tint, bonus remaps orange and annual remaps blue. The alpha
// stays low so the label on top stays readable.
QColor capsuleColour(PrecedingRemap remap)
{
    switch (remap) {
    case PrecedingRemap::None:
        return style::withAlpha(style::foreground(style::Level::Secondary), 0.18);
    case PrecedingRemap::Bonus:
        return style::withAlpha(style::named(style::Named::Orange), 0.2);
    case PrecedingRemap::Annual:
        return style::withAlpha(style::named(style::Named::Blue), 0.2);
    }
    // Reached only for a value outside the enum; it returns an invalid colour.
    return {};
}

// The index must be within the snapshot's segments, since it indexes them directly. The first card
// shows a play symbol in the secondary colour; later cards show a cycle symbol in the accent
// colour.
QWidget *segmentCard(const OptimizationSnapshot &snapshot, std::size_t index, QWidget *parent)
{
    const planning::PlanSegment &segment = snapshot.result.segments[index];
    auto *card = new RoundedFill(style::withAlpha(style::foreground(style::Level::Secondary), 0.07), 8, parent);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *symbol = new QLabel(card);
    symbol->setPixmap(icons::tinted(index == 0 ? QStringLiteral("play.circle") : QStringLiteral("arrow.triangle.2.circlepath"),
                                    16, index == 0 ? style::foreground(style::Level::Secondary) : style::accent(),
                                    card->devicePixelRatioF()));
    header->addWidget(symbol);
    header->addWidget(styled(QStringLiteral("Segment %1").arg(index + 1), style::TextStyle::Callout,
                             style::Level::Primary, card, QFont::DemiBold));
    // Radius −1 turns the remap label's background into a capsule whose height follows the label.
    auto *capsule = new RoundedFill(capsuleColour(segment.precedingRemap), -1, card);
    auto *capsuleLayout = new QHBoxLayout(capsule);
    capsuleLayout->setContentsMargins(6, 1, 6, 1);
    QLabel *remap = styled(remapLabel(segment.precedingRemap, index), style::TextStyle::Caption2, style::Level::Primary,
                           capsule);
    remap->setObjectName(QStringLiteral("remapLabel"));
    capsuleLayout->addWidget(remap);
    header->addWidget(capsule);
    header->addStretch(1);
    QLabel *duration = styled(planning::formatShortDuration(segment.totalSeconds), style::TextStyle::Caption,
                              style::Level::Secondary, card);
    header->addWidget(duration);
    layout->addLayout(header);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    // Attributes appear in a fixed order: Perception, Willpower, Intelligence, Memory, Charisma.
    // Each is shown as its change from 17.
    const std::pair<const char *, qint64> values[] = {{"Per", segment.mapping.perception},
                                                      {"Wil", segment.mapping.willpower},
                                                      {"Int", segment.mapping.intelligence},
                                                      {"Mem", segment.mapping.memory},
                                                      {"Cha", segment.mapping.charisma}};
    for (const auto &[label, value] : values) {
        auto *pill = new RoundedFill(style::withAlpha(style::foreground(style::Level::Secondary), 0.1), 5, card);
        auto *pillLayout = new QVBoxLayout(pill);
        pillLayout->setContentsMargins(6, 2, 6, 2);
        pillLayout->setSpacing(0);
        pillLayout->addWidget(styled(QString::fromLatin1(label), style::TextStyle::Caption2, style::Level::Tertiary,
                                     pill),
                              0, Qt::AlignHCenter);
        QLabel *number = styled(mappingPillValue(value), style::TextStyle::Caption, style::Level::Primary, pill);
        pillLayout->addWidget(number, 0, Qt::AlignHCenter);
        pills->addWidget(pill);
    }
    pills->addStretch(1);
    layout->addLayout(pills);

    QLabel *range = styled(skillRangeText(snapshot, segment), style::TextStyle::Caption2, style::Level::Tertiary, card);
    range->setObjectName(QStringLiteral("rangeText"));
    range->setWordWrap(true);
    // The range is capped at two lines plus 2 pixels. Long ranges wrap onto a second line, and
    // anything longer is clipped instead of growing the card.
    range->setMaximumHeight(range->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(range);
    return card;
}

// A label pinned left and its value pinned right, with the stretch between them.
QHBoxLayout *totalsRow(QLabel *label, QLabel *value)
{
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(value);
    return row;
}

} // namespace

OptimizationSuggestionSheet::OptimizationSuggestionSheet(OptimizationSnapshot snapshot,
                                                         std::function<ApplyOutcome()> onApply,
                                                         std::function<void()> onRunAgain, QWidget *parent)
    : QDialog(parent)
    , m_snapshot(std::move(snapshot))
    , m_onApply(std::move(onApply))
    , m_onRunAgain(std::move(onRunAgain))
{
    setObjectName(QStringLiteral("optimizationSheet"));
    // The window title and the header label share the same text.
    setWindowTitle(sheetTitle(m_snapshot.result));
    setMinimumSize(520, 540);
    const auto &result = m_snapshot.result;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(24, 22, 24, 14);
    header->setSpacing(4);
    m_title = styled(sheetTitle(result), style::TextStyle::Title3, style::Level::Primary, this, QFont::Bold);
    m_title->setAlignment(Qt::AlignHCenter);
    m_summary = styled(summaryText(result, m_snapshot.bonusThresholdDays), style::TextStyle::Caption,
                       style::Level::Secondary, this);
    m_summary->setAlignment(Qt::AlignHCenter);
    m_summary->setWordWrap(true);
    header->addWidget(m_title);
    header->addWidget(m_summary);
    layout->addLayout(header);
    layout->addWidget(separatorLine(Qt::Horizontal, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("segments"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The segment list scrolls between 200 and 380 pixels tall. Many segments therefore scroll
    // instead of pushing the totals and buttons off the sheet.
    scroll->setMinimumHeight(200);
    scroll->setMaximumHeight(380);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *segments = new QWidget(scroll);
    auto *segmentsLayout = new QVBoxLayout(segments);
    segmentsLayout->setContentsMargins(18, 14, 18, 14);
    segmentsLayout->setSpacing(10);
    for (std::size_t i = 0; i < result.segments.size(); ++i)
        segmentsLayout->addWidget(segmentCard(m_snapshot, i, segments));
    segmentsLayout->addStretch(1);
    scroll->setWidget(segments);
    layout->addWidget(scroll, 1);
    layout->addWidget(separatorLine(Qt::Horizontal, this));

    auto *totals = new QVBoxLayout;
    totals->setContentsMargins(24, 14, 24, 14);
    totals->setSpacing(8);
    totals->addLayout(totalsRow(styled(QStringLiteral("Current plan time"), style::TextStyle::Body,
                                       style::Level::Secondary, this),
                                styled(planning::formatShortDuration(m_snapshot.currentSeconds),
                                       style::TextStyle::Body, style::Level::Primary, this)));
    totals->addLayout(totalsRow(styled(QStringLiteral("Optimised time"), style::TextStyle::Body,
                                       style::Level::Secondary, this),
                                styled(planning::formatShortDuration(result.totalSeconds), style::TextStyle::Body,
                                       style::Level::Primary, this)));
    totals->addWidget(separatorLine(Qt::Horizontal, this));
    // The raw difference only decides the colour: green only when strictly positive, otherwise
    // secondary. The shown text uses the clamped value from timeSaved.
    const double saving = m_snapshot.currentSeconds - result.totalSeconds;
    // Coloured by hand: a label styled with a level would take its level's colour
    // back whenever the palette changes.
    m_saved = plainLabel(planning::formatShortDuration(timeSaved(m_snapshot.currentSeconds, result.totalSeconds)),
                         this);
    m_saved->setFont(style::font(style::TextStyle::Body, QFont::DemiBold));
    m_saved->setObjectName(QStringLiteral("timeSaved"));
    style::setForeground(m_saved, saving > 0 ? style::named(style::Named::Green)
                                             : style::foreground(style::Level::Secondary));
    totals->addLayout(totalsRow(styled(QStringLiteral("Time saved"), style::TextStyle::Body, style::Level::Primary,
                                       this, QFont::DemiBold),
                                m_saved));
    // The mid-plan row is created only when remapping between segments beats the best single
    // mapping. Its figure is baseline minus optimised, which that condition makes positive.
    if (showsMidPlanSaving(result)) {
        m_midPlan = new QWidget(this);
        auto *row = totalsRow(styled(QStringLiteral("Saved by remapping mid-plan"), style::TextStyle::Caption,
                                     style::Level::Tertiary, m_midPlan),
                              styled(planning::formatShortDuration(result.baselineSingleMappingSeconds
                                                                   - result.totalSeconds),
                                     style::TextStyle::Caption, style::Level::Tertiary, m_midPlan));
        // Zero margins keep the row aligned with the other totals rows inside its wrapper widget.
        row->setContentsMargins(0, 0, 0, 0);
        m_midPlan->setLayout(row);
        totals->addWidget(m_midPlan);
    }
    layout->addLayout(totals);
    layout->addWidget(separatorLine(Qt::Horizontal, this));

    m_staleNote = plainLabel(QStringLiteral("The plan changed while it was being optimised, so this suggestion no "
                                            "longer fits it. Optimise again to get one for the plan as it is now."),
                             this);
    m_staleNote->setFont(style::font(style::TextStyle::Caption));
    m_staleNote->setWordWrap(true);
    m_staleNote->setContentsMargins(24, 10, 24, 0);
    style::setForeground(m_staleNote, style::named(style::Named::Orange));
    // Hidden until onApply reports Stale.
    m_staleNote->hide();
    layout->addWidget(m_staleNote);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 14, 24, 14);
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel has auto-default off and Apply is the default, so Return applies the suggestion.
    m_cancel->setAutoDefault(false);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &OptimizationSuggestionSheet::applyClicked);
}

// After a Stale outcome the same button means "run again". It closes this sheet with reject first,
// then asks for a new run, which opens a sheet of its own.
void OptimizationSuggestionSheet::applyClicked()
{
    if (m_stale) {
        // Run again: this sheet closes; the new run brings its own.
        reject();
        if (m_onRunAgain)
            m_onRunAgain();
        return;
    }
    // With no apply callback the outcome counts as NotHeld, so the sheet still closes.
    const ApplyOutcome outcome = m_onApply ? m_onApply() : ApplyOutcome::NotHeld;
    if (outcome == ApplyOutcome::Stale) {
        // The sheet stays open, shows the orange note and relabels Apply. The next press takes the
        // stale branch above.
        m_stale = true;
        m_staleNote->show();
        m_apply->setText(QStringLiteral("Optimize Again"));
        return;
    }
    // Both Applied and NotHeld close the sheet as accepted.
    accept();
}

} // namespace views::plans
