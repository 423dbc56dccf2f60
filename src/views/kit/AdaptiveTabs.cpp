#include "views/kit/AdaptiveTabs.h"

#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyleOptionTab>

#include "views/kit/FilterBar.h"

namespace views {

namespace {

// Side space of a symbol-only tab, both sides together: a twelve-tab strip of them
// fits the detail column of the smallest main window.
constexpr int IconOnlyTabSpace = 14;

// The style lays a tab's symbol out from the tab's side space; a symbol-only tab
// asks for less of it, so the symbol sits in the middle of the narrower tab.
class AdaptiveTabStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const auto *bar = qobject_cast<const AdaptiveTabBar *>(widget);
        if (metric == PM_TabBarTabHSpace && bar && bar->drawsSymbolsOnly())
            return IconOnlyTabSpace;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

AdaptiveTabBar::AdaptiveTabBar(QWidget *parent)
    : QTabBar(parent)
{
    auto *tabStyle = new AdaptiveTabStyle;
    tabStyle->setParent(this);
    setStyle(tabStyle);
}

void AdaptiveTabBar::setIconOnly(bool iconOnly)
{
    if (m_iconOnly == iconOnly)
        return;
    m_iconOnly = iconOnly;
    for (int i = 0; i < count(); ++i)
        setTabToolTip(i, m_iconOnly ? tabText(i).toHtmlEscaped() : QString());
    // The bar caches its tab sizes; setting the icon size makes it measure them again.
    setIconSize(iconSize());
}

void AdaptiveTabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    // A tab added to a strip of symbols is a symbol too, and needs its title as tooltip.
    if (m_iconOnly)
        setTabToolTip(index, tabText(index).toHtmlEscaped());
}

QSize AdaptiveTabBar::titledSizeHint(int index) const
{
    m_measuringTitles = true;
    const QSize size = QTabBar::tabSizeHint(index);
    m_measuringTitles = false;
    return size;
}

int AdaptiveTabBar::labelledWidth() const
{
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width += titledSizeHint(i).width();
    return width;
}

QSize AdaptiveTabBar::tabSizeHint(int index) const
{
    const QSize titled = titledSizeHint(index);
    if (!m_iconOnly)
        return titled;
    // A titled tab's height, so the strip does not jump when it switches.
    return {iconSize().width() + IconOnlyTabSpace, titled.height()};
}

QSize AdaptiveTabBar::minimumTabSizeHint(int index) const
{
    return m_iconOnly ? tabSizeHint(index) : QTabBar::minimumTabSizeHint(index);
}

void AdaptiveTabBar::initStyleOption(QStyleOptionTab *option, int tabIndex) const
{
    QTabBar::initStyleOption(option, tabIndex);
    if (m_iconOnly)
        option->text.clear();
}

AdaptiveTabWidget::AdaptiveTabWidget(QWidget *parent)
    : QTabWidget(parent)
    , m_bar(new AdaptiveTabBar(this))
{
    setTabBar(m_bar);
}

void AdaptiveTabWidget::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    adapt();
}

void AdaptiveTabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    adapt();
}

void AdaptiveTabWidget::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    adapt();
}

void AdaptiveTabWidget::adapt()
{
    m_bar->setIconOnly(iconOnlyLabels(width(), m_bar->labelledWidth()));
}

} // namespace views
