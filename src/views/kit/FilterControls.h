#pragma once

#include <QStringList>
#include <QWidget>

#include "views/kit/ScreenParts.h"

class QButtonGroup;
class QLineEdit;

// The plain controls above filtered lists: the search row and a segmented picker.
namespace views {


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
