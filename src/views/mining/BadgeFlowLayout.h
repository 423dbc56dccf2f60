#pragma once

#include <optional>
#include <vector>

#include <QLayout>
#include <QList>
#include <QPoint>
#include <QSize>

namespace views {

// Children at their ideal sizes, left to right, wrapping to a new line when the next
// would pass the width; lines left-aligned, children top-aligned in their line. A
// child wider than the width takes a line of its own and is never shrunk. The size
// and the positions come from one walk, so what the layout asks for is what it uses,
// also for children of zero width.
struct FlowResult
{
    QSize size;
    std::vector<QPoint> positions;
};
[[nodiscard]] FlowResult flowLayout(const std::vector<QSize> &sizes, int spacing, int lineSpacing,
                                    std::optional<int> width);

class BadgeFlowLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BadgeFlowLayout)

public:
    explicit BadgeFlowLayout(QWidget *parent = nullptr, int spacing = 6, int lineSpacing = 6);
    ~BadgeFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    [[nodiscard]] int count() const override { return static_cast<int>(m_items.size()); }
    [[nodiscard]] QLayoutItem *itemAt(int index) const override;
    [[nodiscard]] QLayoutItem *takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    [[nodiscard]] std::vector<QSize> itemSizes() const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_lineSpacing;
};

} // namespace views
