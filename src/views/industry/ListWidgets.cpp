/*
 * Builds the shared parts of the filtered list screens: the search-and-filter header, the centred
 * message page and the stack that pairs it with the list, styled labels, the fraction bar, panel
 * painting and the filter-menu filler. The header relays each change of its text as searchChanged
 * and leaves the menu's contents to the screen, which fills them through fillFilterMenu on every
 * render. The compact header holds only a chip, so its filter button and counts label stay null,
 * and setFilter and setCounts check which form was built.
 */
#include "views/industry/ListWidgets.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "common/Observation.h"
#include "views/industry/ListScreen.h"
#include "views/kit/FilterControls.h"
#include "views/kit/CardView.h"
#include "views/kit/FilterBar.h"
#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace views {

FilterHeader::FilterHeader(const QString &placeholder, const QString &filterSymbol, bool compact, QWidget *parent)
    : QWidget(parent)
    , m_symbol(filterSymbol)
    , m_field(new QLineEdit(this))
    , m_clear(new QToolButton(this))
    , m_menu(new QMenu(this))
{
    auto *column = new QVBoxLayout(this);
    // Zero margins let the panel painted in paintEvent fill the band edge to edge.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *searchLine = new QHBoxLayout;
    searchLine->setContentsMargins(12, 8, 12, 8);
    searchLine->setSpacing(8);
    auto *magnifier = new QLabel(this);
    magnifier->setPixmap(icons::tinted(QStringLiteral("magnifyingglass"), 14,
                                       style::foreground(style::Level::Tertiary, palette()), devicePixelRatioF()));
    searchLine->addWidget(magnifier);
    m_field->setPlaceholderText(placeholder);
    m_field->setFrame(false);
    m_field->setObjectName(QStringLiteral("listSearch"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    searchLine->addWidget(m_field, 1);
    m_clear->setIcon(icons::icon(QStringLiteral("xmark.circle.fill")));
    m_clear->setAutoRaise(true);
    m_clear->setObjectName(QStringLiteral("listSearchClear"));
    // Hidden until there is text; the textChanged handler below shows and hides it.
    m_clear->setVisible(false);
    searchLine->addWidget(m_clear);
    column->addLayout(searchLine);
    column->addWidget(divider(Qt::Horizontal, this));

    // textChanged also fires for setSearch and clear, so changes made in code reach listeners too.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT searchChanged(text);
    });
    // Clearing empties the field, which through textChanged hides this button and emits an empty
    // search.
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);

    // The compact form returns here, leaving m_filterButton and m_counts null.
    if (compact) {
        auto *bar = new FilterChipBar(this);
        m_chip = new FilterChip(filterSymbol, QString(), false);
        // The chip opens the same menu that the full form's button opens.
        m_chip->setMenu(m_menu);
        m_chip->setPopupMode(QToolButton::InstantPopup);
        bar->addChip(m_chip);
        column->addWidget(bar);
        return;
    }
    auto *filterLine = new QHBoxLayout;
    filterLine->setContentsMargins(12, 6, 12, 6);
    filterLine->setSpacing(12);
    m_filterButton = new QToolButton(this);
    m_filterButton->setObjectName(QStringLiteral("listFilter"));
    m_filterButton->setIcon(icons::icon(filterSymbol));
    m_filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the menu on any press of the button, not only on its arrow.
    m_filterButton->setPopupMode(QToolButton::InstantPopup);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setMenu(m_menu);
    m_filterButton->setFont(style::font(style::TextStyle::Subheadline));
    filterLine->addWidget(m_filterButton);
    filterLine->addStretch(1);
    m_counts = new QLabel(this);
    m_counts->setTextFormat(Qt::PlainText);
    style::apply(m_counts, style::TextStyle::Caption2, style::Level::Tertiary);
    filterLine->addWidget(m_counts);
    column->addLayout(filterLine);
}

QString FilterHeader::search() const
{
    return m_field->text();
}

