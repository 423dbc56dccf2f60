/*
 * Lays out and paints list rows described by PaintedRow values, and holds such rows in a keyed
 * model. The delegate calls its rowOf function for each index in both paint and sizeHint; measure
 * adds the taller text block, the leading visual, padding and progress space, and with
 * measureByShape the result is cached per shape and font in m_shapeSizes. paint draws the progress
 * bar at the bottom, then either centred lines or, left to right, the disclosure chevron, a dot,
 * picture or symbol, the lines, and right-aligned trailing lines. drawLine measures each part,
 * lets fitLine decide how many fit and which is cut, then draws them in order.
 */
#include "views/kit/PaintedRow.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "views/kit/Icons.h"
#include "views/kit/ImageLoader.h"
#include "views/kit/ListParts.h"
#include "views/kit/OwnerBadge.h"

namespace views {

namespace {

constexpr int SidePadding = 10;
constexpr int SlotSide = 16;
constexpr int LineSpacing = 2;
// A line's portrait takes the badge's sizes, so it matches a standalone OwnerBadge.
constexpr int PortraitSide = OwnerBadge::PictureSide;
constexpr int PortraitGap = OwnerBadge::Spacing;

QFont lineFont(const RowLine &line, const QFont &base)
{
    // Monospaced lines take their style and weight but not the delegate's base font.
    return line.monospaced ? monospacedFont(line.textStyle, line.weight) : style::font(line.textStyle, base, line.weight);
}

bool ownFont(const TextPart &part)
{
    return part.textStyle.has_value() || part.weight.has_value();
}

// A part in a style or weight of its own; the line's font otherwise.
QFont partFont(const TextPart &part, const RowLine &line, const QFont &base)
{
    // Style and weight fall back to the line's each on its own, so a part may set only one of
    // them.
    const style::TextStyle textStyle = part.textStyle.value_or(line.textStyle);
    const QFont::Weight weight = part.weight.value_or(line.weight);
    return line.monospaced ? monospacedFont(textStyle, weight) : style::font(textStyle, base, weight);
}

// The progress bar: a gap of 6 over a bar of 4.
constexpr int ProgressGap = 6;
constexpr int ProgressHeight = 4;

// Room beneath the lines for the bar; zero without progress, so measure and paint reserve the same
// space.
int progressSpace(const PaintedRow &row)
{
    return row.progress ? ProgressGap + ProgressHeight : 0;
}

// A capsule part: its text in caption2, padded 4 by 1 on a 15 % tint with corners of 3.
constexpr int CapsulePadX = 4;
constexpr int CapsulePadY = 1;

QFont capsuleFont(const QFont &base)
{
    return style::font(style::TextStyle::Caption2, base);
}

// The order of checks matters: a part with its own font is measured in it unless it is a capsule;
// symbols are square, as wide as the font is tall; a capsule is always caption2 plus padding on
// both sides, so text advancing 30 px gives 38.
int partWidth(const TextPart &part, const QFontMetrics &lineMetrics, const QFont &base, const RowLine &line)
{
    if (ownFont(part) && !part.capsule) {
        const QFontMetrics metrics(partFont(part, line, base));
        return part.symbol.isEmpty() ? metrics.horizontalAdvance(part.text) : metrics.height();
    }
    if (!part.symbol.isEmpty())
        return lineMetrics.height();
    if (!part.capsule)
        return lineMetrics.horizontalAdvance(part.text);
    return QFontMetrics(capsuleFont(base)).horizontalAdvance(part.text) + 2 * CapsulePadX;
}

int lineHeight(const RowLine &line, const QFont &base)
{
    return QFontMetrics(lineFont(line, base)).height();
}

int linesHeight(const std::vector<RowLine> &lines, const QFont &base)
{
    int height = 0;
    for (const RowLine &line : lines)
        height += lineHeight(line, base);
    // Spacing goes only between lines: three lines of 15 px give 45 + 2 * 2 = 49, and no lines
    // give 0.
    return height + LineSpacing * std::max<int>(0, static_cast<int>(lines.size()) - 1);
}

int lineWidth(const RowLine &line, const QFont &base)
{
    const QFontMetrics metrics(lineFont(line, base));
    int width = 0;
    for (const TextPart &part : line.parts)
        width += partWidth(part, metrics, base, line);
    if (line.portrait)
        width += PortraitSide + PortraitGap;
    // Spacing counts the gaps between parts, and the portrait adds its side and gap: parts of 40
    // and 20 with spacing 6 give 66.
    return width + line.spacing * std::max<int>(0, static_cast<int>(line.parts.size()) - 1);
}

// The middle dot that stands between two parts of a line.
bool isSeparator(const TextPart &part)
{
    // Only a plain-text part whose whole text is the middle dot counts; a capsule or symbol with
    // that text does not.
    return part.symbol.isEmpty() && !part.capsule && part.text == QStringLiteral("\u00B7");
}

// Whether the part at `index` shows only with the one after it: a separator, or a
// symbol right before a text, which labels that text (an activity's glyph before its
// name, the arrow before a route's end).
bool goesWithNext(const std::vector<TextPart> &parts, std::size_t index)
{
    const TextPart &part = parts[index];
    if (isSeparator(part))
        return true;
    // A symbol at the end of the line, or before another symbol, a capsule or a separator, stands
    // alone.
    if (part.symbol.isEmpty() || index + 1 >= parts.size())
        return false;
    const TextPart &next = parts[index + 1];
    return next.symbol.isEmpty() && !next.capsule && !isSeparator(next);
}

// Draws a line's parts from `x`: the part that reaches `right` is cut short with "…"
// when it is a text and goes when it is a symbol, a mark or a text shown whole, and a
// separator or a labelling symbol goes with the part after it.
void drawLine(QPainter *painter, const RowLine &line, const QFont &base, const QPalette &palette, int x, int top,
              int right, Qt::Alignment align, ImageLoader *images = nullptr)
{
    painter->setFont(lineFont(line, base));
    const QFontMetrics metrics(painter->font());
    // Right alignment makes the line's natural width end at right; a line wider than the room
    // starts left of the given x.
    if (align & Qt::AlignRight)
        x = right - lineWidth(line, base);
    // The portrait is drawn only when it fits whole and is not weighed by fitLine; once drawn it
    // narrows the room left for the parts.
    if (line.portrait && x + PortraitSide <= right) {
        const QRect square(x, top + (metrics.height() - PortraitSide) / 2, PortraitSide, PortraitSide);
        OwnerBadge::paintPicture(*painter, square, *line.portrait, images, toneColour(Tone::Secondary, palette));
        x += PortraitSide + PortraitGap;
    }
    std::vector<LinePiece> pieces;
    pieces.reserve(line.parts.size());
    for (std::size_t i = 0; i < line.parts.size(); ++i) {
        const TextPart &part = line.parts[i];
        // Each piece carries its width, whether it shows only with the next, and whether it may be
        // cut: only plain text not marked whole.
        pieces.push_back({partWidth(part, metrics, base, line), goesWithNext(line.parts, i),
                          part.symbol.isEmpty() && !part.capsule && !part.whole});
    }
    // The callback receives a part's index and the room left, and measures the cut with the part's
    // own font when it has one, the line's otherwise.
    const LineFit fit = fitLine(pieces, line.spacing, right - x, [&](int index, int room) {
        const TextPart &part = line.parts[static_cast<std::size_t>(index)];
        return cutShowsText(ownFont(part) ? QFontMetrics(partFont(part, line, base)) : metrics, part.text, room);
    });
    for (int i = 0; i < fit.count; ++i) {
        const TextPart &part = line.parts[static_cast<std::size_t>(i)];
        // Only the last part shown may be cut; the others show whole.
        const bool cut = i == fit.count - 1 && fit.cutRoom >= 0;
        // Parts shown whole are bounded only by right, since fitLine has already found room for
        // them.
        const int end = cut ? x + fit.cutRoom : right;
        if (ownFont(part) && !part.capsule) {
            // Centred on the line, as a smaller label beside a larger one.
            const QFont font = partFont(part, line, base);
            const QFontMetrics own(font);
            const int side = own.height();
            // Centred against the line font: a 12 px part in a 16 px line sits 2 px below the
            // line's top.
            const int partTop = top + (metrics.height() - side) / 2;
            if (!part.symbol.isEmpty()) {
                painter->drawPixmap(QRect(x, partTop, side, side),
                                    icons::tinted(part.symbol, side, toneColour(part.tone, palette),
                                                  painter->device()->devicePixelRatioF()));
                // A symbol advances by its side plus spacing, matching partWidth's height-wide
                // measure.
                x += side + line.spacing;
                continue;
            }
            const QString shown = cut ? own.elidedText(part.text, Qt::ElideRight, end - x) : part.text;
            painter->save();
            painter->setFont(font);
            painter->setPen(toneColour(part.tone, palette));
            painter->drawText(QRect(x, partTop, end - x, side), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              shown);
            painter->restore();
            // The advance follows the text actually shown, elided or not.
            x += own.horizontalAdvance(shown) + line.spacing;
            continue;
        }
        if (!part.symbol.isEmpty()) {
            const int side = metrics.height();
            painter->drawPixmap(QRect(x, top, side, side), icons::tinted(part.symbol, side, toneColour(part.tone, palette),
                                                                         painter->device()->devicePixelRatioF()));
            x += side + line.spacing;
            continue;
        }
        if (part.capsule) {
            const int width = partWidth(part, metrics, base, line);
            const QFont font = capsuleFont(base);
            const int height = QFontMetrics(font).height() + 2 * CapsulePadY;
            // The box is centred in floating point, so an odd difference between the line and the
            // capsule keeps its half pixel.
            const QRectF box(x, top + (metrics.height() - height) / 2.0, width, height);
            QColor tint = toneColour(part.tone, palette);
            // Only the fill is faded to 15 %; the text below is drawn in the full tone.
            tint.setAlphaF(0.15F);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(box, 3, 3);
            painter->setFont(font);
            painter->setPen(toneColour(part.tone, palette));
            painter->drawText(box, Qt::AlignCenter | Qt::TextSingleLine, part.text);
            painter->restore();
            x += width + line.spacing;
            continue;
        }
        // Plain text in the line's font; only the cut part is elided, to the room fitLine gave it.
        const QString shown = cut ? metrics.elidedText(part.text, Qt::ElideRight, end - x) : part.text;
        painter->setPen(toneColour(part.tone, palette));
        painter->drawText(QRect(x, top, end - x, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          shown);
        x += metrics.horizontalAdvance(shown) + line.spacing;
    }
}

int leadingWidth(const PaintedRow &row)
{
    // The checks follow paint's order, dot before picture before symbol, so only one leading
    // visual counts; the dot's width is fixed at 8.
    if (row.dot)
        return 8;
    if (row.picture)
        return row.pictureSize;
    if (!row.symbol.isEmpty())
        return std::max(row.symbolSize, row.symbolBox);
    return 0;
}

// Fills the row's progress bar: a faint track, then the filled share.
void drawProgress(QPainter *painter, const PaintedRow &row, const QRect &rect, const QPalette &palette)
{
    // The track sits inside the bottom padding and spans the row less side padding, indent and
    // trailingIndent: a row 300 wide with bottom 39, padding 4 and no indents gets a track from x
    // 10, 280 wide, top 32.
    const QRectF track(rect.left() + SidePadding + row.indent, rect.bottom() + 1 - row.verticalPadding - ProgressHeight,
                       rect.width() - 2 * SidePadding - row.indent - row.trailingIndent, ProgressHeight);
    // A figure from a corrupt snapshot draws as empty rather than past the track.
    const double fraction = std::isfinite(*row.progress) ? std::clamp(*row.progress, 0.0, 1.0) : 0.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(style::withAlpha(style::foreground(style::Level::Secondary, palette), 0.2));
    painter->drawRoundedRect(track, 2, 2);
    // The accent fill is drawn over the track only for a positive share.
    if (fraction > 0) {
        painter->setBrush(style::accent(palette));
        painter->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), 2, 2);
    }
    painter->restore();
}

} // namespace

