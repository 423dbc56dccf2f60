#pragma once

#include <vector>

#include <QWidget>

class QLineEdit;

namespace app {
class AppState;
}

namespace views::settings {

// One hull's price field. After a commit it shows the stored price; a text that is
// not a price is refused and the field is outlined in red until the next edit.
class CapitalPriceRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CapitalPriceRow)

public:
    CapitalPriceRow(app::AppState &state, QString shipName, QWidget *parent = nullptr);

    [[nodiscard]] const QString &shipName() const { return m_shipName; }
    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] bool refused() const { return m_refused; }
    void load();
    void commit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restyle();

    app::AppState &m_state;
    QString m_shipName;
    QLineEdit *m_field = nullptr;
    // The text the field was last given from the stored price: left as it is, it
    // stands for that price, even one an older version stored that it cannot show.
    QString m_shown;
    bool m_refused = false;
};

// The second settings tab: custom prices for the capital hulls whose market prices
// are unreliable, used wherever assets are valued.
class CapitalPricesTab final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CapitalPricesTab)

public:
    explicit CapitalPricesTab(app::AppState &state, QWidget *parent = nullptr);

    [[nodiscard]] const std::vector<CapitalPriceRow *> &rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::vector<CapitalPriceRow *> m_rows;
};

} // namespace views::settings
