/*
 * Builds one widget row for a planetary pin: a header holding the pin's type name, a short-ID
 * badge and an optional status, then a body chosen by `pinBody`. The helpers in the anonymous
 * namespace each append to the row's vertical layout. `gauge` stacks a caption, a figure and a
 * `FractionBar`, and `addAmountLines` lists amount-and-name lines. The row is built once from the
 * pin, its colony and the caller's `now`, so cycle progress and expiry show that moment until the
 * row is rebuilt.
 */
#include "views/planets/PinRow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "records/PlanetaryRules.h"
#include "records/SkillTexts.h"
#include "views/planets/ColonyList.h"
#include "views/industry/ListWidgets.h"
#include "views/planets/PlanetStyle.h"

namespace views {

namespace {

using records::EVEPlanetPin;
using style::Level;
using style::TextStyle;

QFont monospaced(TextStyle textStyle, QFont::Weight weight = QFont::Normal)
{
    // Passes the system fixed-width font to `style::font` as the base, so the digits in IDs and
    // figures keep equal widths.
    return style::font(textStyle, QFontDatabase::systemFont(QFontDatabase::FixedFont), weight);
}

// The pill behind a pin's short ID.
class IDBadge final : public QLabel
{
public:
    IDBadge(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        // Plain text, so an ID is never read as rich-text markup.
        setTextFormat(Qt::PlainText);
        setFont(monospaced(TextStyle::Caption2));
        tint(this, style::foreground(Level::Secondary, palette()));
        // These margins leave room between the text and the rounded edges of the pill that
        // `paintEvent` draws.
        setContentsMargins(5, 1, 5, 1);
        // This object name, like `pinStatus` and `pinExpiry` below, lets the label be found by
        // name, for example with `findChild`.
        setObjectName(QStringLiteral("pinShortID"));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The rounded fill, the secondary colour at 15 per cent alpha, is painted first, so the
        // label's text lands on top of it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style::withAlpha(style::foreground(Level::Secondary, palette()), 0.15));
        painter.drawRoundedRect(rect(), 4, 4);
        // Ending the painter here releases the widget before `QLabel::paintEvent` opens its own
        // painter on it.
        painter.end();
        QLabel::paintEvent(event);
    }
};

FractionBar *makeBar(double fraction, const QColor &colour, QWidget *parent)
{
    // The colour is given at construction and the fraction afterwards; the bar belongs to `parent`
    // through Qt's parent ownership.
    auto *bar = new FractionBar(colour, parent);
    bar->setFraction(fraction);
    return bar;
}

// A caption on the left, a figure on the right, and a bar under them.
QWidget *gauge(const QString &label, const QString &figure, const QColor &figureColour, double fraction,
               const QColor &barColour, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    // Zero margins line the gauge up with the row's other lines; the stretch pushes the caption
    // left and the figure right.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto *line = new QHBoxLayout;
    line->addWidget(styledText(label, TextStyle::Caption2, Level::Tertiary, box));
    line->addStretch(1);
    QLabel *value = styledText(figure, TextStyle::Caption, Level::Secondary, box);
    // The figure is switched to the fixed-width font and then tinted, so the caller's colour, such
    // as a fill-level colour, is what shows.
    value->setFont(monospaced(TextStyle::Caption));
    tint(value, figureColour);
    line->addWidget(value);
    column->addLayout(line);
    column->addWidget(makeBar(fraction, barColour, box));
    return box;
}

// "<amount> ×" over "<name>" lines, under a small title.
void addAmountLines(QVBoxLayout *column, const QString &title, const std::vector<std::pair<qint64, QString>> &lines,
                    bool noneWhenEmpty, QWidget *parent)
{
    // An empty title adds no title line, as `addStorage` relies on.
    if (!title.isEmpty())
        column->addWidget(styledText(title, TextStyle::Caption2, Level::Tertiary, parent));
    // With no lines, `noneWhenEmpty` chooses between a "None" line for storage contents and
    // nothing at all for production inputs.
    if (lines.empty() && noneWhenEmpty) {
        column->addWidget(styledText(QStringLiteral("None"), TextStyle::Caption2, Level::Tertiary, parent));
        return;
    }
    for (const auto &[amount, name] : lines) {
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        // An amount of 1500 reads "1,500 ×" in the fixed-width font, with the name beside it.
        QLabel *count = styledText(common::formatNumber(amount) + QStringLiteral(" ×"), TextStyle::Caption2,
                                    Level::Tertiary, parent);
        count->setFont(monospaced(TextStyle::Caption2));
        line->addWidget(count);
        line->addWidget(styledText(name, TextStyle::Caption2, Level::Secondary, parent));
        line->addStretch(1);
        column->addLayout(line);
    }
}

void addStorage(QVBoxLayout *column, const EVEPlanetPin &pin, QWidget *parent)
{
    const QPalette palette = parent->palette();
    // The storage gauge appears only when the capacity is known; the contents are listed either
    // way.
    if (pin.capacityM3) {
        // One fill level, taken from the fraction, tints both the figure and the bar, each
        // starting from its own base colour.
        const double fraction = records::storageFraction(pin.usedM3, *pin.capacityM3);
        const auto level = records::fillLevel(fraction);
        const QString figure = records::formatStorageVolume(pin.usedM3) + QStringLiteral(" / ")
            + records::formatStorageVolume(*pin.capacityM3) + QStringLiteral(" m³");
        column->addWidget(gauge(QStringLiteral("Storage"), figure,
                                fillColour(level, style::foreground(Level::Secondary, palette), palette), fraction,
                                fillColour(level, style::accent(palette), palette), parent));
    }
    std::vector<std::pair<qint64, QString>> contents;
    for (const auto &content : pin.contents)
        contents.emplace_back(content.amount, content.typeName);
    // No title is given, and an empty contents list shows "None".
    addAmountLines(column, QString(), contents, true, parent);
}

void addCycle(QVBoxLayout *column, const EVEPlanetPin &pin, const QDateTime &now, QWidget *parent)
{
    // Without a cycle position no cycle gauge is drawn; with one, the pair's first value over its
    // second gives the bar's fraction, and both values are shown as clocks.
    const auto position = records::cyclePosition(pin, now);
    if (!position)
        return;
    const QPalette palette = parent->palette();
    // For example, a pair of 900 and 3600 gives 0.25.
    const double fraction = static_cast<double>(position->first) / static_cast<double>(position->second);
    column->addWidget(gauge(QStringLiteral("Cycle"),
                            records::formatCycleClock(position->first) + QStringLiteral(" / ")
                                + records::formatCycleClock(position->second),
                            style::foreground(Level::Secondary, palette), fraction, style::accent(palette), parent));
}

void addExtraction(QVBoxLayout *column, const EVEPlanetPin &pin, const QDateTime &now, QWidget *parent)
{
    // Product and quantity sit on the left, with the dot between them only when both exist; the
    // stretch pushes the expiry to the right.
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    if (pin.extractorProductName) {
        line->addWidget(styledText(QStringLiteral("Extracting"), TextStyle::Caption2, Level::Tertiary, parent));
        line->addWidget(styledText(*pin.extractorProductName, TextStyle::Caption, Level::Secondary, parent));
    }
    if (pin.qtyPerCycle) {
        if (pin.extractorProductName)
            line->addWidget(styledText(QStringLiteral("·"), TextStyle::Caption2, Level::Tertiary, parent));
        line->addWidget(styledText(common::formatNumber(*pin.qtyPerCycle) + QStringLiteral(" units/cycle"),
                                    TextStyle::Caption2, Level::Secondary, parent));
    }
    line->addStretch(1);
    if (pin.expiryDate) {
        const QPalette palette = parent->palette();
        QLabel *expiry = nullptr;
        // A future expiry shows the remaining time, converted to seconds, in green. An expiry at
        // or before `now` reads "Requires Attention" in red.
        if (*pin.expiryDate > now) {
            expiry = styledText(QStringLiteral("Expires ") + records::formatDuration(now.msecsTo(*pin.expiryDate) / 1000.0),
                                 TextStyle::Caption2, Level::Secondary, parent);
            tint(expiry, style::named(style::Named::Green, palette));
        } else {
            expiry = styledText(QStringLiteral("Requires Attention"), TextStyle::Caption2, Level::Secondary, parent);
            tint(expiry, style::named(style::Named::Red, palette));
        }
        expiry->setObjectName(QStringLiteral("pinExpiry"));
        line->addWidget(expiry);
    }
    column->addLayout(line);
}

void addProduction(QVBoxLayout *column, const EVEPlanetPin &pin, QWidget *parent)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(styledText(QStringLiteral("Producing"), TextStyle::Caption2, Level::Tertiary, parent));
    // The output line needs both the quantity and the name; with either missing it reads
    // "Unknown".
    if (pin.schematicOutputQty && pin.schematicOutputName)
        line->addWidget(styledText(common::formatNumber(*pin.schematicOutputQty) + QStringLiteral(" × ")
                                        + *pin.schematicOutputName,
                                    TextStyle::Caption, Level::Secondary, parent));
    else
        line->addWidget(styledText(QStringLiteral("Unknown"), TextStyle::Caption, Level::Tertiary, parent));
    line->addStretch(1);
    column->addLayout(line);
    // With no inputs the section is skipped entirely, with no "None" line, unlike storage.
    if (pin.schematicInputs.empty())
        return;
    std::vector<std::pair<qint64, QString>> inputs;
    for (const auto &input : pin.schematicInputs)
        inputs.emplace_back(input.qty, input.name);
    addAmountLines(column, QStringLiteral("Inputs"), inputs, false, parent);
}

} // namespace

