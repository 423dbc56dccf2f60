#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QLineEdit;

// The plain controls above filtered lists: the search row and a segmented picker.
namespace views {

// A search row: the magnifier, a borderless field with the placeholder and a clear
// button while it holds text; 12 points left and right, 8 above and below.
class SearchRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchRow)

public:
    explicit SearchRow(const QString &placeholder, QWidget *parent = nullptr);
    [[nodiscard]] QLineEdit *field() const { return m_field; }

signals:
    // On every keystroke, the text as typed.
    void searchChanged(const QString &text);

private:
    QLineEdit *m_field;
};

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

signals:
    void selectedChanged(int index);

private:
    QStringList m_titles;
    QButtonGroup *m_group;
};

} // namespace views