void FilterHeader::setSearch(const QString &text)
{
    m_field->setText(text);
}

void FilterHeader::setFilter(const QString &title, bool active)
{
    // In the compact form the chip shows the title as given and takes the active state; the full
    // form has no active look and shows only the title.
    if (m_chip) {
        m_chip->setTitle(title);
        m_chip->setActive(active);
        return;
    }
    // A tool button reads '&' as a mnemonic marker.
    m_filterButton->setText(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void FilterHeader::setCounts(const QString &text)
{
    // In the compact form there is no label, so the text is dropped.
    if (m_counts)
        m_counts->setText(text);
}

void FilterHeader::paintEvent(QPaintEvent *)
{
    // Radius 0: the band is a plain rectangle.
    paintPanel(this, 0);
}

QWidget *messagePage(const QString &text, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto *label = new QLabel(text, page);
    // Plain text, so markup characters in the message show as written.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("listMessage"));
    style::apply(label, style::TextStyle::Callout, style::Level::Secondary);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QStackedWidget *rowList(const QString &noMatch, QListView *list, QWidget *parent)
{
    auto *stack = new QStackedWidget(parent);
    // Page order matters: page 0 is the message and page 1 the list.
    stack->addWidget(messagePage(noMatch, stack));
    stack->addWidget(list);
    return stack;
}

QLabel *styledText(const QString &text, style::TextStyle textStyle, style::Level level, QWidget *parent,
                   QFont::Weight weight)
{
    QLabel *label = plainLabel(text, parent);
    style::apply(label, textStyle, level, weight);
    return label;
}

FractionBar::FractionBar(QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_colour(std::move(colour))
{
    // The fixed height of 4 matches the height in sizeHint.
    setFixedHeight(4);
    setMinimumWidth(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FractionBar::setFraction(double fraction)
{
    // A figure from a corrupt snapshot draws as empty rather than past the track.
    m_fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Repaints even when the clamped value is unchanged.
    update();
}

void FractionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::withAlpha(style::foreground(style::Level::Secondary, palette()), 0.2));
    // The track always spans the whole widget, under any fill.
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
    // Zero or an invalid figure draws the track alone.
    if (m_fraction <= 0)
        return;
    painter.setBrush(m_colour.isValid() ? m_colour : style::accent(palette()));
    // The fill width scales with the widget: 0.25 of a 120-pixel bar fills 30 pixels.
    painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 2, 2);
}

void tint(QWidget *widget, const QColor &colour)
{
    // Deleting that direct child drops the level style::apply left on the widget, so a palette
    // change no longer restores the level colour; when there is no such child, findChild returns
    // null and the delete does nothing.
    delete widget->findChild<QObject *>(QStringLiteral("quillmere-style-level"), Qt::FindDirectChildrenOnly);
    style::setForeground(widget, colour);
}

void paintPanel(QWidget *widget, qreal radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour comes from the widget's own palette, so panels follow the palette in use.
    painter.setBrush(style::secondaryBackground(widget->palette()));
    painter.drawRoundedRect(QRectF(widget->rect()), radius, radius);
}

RoundedPanel::RoundedPanel(qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    paintPanel(this, m_radius);
}

void fillFilterMenu(QMenu *menu, const QString &allText, const std::function<void()> &chooseAll,
                    const std::vector<FilterOption> &options)
{
    // The texts tell the choices apart.
    QStringList texts{allText};
    for (const FilterOption &option : options)
        texts.append(option.text);
    // When the texts are unchanged, the menu keeps its present actions and the callbacks they
    // hold.
    if (offersAlready(menu, {texts}))
        return;
    menu->clear();
    // The menu is the callbacks' context object, so they are disconnected once the menu is gone.
    menu->addAction(allText, menu, chooseAll);
    // The separator appears only when there is at least one option below it.
    if (!options.empty())
        menu->addSeparator();
    for (const FilterOption &option : options)
        menu->addAction(plainMenuText(option.text), menu, option.choose);
}

} // namespace views
