#pragma once

#include <optional>
#include <vector>

#include <QHash>
#include <QWidget>

#include "records/CharacterRecords.h"
#include "records/MiningRules.h"

class QBoxLayout;
class QGridLayout;
class QVBoxLayout;

namespace views {

class ImageLoader;

class OreBarChart;
class PriceDetailLine;
class StatCard;

// The summary of some mining lines: who mined (when contributors are given), the
// stat cards, units and value per ore as bar charts, side by side from 740 points
// of width, and the price of each ore when any is known. The page is built once;
// each `setData` works the figures out afresh and changes only the parts that differ,
// so the scroll position stays where the user left it.
class MiningSummaryView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MiningSummaryView)

public:
    // `images` draws the contributors' portraits.
    explicit MiningSummaryView(ImageLoader *images = nullptr, QWidget *parent = nullptr);
    ~MiningSummaryView() override;

    void setData(const std::vector<records::EVEMiningEntry> &entries, const QHash<qint64, double> &marketPrices,
                 bool pricesLoading, const std::optional<std::vector<records::EVECharacter>> &contributors);
    // The same from figures summed elsewhere: `rows` priced (records::oreRows), `days`
    // the distinct local days of the lines.
    void setSummary(const std::vector<records::OreRow> &rows, qint64 days, bool pricesLoading,
                    const std::optional<std::vector<records::EVECharacter>> &contributors);

    // Whether the charts stand side by side (the width of their row reached 740).
    [[nodiscard]] bool chartsSideBySide() const;
    [[nodiscard]] QWidget *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showContributors(const std::optional<std::vector<records::EVECharacter>> &contributors);
    void showCards(const std::vector<records::StatCardText> &cards);
    void showPriceDetail(const std::vector<records::OreRow> &rows);
    void placeCharts();

    ImageLoader *m_images;
    QWidget *m_page;
    QWidget *m_strip;
    QWidget *m_badges;
    std::vector<std::pair<qint64, QString>> m_shownContributors;
    // What the last summary was made from: the same again changes nothing on screen,
    // and setting it again would lay the whole window out anew.
    struct Figures
    {
        std::vector<records::OreRow> rows;
        qint64 days = 0;
        bool pricesLoading = false;
        std::optional<std::vector<std::pair<qint64, QString>>> contributors;

        friend bool operator==(const Figures &, const Figures &) = default;
    };
    std::optional<Figures> m_figures;
    QGridLayout *m_grid;
    std::vector<StatCard *> m_cards;
    QBoxLayout *m_charts;
    OreBarChart *m_unitsChart;
    OreBarChart *m_valueChart;
    QWidget *m_detail;
    QVBoxLayout *m_detailLines;
    std::vector<PriceDetailLine *> m_lines;
    int m_chartsWidth = 0;
};

} // namespace views
