#include "sync/ZKillService.h"

#include "esi/ESIServiceCache.h"

namespace syncing {

ZKillService::ZKillService(QObject *parent)
    : QObject(parent)
{
    m_network.setTransferTimeout(60000);
    m_network.setCache(new esi::MemoryNetworkCache(MemoryCacheBytes, &m_network));
}

ZKillService::~ZKillService() = default;

} // namespace syncing