PinRow::PinRow(const EVEPlanetPin &pin, const records::EVEPlanetaryColony &colony, const QDateTime &now,
               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pinRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    // Header: the type name in medium weight, then the short-ID badge, then a stretch that pushes
    // any status to the right.
    header->addWidget(styledText(pin.typeName, TextStyle::Subheadline, Level::Primary, this, QFont::Medium));
    header->addWidget(new IDBadge(records::pinShortID(pin.id), this));
    header->addStretch(1);
    // The status is demi-bold only for factories. Only the green tone gets its own tint; the
    // secondary tone keeps the colour `styledText` gives it.
    if (const auto status = pinStatus(pin)) {
        const bool factory = pinBody(pin.category) == PinBody::Factory;
        QLabel *label = styledText(status->text, TextStyle::Caption, Level::Secondary, this,
                                    factory ? QFont::DemiBold : QFont::Normal);
        if (status->tone == PinStatus::Tone::Green)
            tint(label, style::named(style::Named::Green, palette()));
        label->setObjectName(QStringLiteral("pinStatus"));
        header->addWidget(label);
    }
    column->addLayout(header);

    switch (pinBody(pin.category)) {
    case PinBody::CommandCenter:
        // The CPU and Power gauges need both totals; without either total, a command centre shows
        // only its storage.
        if (colony.cpuTotal && colony.powerTotal) {
            auto *gauges = new QHBoxLayout;
            gauges->setSpacing(12);
            const QPalette pal = palette();
            // Each fraction also picks the fill level that tints that gauge's figure and bar.
            const double cpu = records::gaugeFraction(colony.cpuUsed, colony.cpuTotal);
            const double power = records::gaugeFraction(colony.powerUsed, colony.powerTotal);
            const QColor secondary = style::foreground(Level::Secondary, pal);
            // The CPU bar starts from a fixed RGB base and the Power bar from the named red;
            // `fillColour` adjusts both by fill level.
            gauges->addWidget(gauge(QStringLiteral("CPU"), gaugeText(colony.cpuUsed, colony.cpuTotal, QStringLiteral("tf")),
                                    fillColour(records::fillLevel(cpu), secondary, pal), cpu,
                                    fillColour(records::fillLevel(cpu), QColor::fromRgbF(0, 0.85f, 0.85f), pal), this));
            gauges->addWidget(gauge(QStringLiteral("Power"),
                                    gaugeText(colony.powerUsed, colony.powerTotal, QStringLiteral("MW")),
                                    fillColour(records::fillLevel(power), secondary, pal), power,
                                    fillColour(records::fillLevel(power), style::named(style::Named::Red, pal), pal),
                                    this));
            column->addLayout(gauges);
        }
        addStorage(column, pin, this);
        break;
    case PinBody::Extractor:
        addCycle(column, pin, now, this);
        addExtraction(column, pin, now, this);
        break;
    case PinBody::Factory:
        // A factory without a schematic gets only this notice, with no cycle or production lines,
        // which matches its "Idle" status.
        if (!pin.schematicID) {
            column->addWidget(styledText(QStringLiteral("No schematic configured"), TextStyle::Caption2,
                                          Level::Tertiary, this));
            break;
        }
        // The cycle gauge goes above the production line.
        addCycle(column, pin, now, this);
        addProduction(column, pin, this);
        break;
    case PinBody::Storage:
        addStorage(column, pin, this);
        break;
    // Pins with no body get only the header.
    case PinBody::None:
        break;
    }
}

} // namespace views