PaintedRowDelegate::PaintedRowDelegate(std::function<PaintedRow(const QModelIndex &)> rowOf, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_rowOf(std::move(rowOf))
{
}

void PaintedRowDelegate::showPortraits(ImageLoader &images, QAbstractItemView *view)
{
    m_images = &images;
    // The delegate cannot tell which rows use a loaded image, so any image repaints the whole
    // viewport.
    connect(&images, &ImageLoader::imageReady, view, [view] { view->viewport()->update(); });
}

QRect PaintedRowDelegate::disclosureRect(const PaintedRow &row, const QRect &rowRect)
{
    const int x = rowRect.left() + SidePadding + row.indent;
    // paint draws the chevron at this rect's centre, after the side padding and indent, centred on
    // the row's height.
    return QRect(x, rowRect.center().y() - SlotSide / 2, SlotSide, SlotSide);
}

void PaintedRowDelegate::measureByShape(std::function<int(const QModelIndex &)> shapeOf)
{
    m_shapeOf = std::move(shapeOf);
    // A new shape function gives shape numbers new meanings, so cached sizes are dropped.
    m_shapeSizes.clear();
}

void PaintedRowDelegate::forgetShapes()
{
    m_shapeSizes.clear();
}

QSize PaintedRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_shapeOf)
        return measure(m_rowOf(index), option.font);
    const int shape = m_shapeOf(index);
    if (shape < 0)
        return measure(m_rowOf(index), option.font);
    // Sizes are cached per font and shape; measure runs only for the first index of each shape
    // under the current font.
    return m_shapeSizes.size(option.font, shape, [&] { return measure(m_rowOf(index), option.font); });
}

