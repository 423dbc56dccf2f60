/*
 * Shows an owner as a round portrait followed by the name, either as a widget or drawn straight
 * into any painter through the static paint and paintPicture, which the widget's own paintEvent
 * also uses. The widget keeps a reference to the image loader and repaints when the loader reports
 * the URL of its current owner's portrait; until then paintPicture draws a tinted placeholder
 * symbol. sizeHint comes from naturalWidth, so the widget asks for room for the whole name, while
 * its minimum width keeps only the picture.
 */
#include "views/kit/OwnerBadge.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/Style.h"

namespace views {

namespace {

QFont nameFont()
{
    // One font for measuring and drawing the name, so naturalWidth, sizeHint and paint agree on
    // widths.
    return style::font(style::TextStyle::Caption2);
}

} // namespace

OwnerBadge::OwnerBadge(ImageLoader &images, records::EVECharacter owner, QWidget *parent)
    : QWidget(parent)
    , m_images(images)
    , m_owner(std::move(owner))
{
    setObjectName(QStringLiteral("ownerBadge"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_owner.name);
    // Every loaded image reaches each badge; the URL is compared when the signal arrives, so the
    // check follows an owner changed later by setOwner.
    connect(&m_images, &ImageLoader::imageReady, this, [this](const QUrl &url) {
        if (url == m_owner.portraitURL())
            update();
    });
}

void OwnerBadge::setOwner(records::EVECharacter owner)
{
    m_owner = std::move(owner);
    setAccessibleName(m_owner.name);
    // A new name changes the size hint, so the layout is asked to measure again before the
    // repaint.
    updateGeometry();
    update();
}

QSize OwnerBadge::sizeHint() const
{
    // The height is the taller of the picture and one line of the name font.
    return {naturalWidth(m_owner), std::max(PictureSide, QFontMetrics(nameFont()).height())};
}

QSize OwnerBadge::minimumSizeHint() const
{
    return {PictureSide, sizeHint().height()};
}

void OwnerBadge::paintPicture(QPainter &painter, const QRect &square, const QUrl &url, ImageLoader *images,
                              const QColor &placeholderTint)
{
    // A painter without a device falls back to a ratio of 1, so the pixmap can still be built.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int side = std::min(square.width(), square.height());
    const QImage picture = images ? images->image(url) : QImage();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull())
        painter.drawPixmap(square, ImageLoader::circular(picture, side, ratio));
    else
        painter.drawPixmap(square, icons::tinted(QStringLiteral("person.circle.fill"), side, placeholderTint, ratio));
    painter.restore();
}

int OwnerBadge::paint(QPainter &painter, const QRect &rect, const records::EVECharacter &owner, ImageLoader *images,
                      const QPalette &palette)
{
    const QColor secondary = style::foreground(style::Level::Secondary, palette);
    // For a rect with top 0 and height 20, center().y() is 9, so the picture spans rows 3 to 16,
    // one pixel below exact centring.
    const QRect picture(rect.left(), rect.center().y() - PictureSide / 2 + 1, PictureSide, PictureSide);
    paintPicture(painter, picture, owner.portraitURL(), images, secondary);
    const QRect text = rect.adjusted(PictureSide + Spacing, 0, 0, 0);
    // When the rect is no wider than the picture and the gap, the name is skipped; the result is
    // the picture's right edge, clipped to the rect's, plus one for an end past the last pixel.
    if (text.width() <= 0)
        return std::min(rect.right(), picture.right()) + 1;
    const QFontMetrics metrics(nameFont());
    const QString name = metrics.elidedText(owner.name, Qt::ElideRight, text.width());
    painter.save();
    painter.setFont(nameFont());
    painter.setPen(secondary);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    painter.restore();
    // The end follows the shown, possibly elided, name rather than the rect's right edge.
    return text.left() + metrics.horizontalAdvance(name);
}

int OwnerBadge::naturalWidth(const records::EVECharacter &owner)
{
    return PictureSide + Spacing + QFontMetrics(nameFont()).horizontalAdvance(owner.name) + 1;
}

void OwnerBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_owner, &m_images, palette());
}

} // namespace views
