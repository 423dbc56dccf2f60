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

SearchRow::SearchRow(const QString &placeholder, QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(placeholder);
    m_field->setFrame(false);
    m_field->setClearButtonEnabled(true);
    m_field->addAction(icons::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    // Transparent over the bar's own background.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    layout->addWidget(m_field, 1);
    connect(m_field, &QLineEdit::textChanged, this, &SearchRow::searchChanged);
}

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
