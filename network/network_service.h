// The host service that holds the live game-server clients and gives each its per-frame update.
#pragma once

#include "core/host_service_manager.h"
#include "core/i_service.h"

#include <memory>
#include <vector>

namespace Corvane::Network {

namespace SocketClient {
class AutoReconnectTcpClient;
}

// Registered at start-up after the first scene has loaded; not reachable from Lua. Main thread only.
class NetworkService : public Common::IService, public Common::IServiceUpdate {
public:
    using Client = SocketClient::AutoReconnectTcpClient;

    // The registered service, or null (with the registry's error log).
    static NetworkService* Get();

    int ServiceType() const override
    {
        return static_cast<int>(Common::HostServiceManager::ServiceType::NETWORK_SERVICE);
    }
    void Initialize() override {}
    // Every client's update, in the order they were made. A client made during the walk gets its first update in the
    // next frame; one destroyed during it gets none after.
    void Update() override;
    // Destroys the clients, first to last.
    void Destroy() override;

    // Called by the clients themselves: when made, and by their Destroy.
    void RegisterTcpClient(std::shared_ptr<Client> client);
    void UnregisterTcpClient(const Client* client);

    const std::vector<std::shared_ptr<Client>>& Clients() const { return m_clients; }

private:
    std::vector<std::shared_ptr<Client>> m_clients;
};

} // namespace Corvane::Network
