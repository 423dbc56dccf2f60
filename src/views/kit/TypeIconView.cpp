/*
 * Chooses which picture variant an item type shows and gets it from the icon cache, for one row,
 * for a whole set of types in a single prefetch, or through a small widget. The widget builds an
 * observer at construction whose callback runs render; render picks the variant, asks the cache,
 * stores the image and schedules a repaint. paintEvent then draws that image, or a faint
 * placeholder while it is null.
 */
#include "views/kit/TypeIconView.h"

#include <cmath>

#include <QPainter>

#include "common/Observation.h"

namespace views {

namespace {

constexpr qreal PlaceholderRadius = 3;
constexpr qreal PlaceholderOpacity = 0.25;

} // namespace

storage::TypeIconCache::Variant typeIconVariant(qint64 typeID, std::optional<bool> isBlueprintCopy,
                                                const BlueprintTest &isBlueprint)
{
    using Variant = storage::TypeIconCache::Variant;
    // The copy flag is checked before the blueprint test; an unknown flag counts as not a copy.
    if (isBlueprintCopy.value_or(false))
        return Variant::Bpc;
    if (isBlueprint && isBlueprint(typeID))
        return Variant::Bp;
    return Variant::Icon;
}

QImage typeIcon(storage::TypeIconCache &cache, const QSet<qint64> &blueprintTypeIDs, qint64 typeID,
                std::optional<bool> isBlueprintCopy)
{
    const auto variant = typeIconVariant(typeID, isBlueprintCopy,
                                         [&blueprintTypeIDs](qint64 type) { return blueprintTypeIDs.contains(type); });
    return cache.image(typeID, variant);
}

void TypeIconSet::add(qint64 typeID, std::optional<bool> isBlueprintCopy)
{
    // Keyed on the resolved flag, so an unknown flag and false collapse into one entry.
    m_types.insert({typeID, isBlueprintCopy.value_or(false)});
}

void TypeIconSet::prefetch(storage::TypeIconCache &cache, const QSet<qint64> &blueprintTypeIDs) const
{
    if (m_types.isEmpty())
        return;
    const BlueprintTest isBlueprint = [&blueprintTypeIDs](qint64 type) { return blueprintTypeIDs.contains(type); };
    QList<std::pair<qint64, storage::TypeIconCache::Variant>> icons;
    icons.reserve(m_types.size());
    // Variants are resolved here on the calling thread against the given blueprint set, then
    // passed to the cache in one call.
    for (const auto &[typeID, isCopy] : m_types)
        icons.append({typeID, typeIconVariant(typeID, isCopy, isBlueprint)});
    cache.prefetch(icons);
}

TypeIconView::TypeIconView(storage::TypeIconCache *cache, BlueprintTest isBlueprint, qint64 typeID,
                           std::optional<bool> isBlueprintCopy, qreal size, QWidget *parent)
    : QWidget(parent)
    , m_cache(cache)
    , m_isBlueprint(std::move(isBlueprint))
    , m_typeID(typeID)
    , m_isBlueprintCopy(isBlueprintCopy)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

TypeIconView::~TypeIconView() = default;

QSize TypeIconView::sizeHint() const
{
    // Rounded up so that a size such as 20.5 gets a 21-pixel side and the square is not clipped.
    const int side = static_cast<int>(std::ceil(m_size));
    return {side, side};
}

void TypeIconView::render()
{
    // Runs inside the observer's scope: the blueprint test and the cache's lookup
    // register what they read, so either changing brings the view back here.
    const auto variant = typeIconVariant(m_typeID, m_isBlueprintCopy, m_isBlueprint);
    // With no cache, or once the cached object is destroyed and the QPointer reads null, the view
    // keeps the placeholder.
    m_picture = m_cache ? m_cache->image(m_typeID, variant) : QImage();
    update();
}

void TypeIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF square(0, 0, m_size, m_size);
    // Centred in whatever rectangle the widget gets, so a larger widget leaves even margins around
    // the square.
    square.moveCenter(QRectF(rect()).center());
    if (!m_picture.isNull()) {
        painter.drawImage(square, m_picture);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Mid));
    painter.setOpacity(PlaceholderOpacity);
    painter.drawRoundedRect(square, PlaceholderRadius, PlaceholderRadius);
}

} // namespace views
