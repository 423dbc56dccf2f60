#pragma once

#include <QColor>
#include <QScrollArea>
#include <QString>
#include <QToolButton>

class QHBoxLayout;
class QMenu;

// The filter strip above the filtered lists: capsule chips, one per filter, each a
// menu showing the filter's symbol, its current value and a chevron, highlighted while
// the filter is not at its default. The chips hold no filter logic; the screen fills
// each chip's menu and sets its title and state.
namespace views {

struct ChipColours
{
    QColor fill;
    QColor stroke;
    QColor foreground;
};

// Active: accent text on a 15 % accent capsule with a 45 % accent outline; inactive:
// label-colour text on a 12 % secondary capsule with a 25 % secondary outline.
[[nodiscard]] ChipColours chipColours(bool active, const QPalette &palette);

class FilterChip final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterChip)

public:
    FilterChip(QString systemImage, QString title, bool active, QWidget *parent = nullptr);

    // The menu the chip opens; the screen adds its items.
    [[nodiscard]] QMenu *chipMenu() const;
    void setTitle(const QString &title);
    [[nodiscard]] const QString &title() const { return m_title; }
    void setSymbol(const QString &symbol);
    [[nodiscard]] const QString &symbol() const { return m_symbol; }
    void setActive(bool active);
    [[nodiscard]] bool isActive() const { return m_active; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_title;
    bool m_active;
};

// A horizontally scrolling row of chips without scroll bars, exactly as tall as its
// padded row once measured.
class FilterChipBar final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterChipBar)

public:
    explicit FilterChipBar(QWidget *parent = nullptr);

    void addChip(QWidget *chip);
    // The measured height of the padded row; 0 before the first measurement.
    [[nodiscard]] int contentHeight() const { return m_contentHeight; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void measure();

    QWidget *m_row;
    QHBoxLayout *m_layout;
    int m_contentHeight = 0;
};

// Whether labels that need `needed` points beside their icons show their icons only
// (the title as tooltip) in a measured `width`; 0 means not measured yet.
[[nodiscard]] inline bool iconOnlyLabels(double width, double needed)
{
    return width > 0 && width < needed;
}

// Whether a full filter bar of this measured width, inside its padding, shows its
// menus icon-only.
[[nodiscard]] inline bool iconOnlyFilterLabels(double width)
{
    return iconOnlyLabels(width, 820);
}

// Whether the full filter bar `bar` shows its menus icon-only, measured inside the
// padding of its layout.
[[nodiscard]] bool iconOnlyFilterBar(const QWidget &bar);

// Switches every tool button inside `root` between icon-only (a larger icon) and title
// beside icon.
void setAdaptiveFilterLabels(QWidget *root, bool iconOnly);

// Whether the filtered screens show a compact filter bar; no container sets it, so
// they read the default.
inline constexpr bool DefaultUseCompactFilterBars = false;

} // namespace views
