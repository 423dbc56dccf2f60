/*
 * Maps the symbol names used across the views to desktop-theme icons or to glyphs shipped as
 * resources, and turns them into tinted pixmaps. table lists, for each symbol, the names to try in
 * order. icon takes the first available name: a shipped glyph is wrapped in ShippedGlyph so it
 * follows the palette, and when nothing is found, a drawn placeholder is used. installTheme sets
 * the search paths and the theme these lookups use. tinted renders an icon at a clamped size and
 * pixel ratio, and recolours it only when its opaque pixels share one colour.
 */
#include "views/kit/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include "views/kit/Style.h"

namespace views::icons {

namespace {

using Table = QHash<QString, QStringList>;

// The table is built once, on the first call. Entries that start with ":/" are resource paths that
// isShipped recognises; all others are theme icon names.
const Table &table()
{
    // Names are Breeze's (Debian package breeze-icon-theme); the later ones in a list
    // are fallbacks present in most freedesktop themes.
    static const Table names{
        // people
        {QStringLiteral("person.fill"), {QStringLiteral("user-identity"), QStringLiteral("im-user")}},
        {QStringLiteral("person.circle.fill"), {QStringLiteral("user-identity"), QStringLiteral("im-user")}},
        {QStringLiteral("person.slash"), {QStringLiteral("im-user-offline"), QStringLiteral("user-offline")}},
        {QStringLiteral("person.badge.plus"), {QStringLiteral("list-add-user"), QStringLiteral("contact-new")}},
        // Breeze's "system-users" is a blue badge: out of place among one-colour glyphs.
        {QStringLiteral("person.2"), {QStringLiteral("group"), QStringLiteral("user-others")}},
        // commands
        {QStringLiteral("plus"), {QStringLiteral("list-add")}},
        {QStringLiteral("minus"), {QStringLiteral("list-remove")}},
        {QStringLiteral("arrow.clockwise"), {QStringLiteral("view-refresh")}},
        // wallet, assets and contracts
        {QStringLiteral("arrow.up.circle.fill"), {QStringLiteral("arrow-up")}},
        {QStringLiteral("arrow.down.circle.fill"), {QStringLiteral("arrow-down")}},
        {QStringLiteral("cart.fill"), {QStringLiteral("amarok_cart_view"), QStringLiteral("amarok_cart_add")}},
        {QStringLiteral("tag.fill"), {QStringLiteral("tag")}},
        {QStringLiteral("tag"), {QStringLiteral("tag-symbolic"), QStringLiteral("tag")}},
        {QStringLiteral("map"), {QStringLiteral("map-flat")}},
        {QStringLiteral("scroll"), {QStringLiteral("document-multiple")}},
        {QStringLiteral("textformat.abc"), {QStringLiteral("view-sort-ascending")}},
        {QStringLiteral("xmark.circle.fill"), {QStringLiteral("edit-clear"), QStringLiteral("dialog-close")}},
        // plan editor
        {QStringLiteral("plus.circle.fill"), {QStringLiteral("list-add")}},
        {QStringLiteral("lock.fill"), {QStringLiteral("object-locked"), QStringLiteral("lock")}},
        {QStringLiteral("play.circle"), {QStringLiteral("media-playback-start")}},
        {QStringLiteral("syringe"), {QStringLiteral("kt-add-filters"), QStringLiteral("draw-freehand")}},
        {QStringLiteral("wand.and.stars"), {QStringLiteral("tools-wizard"), QStringLiteral("games-config-options")}},
        {QStringLiteral("tray.and.arrow.down"), {QStringLiteral("document-import"), QStringLiteral("download")}},
        {QStringLiteral("doc.on.clipboard"), {QStringLiteral("edit-paste")}},
        {QStringLiteral("ellipsis.circle"), {QStringLiteral("overflow-menu"), QStringLiteral("application-menu")}},
        {QStringLiteral("list.bullet.indent"), {QStringLiteral("format-indent-more"), QStringLiteral("format-list-unordered")}},
        {QStringLiteral("folder.badge.questionmark"), {QStringLiteral("folder-question"), QStringLiteral("folder")}},
        {QStringLiteral("circle.badge.checkmark"), {QStringLiteral("emblem-ok-symbolic"), QStringLiteral("dialog-ok")}},
        {QStringLiteral("person"), {QStringLiteral("user-identity"), QStringLiteral("im-user")}},
        {QStringLiteral("trash"), {QStringLiteral("edit-delete"), QStringLiteral("user-trash")}},
        {QStringLiteral("xmark"), {QStringLiteral("dialog-close"), QStringLiteral("window-close")}},
        {QStringLiteral("checkmark"), {QStringLiteral("dialog-ok"), QStringLiteral("checkmark")}},
        {QStringLiteral("magnifyingglass"), {QStringLiteral("search"), QStringLiteral("edit-find")}},
        {QStringLiteral("square.and.arrow.down"), {QStringLiteral("document-save")}},
        {QStringLiteral("square.and.arrow.up"), {QStringLiteral("document-export"), QStringLiteral("document-send")}},
        {QStringLiteral("doc.on.doc"), {QStringLiteral("edit-copy")}},
        {QStringLiteral("gear"), {QStringLiteral("configure"), QStringLiteral("settings-configure")}},
        {QStringLiteral("chevron.down"), {QStringLiteral("arrow-down"), QStringLiteral("go-down")}},
        {QStringLiteral("chevron.right"), {QStringLiteral("arrow-right"), QStringLiteral("go-next")}},
        {QStringLiteral("arrow.right"), {QStringLiteral("mail-forward-symbolic"), QStringLiteral("go-next")}},
        {QStringLiteral("line.3.horizontal.decrease.circle"), {QStringLiteral("view-filter"), QStringLiteral("filter")}},
        {QStringLiteral("arrow.up.arrow.down"), {QStringLiteral("view-sort"), QStringLiteral("view-sort-ascending")}},
        {QStringLiteral("calendar"), {QStringLiteral("view-calendar"), QStringLiteral("office-calendar")}},
        {QStringLiteral("clock"), {QStringLiteral("player-time"), QStringLiteral("chronometer")}},
        {QStringLiteral("hourglass"), {QStringLiteral("chronometer"), QStringLiteral("player-time")}},
        {QStringLiteral("star.fill"), {QStringLiteral("rating"), QStringLiteral("starred-symbolic")}},
        {QStringLiteral("info.circle"), {QStringLiteral("dialog-information"), QStringLiteral("help-about")}},
        // status
        {QStringLiteral("exclamationmark.triangle.fill"), {QStringLiteral("data-warning"), QStringLiteral("emblem-warning")}},
        {QStringLiteral("exclamationmark.triangle"), {QStringLiteral("data-warning"), QStringLiteral("emblem-warning")}},
        {QStringLiteral("xmark.octagon.fill"), {QStringLiteral("dialog-error"), QStringLiteral("emblem-error")}},
        {QStringLiteral("checkmark.circle.fill"), {QStringLiteral("emblem-ok-symbolic"), QStringLiteral("dialog-ok-apply")}},
        // places and organisations
        {QStringLiteral("building.2"), {QStringLiteral("view-bank"), QStringLiteral("go-home")}},
        {QStringLiteral("building.2.crop.circle.fill"), {QStringLiteral("view-bank"), QStringLiteral("go-home")}},
        {QStringLiteral("shield"), {QStringLiteral("security-high"), QStringLiteral("security-medium")}},
        {QStringLiteral("globe"), {QStringLiteral("globe"), QStringLiteral("internet-services"), QStringLiteral("applications-internet")}},
        {QStringLiteral("square.3.layers.3d"), {QStringLiteral("object-group"), QStringLiteral("layer-visible-on")}},
        {QStringLiteral("mappin.and.ellipse"), {QStringLiteral("find-location"), QStringLiteral("mark-location")}},
        // charts
        {QStringLiteral("chart.bar.xaxis.ascending"), {QStringLiteral("office-chart-bar"), QStringLiteral("view-statistics")}},
        {QStringLiteral("chart.bar"), {QStringLiteral("office-chart-bar"), QStringLiteral("view-statistics")}},
        // A rising line, unlike the history charts' plain line: the two stand side by side as symbols of tabs.
        {QStringLiteral("chart.line.uptrend.xyaxis"), {QStringLiteral("office-chart-line-forecast"), QStringLiteral("view-statistics")}},
        {QStringLiteral("chart.pie"), {QStringLiteral("office-chart-pie"), QStringLiteral("view-statistics")}},
        {QStringLiteral("chart.pie.fill"), {QStringLiteral("office-chart-pie"), QStringLiteral("view-statistics")}},
        {QStringLiteral("chart.xyaxis.line"), {QStringLiteral("office-chart-line"), QStringLiteral("view-statistics")}},
        {QStringLiteral("brain.head.profile"), {QStringLiteral("games-hint"), QStringLiteral("help-hint")}},
        {QStringLiteral("ellipsis"), {QStringLiteral("overflow-menu"), QStringLiteral("view-more-horizontal-symbolic")}},
        // character tabs
        {QStringLiteral("brain"), {QStringLiteral("games-hint"), QStringLiteral("help-hint")}},
        {QStringLiteral("list.bullet"), {QStringLiteral("format-list-unordered"), QStringLiteral("view-list-details")}},
        {QStringLiteral("list.number"), {QStringLiteral("format-list-ordered"), QStringLiteral("view-list-details")}},
        {QStringLiteral("list.bullet.rectangle"), {QStringLiteral("view-list-text"), QStringLiteral("view-list-details")}},
        {QStringLiteral("scope"), {QStringLiteral("crosshairs"), QStringLiteral("find-location")}},
        {QStringLiteral("creditcard"), {QStringLiteral("skrooge_credit_card"), QStringLiteral("view-financial-account-credit-card"), QStringLiteral("wallet-open")}},
        {QStringLiteral("doc.text"), {QStringLiteral("document-multiple"), QStringLiteral("text-x-generic")}},
        {QStringLiteral("hammer"), {QStringLiteral("tools"), QStringLiteral("run-build")}},
        {QStringLiteral("oilcan.fill"), {QStringLiteral("fill-color"), QStringLiteral("color-fill")}},
        {QStringLiteral("shippingbox"), {QStringLiteral("package"), QStringLiteral("package-x-generic"), QStringLiteral("box")}},
        // capability and clone symbols
        {QStringLiteral("arrow.trianglehead.swap"), {QStringLiteral("exchange-positions"), QStringLiteral("go-jump")}},
        {QStringLiteral("circle.dashed"), {QStringLiteral("draw-circle")}},
        {QStringLiteral("circle"), {QStringLiteral("draw-circle")}},
        {QStringLiteral("arrow.trianglehead.2.clockwise"), {QStringLiteral("media-playlist-repeat"), QStringLiteral("view-refresh")}},
        {QStringLiteral("arrow.triangle.2.circlepath"), {QStringLiteral("media-playlist-repeat"), QStringLiteral("view-refresh")}},
        {QStringLiteral("moon.zzz"), {QStringLiteral("system-suspend"), QStringLiteral("player-time")}},
        {QStringLiteral("bolt.fill"), {QStringLiteral(":/icons/symbols/bolt.svg")}},
        // plan commands
        {QStringLiteral("wrench.and.screwdriver"), {QStringLiteral("tools"), QStringLiteral("configure")}},
        {QStringLiteral("pencil"), {QStringLiteral("document-edit"), QStringLiteral("edit-rename")}},
        {QStringLiteral("character.cursor.ibeam"), {QStringLiteral("edit-rename"), QStringLiteral("insert-text")}},
        {QStringLiteral("dollarsign.circle"), {QStringLiteral("format-currency"), QStringLiteral("view-currency-list")}},
        // industry activities
        {QStringLiteral("hammer.fill"), {QStringLiteral("tools"), QStringLiteral("run-build")}},
        {QStringLiteral("clock.arrow.circlepath"), {QStringLiteral("view-history")}},
        {QStringLiteral("atom"), {QStringLiteral("measure"), QStringLiteral("atom")}},
        {QStringLiteral("lightbulb"), {QStringLiteral("help-hint"), QStringLiteral("games-hint")}},
        {QStringLiteral("flask"), {QStringLiteral("merge"), QStringLiteral("applications-science")}},
        {QStringLiteral("gearshape"), {QStringLiteral("configure"), QStringLiteral("preferences-other")}},
        // planet types and colonies
        // Not the theme's globe, which "globe" (barren planets among them) draws: a
        // filled disc with its land cut out, so the two planet types stay apart.
        {QStringLiteral("globe.europe.africa.fill"), {QStringLiteral(":/icons/symbols/globe-europe-africa.svg")}},
        // The theme draws weather only in colour: these are shipped as one-colour glyphs,
        // so that a column of planet types is all of one kind.
        {QStringLiteral("snowflake"), {QStringLiteral(":/icons/symbols/snowflake.svg")}},
        {QStringLiteral("flame.fill"), {QStringLiteral(":/icons/symbols/flame.svg")}},
        {QStringLiteral("cloud.fill"), {QStringLiteral(":/icons/symbols/cloud.svg")}},
        {QStringLiteral("cloud.bolt.fill"), {QStringLiteral(":/icons/symbols/cloud-bolt.svg")}},
        {QStringLiteral("drop.fill"), {QStringLiteral("raindrop")}},
        {QStringLiteral("arrow.triangle.branch"), {QStringLiteral("branch")}},
        {QStringLiteral("questionmark.circle"), {QStringLiteral("dialog-question"), QStringLiteral("help-contextual")}},
        // colony sheet sections
        {QStringLiteral("antenna.radiowaves.left.and.right"), {QStringLiteral("network-wireless-hotspot"), QStringLiteral("network-wireless")}},
        {QStringLiteral("paperplane.fill"), {QStringLiteral("document-send"), QStringLiteral("mail-send")}},
        {QStringLiteral("archivebox.fill"), {QStringLiteral("mail-folder-inbox"), QStringLiteral("package")}},
        {QStringLiteral("gearshape.2.fill"), {QStringLiteral("emblem-system-symbolic"), QStringLiteral("run-build")}},
        // fitting slots and killmails
        {QStringLiteral("minus.plus.batteryblock.fill"), {QStringLiteral("battery-060"), QStringLiteral("battery")}},
        {QStringLiteral("rectangle.split.3x1.fill"), {QStringLiteral("view-split-left-right")}},
        {QStringLiteral("puzzlepiece.fill"), {QStringLiteral("kt-plugins"), QStringLiteral("libpeas-plugin")}},
        {QStringLiteral("rectangle.3.group.fill"), {QStringLiteral("object-group")}},
        {QStringLiteral("ant.fill"), {QStringLiteral("tools-report-bug")}},
        {QStringLiteral("airplane"), {QStringLiteral("network-flightmode-on")}},
        {QStringLiteral("shippingbox.fill"), {QStringLiteral("package"), QStringLiteral("package-x-generic")}},
        {QStringLiteral("link"), {QStringLiteral("link"), QStringLiteral("insert-link")}},
        {QStringLiteral("person.3.fill"), {QStringLiteral("group"), QStringLiteral("system-users")}},
        {QStringLiteral("wrench.adjustable.fill"), {QStringLiteral("configure"), QStringLiteral("tools")}},
        // mining, contracts and corporation filters
        {QStringLiteral("calendar.badge.exclamationmark"), {QStringLiteral("view-calendar-upcoming-events")}},
        {QStringLiteral("chart.bar.fill"), {QStringLiteral("office-chart-bar"), QStringLiteral("view-statistics")}},
        // Not "person"'s glyph: the two stand side by side in the global contracts' filters.
        {QStringLiteral("person.crop.circle"), {QStringLiteral("tag-people"), QStringLiteral("user-properties")}},
        {QStringLiteral("tray.2"), {QStringLiteral("mail-folder-inbox")}},
    };
    return names;
}

QPixmap drawFallback(int size)
{
    // The placeholder is a grey rounded outline with a dot in the middle, whose pen widens with
    // size but stays at least 1. At size 48 the pen is 4, the box is inset by 6 on each side and
    // the dot's radius is 9.6.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.0, size / 12.0);
    painter.setPen(QPen(QColor(128, 128, 128), pen));
    painter.setBrush(Qt::NoBrush);
    const QRectF box = QRectF(0, 0, size, size).adjusted(pen * 1.5, pen * 1.5, -pen * 1.5, -pen * 1.5);
    painter.drawRoundedRect(box, size / 5.0, size / 5.0);
    painter.setBrush(QColor(128, 128, 128));
    painter.setPen(Qt::NoPen);
    const qreal dot = size / 5.0;
    painter.drawEllipse(box.center(), dot, dot);
    return pixmap;
}

bool themeDirectoryExists(const QString &theme)
{
    // Only the existence of a folder with the theme's name under a search path is checked, not its
    // contents.
    for (const QString &path : QIcon::themeSearchPaths()) {
        if (QDir(path + QLatin1Char('/') + theme).exists())
            return true;
    }
    return false;
}

// Glyphs the application ships are named by their resource path.
bool isShipped(const QString &name)
{
    // A ":/" prefix marks a Qt resource path.
    return name.startsWith(QLatin1String(":/"));
}

bool isAvailable(const QString &name)
{
    // A shipped name is checked as a resource file; any other name is asked of the icon theme.
    return isShipped(name) ? QFile::exists(name) : QIcon::hasThemeIcon(name);
}

// Paints a shipped one-colour glyph in the palette's text colour at the moment it is
// drawn, as the theme's own one-colour icons come in the light or the dark variant:
// the file's own colour would vanish on a dark window.
class ShippedGlyph final : public QIconEngine
{
public:
    // m_file loads the resource through QIcon's own engine; the path is kept so that clone can
    // build an independent copy.
    explicit ShippedGlyph(const QString &path)
        : m_path(path)
        , m_file(path)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The size is scaled by the target device's pixel ratio, so the glyph is rendered in
        // device pixels and then drawn into the logical rect.
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatioF(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The file is always rendered in Normal mode. The disabled look comes from the palette's
        // Disabled group below instead.
        QPixmap glyph = m_file.pixmap(size, QIcon::Normal, state);
        if (glyph.isNull())
            return glyph;
        // The application palette is read on every call, not when the engine is made, so the
        // colour reflects the palette in force at that moment.
        const QPalette palette = QGuiApplication::palette();
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        QPainter painter(&glyph);
        // SourceIn keeps the glyph's alpha and replaces its colour, which keeps the antialiased
        // edges.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(glyph.rect(), palette.color(group, QPalette::WindowText));
        return glyph;
    }

