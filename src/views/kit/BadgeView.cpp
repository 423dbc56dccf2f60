/*
 * Paints the capsule badges by hand and builds the capability and jump-fatigue variants.
 * CapsuleBadge measures itself in sizeHint from its font, icon size, paddings and spacing, and
 * paintEvent places the content in the same order (padding, icon, spacing, text), so the two must
 * change together. capabilityBadgeView turns a CapabilityBadge into a capsule through its label,
 * icon and tint functions. JumpFatigueBadge is a capsule that rewrites its text from an injected
 * clock once a minute while it is shown.
 */
#include "views/kit/BadgeView.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "views/overview/OverviewStyle.h"
#include "views/overview/OverviewValues.h"
#include "views/kit/PlainText.h"

namespace views {

namespace {

// Replaces the alpha rather than scaling it, so the result is the same whatever alpha the tint
// had.
QColor faded(QColor c, double alpha)
{
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// Text of the caption-2 size gives the size of a theme symbol beside it.
qreal symbolSide(const QFont &font)
{
    // 0.9 of the line height; a 13-point line gives an 11.7-point symbol.
    return QFontMetricsF(font).height() * 0.9;
}

} // namespace

CapsuleBadge::CapsuleBadge(Look look, QIcon icon, QSizeF iconSize, QString text, QWidget *parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_icon(std::move(icon))
    , m_iconSize(iconSize)
    , m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The corners outside the rounded capsule are left unpainted, so the parent shows through
    // them.
    setAttribute(Qt::WA_TranslucentBackground);
}

void CapsuleBadge::setText(const QString &text)
{
    // Returns early when the text is the same, which keeps the fatigue badge's minute tick from
    // forcing a relayout when its text has not changed.
    if (text == m_text)
        return;
    m_text = text;
    // The width depends on the text, so layouts must ask for the size again.
    updateGeometry();
    update();
}

QSize CapsuleBadge::sizeHint() const
{
    const QFontMetricsF metrics(m_look.font);
    qreal width = 0;
    // Spacing is added only when there is both an icon and text. An icon 12 wide, text 40 wide,
    // spacing 4 and padding 8 give 12 + 4 + 40 + 16 = 72.
    if (!m_icon.isNull())
        width += m_iconSize.width();
    if (!m_text.isEmpty()) {
        if (width > 0)
            width += m_look.spacing;
        width += metrics.horizontalAdvance(m_text);
    }
    const qreal height = std::max(metrics.height(), m_iconSize.height());
    // Rounding up keeps a fractional text width from being clipped by a pixel.
    return {static_cast<int>(std::ceil(width)) + 2 * m_look.horizontalPadding,
            static_cast<int>(std::ceil(height)) + 2 * m_look.verticalPadding};
}

void CapsuleBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by a quarter point keeps the half-point outline inside the widget, so it is not
    // cut off at the edges.
    const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    // A radius of half the height turns both ends into semicircles.
    const qreal radius = frame.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(frame, radius, radius);
    painter.fillPath(capsule, faded(m_look.tint, 0.15));
    painter.setPen(QPen(faded(m_look.tint, 0.35), 0.5));
    painter.drawPath(capsule);

    qreal x = m_look.horizontalPadding;
    if (!m_icon.isNull()) {
        const QRectF iconRect(x, (height() - m_iconSize.height()) / 2, m_iconSize.width(), m_iconSize.height());
        // Symbols take the badge's tint; the application's own images are drawn as
        // they are, tinted through their alpha mask.
        const QSize pixels = (m_iconSize * devicePixelRatioF()).toSize();
        // The pixmap is requested in device pixels, so it stays sharp on high-density screens.
        QPixmap picture = m_icon.pixmap(pixels);
        QPixmap tinted(picture.size());
        tinted.fill(Qt::transparent);
        {
            // This painter lives in its own scope so that it ends before `tinted` is drawn below.
            QPainter tint(&tinted);
            tint.drawPixmap(0, 0, picture);
            // SourceIn keeps each pixel's alpha from the picture and replaces its colour with the
            // tint.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(tinted.rect(), m_look.tint);
        }
        painter.drawPixmap(iconRect, tinted, QRectF(tinted.rect()));
        // Advances by the same icon width plus spacing that sizeHint counts.
        x += m_iconSize.width() + m_look.spacing;
    }
    if (!m_text.isEmpty()) {
        painter.setFont(m_look.font);
        painter.setPen(m_look.tint);
        // The text gets whatever width is left after the icon and is centred vertically.
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }
}

CapsuleBadge *capabilityBadgeView(CapabilityBadge badge, bool iconOnly, QWidget *parent)
{
    const QFont labelFont = overview::font(overview::TextRole::Caption2, QFont::DemiBold);
    CapsuleBadge::Look look{overview::colour(capabilityTint(badge), parent), labelFont};
    const BadgeIcon icon = capabilityIcon(badge);
    // A symbol's side follows the label font; an application image uses the fixed side from
    // capabilityIcon.
    const qreal side = icon.isSymbol ? symbolSide(labelFont) : icon.size;
    const QIcon picture = icon.isSymbol ? overview::symbol(icon.name) : overview::image(icon.name);
    // When iconOnly is set the text is empty, so sizeHint leaves out both the text and the
    // spacing.
    return new CapsuleBadge(look, picture, {side, side}, iconOnly ? QString() : capabilityLabel(badge), parent);
}

JumpFatigueBadge::JumpFatigueBadge(records::EVECharacterFatigue fatigue, QColor tint, std::function<QDateTime()> now,
                                   QWidget *parent)
    : CapsuleBadge({tint, overview::font(overview::TextRole::Caption2, QFont::DemiBold)},
                   overview::symbol(QStringLiteral("hourglass")),
                   QSizeF(symbolSide(overview::font(overview::TextRole::Caption2)),
                          symbolSide(overview::font(overview::TextRole::Caption2))),
                   QString(), parent)
    , m_fatigue(std::move(fatigue))
    , m_now(std::move(now))
    , m_timer(new QTimer(this))
{
    // One minute between updates; the timer is started only in showEvent.
    m_timer->setInterval(60'000);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &JumpFatigueBadge::refreshText);
    // The text is set at construction so that the first sizeHint, asked before the badge is shown,
    // is already right.
    refreshText();
}

void JumpFatigueBadge::showEvent(QShowEvent *event)
{
    CapsuleBadge::showEvent(event);
    // The timer was stopped while the badge was hidden, so the text may be up to a whole hidden
    // period out of date.
    refreshText();
    m_timer->start();
}

void JumpFatigueBadge::hideEvent(QHideEvent *event)
{
    // Stopping the timer while hidden means an off-screen badge does no minute work.
    m_timer->stop();
    CapsuleBadge::hideEvent(event);
}

void JumpFatigueBadge::refreshText()
{
    // Both the badge text and the tooltip come from one remaining-time string, read at the
    // injected clock's current time.
    const QString remaining = m_fatigue.remainingText(m_now());
    setText(fatigueBadgeText(remaining));
    setToolTip(plainToolTip(fatigueToolTip(remaining)));
}

} // namespace views
