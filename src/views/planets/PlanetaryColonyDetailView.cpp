/*
 * Builds the modal sheet for one colony: a header band, a stacked body and a footer with a Close
 * button. The body shows either a no-layout notice or a scrolling column of facility sections and
 * routes. The constructor builds this frame once. render rebuilds the header every time and
 * refills the sections page only when the character's stored layouts hold this colony's ID.
 * setColony and setNow store the new value and then ask the Observer, made at the end of the
 * constructor, to render at once, so every drawing reads m_colony and m_now.
 */
#include "views/planets/PlanetaryColonyDetailView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "records/PlanetaryRules.h"
#include "views/kit/CardView.h"
#include "views/kit/EmptyStatePanel.h"
#include "views/kit/Icons.h"
#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"
#include "views/planets/PinRow.h"
#include "views/industry/ListWidgets.h"
#include "views/planets/PlanetStyle.h"

namespace views {

namespace {

using style::Level;
using style::TextStyle;

// These are the stack indices of the two pages, so the order in which the constructor adds pages
// to m_body must match: the empty-state panel first, then the scroll area.
enum Page { NoLayoutPage, SectionsPage };

// A section's title strip: a 12-pixel symbol tinted secondary, the title in upper case and
// demi-bold, then a stretch that keeps both at the left.
QWidget *sectionHeader(const QString &symbol, const QString &title, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new QLabel(row);
    icon->setPixmap(icons::tinted(symbol, 12, style::foreground(Level::Secondary), row->devicePixelRatioF()));
    layout->addWidget(icon);
    QLabel *text = styledText(title.toUpper(), TextStyle::Caption, Level::Secondary, row, QFont::DemiBold);
    text->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

// A card of rows with a divider between each two.
RoundedPanel *cardOf(const std::vector<QWidget *> &rows, QWidget *parent)
{
    auto *card = new RoundedPanel(8, parent);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A divider goes before every row but the first, so three rows get two dividers and none at
    // the edges; an empty vector gives an empty card.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            layout->addWidget(divider(Qt::Horizontal, card));
        // Rows arrive without a parent from routeRow and PinRow, so setting the card as parent
        // hands ownership of each row to the card.
        rows[i]->setParent(card);
        layout->addWidget(rows[i]);
    }
    return card;
}

// One route line: the source and destination labels in a fixed-width caption font joined by an
// arrow, a stretch, then the content type name, a dot and the quantity text at the right. It is
// built without a parent, and cardOf adopts it.
QWidget *routeRow(const records::EVEPlanetRoute &route, const records::RouteLabel &label)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("routeRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(4);
    // The source, destination and quantity share this one fixed-width font, so their digits take
    // equal widths from row to row.
    const QFont mono = style::font(TextStyle::Caption, QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QLabel *source = styledText(label.source, TextStyle::Caption, Level::Secondary, row);
    source->setFont(mono);
    layout->addWidget(source);
    auto *arrow = new QLabel(row);
    arrow->setPixmap(icons::tinted(QStringLiteral("arrow.right"), 10, style::foreground(Level::Tertiary),
                                   row->devicePixelRatioF()));
    layout->addWidget(arrow);
    QLabel *destination = styledText(label.destination, TextStyle::Caption, Level::Secondary, row);
    destination->setFont(mono);
    layout->addWidget(destination);
    layout->addStretch(1);
    layout->addWidget(styledText(route.contentTypeName, TextStyle::Caption, Level::Primary, row));
    layout->addWidget(styledText(QStringLiteral("·"), TextStyle::Caption, Level::Tertiary, row));
    QLabel *quantity = styledText(records::routeQuantityText(route.quantity), TextStyle::Caption, Level::Secondary, row);
    quantity->setFont(mono);
    quantity->setObjectName(QStringLiteral("routeQuantity"));
    layout->addWidget(quantity);
    return row;
}

} // namespace

// m_sections starts without a parent; setWidget on the scroll area takes it over further down.
PlanetaryColonyDetailView::PlanetaryColonyDetailView(app::AppState &state, records::EVEPlanetaryColony colony,
                                                     qint64 characterID, const QDateTime &now, QWidget *parent)
    : QDialog(parent)
    , m_state(state)
    , m_colony(std::move(colony))
    , m_characterID(characterID)
    , m_now(now)
    , m_header(new RoundedPanel(0, this))
    , m_body(new QStackedWidget(this))
    , m_scroll(new QScrollArea(m_body))
    , m_sections(new QWidget)
    , m_close(new QPushButton(QStringLiteral("Close"), this))
{
    setObjectName(QStringLiteral("colonySheet"));
    // Window modality blocks input to the parent window while the sheet is open.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(680, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header gets an empty horizontal layout now, so renderHeader can fetch it through
    // layout() and refill it on every render.
    new QHBoxLayout(m_header);
    layout->addWidget(m_header);
    layout->addWidget(divider(Qt::Horizontal, this));

    // Added first, so it sits at index NoLayoutPage.
    m_body->addWidget(new EmptyStatePanel(QStringLiteral("questionmark.circle"), QStringLiteral("No Layout Data"),
                                          QStringLiteral("ESI didn't return a layout for this colony. Try refreshing."),
                                          m_body));
    // With a resizable widget and the horizontal scrollbar off, the sections page follows the
    // viewport's width and scrolls only vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One page for the sheet's life: a redraw replaces the sections in it, so the
    // reading position stays.
    auto *column = new QVBoxLayout(m_sections);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_scroll->setWidget(m_sections);
    // Added second, so it sits at index SectionsPage.
    m_body->addWidget(m_scroll);
    // Stretch factor 1 gives the body all the spare height between the header and the footer.
    layout->addWidget(m_body, 1);
    layout->addWidget(divider(Qt::Horizontal, this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 10, 16, 12);
    footer->addStretch(1);
    // Default and auto-default let Return press Close, and clicking Close accepts the dialog.
    m_close->setDefault(true);
    m_close->setAutoDefault(true);
    footer->addWidget(m_close);
    layout->addLayout(footer);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // Created last, once every widget it draws into exists; its callback is render, which
    // setColony and setNow trigger through renderNow.
    m_observer = std::make_unique<common::Observer>([this] { render(); });
}

PlanetaryColonyDetailView::~PlanetaryColonyDetailView() = default;

// Keeps a copy of the new record, so the layout lookup in render then uses this colony's ID.
void PlanetaryColonyDetailView::setColony(const records::EVEPlanetaryColony &colony)
{
    m_colony = colony;
    m_observer->renderNow();
}

void PlanetaryColonyDetailView::setNow(const QDateTime &now)
{
    // Only the header's expiry text and the PinRows read m_now, yet the whole sheet is redrawn.
    m_now = now;
    m_observer->renderNow();
}

// True whenever the last render found no layout. Before any render the stack stays on its first
// page, so it also reads true then.
bool PlanetaryColonyDetailView::showsNoLayout() const
{
    return m_body->currentIndex() == NoLayoutPage;
}

// Rebuilds the header band from m_colony: clearLayout empties the layout made in the constructor,
// then the planet symbol, a name line and a system line are added again.
void PlanetaryColonyDetailView::renderHeader()
{
    // Named after its subject, as the other sheets are.
    setWindowTitle(m_colony.planetName);
    // The static_cast relies on the constructor having set a QHBoxLayout on m_header.
    auto *layout = static_cast<QHBoxLayout *>(m_header->layout());
    clearLayout(layout);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto *symbol = new QLabel(m_header);
    symbol->setFixedSize(36, 36);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(icons::tinted(records::planetTypeIcon(m_colony.planetType), 28, style::foreground(Level::Secondary),
                                    devicePixelRatioF()));
    layout->addWidget(symbol);

    auto *lines = new QWidget(m_header);
    auto *column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    QLabel *name = styledText(m_colony.planetName, TextStyle::Title3, Level::Primary, lines, QFont::Bold);
    name->setObjectName(QStringLiteral("sheetPlanetName"));
    first->addWidget(name);
    first->addWidget(styledText(records::planetTypeText(m_colony.planetType), TextStyle::Subheadline, Level::Secondary, lines));
    // The upgrade level follows an "L", so level 4 reads L4.
    first->addWidget(styledText(QStringLiteral("L%1").arg(m_colony.upgradeLevel), TextStyle::Subheadline,
                                 Level::Secondary, lines));
    first->addStretch(1);
    column->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(styledText(m_colony.systemName, TextStyle::Subheadline, Level::Secondary, lines));
    second->addWidget(styledText(QStringLiteral("·"), TextStyle::Subheadline, Level::Tertiary, lines));
    second->addWidget(styledText(QStringLiteral("%1 facilities").arg(m_colony.pinCount), TextStyle::Subheadline,
                                  Level::Secondary, lines));
    // The expiry part shows only when a next expiry exists and lies after m_now. With a past
    // expiry, or none, the line ends at the facility count.
    if (m_colony.nextExtractorExpiry && *m_colony.nextExtractorExpiry > m_now) {
        second->addWidget(styledText(QStringLiteral("·"), TextStyle::Subheadline, Level::Tertiary, lines));
        QLabel *expires = styledText(QStringLiteral("Expires in ") + records::colonyStatusText(m_colony, m_now),
                                      TextStyle::Subheadline, Level::Secondary, lines);
        expires->setObjectName(QStringLiteral("sheetExpiry"));
        second->addWidget(expires);
    }
    second->addStretch(1);
    column->addLayout(second);
    layout->addWidget(lines, 1);
}

// Redraws the header, then looks for this colony's layout among those stored for the character.
// Without one, the no-layout page shows and the old sections stay untouched behind it.
void PlanetaryColonyDetailView::render()
{
    renderHeader();
    const auto &layouts = m_state.planetLayouts.of(m_characterID);
    const records::EVEPlanetLayout *layout = nullptr;
    // The search is by colony ID, and layout points into the stored container, not into a copy.
    if (const auto planet = layouts.constFind(m_colony.id); planet != layouts.cend())
        layout = &*planet;
    if (!layout) {
        m_body->setCurrentIndex(NoLayoutPage);
        return;
    }
    // The filler captures that pointer and runs fillSections on it; the stack turns to the
    // sections page only after the refill.
    refillPage(m_sections, [this, layout] { fillSections(*layout); });
    m_body->setCurrentIndex(SectionsPage);
}

// Appends to the sections column one header and one card for each pin group, in the order
// groupPins returns them. A routes header and card follow when the layout has routes, and a final
// stretch comes last.
void PlanetaryColonyDetailView::fillSections(const records::EVEPlanetLayout &layout)
{
    QWidget *page = m_sections;
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    for (const records::PinGroup &group : records::groupPins(layout.pins)) {
        // The section symbol and title are Latin-1 strings, and the title gets the group's pin
        // count, so a group of three pins reads "Title (3)".
        column->addWidget(sectionHeader(QString::fromLatin1(group.section.symbol),
                                        QStringLiteral("%1 (%2)").arg(QString::fromLatin1(group.section.title))
                                            .arg(group.pins.size()),
                                        page));
        std::vector<QWidget *> rows;
        for (const records::EVEPlanetPin *pin : group.pins)
            rows.push_back(new PinRow(*pin, m_colony, m_now));
        column->addWidget(cardOf(rows, page));
        column->addSpacing(8);
    }
    if (!layout.routes.empty()) {
        column->addWidget(sectionHeader(QStringLiteral("arrow.triangle.branch"),
                                        QStringLiteral("Routes (%1)").arg(layout.routes.size()), page));
        // The labels are read in step with layout.routes, so labels[i] names the two ends of
        // routes[i].
        const auto labels = records::routeLabels(layout);
        std::vector<QWidget *> rows;
        for (std::size_t i = 0; i < layout.routes.size(); ++i)
            rows.push_back(routeRow(layout.routes[i], labels[i]));
        column->addWidget(cardOf(rows, page));
    }
    // The closing stretch pushes short content to the top of the scroll page.
    column->addStretch(1);
}

} // namespace views