    [[nodiscard]] QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // Reports the resource's own size for the request; recolouring does not change it.
        return m_file.actualSize(size, mode, state);
    }

    // clone rebuilds the engine from the path, because QIcon copies engines through clone.
    [[nodiscard]] QIconEngine *clone() const override { return new ShippedGlyph(m_path); }
    [[nodiscard]] QString key() const override { return QStringLiteral("quillmere-shipped-glyph"); }

private:
    QString m_path;
    QIcon m_file;
};

} // namespace

void installTheme()
{
    // Platforms without a desktop theme (offscreen, minimal) search only the
    // application's resources; add the system's icon folders the desktop would.
    QStringList paths = QIcon::themeSearchPaths();
    // locateAll returns every user and system data folder that has an "icons" subfolder, in the
    // standard location order.
    const QStringList system =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    // The paths are replaced only when something new was found. The existing order is kept, and
    // the new folders are appended after it.
    bool added = false;
    for (const QString &path : system) {
        if (!paths.contains(path)) {
            paths.append(path);
            added = true;
        }
    }
    if (added)
        QIcon::setThemeSearchPaths(paths);

    const QString current = QIcon::themeName();
    // A platform theme counts as chosen unless it is empty, hicolor or a breeze variant; in those
    // cases a breeze variant is chosen below.
    const bool platformChose = !current.isEmpty() && current != QLatin1String("hicolor")
                               && !current.startsWith(QLatin1String("breeze"));
    // The fallback theme is set in every case, so names that the chosen theme lacks are also
    // looked up in breeze.
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    // When the platform's own theme folder is found, that theme is kept.
    if (platformChose && themeDirectoryExists(current))
        return;
    // style::isDark is read once, here, to pick the light or dark variant.
    const QString wanted = style::isDark() ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
    // If the wanted folder is absent, the theme name stays as it was.
    if (themeDirectoryExists(wanted))
        QIcon::setThemeName(wanted);
}

