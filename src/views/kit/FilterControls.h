#pragma once

#include <functional>

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "views/kit/ScreenParts.h"
#include "views/kit/Style.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// The plain controls above filtered lists: the search row and a segmented picker.
namespace views {

class FilterChipBar;

// Whether `menu` already offers the choices that `offered` describes (their titles,
// and whatever else tells one choice from another); if not, it is marked as offering
// them, and the caller fills it anew. Most renders offer the same choices again: a
// menu the user holds open then keeps its items.
[[nodiscard]] bool offersAlready(QMenu *menu, const QVariantList &offered);

// Shows a filter's state on its control, a FilterChip of the compact bar or a
// FilterMenuButton of the full one: the title (and, on a chip, the highlight while
// `active`), and a menu of `titles`, choosing one hands the matching entry of
// `values` to `choose`. A divider follows the first item when `dividerAfterFirst`.
// Menu items carry no selection mark; the title alone shows the choice.
void setFilterChoices(QToolButton *control, const QString &title, bool active, const QStringList &titles,
                      const QStringList &values, const std::function<void(const QString &)> &choose,
                      bool dividerAfterFirst = false);

// An asset list's container filter: "All Containers" (ID 0), a divider and each of
// `labels` with the matching entry of `ids`. Without containers a chip goes and a
// menu stays, greyed out.
void setContainerChoices(QToolButton *control, const QString &title, bool active, const QStringList &labels,
                         const QList<qint64> &ids, const std::function<void(qint64)> &choose);

// Sets the symbol of a FilterChip or a FilterMenuButton.
void setFilterSymbol(QToolButton *control, const QString &symbol);

// Exclusive segments, one checkable button per title; exactly one is checked.
class SegmentedControl final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedControl)

public:
    SegmentedControl(const QString &label, const QStringList &titles, int selected, QWidget *parent = nullptr);
    [[nodiscard]] int selected() const;
    void setSelected(int index);
    [[nodiscard]] QStringList titles() const { return m_titles; }
    [[nodiscard]] QToolButton *segment(int index) const;

signals:
    void selectedChanged(int index);

private:
    QStringList m_titles;
    QButtonGroup *m_group;
};

// The filters above a list: compact chips in a FilterChipBar, or the full bar of
// borderless menus (12 apart, 16-point dividers between them, padded 12 by 6) that
// ends in a spacer and a trailing text. With adaptive labels the full bar's menus
// turn icon-only while its width, less the padding, is above 0 and below 820.
class FilterStrip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterStrip)

public:
    FilterStrip(bool compact, QWidget *parent = nullptr);

    [[nodiscard]] bool isCompact() const { return m_compact; }
    // A chip, or a FilterMenuButton after a divider.
    [[nodiscard]] QToolButton *addFilter(const QString &symbol);
    // The full bar only: a control of its own, after a divider.
    void addControl(QWidget *control);
    // The divider placed before the last filter or control; none on a chip bar or
    // before the first.
    [[nodiscard]] QWidget *lastDivider() const { return m_lastDivider; }
    // Closes the full bar with the spacer and its trailing text in `textStyle`
    // (tertiary); none on a chip bar.
    [[nodiscard]] QLabel *finish(style::TextStyle textStyle, bool adaptiveLabels);
    // After finish(): one more trailing text, before those already there; none on a
    // chip bar.
    [[nodiscard]] QLabel *insertTrailingText(style::TextStyle textStyle, style::Level level);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addDivider();

    bool m_compact;
    bool m_adaptive = false;
    QHBoxLayout *m_layout;
    FilterChipBar *m_chips = nullptr;
    QWidget *m_lastDivider = nullptr;
    int m_trailingAt = -1; // the layout position of the first trailing text
};

} // namespace views
