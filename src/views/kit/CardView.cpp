/*
 * Supplies the small widgets that the overview cards are built from. InfoCard puts a given content
 * widget into a CardPanel, with a cardHeading above it when a title is set. InfoGrid and BioRow
 * build label and value rows through styledLabel, which colours its label through setLabelColour.
 * LogoImage and BusySpinner paint themselves. LogoImage shows a placeholder symbol until its owner
 * passes a picture to setPicture. BusySpinner runs its timer only while it is both spinning and
 * visible.
 */
#include "views/kit/CardView.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "views/kit/PlainText.h"

namespace views {

namespace {

constexpr int LogoSide = 36;

} // namespace

CardPanel::CardPanel(QWidget *parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CardPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    // The panel is filled with no outline, with corners rounded at 10 points.
    painter.fillPath(path, overview::panelBackground(this));
}

QLabel *cardHeading(const QString &title, QWidget *parent)
{
    QLabel *heading = styledLabel(title, overview::TextRole::Caption2, Tint::of(NamedColour::Secondary),
                                  QFont::DemiBold, parent);
    // The font styledLabel set is copied and adjusted. Upper case is applied only when drawing, so
    // text() still returns the title as given.
    QFont f = heading->font();
    f.setCapitalization(QFont::AllUppercase);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    heading->setFont(f);
    return heading;
}

InfoCard::InfoCard(const std::optional<QString> &title, Qt::Alignment alignment, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_panel(new CardPanel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    if (title) {
        // Without a title m_heading stays null, and heading() returns null.
        m_heading = cardHeading(*title, this);
        layout->addWidget(m_heading);
    }
    auto *inner = new QVBoxLayout(m_panel);
    inner->setContentsMargins(12, 12, 12, 12);
    // The content is reparented to the panel, so it is destroyed along with the card.
    content->setParent(m_panel);
    // Card contents are as wide as the panel (their rows push values to the trailing
    // edge); the alignment only says where they sit when the panel is taller.
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    // Only the vertical bits are kept, so the content always spans the panel's width. For example,
    // AlignCenter becomes AlignVCenter, and a purely horizontal alignment falls back to AlignTop.
    inner->addWidget(content, 0, vertical ? vertical : Qt::AlignTop);
    // Stretch 1 gives any extra height to the panel and not to the heading.
    layout->addWidget(m_panel, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

InfoGrid::InfoGrid(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(6);
    // Column 2 never holds widgets; its stretch absorbs the spare width, so the label and value
    // columns keep their natural widths at the leading edge.
    m_grid->setColumnStretch(2, 1);
}

void InfoGrid::addRow(const QString &label, const QString &value, const Tint &valueTint)
{
    // Each call appends a row below those already in the grid.
    const int row = m_grid->rowCount();
    QLabel *left = styledLabel(label, overview::TextRole::Body, Tint::of(NamedColour::Secondary), QFont::Normal, this);
    QLabel *right = styledLabel(value, overview::TextRole::Body, valueTint, QFont::Normal, this);
    right->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Baseline alignment lines the label and value text up even when their heights differ.
    m_grid->addWidget(left, row, 0, Qt::AlignRight | Qt::AlignBaseline);
    m_grid->addWidget(right, row, 1, Qt::AlignLeft | Qt::AlignBaseline);
}

BioRow::BioRow(const QString &label, const QString &value, const Tint &valueTint, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QLabel *left = styledLabel(label, overview::TextRole::Caption, Tint::of(NamedColour::Secondary), QFont::Normal,
                               this);
    QLabel *right = styledLabel(value, overview::TextRole::Caption, valueTint, QFont::Normal, this);
    right->setWordWrap(true);
    right->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The wrapping label's height follows its width: a policy set anew must keep that,
    // or layouts take its width-less guess of two or three lines for every value.
    QSizePolicy policy = right->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Minimum);
    right->setSizePolicy(policy);
    layout->addWidget(left, 0, Qt::AlignTop);
    layout->addSpacing(8);
    // Stretch 1 lets the value take all the width left after the label and the 8-point gap.
    layout->addWidget(right, 1);
}

LogoImage::LogoImage(const std::optional<QUrl> &url, const QString &fallback, QWidget *parent)
    : QWidget(parent)
    , m_url(url)
    , m_fallback(fallback)
{
    // The address itself is never fetched here; only whether it is present decides between a
    // 36-point square and no size at all.
    if (m_url)
        setFixedSize(LogoSide, LogoSide);
    else
        setFixedSize(0, 0);
    setVisible(m_url.has_value());
}

void LogoImage::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

QSize LogoImage::sizeHint() const
{
    // Matches the fixed size set in the constructor.
    return m_url ? QSize(LogoSide, LogoSide) : QSize(0, 0);
}

void LogoImage::paintEvent(QPaintEvent *)
{
    if (!m_url)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    // The clip rounds the picture's corners as well as the placeholder's.
    painter.setClipPath(clip);
    if (!m_picture.isNull()) {
        // The picture is scaled to fit and then centred. A 64 × 32 picture becomes 36 × 18, with 9
        // points above and 9 below.
        const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawPixmap(target, m_picture, QRectF(m_picture.rect()));
        return;
    }
    // Until a picture arrives, the fallback symbol is drawn at 16 points and 30 % opacity in the
    // middle of the square.
    const int side = 16;
    const QPixmap symbol = overview::symbol(m_fallback).pixmap(QSize(side, side) * devicePixelRatioF());
    painter.setOpacity(0.3);
    painter.drawPixmap(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), symbol,
                       QRectF(symbol.rect()));
}

BusySpinner::BusySpinner(int side, QWidget *parent)
    : QWidget(parent)
    , m_side(side)
    , m_timer(new QTimer(this))
{
    setFixedSize(side, side);
    // Eight steps of 80 ms make one full turn every 640 ms.
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 8;
        update();
    });
}