QStringList themeNames(const QString &symbol)
{
    // An unknown symbol yields an empty list, which hasThemeIcon reports as false and icon turns
    // into the placeholder.
    return table().value(symbol);
}

bool hasThemeIcon(const QString &symbol)
{
    const QStringList names = themeNames(symbol);
    // Any available name in the list counts, the later fallbacks included.
    return std::any_of(names.cbegin(), names.cend(), isAvailable);
}

QIcon fallbackIcon()
{
    // The placeholder is built once, with pixmaps at five sizes, so QIcon can pick the nearest one
    // for a requested size.
    static const QIcon glyph = [] {
        QIcon icon;
        for (int size : {16, 22, 32, 48, 64})
            icon.addPixmap(drawFallback(size));
        return icon;
    }();
    return glyph;
}

QIcon icon(const QString &symbol)
{
    for (const QString &name : themeNames(symbol)) {
        if (!isAvailable(name))
            continue;
        // Names are tried in table order, and the first available one is used.
        return isShipped(name) ? QIcon(new ShippedGlyph(name)) : QIcon::fromTheme(name);
    }
    // The placeholder is shared by every symbol that has no available icon.
    return fallbackIcon();
}

// Edges that blend into transparency are left out, as their colour is rounded off.
bool isOneColour(const QImage &picture)
{
    // Pixels with alpha below 160 of 255 are skipped. Any channel more than 40 away from the first
    // opaque pixel means several colours: a first pixel of (0, 0, 0) and a later one of (30, 30,
    // 50) differ by 50 in blue, so the result is false.
    constexpr int OpaqueEnough = 160;
    constexpr int SameColour = 40;
    // Format_ARGB32 guarantees that each scan line is an array of unpremultiplied QRgb, which the
    // cast below relies on and the channel comparison needs.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // An image with no opaque pixel counts as one colour, so it is tinted.
    std::optional<QRgb> first;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            if (qAlpha(pixel) < OpaqueEnough)
                continue;
            if (!first) {
                first = pixel;
                continue;
            }
            if (std::abs(qRed(pixel) - qRed(*first)) > SameColour || std::abs(qGreen(pixel) - qGreen(*first)) > SameColour
                || std::abs(qBlue(pixel) - qBlue(*first)) > SameColour)
                return false;
        }
    }
    return true;
}

