// The network service: the client list, its per-frame walk and the teardown of the clients.
#include "network/network_service.h"

#include "network/auto_reconnect_tcp_client.h"

#include "engine/time.h"

#include <algorithm>

namespace Corvane::Network {

NetworkService* NetworkService::Get()
{
    return Common::HostServiceManager::Get<NetworkService>(Common::HostServiceManager::ServiceType::NETWORK_SERVICE);
}

void NetworkService::Update()
{
    const float deltaTime = engine::Time::GetDeltaTime();
    // Lua may make or destroy clients inside an update: walk a copy, which also keeps each client alive for its call.
    const std::vector<std::shared_ptr<Client>> clients = m_clients;
    for (const std::shared_ptr<Client>& client : clients) {
        if (!client->IsDestroyed())
            client->Update(deltaTime);
    }
}

void NetworkService::Destroy()
{
    // Bounded by the count: each client leaves the list, even one whose Destroy would not find this service.
    for (std::size_t remaining = m_clients.size(); remaining > 0 && !m_clients.empty(); --remaining) {
        const std::shared_ptr<Client> client = m_clients.front();
        m_clients.erase(m_clients.begin());
        client->Destroy();
    }
    m_clients.clear();
}

void NetworkService::RegisterTcpClient(std::shared_ptr<Client> client)
{
    if (client)
        m_clients.push_back(std::move(client));
}

void NetworkService::UnregisterTcpClient(const Client* client)
{
    std::erase_if(m_clients, [client](const std::shared_ptr<Client>& c) { return c.get() == client; });
}

} // namespace Corvane::Network
