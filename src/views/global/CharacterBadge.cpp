/*
 * Draws an owner badge: a round portrait, or a tinted placeholder symbol while the loader holds no
 * image, then the name cut at the end to fit. The static paint and naturalWidth do the work, so
 * painted list rows can reuse them, and the widget's paintEvent and sizeHint call them with its
 * own owner. The widget listens to the shared image loader and repaints when its owner's portrait
 * arrives.
 */
#include "views/global/CharacterBadge.h"

#include <QFontMetrics>
#include <QPainter>

#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/Style.h"

namespace global {

namespace {

QFont nameFont()
{
    return views::style::font(views::style::TextStyle::Caption2);
}

} // namespace

CharacterBadge::CharacterBadge(app::AppState &state, records::EVECharacter owner, QWidget *parent)
    : QWidget(parent)
    , m_images(views::ImageLoader::of(state))
    , m_owner(std::move(owner))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The loader signals for every finished image. Only the current owner's portrait triggers a
    // repaint, so setOwner needs no new connection.
    connect(&m_images, &views::ImageLoader::imageReady, this, [this](const QUrl &url) {
        if (url == m_owner.portraitURL())
            update();
    });
}

void CharacterBadge::setOwner(records::EVECharacter owner)
{
    m_owner = std::move(owner);
    // The name's width feeds the size hint, so layouts are told before the repaint.
    updateGeometry();
    update();
}

QSize CharacterBadge::sizeHint() const
{
    // The height is the taller of the picture and one caption line. The width is the full uncut
    // width.
    return {naturalWidth(m_owner), std::max(PictureSide, QFontMetrics(nameFont()).height())};
}

QSize CharacterBadge::minimumSizeHint() const
{
    // At minimum width only the picture fits, and the name may be cut to nothing.
    return {PictureSide, sizeHint().height()};
}

void CharacterBadge::paint(QPainter &painter, const QRect &rect, const records::EVECharacter &owner,
                           views::ImageLoader &images, const QPalette &palette)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pixmaps are built at the device's pixel ratio. A painter with no device falls back to 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect picture(rect.left(), rect.center().y() - PictureSide / 2 + 1, PictureSide, PictureSide);
    const QImage image = images.image(owner.portraitURL());
    const QColor secondary = views::style::foreground(views::style::Level::Secondary, palette);
    if (!image.isNull())
        painter.drawPixmap(picture, views::ImageLoader::circular(image, PictureSide, ratio));
    else
        painter.drawPixmap(picture, views::icons::tinted(QStringLiteral("person.circle.fill"), PictureSide, secondary, ratio));
    const QRect text = rect.adjusted(PictureSide + Spacing, 0, 0, 0);
    // When rect is no wider than the picture plus spacing, only the picture is drawn.
    if (text.width() > 0) {
        painter.setFont(nameFont());
        painter.setPen(secondary);
        const QString name = QFontMetrics(nameFont()).elidedText(owner.name, Qt::ElideRight, text.width());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    }
    painter.restore();
}

int CharacterBadge::naturalWidth(const records::EVECharacter &owner)
{
    // Example: a name 40 pixels wide gives 14 + 4 + 40 + 1 = 59.
    return PictureSide + Spacing + QFontMetrics(nameFont()).horizontalAdvance(owner.name) + 1;
}

void CharacterBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_owner, m_images, palette());
}

} // namespace global
