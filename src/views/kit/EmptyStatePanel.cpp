/*
 * Shows a centred column of a tinted symbol, a bold title and a wrapped description, styled from
 * the panel's current palette. The constructor builds the layout and calls restyle once.
 * changeEvent calls restyle again on each palette change, so the symbol's tint and the text
 * colours follow a switch between light and dark.
 */
#include "views/kit/EmptyStatePanel.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "views/kit/Icons.h"
#include "views/kit/PlainText.h"
#include "views/kit/Style.h"

namespace views {

EmptyStatePanel::EmptyStatePanel(QString symbol, const QString &title, const QString &description, QWidget *parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_image(new QLabel(this))
    , m_title(plainLabel(title, this))
    , m_description(plainLabel(description, this))
{
    m_image->setAlignment(Qt::AlignCenter);
    m_title->setAlignment(Qt::AlignCenter);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_image);
    layout->addSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch(1);
    // restyle reads m_symbol and the three labels, so it can run only after they are all
    // initialised, as they are here.
    restyle();
}

QString EmptyStatePanel::title() const
{
    return m_title->text();
}

QString EmptyStatePanel::description() const
{
    return m_description->text();
}

void EmptyStatePanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !signalsBlocked()) {
        // While the blocker lives, signalsBlocked() is true, so a PaletteChange that arrives
        // during restyle is not handled a second time.
        const QSignalBlocker blocker(this);
        restyle();
    }
}

void EmptyStatePanel::restyle()
{
    // The 44-point symbol is tinted in the secondary foreground and rendered at the widget's
    // device pixel ratio, so it stays sharp on high-density screens.
    m_image->setPixmap(icons::tinted(m_symbol, 44, style::foreground(style::Level::Secondary, palette()),
                                     devicePixelRatioF()));
    style::apply(m_title, style::TextStyle::Title3, style::Level::Primary, QFont::Bold);
    style::apply(m_description, style::TextStyle::Callout, style::Level::Secondary);
}

} // namespace views
