#pragma once

#include <QCoro/QCoroTask>

#include "views/shell/StartupSequence.h"

namespace testsupport {

// A start-up sequence that does nothing: for tests and benchmarks about the main
// window itself, which set up the state they need and start any refresh themselves.
// Header only: the support library links no widgets.
class InertStartupServices final : public views::StartupServices
{
public:
    bool isDemoMode() const override { return false; }
    void enterDemoMode() override {}
    bool loadSnapshots() override { return false; }
    QCoro::Task<> prepareStaticData() override { co_return; }
    qint64 autoRefreshInterval() const override { return 0; }
    bool shouldAutoRefresh(qint64) const override { return false; }
    QCoro::Task<> refreshEverything() override { co_return; }
    QCoro::Task<> refreshAllCharacterInfo() override { co_return; }
    QCoro::Task<> discoverCorporations() override { co_return; }
};

} // namespace testsupport