QSize PaintedRowDelegate::measure(const PaintedRow &row, const QFont &base)
{
    // Lines and trailing lines sit side by side, so the taller block counts, then the picture or
    // symbol; the dot adds no height. Padding on both sides and the progress space go on top
    // before listRowSize.
    int height = std::max(linesHeight(row.lines, base), linesHeight(row.trailing, base));
    if (row.picture)
        height = std::max(height, row.pictureSize);
    if (!row.symbol.isEmpty())
        height = std::max(height, std::max(row.symbolSize, row.symbolBox));
    return listRowSize(height + 2 * row.verticalPadding + progressSpace(row));
}

void PaintedRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PaintedRow row = m_rowOf(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPalette &palette = option.palette;
    const QFont &base = option.font;
    // The bar is drawn against the full row rect, before rect is shrunk by its space.
    if (row.progress)
        drawProgress(painter, row, option.rect, palette);
    // The lines take the row above its progress bar.
    const QRect rect = option.rect.adjusted(0, 0, 0, -progressSpace(row));

    // A centred row skips disclosure, leading visuals and trailing lines; no loader is passed, so
    // portraits show only the placeholder.
    if (row.centred) {
        int top = rect.top() + row.verticalPadding;
        for (const RowLine &line : row.lines) {
            const int width = std::min(lineWidth(line, base), rect.width() - 2 * SidePadding);
            const int x = rect.left() + (rect.width() - width) / 2;
            drawLine(painter, line, base, palette, x, top, x + width, Qt::AlignLeft);
            top += lineHeight(line, base) + LineSpacing;
        }
        painter->restore();
        return;
    }

    int x = rect.left() + SidePadding + row.indent;
    if (row.disclosure || row.disclosureSlot) {
        if (row.disclosure) {
            const QRect slot = disclosureRect(row, rect);
            const QPixmap chevron = icons::tinted(QStringLiteral("chevron.right"), 10,
                                                  toneColour(Tone::Secondary, palette), painter->device()->devicePixelRatioF());
            painter->save();
            painter->translate(slot.center());
            // The chevron points right when collapsed and turns down when expanded.
            if (*row.disclosure)
                painter->rotate(90);
            // Drawn in a 10 by 10 box around the origin after translating to the slot's centre, so
            // the rotation pivots on that centre.
            painter->drawPixmap(QRectF(-5, -5, 10, 10), chevron, QRectF(chevron.rect()));
            painter->restore();
        }
        // disclosureSlot alone reserves the slot's width, so rows with and without a chevron start
        // their text at the same x.
        x += SlotSide + 4;
    }

    const int lead = leadingWidth(row);
    if (row.dot) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(toneColour(*row.dot, palette));
        // The dot sits 5 px below the top padding instead of centred; the lines are top-aligned to
        // stay beside it.
        painter->drawEllipse(QRectF(x, rect.top() + row.verticalPadding + 5, 8, 8));
    } else if (row.picture) {
        const QRectF square(x, rect.center().y() - row.pictureSize / 2.0, row.pictureSize, row.pictureSize);
        if (row.picture->isNull()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(style::withAlpha(palette.color(QPalette::Mid), 0.25));
            painter->drawRoundedRect(square, 3, 3);
        } else {
            painter->drawImage(square, *row.picture);
        }
    } else if (!row.symbol.isEmpty()) {
        const QPixmap symbol = icons::tinted(row.symbol, row.symbolSize, toneColour(row.symbolTone, palette),
                                             painter->device()->devicePixelRatioF());
        // A symbol of 20 in a box of 28 is inset by 4, centring it in the box's width.
        const qreal inset = std::max(0, row.symbolBox - row.symbolSize) / 2.0;
        painter->drawPixmap(QRectF(x + inset, rect.center().y() - row.symbolSize / 2.0, row.symbolSize, row.symbolSize),
                            symbol, QRectF(symbol.rect()));
    }
    // Without a leading visual the spacing after it is skipped as well.
    if (lead > 0)
        x += lead + row.spacing;

    const int right = rect.right() - SidePadding - row.trailingIndent;
    int trailingWidth = 0;
    for (const RowLine &line : row.trailing)
        trailingWidth = std::max(trailingWidth, lineWidth(line, base));
    // Text stops 12 px before the widest trailing line, but never left of x, so a too-wide
    // trailing block leaves the lines no room rather than negative room.
    const int textRight = std::max(x, right - (trailingWidth > 0 ? trailingWidth + 12 : 0));

    const bool topAligned = row.dot.has_value();
    const int linesTotal = linesHeight(row.lines, base);
    // Each block centres its own total height, so lines and trailing lines of different heights
    // both sit mid-row.
    int top = topAligned ? rect.top() + row.verticalPadding : rect.center().y() - linesTotal / 2;
    for (const RowLine &line : row.lines) {
        drawLine(painter, line, base, palette, x, top, textRight, Qt::AlignLeft, m_images);
        top += lineHeight(line, base) + LineSpacing;
    }
    const int trailingTotal = linesHeight(row.trailing, base);
    top = topAligned ? rect.top() + row.verticalPadding : rect.center().y() - trailingTotal / 2;
    for (const RowLine &line : row.trailing) {
        // Trailing lines right-align between textRight and right and get no loader.
        drawLine(painter, line, base, palette, textRight, top, right, Qt::AlignRight);
        top += lineHeight(line, base) + LineSpacing;
    }
    painter->restore();
}

PaintedRowModel::PaintedRowModel(QObject *parent)
    : PaintedRowsBase(parent)
{
}

void PaintedRowModel::setRows(std::vector<PaintedRow> rows, std::vector<RowKey> keys)
{
    updateRows(std::move(rows), std::move(keys));
}

QVariant PaintedRowModel::data(const QModelIndex &index, int role) const
{
    // Only display text is served; the row-count check turns an index past the rows into an empty
    // value.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const PaintedRow &painted = row(index.row());
    if (painted.lines.empty())
        return QString();
    QStringList parts;
    for (const TextPart &part : painted.lines.front().parts)
        parts.append(part.text);
    // The first line's part texts joined by spaces; symbol parts add whatever text they carry.
    return parts.join(QLatin1Char(' '));
}

} // namespace views
