#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "records/MiningRecords.h"

class QBoxLayout;
class QVBoxLayout;

namespace views {

class ImageLoader;

// The summary of some mining lines: who mined (when contributors are given), the
// stat cards, units and value per ore as bar charts, side by side from 740 points
// of width, and the price of each ore when any is known. Everything is derived
// afresh from the inputs on each `setData`.
class MiningSummaryView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MiningSummaryView)

public:
    // `images` draws the contributors' portraits.
    explicit MiningSummaryView(ImageLoader *images = nullptr, QWidget *parent = nullptr);

    void setData(const std::vector<records::EVEMiningEntry> &entries, const QHash<qint64, double> &marketPrices,
                 bool pricesLoading, const std::optional<std::vector<records::EVECharacter>> &contributors);

    // Whether the charts stand side by side (the width of their row reached 740).
    [[nodiscard]] bool chartsSideBySide() const;
    [[nodiscard]] QWidget *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCharts();

    ImageLoader *m_images;
    QWidget *m_page = nullptr;
    QBoxLayout *m_charts = nullptr;
    int m_chartsWidth = 0;
};

} // namespace views
