#pragma once

#include <QTabBar>
#include <QTabWidget>

namespace views {

// A tab bar that can draw its tabs as symbols alone, each narrow enough that a long
// strip still fits a small window; the titles stay the tabs' texts and become their
// tooltips meanwhile.
class AdaptiveTabBar final : public QTabBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdaptiveTabBar)

public:
    explicit AdaptiveTabBar(QWidget *parent = nullptr);

    [[nodiscard]] bool iconOnly() const { return m_iconOnly; }
    void setIconOnly(bool iconOnly);
    // The width the strip needs with every title shown.
    [[nodiscard]] int labelledWidth() const;
    // Whether tabs are laid out as symbols at this moment (not while a titled tab is
    // being measured).
    [[nodiscard]] bool drawsSymbolsOnly() const { return m_iconOnly && !m_measuringTitles; }

protected:
    void tabInserted(int index) override;
    [[nodiscard]] QSize tabSizeHint(int index) const override;
    [[nodiscard]] QSize minimumTabSizeHint(int index) const override;
    void initStyleOption(QStyleOptionTab *option, int tabIndex) const override;

private:
    [[nodiscard]] QSize titledSizeHint(int index) const;

    bool m_iconOnly = false;
    mutable bool m_measuringTitles = false;
};

// A tab view whose strip shows symbols with the titles as tooltips while the titled
// tabs would not fit its width, by the rule the filter bars follow, so no tab hides
// behind scroll arrows.
class AdaptiveTabWidget final : public QTabWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdaptiveTabWidget)

public:
    explicit AdaptiveTabWidget(QWidget *parent = nullptr);

    [[nodiscard]] AdaptiveTabBar *adaptiveBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    void adapt();

    AdaptiveTabBar *m_bar;
};

} // namespace views