QPixmap tinted(const QString &symbol, int size, const QColor &colour, qreal devicePixelRatio)
{
    // The size is clamped to 1–256, and a non-finite or sub-1 ratio becomes 1. The ratio is capped
    // at 4 for the pixel count: size 44 at ratio 2 gives 88 pixels, and at ratio 6 gives 176.
    size = std::clamp(size, 1, 256);
    if (!std::isfinite(devicePixelRatio) || devicePixelRatio < 1.0)
        devicePixelRatio = 1.0;
    const int pixels = static_cast<int>(std::lround(size * std::min(devicePixelRatio, 4.0)));
    QPixmap pixmap = icon(symbol).pixmap(QSize(pixels, pixels));
    // A null pixmap, as when nothing can render the icon, is replaced by the drawn placeholder at
    // the full pixel size.
    if (pixmap.isNull())
        pixmap = drawFallback(pixels);
    // Only the width is compared. Because the aspect ratio is kept, a non-square icon may end up
    // with a height below `pixels`.
    if (pixmap.width() != pixels)
        pixmap = pixmap.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Paint the colour through a one-colour glyph's own alpha: every theme's artwork
    // then takes the colour the screen asks for, dark or light. A glyph of several
    // colours carries its meaning in them and is drawn as the theme made it.
    if (isOneColour(pixmap.toImage())) {
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The fill covers the whole pixmap, but SourceIn lets the colour through only where the
        // glyph has alpha.
        painter.fillRect(pixmap.rect(), colour);
        // The painter is ended so that it releases the pixmap before the pixmap is tagged and
        // returned.
        painter.end();
    }
    // Tagging the pixmap with pixels divided by size makes it draw at `size` logical pixels: 88
    // pixels for size 44 give a ratio of 2. With the cap, 176 pixels give 4 even on a screen at 6.
    pixmap.setDevicePixelRatio(static_cast<qreal>(pixels) / size);
    return pixmap;
}

} // namespace views::icons
