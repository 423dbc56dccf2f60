#include "views/kit/FilterControls.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "views/kit/Icons.h"
#include "views/kit/Style.h"

namespace views {

SegmentedControl::SegmentedControl(const QString &label, const QStringList &titles, int selected, QWidget *parent)
    : QWidget(parent)
    , m_titles(titles)
    , m_group(new QButtonGroup(this))
{
    setAccessibleName(label);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto *segment = new QToolButton(this);
        segment->setText(titles[i]);
        segment->setCheckable(true);
        segment->setChecked(i == selected);
        segment->setAutoRaise(false);
        segment->setFont(style::font(style::TextStyle::Subheadline));
        m_group->addButton(segment, i);
        layout->addWidget(segment);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedControl::selectedChanged);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int SegmentedControl::selected() const
{
    return m_group->checkedId();
}

void SegmentedControl::setSelected(int index)
{
    if (QAbstractButton *segment = m_group->button(index))
        segment->setChecked(true);
}

} // namespace views