void BusySpinner::setSpinning(bool spinning)
{
    if (spinning == m_spinning)
        return;
    m_spinning = spinning;
    // The timer starts only when the widget is visible; otherwise showEvent starts it later.
    if (spinning && isVisible())
        m_timer->start();
    else
        m_timer->stop();
    // Repaints even when stopping, so the spokes are cleared from the square.
    update();
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    // When not spinning nothing is drawn, but the widget keeps its fixed size in the layout.
    if (!m_spinning)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = m_side / 2.0;
    QColor colour = palette().color(QPalette::WindowText);
    for (int i = 0; i < 8; ++i) {
        // The alpha runs from 0.15 to 0.75 around the circle. At step 2, spoke 2 gets 0.15 and
        // spoke 1 gets 0.75, so the brightest spoke is the one just behind the current step.
        colour.setAlphaF(static_cast<float>(0.15 + 0.6 * ((i + 8 - m_step) % 8) / 7.0));
        // The pen width is a quarter of the radius, but never less than 1.5.
        painter.setPen(QPen(colour, std::max(1.5, radius / 4), Qt::SolidLine, Qt::RoundCap));
        // Each spoke runs from 45 % to 85 % of the radius, which leaves the centre empty.
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.85));
        // Eight turns of 45 degrees bring the painter back round the full circle.
        painter.rotate(45);
    }
}

void BusySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Resumes only when setSpinning last left the spinner running.
    if (m_spinning)
        m_timer->start();
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

QLabel *styledLabel(const QString &text, overview::TextRole role, const Tint &tint, QFont::Weight weight,
                    QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    label->setFont(overview::font(role, weight));
    // The tint is resolved against `parent`, not against the label itself.
    setLabelColour(label, overview::colour(tint, parent));
    return label;
}

QFrame *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette p = line->palette();
    QColor c = p.color(QPalette::WindowText);
    // A line at 15 % of the text colour's opacity.
    c.setAlphaF(0.15f);
    p.setColor(QPalette::WindowText, c);
    line->setPalette(p);
    return line;
}

void setLabelColour(QWidget *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    // Both roles are set, so the colour holds whichever of them the widget uses for its text.
    p.setColor(QPalette::Text, colour);
    label->setPalette(p);
}

} // namespace views
