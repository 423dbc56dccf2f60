#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "records/CharacterRecords.h"
#include "records/KillmailRecords.h"
#include "views/killmails/CombatList.h"

class QLabel;
class QListView;
class QStackedWidget;
class QTimer;

namespace app {
class AppState;
}

namespace common {
class Observer;
}

namespace views {
class BusySpinner;
class RefreshControl;
class SearchRow;
class SegmentedControl;
} // namespace views

namespace views::killmails {

class KillmailDetailView;
class KillmailListModel;
class KillmailRowDelegate;

// The "Combat" tab of a character: full killmails and killboard stubs in one list,
// newest first, with search, the Kills/Losses/All filter, a count and the backfill
// banners. On showing it loads the killmails when none are held in full and then
// has the killboard history scanned once. A double-click opens a killmail in its
// sheet, or resolves a stub first and then opens it.
class CombatView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CombatView)

public:
    enum class Page { Loading, Empty, List };

    explicit CombatView(app::AppState &state, QWidget *parent = nullptr);
    ~CombatView() override;

    void setCharacter(const records::EVECharacter &character);
    [[nodiscard]] const records::EVECharacter &character() const { return m_character; }

    // For tests and the screenshots.
    [[nodiscard]] Page page() const;
    [[nodiscard]] QListView *list() const { return m_list; }
    [[nodiscard]] KillmailListModel *model() const { return m_model; }
    [[nodiscard]] QLabel *countLabel() const { return m_count; }
    [[nodiscard]] QLabel *bannerLabel() const { return m_bannerText; }
    [[nodiscard]] QLabel *noMatchLabel() const { return m_noMatch; }
    [[nodiscard]] SegmentedControl *typeControl() const { return m_type; }
    [[nodiscard]] SearchRow *searchRow() const { return m_search; }
    [[nodiscard]] RefreshControl *refreshControl() const { return m_refresh; }
    [[nodiscard]] KillmailDetailView *sheet() const;
    [[nodiscard]] std::optional<qint64> promotingID() const { return m_gate.promotingID(); }
    [[nodiscard]] std::optional<qint64> detailKillID() const { return m_detailKillID; }
    // What a double-click on the row does.
    void activate(const QModelIndex &index);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void startUp();
    void promote(const records::EVEKillmailStub &stub);
    void openSheet();
    QCoro::Task<> runStartUp(records::EVECharacter character, quint64 generation);
    QCoro::Task<> runPromotion(records::EVEKillmailStub stub, records::EVECharacter character);
    [[nodiscard]] QWidget *buildContent();

    app::AppState &m_state;
    records::EVECharacter m_character;
    QString m_query;
    TypeFilter m_typeFilter = TypeFilter::Kills;
    std::optional<qint64> m_detailKillID;
    PromotionGate m_gate;
    // Bumped when the tab goes away or shows another character: a start-up task of
    // an older generation stops before its next step.
    quint64 m_startUpGeneration = 0;

    RefreshControl *m_refresh;
    QStackedWidget *m_pages;
    QStackedWidget *m_results = nullptr;
    SearchRow *m_search = nullptr;
    SegmentedControl *m_type = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QLabel *m_noMatch = nullptr;
    QListView *m_list = nullptr;
    KillmailListModel *m_model = nullptr;
    KillmailRowDelegate *m_delegate = nullptr;
    QTimer *m_spinnerTick;
    int m_spinnerStep = 0;
    QPointer<KillmailDetailView> m_sheet;
    std::unique_ptr<common::Observer> m_observer;
    std::unique_ptr<common::Observer> m_iconObserver;
};

} // namespace views::killmails
