#include "views/industry/IndustryJobRow.h"

#include <cmath>
#include <tuple>

#include <QHBoxLayout>
#include <QLabel>
#include <QFontDatabase>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "records/IndustryRules.h"
#include "staticdata/SDEService.h"
#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/OwnerBadge.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"
#include "views/kit/TypeIconView.h"
#include "views/industry/ListWidgets.h"

namespace views {

namespace {

using records::EVEIndustryJob;

QColor statusColour(EVEIndustryJob::StatusColor colour, const QPalette &palette)
{
    switch (colour) {
    case EVEIndustryJob::StatusColor::Green:
        return style::named(style::Named::Green, palette);
    case EVEIndustryJob::StatusColor::Blue:
        return style::named(style::Named::Blue, palette);
    case EVEIndustryJob::StatusColor::Orange:
        return style::named(style::Named::Orange, palette);
    case EVEIndustryJob::StatusColor::Red:
        return style::named(style::Named::Red, palette);
    case EVEIndustryJob::StatusColor::Secondary:
        break;
    }
    return style::foreground(style::Level::Secondary, palette);
}

} // namespace

QLabel *dotLabel(QWidget *parent)
{
    return styledText(QStringLiteral("·"), style::TextStyle::Caption2, style::Level::Tertiary, parent);
}

ProgressRowFrame progressRowFrame(QWidget *row, QWidget *leading, QWidget *ownerBadge)
{
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 3, 0, 3);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(leading);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    texts->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(4);
    if (ownerBadge) {
        second->addWidget(ownerBadge);
        second->addWidget(dotLabel(row));
    }
    texts->addLayout(second);
    line->addLayout(texts, 1);
    const StatusColumn trailing = statusColumn(row);
    line->addLayout(trailing.layout);
    column->addLayout(line);
    auto *progress = new FractionBar(QColor(), row);
    column->addWidget(progress);
    return {first, second, trailing.timeLeft, trailing.state, progress};
}

void finishProgressRow(const ProgressRowFrame &frame)
{
    frame.title->addStretch(1);
    frame.detail->addStretch(1);
}

IndustryJobRow::IndustryJobRow(app::AppState &state, EVEIndustryJob job, const QDateTime &now,
                               const std::optional<records::EVECharacter> &ownerCharacter, QWidget *parent)
    : QWidget(parent)
    , m_job(std::move(job))
{
    setObjectName(QStringLiteral("industryJobRow"));
    const auto isBlueprint = [&state](qint64 typeID) {
        return state.sde().tables().blueprintTypeIDs().contains(typeID);
    };
    auto *badge = ownerCharacter ? new OwnerBadge(ImageLoader::of(state), *ownerCharacter, this) : nullptr;
    const ProgressRowFrame frame = progressRowFrame(
        this, new TypeIconView(&state.typeIconCache(), isBlueprint, m_job.blueprintTypeID, false, 32, this), badge);
    m_timeLeft = frame.timeLeft;
    m_status = frame.state;
    m_progress = frame.progress;

    QLabel *title = styledText(m_job.productTypeName.value_or(m_job.blueprintTypeName), style::TextStyle::Body,
                           style::Level::Primary, this, QFont::Medium);
    title->setObjectName(QStringLiteral("jobTitle"));
    frame.title->addWidget(title);
    frame.title->addWidget(styledText(QStringLiteral("·"), style::TextStyle::Caption, style::Level::Tertiary, this));
    auto *activityIcon = new QLabel(this);
    activityIcon->setPixmap(icons::tinted(m_job.activityIcon(), 12, style::foreground(style::Level::Secondary),
                                          devicePixelRatioF()));
    frame.title->addWidget(activityIcon);
    frame.title->addWidget(styledText(m_job.activityName(), style::TextStyle::Caption, style::Level::Secondary, this));

    QLabel *location = styledText(m_job.locationName, style::TextStyle::Caption2, style::Level::Secondary, this);
    location->setObjectName(QStringLiteral("jobLocation"));
    frame.detail->addWidget(location);
    frame.detail->addWidget(dotLabel(this));
    frame.detail->addWidget(styledText(records::jobRunsText(m_job.runs), style::TextStyle::Caption2, style::Level::Secondary, this));
    if (const auto success = records::jobSuccessText(m_job)) {
        frame.detail->addWidget(dotLabel(this));
        QLabel *chance = styledText(*success, style::TextStyle::Caption2, style::Level::Secondary, this);
        chance->setObjectName(QStringLiteral("jobSuccess"));
        frame.detail->addWidget(chance);
    }
    finishProgressRow(frame);
    setNow(now);
}

void IndustryJobRow::setNow(const QDateTime &now)
{
    const bool running = records::jobIsRunning(m_job, now);
    m_timeLeft->setVisible(running);
    m_progress->setVisible(running);
    m_timeLeft->setText(m_job.statusText(now));
    m_status->setText(m_job.statusDisplayName(now));
    if (running) {
        style::apply(m_status, style::TextStyle::Caption2);
        m_progress->setFraction(records::jobProgress(m_job, now));
    } else {
        style::apply(m_status, style::TextStyle::Subheadline, style::Level::Primary, QFont::Medium);
    }
    tint(m_status, statusColour(m_job.statusColor(now), palette()));
}

bool sameJobShown(const records::EVEIndustryJob &a, const records::EVEIndustryJob &b)
{
    const auto shown = [](const records::EVEIndustryJob &job) {
        return std::tie(job.blueprintTypeID, job.blueprintTypeName, job.productTypeName, job.activityID,
                        job.locationName, job.runs, job.probability, job.status, job.startDate, job.endDate);
    };
    return shown(a) == shown(b);
}

} // namespace views
