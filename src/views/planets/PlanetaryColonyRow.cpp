#include "views/planets/PlanetaryColonyRow.h"

#include <tuple>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "records/PlanetaryRules.h"
#include "views/industry/IndustryJobRow.h"
#include "views/industry/ListWidgets.h"
#include "views/kit/Icons.h"
#include "views/kit/OwnerBadge.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"
#include "views/planets/PlanetStyle.h"

namespace views {

using records::EVEPlanetaryColony;

PlanetaryColonyRow::PlanetaryColonyRow(ImageLoader &images, EVEPlanetaryColony colony, const QDateTime &now,
                                       const std::optional<records::EVECharacter> &ownerCharacter, QWidget *parent)
    : QWidget(parent)
    , m_colony(std::move(colony))
{
    setObjectName(QStringLiteral("colonyRow"));
    setCursor(Qt::PointingHandCursor);
    auto *symbol = new QLabel(this);
    symbol->setFixedSize(32, 32);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(icons::tinted(records::planetTypeIcon(m_colony.planetType), 22,
                                    style::foreground(style::Level::Secondary), devicePixelRatioF()));
    auto *badge = ownerCharacter ? new OwnerBadge(images, *ownerCharacter, this) : nullptr;
    const ProgressRowFrame frame = progressRowFrame(this, symbol, badge);
    m_timeLeft = frame.timeLeft;
    m_state = frame.state;
    m_progress = frame.progress;
    QHBoxLayout *first = frame.title;
    first->addWidget(styledText(m_colony.planetName, style::TextStyle::Body, style::Level::Primary, this, QFont::Medium));
    first->addWidget(styledText(QStringLiteral("·"), style::TextStyle::Caption, style::Level::Tertiary, this));
    first->addWidget(styledText(records::planetTypeText(m_colony.planetType), style::TextStyle::Caption,
                                 style::Level::Secondary, this));
    first->addWidget(styledText(QStringLiteral("·"), style::TextStyle::Caption, style::Level::Tertiary, this));
    first->addWidget(styledText(QStringLiteral("L%1").arg(m_colony.upgradeLevel), style::TextStyle::Caption,
                                 style::Level::Secondary, this));

    QHBoxLayout *second = frame.detail;
    second->addWidget(styledText(m_colony.systemName, style::TextStyle::Caption2, style::Level::Secondary, this));
    if (m_colony.extractorProductName) {
        second->addWidget(dotLabel(this));
        QLabel *product = styledText(QStringLiteral("Extracting ") + *m_colony.extractorProductName,
                                      style::TextStyle::Caption2, style::Level::Secondary, this);
        product->setObjectName(QStringLiteral("colonyProduct"));
        second->addWidget(product);
    }
    if (m_colony.maxStorageFillFraction) {
        const double fill = *m_colony.maxStorageFillFraction;
        if (const auto text = records::storageFillText(fill)) {
            second->addWidget(dotLabel(this));
            const auto level = records::fillLevel(fill);
            QLabel *storage = styledText(*text, style::TextStyle::Caption2, style::Level::Secondary, this,
                                          fill >= 0.90 ? QFont::DemiBold : QFont::Normal);
            storage->setObjectName(QStringLiteral("colonyStorage"));
            tint(storage, fillColour(level, style::foreground(style::Level::Secondary, palette()),
                                                     palette()));
            second->addWidget(storage);
        }
    }
    finishProgressRow(frame);
    setNow(now);
}

void PlanetaryColonyRow::setNow(const QDateTime &now)
{
    const records::ColonyState state = records::colonyState(m_colony, now);
    const bool extracting = state == records::ColonyState::Extracting;
    m_timeLeft->setVisible(extracting);
    m_progress->setVisible(extracting);
    m_timeLeft->setText(records::colonyStatusText(m_colony, now));
    if (extracting) {
        m_state->setText(QStringLiteral("Extracting"));
        style::apply(m_state, style::TextStyle::Caption2);
        tint(m_state, style::named(style::Named::Green, palette()));
        m_progress->setFraction(records::extractionProgress(m_colony, now));
        return;
    }
    style::apply(m_state, style::TextStyle::Subheadline, style::Level::Secondary, QFont::Medium);
    if (state == records::ColonyState::Idle) {
        m_state->setText(QStringLiteral("Idle"));
        return;
    }
    m_state->setText(QStringLiteral("Requires Attention"));
    tint(m_state, style::named(style::Named::Red, palette()));
}

void PlanetaryColonyRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(m_colony.id);
    QWidget::mouseReleaseEvent(event);
}

bool sameColonyShown(const records::EVEPlanetaryColony &a, const records::EVEPlanetaryColony &b)
{
    const auto shown = [](const records::EVEPlanetaryColony &colony) {
        return std::tie(colony.planetName, colony.planetType, colony.upgradeLevel, colony.systemName,
                        colony.extractorProductName, colony.maxStorageFillFraction, colony.nextExtractorExpiry,
                        colony.extractorInstallDate);
    };
    return shown(a) == shown(b);
}

} // namespace views
